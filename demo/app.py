"""Pane area demo.

Every pane is a coloured, numbered label. Panes split, close, take the focus
from their neighbours, even out and fill the window, from the keyboard (see
the area's ready actions, listed by ``python -m demo --help``) or from a
pane's context menu; layout changes can be undone.

The layout (the tree of panes, their sizes and names) and the window size are
saved at exit to ``layout.json`` in the user's configuration folder (Qt's
QStandardPaths.AppConfigLocation) and restored at the next start;
``--reset-layout`` starts with one pane instead. A damaged layout comes back
as far as it can be repaired; a file that cannot be read or restored gives a
warning and the default layout. Either way the file is kept as
``layout.json.bad`` and the status bar says so beside the hint.

With no display (QT_QPA_PLATFORM=offscreen, or no DISPLAY/WAYLAND_DISPLAY on
Linux), or when ``--screenshot PATH`` is given, the demo builds a few splits
itself, renders the window offscreen, writes a PNG screenshot (default
``demo-screenshot.png`` in the current directory), prints its path and exits.
That run neither reads nor writes the saved layout.
"""

from __future__ import annotations

import argparse
import json
import os
import re
import sys
import time

from Melko import QtCore, QtGui, QtWidgets
from Orvex_Window.panearea import PaneArea

# The host's binding (PySide6 or PyQt6, as MELKO_QT_API says) for the rest too.
QStandardPaths, Qt = QtCore.QStandardPaths, QtCore.Qt
QColor = QtGui.QColor
QApplication, QLabel, QMainWindow = QtWidgets.QApplication, QtWidgets.QLabel, QtWidgets.QMainWindow
QMenu, QSizePolicy, QPlainTextEdit = QtWidgets.QMenu, QtWidgets.QSizePolicy, QtWidgets.QPlainTextEdit
QAction, QKeySequence = QtGui.QAction, QtGui.QKeySequence

DEFAULT_SCREENSHOT = "demo-screenshot.png"
ORGANIZATION = "Orvex"
APPLICATION = "pane-demo"
LAYOUT_FILE = "layout.json"
DEFAULT_SIZE = (1000, 640)

# The pane operations are the area's own ready actions (PaneArea.actions()):
# they act on the current pane, with shortcuts chosen to clash neither with
# text editing nor with the desktop's window manager. The context menu of a
# pane offers these of them, and the demo's own "newTab" (a new note as a tab
# of the current pane's place).
MENU = ("splitRight", "splitLeft", "splitDown", "splitUp", "newTab", None, "swap", "maximize", "equalize", "resize",
        None, "undo", "redo", None, "close")
NEW_TAB_KEYS = "Alt+K, T"


def headless() -> bool:
    """True when there is no screen to show a window on."""
    platform = os.environ.get("QT_QPA_PLATFORM", "")
    if platform:
        return platform.split(":")[0] in ("offscreen", "minimal")
    if sys.platform.startswith("linux"):
        return not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))
    return False


def shortcuts(area):
    """(objectName, shortcut, text) of each of the area's ready actions."""
    return [(a.objectName(), a.shortcut().toString(), a.text()) for a in area.actions()]


def shortcutTable():
    """The shortcuts of a PaneArea's actions, read from one made for the
    purpose (offscreen when there is no display)."""
    if QApplication.instance() is None:
        if headless():
            os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
        global _helpApp
        _helpApp = QApplication(sys.argv[:1])
    area = PaneArea(QLabel())
    try:
        return shortcuts(area)
    finally:
        area.deleteLater()


_helpApp = None


def shortcutHelp() -> str:
    lines = ["shortcuts (acting on the focused pane; \"Alt+K, C\" is Alt+K, then C):"]
    lines += ["  %-18s %s" % (keys, text) for _, keys, text in shortcutTable()]
    lines.append("  %-18s %s" % (NEW_TAB_KEYS, "New tab"))
    lines.append("  (right click on a pane, or its title bar's menu, for the same actions;")
    lines.append("   drag a title bar or a tab onto another pane or an edge to move it)")
    return "\n".join(lines)


