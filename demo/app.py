"""Pane tree demo.

Every pane is a coloured, numbered label that can be split to the right,
left, bottom or top, or closed again:

* from its context menu (right click), or
* from the keyboard, acting on the focused pane: Ctrl+Alt+Right/Left/Down/Up
  split it, Ctrl+W closes it.

The last pane is never closed: the tree keeps its root.

With no display (QT_QPA_PLATFORM=offscreen, or no DISPLAY/WAYLAND_DISPLAY on
Linux), or when ``--screenshot PATH`` is given, the demo builds a few splits
itself, renders the window offscreen, writes a PNG screenshot (default
``demo-screenshot.png`` in the current directory), prints its path and exits.
"""

from __future__ import annotations

import argparse
import os
import sys
import time

from PySide6.QtCore import Qt
from PySide6.QtGui import QAction, QColor, QKeySequence
from PySide6.QtWidgets import QApplication, QLabel, QMainWindow, QMenu, QSizePolicy

from Orvex_Window.panetree import PaneTree

DEFAULT_SCREENSHOT = "demo-screenshot.png"


def headless() -> bool:
    """True when there is no screen to show a window on."""
    platform = os.environ.get("QT_QPA_PLATFORM", "")
    if platform:
        return platform.split(":")[0] in ("offscreen", "minimal")
    if sys.platform.startswith("linux"):
        return not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))
    return False


def parseArgs(argv):
    parser = argparse.ArgumentParser(prog="python -m demo", description="Pane tree demo.")
    parser.add_argument(
        "--screenshot",
        metavar="PATH",
        help="render offscreen, write a PNG screenshot to PATH and exit "
        f"(the default without a display, to {DEFAULT_SCREENSHOT})",
    )
    return parser.parse_args(argv)


def main(argv=None) -> int:
    args = parseArgs(sys.argv[1:] if argv is None else argv)
    screenshotMode = args.screenshot is not None or headless()
    if screenshotMode:
        # Qt reads this when the application object is made, below.
        os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

    app = QApplication.instance() or QApplication(sys.argv[:1])
    window = DemoWindow()

    if not screenshotMode:
        window.show()
        return app.exec()

    path = os.path.abspath(args.screenshot or DEFAULT_SCREENSHOT)
    window.resize(1000, 640)
    window.show()
    settle(app)
    buildSample(window, app)
    window.statusBar().clearMessage()
    settle(app)
    if not window.grab().save(path, "PNG"):
        print(f"could not write {path}", file=sys.stderr)
        return 1
    print(path)
    window.close()
    return 0


def settle(app):
    """Let Qt run its pending layout passes."""
    for _ in range(3):
        app.processEvents()


def buildSample(window, app):
    """A few splits in each direction, laid out after every step."""
    first = window.panes()[0]
    second = window.split(first, "right")
    settle(app)
    third = window.split(second, "down")
    settle(app)
    window.split(first, "down")
    settle(app)
    window.split(third, "right")
    settle(app)
    window.split(second, "left")
    settle(app)
    window.focusPane(third)


def paneColour(number: int) -> QColor:
    """A distinct, muted colour for each pane number."""
    hue = (number * 0.618033988749895 * 360 + 200) % 360
    return QColor.fromHsv(int(hue), 110, 200)


class Pane(QLabel):
    """One leaf of the tree: a coloured label showing its number."""

    def __init__(self, number: int):
        super().__init__()
        self.number = number
        colour = paneColour(number)
        self.setObjectName(f"pane{number}")
        self.setText(
            f"<div style='font-size:40pt; font-weight:bold'>{number}</div>"
            "<div style='font-size:9pt'>right click or Ctrl+Alt+Arrow to split"
            "<br>Ctrl+W to close</div>"
        )
        self.setAlignment(Qt.AlignmentFlag.AlignCenter)
        self.setWordWrap(True)
        self.setFocusPolicy(Qt.FocusPolicy.StrongFocus)
        self.setContextMenuPolicy(Qt.ContextMenuPolicy.CustomContextMenu)
        self.setMinimumSize(40, 30)
        self.setSizePolicy(QSizePolicy.Policy.Ignored, QSizePolicy.Policy.Ignored)
        self.setStyleSheet(
            f"Pane {{ background: {colour.name()}; color: #1b1b1b;"
            " border: 3px solid transparent; }"
            f" Pane:focus {{ border: 3px solid {colour.darker(220).name()}; }}"
        )


