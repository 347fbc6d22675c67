"""A small editor on PySide6, written as its own application would be: the
binding imported directly, the widget modules beside it. mypy --strict and
pyright must accept it when told which binding Melko runs on (see
test_typing.py). Never run: tests/packaging/editor_app.py runs the same.
"""

from __future__ import annotations

from typing import TYPE_CHECKING

from PySide6.QtCore import QTimerEvent
from PySide6.QtWidgets import QApplication, QMainWindow, QStatusBar, QTextEdit, QWidget

from Orvex_Window.infoline import InfolineItem, MemoryStatus, TimeInfolineItem
from Orvex_Window.panearea import PaneArea

if TYPE_CHECKING:
    from Orvex_Window.panearea import Direction  # a name for type checkers only


class Lines(TimeInfolineItem):
    def __init__(self, editor: QTextEdit) -> None:
        super().__init__("0 lines", id="lines")
        self.editor = editor

    def timerEvent(self, event: QTimerEvent | None) -> None:
        self.setText(f"{self.editor.toPlainText().count(chr(10)) + 1} lines")


def announce(pane: QWidget) -> None:
    print("added", pane.objectName())


def focusNext(area: PaneArea, pane: QWidget, direction: Direction = "right") -> None:
    neighbour = area.neighbour(pane, direction)
    if neighbour is not None:
        neighbour.setFocus()


app = QApplication([])
editor = QTextEdit("first pane")
area = PaneArea(editor)
area.splitRight(editor, QTextEdit("second pane"))
area.paneAdded.connect(announce)  # a signal types no arguments: a typed slot does
focusNext(area, editor)
bar = QStatusBar()
for item in (MemoryStatus(id="memory"), Lines(editor), InfolineItem("Save", tooltip="Save the file")):
    item.setAutoRaise(True)
    bar.addPermanentWidget(item)
window = QMainWindow()
window.setCentralWidget(area)
window.setStatusBar(bar)