def parseArgs(argv):
    parser = argparse.ArgumentParser(
        prog="python -m demo",
        description="Pane area demo: split, close, navigate, maximise panes; the layout is kept between runs.",
        epilog=shortcutHelp() if any(a in ("-h", "--help") for a in argv) else None,
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    parser.add_argument(
        "--screenshot",
        metavar="PATH",
        help="render offscreen, write a PNG screenshot to PATH and exit "
        f"(the default without a display, to {DEFAULT_SCREENSHOT})",
    )
    parser.add_argument(
        "--reset-layout",
        action="store_true",
        help=f"start with one pane instead of the layout saved in {LAYOUT_FILE} (it is replaced at exit)",
    )
    return parser.parse_args(argv)


def configure(app):
    """The names under which QStandardPaths finds the configuration folder."""
    app.setOrganizationName(ORGANIZATION)
    app.setApplicationName(APPLICATION)


def layoutPath() -> str:
    """layout.json in the user's configuration folder for this application."""
    folder = QStandardPaths.writableLocation(QStandardPaths.StandardLocation.AppConfigLocation)
    return os.path.join(folder, LAYOUT_FILE)


def warn(message):
    print("demo: warning: " + message, file=sys.stderr)


def main(argv=None) -> int:
    args = parseArgs(sys.argv[1:] if argv is None else argv)
    screenshotMode = args.screenshot is not None or headless()
    if screenshotMode:
        # Qt reads this when the application object is made, below.
        os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

    app = QApplication.instance() or QApplication(sys.argv[:1])
    configure(app)
    if app.platformName() == "offscreen":
        dropSizeHintWarnings()

    if not screenshotMode:
        window = DemoWindow(layoutFile=layoutPath(), resetLayout=args.reset_layout)
        window.show()
        return app.exec()

    window = DemoWindow()
    path = os.path.abspath(args.screenshot or DEFAULT_SCREENSHOT)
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


SIZE_HINT_WARNING = "This plugin does not support propagateSizeHints()"


def dropSizeHintWarnings():
    """Keep Qt's offscreen platform from warning on every window shown.

    A window passes its minimum and maximum size on to the platform, for a
    window manager to respect; the offscreen platform has none, so Qt warns
    that it cannot. Nothing is wrong. This one message is dropped; every
    other message goes on to the handler that was installed before, or is
    printed as Qt prints it.
    """
    previous = None

    def handler(mode, context, message):
        if message == SIZE_HINT_WARNING:
            return
        if previous is not None:
            previous(mode, context, message)
        else:
            print(QtCore.qFormatLogMessage(mode, context, message), file=sys.stderr)

    global _messageHandler
    _messageHandler = handler  # the binding may not keep it alive
    previous = QtCore.qInstallMessageHandler(handler)


_messageHandler = None


def settle(app):
    """Let Qt run its pending layout passes."""
    for _ in range(3):
        app.processEvents()


def buildSample(window, app):
    """A few splits in each direction, laid out after every step."""
    first = window.area.panes()[0]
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
    window.newTab(first)
    settle(app)
    window.newTab(first)
    settle(app)
    window.focusPane(third)


def paneColour(number: int) -> QColor:
    """A distinct, muted colour for each pane number."""
    hue = (number * 0.618033988749895 * 360 + 200) % 360
    return QColor.fromHsv(int(hue), 110, 200)


NOTE = """Note {number}

Drag a title bar or a tab onto a pane:
a half of it splits it, its middle
adds a tab; an edge of the window
docks it there. Escape cancels.

Alt+K, Arrow: split    Alt+K, T: tab
Alt+Arrow: focus       Alt+K, Z: undo
"""


class Pane(QPlainTextEdit):
    """One pane: a note to edit, titled "note-7.txt", tinted by its number.
    Its object name ("pane7") is its key in the saved layout. Closing it
    deletes it; the PaneArea then takes it out of the tree. ``mayClose()``,
    when set, can refuse the close (the last pane stays)."""

    def __init__(self, number: int, name: str | None = None):
        super().__init__()
        self.number = number
        self.mayClose = None
        colour = paneColour(number)
        self.setObjectName(name or f"pane{number}")
        self.setWindowTitle(f"note-{number}.txt")
        self.setPlainText(NOTE.format(number=number))
        self.setFocusPolicy(Qt.FocusPolicy.StrongFocus)
        self.setContextMenuPolicy(Qt.ContextMenuPolicy.CustomContextMenu)
        self.setAttribute(Qt.WidgetAttribute.WA_DeleteOnClose)
        self.setMinimumSize(40, 30)
        self.setSizePolicy(QSizePolicy.Policy.Ignored, QSizePolicy.Policy.Ignored)
        self.setStyleSheet(
            f"Pane {{ background: {colour.lighter(135).name()}; color: #1b1b1b; border: none; }}"
        )

    def closeEvent(self, event):
        if self.mayClose is not None and not self.mayClose():
            event.ignore()
            return
        super().closeEvent(event)


class DemoWindow(QMainWindow):
    """Main window: a PaneArea as the central widget, its ready actions as
    the window's shortcuts and the panes' context menu.

    ``layoutFile``: where the layout is restored from at start and saved to
    at close (None: neither). ``resetLayout``: start with one pane anyway.
    """

    def __init__(self, layoutFile: str | None = None, resetLayout: bool = False):
        super().__init__()
        self.setWindowTitle("Pane area demo")
        self.layoutFile = layoutFile
        self._count = 0

        self.hint = QLabel("Drag a title bar or tab to dock  ·  Alt+K, Arrow split  ·  Alt+K, T tab  ·  "
                           "Alt+Arrow focus  ·  Alt+K, C close  ·  Alt+K, Z undo")
        self.statusBar().addWidget(self.hint)

        # ---- status bar items -------------------------------------------
        # Memory usage and a clock from Orvex_Window.infoline; the window
        # does without them while that module is not built.
        self.statusItems = makeStatusItems()
        for item in self.statusItems:
            self.statusBar().addPermanentWidget(item)
        # ------------------------------------------------------------------

        self._makeArea(self._newPane())
        size = self.openingSize()
        if layoutFile and not resetLayout and os.path.exists(layoutFile):
            size = self.restoreLayout(layoutFile) or size
        self.resize(*size)

    # -- the area --

    def _makeArea(self, first):
        self.area = PaneArea(first)
        self.area.paneAdded.connect(self._watch)
        self.setCentralWidget(self.area)
        # New panes come from the factory; the actions act on the current
        # pane, and the area gives the focus on after a close.
        self.paneActions = {a.objectName(): a for a in self.area.actions(self._newPane)}
        newTab = QAction("New tab", self.area)
        newTab.setObjectName("newTab")
        newTab.setShortcut(QKeySequence(NEW_TAB_KEYS))
        newTab.setShortcutContext(Qt.ShortcutContext.WidgetWithChildrenShortcut)
        newTab.triggered.connect(lambda: self.newTab(self.area.currentPane() or self.area.panes()[0]))
        self.area.addAction(newTab)
        self.paneActions["newTab"] = newTab
        self._watch(first)

    def openingSize(self):
        """The default size, wide enough for the whole status bar."""
        self.statusBar().ensurePolished()
        width = max(DEFAULT_SIZE[0], self.statusBar().sizeHint().width() + 24)
        return width, DEFAULT_SIZE[1]

    def _newPane(self, key: str | None = None):
        number = None
        match = re.fullmatch(r"pane(\d+)", key or "")
        if match:
            number = int(match.group(1))
        self._count = max(self._count, number or 0) + (0 if number else 1)
        return Pane(number or self._count, key)

    def _watch(self, pane):
        if isinstance(pane, Pane):
            pane.customContextMenuRequested.connect(lambda pos, p=pane: self._showMenu(p, pos))
            pane.mayClose = self._mayClose

    def _mayClose(self):
        if len(self.area.panes()) > 1:
            return True
        self.statusBar().showMessage("The last pane stays", 3000)
        return False

    def panes(self):
        """The panes, in the area's order."""
        return self.area.panes()

    def currentPane(self):
        """The pane that has (or last had) the focus."""
        return self.area.currentPane()

    def focusPane(self, pane):
        pane.setFocus(Qt.FocusReason.OtherFocusReason)

    def split(self, pane, direction):
        """Split ``pane`` towards ``direction`` with a new pane, which gets
        the focus; returns the new pane (as the split actions do)."""
        newPane = self._newPane()
        getattr(self.area, "split" + direction.capitalize())(pane, newPane)
        self.focusPane(newPane)
        return newPane

    def newTab(self, pane):
        """A new note as a tab beside ``pane``; it gets the focus. Answers it."""
        newPane = self._newPane()
        self.area.addTab(newPane, pane)
        self.focusPane(newPane)
        return newPane

    def _showMenu(self, pane, pos):
        self.focusPane(pane)
        menu = QMenu(self)
        for name in MENU:
            if name is None:
                menu.addSeparator()
            else:
                menu.addAction(self.paneActions[name])
        menu.exec(pane.mapToGlobal(pos))
        menu.deleteLater()

    # -- the saved layout --

    def restoreLayout(self, path):
        """Restores the layout saved in ``path``; answers the saved window size.
        A layout that needed repairs comes back as far as it can; anything else
        wrong with the file gives a warning and the default layout. Either way
        the file as it was is kept beside it as ``<path>.bad`` (the one saved
        at exit replaces the original), and the status bar says so."""
        try:
            with open(path, encoding="utf-8") as f:
                saved = json.load(f)
            state, size = saved["layout"], saved["window"]
            width, height = (int(v) for v in size)
            if not (100 <= width <= 100000 and 100 <= height <= 100000):
                raise ValueError(f"window size {width}x{height}")
            taken, problems = self.area.restoreState(state, factory=self._newPane, repair=True)
        except Exception as error:  # noqa: BLE001 - any damage means the default layout
            backup = self._keepBackup(path)
            warn(f"could not restore the layout from {path} ({type(error).__name__}: {error}); "
                 f"starting with the default layout{backup and f' (the file is kept as {backup})'}")
            self.showLayoutNotice("The saved layout could not be restored", backup)
            self._count = 0  # a new area, whatever a failed restore left
            self._makeArea(self._newPane())
            return None
        if problems:
            backup = self._keepBackup(path)
            for problem in problems:
                warn(f"layout {path}: {problem['path']}: {problem['problem']} ({problem['action']})")
            self.showLayoutNotice(f"The saved layout was repaired ({len(problems)} problems)", backup)
        for pane in taken:
            pane.deleteLater()
        # The pane that had the focus at exit has it again; a maximised pane
        # is maximised again by the restore itself.
        current = self.currentPane()
        if current is None and self.area.panes():
            current = self.area.panes()[0]  # a layout that names no current pane
        if current is not None:
            self.focusPane(current)
        return width, height

    def _keepBackup(self, path):
        """Copies ``path`` to ``path.bad``; answers that name, or "" if it cannot."""
        backup = path + ".bad"
        try:
            with open(path, "rb") as source, open(backup, "wb") as target:
                target.write(source.read())
        except OSError as error:
            warn(f"could not keep a copy of {path}: {error}")
            return ""
        return backup

    def showLayoutNotice(self, text, backup):
        """A notice in the status bar beside the hint, not over it, for a while."""
        notice = QLabel(f"{text}{' (kept as ' + os.path.basename(backup) + ')' if backup else ''}  ·  ")
        notice.setObjectName("layoutNotice")
        self.statusBar().insertWidget(0, notice)
        QtCore.QTimer.singleShot(10000, notice.deleteLater)

    def saveLayout(self, path):
        """Writes the layout and the window size to ``path`` (atomically)."""
        data = {"window": [self.width(), self.height()], "layout": self.area.saveState()}
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        temporary = path + ".tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            json.dump(data, f, indent=1)
        os.replace(temporary, path)

    def closeEvent(self, event):
        if self.layoutFile:
            try:
                self.saveLayout(self.layoutFile)
            except (OSError, ValueError) as error:
                warn(f"could not save the layout to {self.layoutFile}: {error}")
        super().closeEvent(event)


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