class DemoWindow(QMainWindow):
    """Main window: a PaneTree as the central widget."""

    # direction -> (PaneTree method, key)
    SPLITS = {
        "right": ("splitRight", Qt.Key.Key_Right),
        "left": ("splitLeft", Qt.Key.Key_Left),
        "down": ("splitDown", Qt.Key.Key_Down),
        "up": ("splitUp", Qt.Key.Key_Up),
    }

    def __init__(self):
        super().__init__()
        self.setWindowTitle("Pane tree demo")
        self._count = 0
        self._current = None
        self._panes = []

        first = self._newPane()
        self.tree = PaneTree(first)
        self.setCentralWidget(self.tree)
        self._current = first

        self._actions = {}
        for direction, (_, key) in self.SPLITS.items():
            action = QAction(f"Split {direction}", self)
            action.setShortcut(
                QKeySequence(Qt.KeyboardModifier.ControlModifier | Qt.KeyboardModifier.AltModifier | key)
            )
            action.triggered.connect(lambda _=False, d=direction: self.split(self.currentPane(), d))
            self.addAction(action)
            self._actions[direction] = action
        close = QAction("Close pane", self)
        close.setShortcut(QKeySequence(Qt.KeyboardModifier.ControlModifier | Qt.Key.Key_W))
        close.triggered.connect(lambda _=False: self.closePane(self.currentPane()))
        self.addAction(close)
        self._actions["close"] = close

        self.hint = QLabel("Ctrl+Alt+Arrow: split the focused pane    Ctrl+W: close it")
        self.statusBar().addWidget(self.hint)

        # ---- status bar items -------------------------------------------
        # Memory usage and a clock from Orvex_Window.infoline; the window
        # does without them while that module is not built.
        self.statusItems = makeStatusItems()
        for item in self.statusItems:
            self.statusBar().addPermanentWidget(item)
        # ------------------------------------------------------------------

    # -- panes --

    def panes(self):
        """Panes currently in the tree, in creation order."""
        return [pane for pane in self._panes if pane.parent() is not None]

    def _newPane(self):
        self._count += 1
        pane = Pane(self._count)
        pane.customContextMenuRequested.connect(lambda pos, p=pane: self._showMenu(p, pos))
        pane.installEventFilter(self)
        self._panes.append(pane)
        return pane

    def currentPane(self):
        """The pane that has (or last had) the focus."""
        if self._current is None or self._current.parent() is None:
            panes = self.panes()
            self._current = panes[0] if panes else None
        return self._current

    def focusPane(self, pane):
        self._current = pane
        pane.setFocus(Qt.FocusReason.OtherFocusReason)

    def eventFilter(self, watched, event):
        if isinstance(watched, Pane) and event.type() == event.Type.FocusIn:
            self._current = watched
        return super().eventFilter(watched, event)

    def split(self, pane, direction):
        """Split ``pane`` towards ``direction`` with a new pane; returns the new pane."""
        if pane is None:
            return None
        method = getattr(self.tree, self.SPLITS[direction][0])
        newPane = self._newPane()
        method(pane, newPane)
        self.focusPane(newPane)
        self.statusBar().showMessage(f"Split pane {pane.number} {direction}: pane {newPane.number}", 3000)
        return newPane

    def closePane(self, pane):
        """Take ``pane`` out of the tree. The last pane stays."""
        if pane is None:
            return
        if len(self.panes()) <= 1:
            self.statusBar().showMessage("The last pane stays", 3000)
            return
        self.tree.take(pane)
        self._panes.remove(pane)
        pane.deleteLater()  # the tree only detaches it; the demo owns it
        self._current = None
        nextPane = self.currentPane()
        if nextPane is not None:
            self.focusPane(nextPane)
        self.statusBar().showMessage(f"Closed pane {pane.number}", 3000)

    def _showMenu(self, pane, pos):
        self.focusPane(pane)
        menu = QMenu(self)
        for direction in ("right", "left", "down", "up"):
            menu.addAction(self._actions[direction])
        menu.addSeparator()
        menu.addAction(self._actions["close"])
        menu.exec(pane.mapToGlobal(pos))
        menu.deleteLater()


def makeStatusItems():
    """Status bar items: memory usage and a clock (none without infoline)."""
    try:
        from Orvex_Window.infoline import MemoryStatus, TimeInfolineItem
    except ImportError:
        return []

    class ClockItem(TimeInfolineItem):
        """Wall clock, refreshed every second."""

        def __init__(self):
            super().__init__("--:--:--", tooltip="Local time", id="clock")
            self.setInterval(1000)

        def timerEvent(self, event):
            self.setText(time.strftime("%H:%M:%S"))

    items = [MemoryStatus(id="memory"), ClockItem()]
    for item in items:
        item.setAutoRaise(True)  # flat, like the rest of the status bar
    return items
