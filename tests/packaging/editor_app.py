"""A small editor as an application on one binding writes it: the binding
imported first, then the widget modules, and no MELKO_QT_API. Run as
``python editor_app.py PySide6`` (or ``PyQt6``) by test_wheel.py in a venv
that has that binding only; prints what it built, then quits.
"""

import importlib
import sys
import time

binding = sys.argv[1]
QtCore = importlib.import_module(binding + ".QtCore")
QtWidgets = importlib.import_module(binding + ".QtWidgets")

import Melko  # noqa: E402
from Orvex_Window.infoline import InfolineItem, MemoryStatus, TimeInfolineItem  # noqa: E402
from Orvex_Window.panearea import PaneArea  # noqa: E402


class Clock(TimeInfolineItem):
    def timerEvent(self, event):
        self.setText(time.strftime("%H:%M:%S"))


app = QtWidgets.QApplication([])
editor = QtWidgets.QTextEdit("first pane")
area = PaneArea(editor)
area.splitRight(editor, QtWidgets.QTextEdit("second pane"))

bar = QtWidgets.QStatusBar()
items = [MemoryStatus(id="memory"), Clock(id="clock"), InfolineItem("Save", tooltip="Save the file")]
for item in items:
    item.setAutoRaise(True)
    bar.addPermanentWidget(item)
window = QtWidgets.QMainWindow()
window.setCentralWidget(area)
window.setStatusBar(bar)
window.show()
QtCore.QTimer.singleShot(200, app.quit)
app.exec()

loaded = [name for name in ("PySide6", "PyQt6") if name in sys.modules]
print(Melko.QT_API, *loaded)
print(len(area.panes()), [item.pluginId() or item.text() for item in bar.findChildren(InfolineItem)])
print(all(item.autoRaise() and item.isVisibleTo(window) for item in items), items[0].text().endswith("MB"))
