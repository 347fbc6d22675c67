"""The area from the keyboard alone: its ready actions and their shortcuts."""

import pytest

from Melko import Qt, QtGui, QtWidgets
from support.realqt import settle
from Orvex_Window.panearea import PaneArea

QKeySequence = QtGui.QKeySequence
Key = Qt.Key
ALT = Qt.KeyboardModifier.AltModifier
SHIFT = Qt.KeyboardModifier.ShiftModifier

ACTIONS = ["splitRight", "splitLeft", "splitDown", "splitUp", "moveRight", "moveLeft", "moveDown", "moveUp",
           "focusRight", "focusLeft", "focusDown", "focusUp", "swap", "close", "maximize", "equalize", "undo",
           "redo", "resize"]


class Editors:
    """A factory of named text panes."""

    def __init__(self):
        self.count = 0

    def __call__(self):
        editor = QtWidgets.QPlainTextEdit()
        editor.setObjectName("e%d" % self.count)
        self.count += 1
        return editor


def shown_area(qtbot):
    """A window of an area with the ready actions, its first pane focused;
    answers (window, area)."""
    make = Editors()
    window = QtWidgets.QMainWindow()
    area = PaneArea(make(), chrome=False)
    window.setCentralWidget(area)
    qtbot.addWidget(window)
    area.actions(make)
    window.resize(900, 700)
    window.show()
    window.activateWindow()  # no window manager under a bare X server does it
    qtbot.waitActive(window)
    qtbot.waitUntil(lambda: area.panes()[0].hasFocus())
    return window, area


@pytest.fixture
def keyboard_area(qtbot):
    window, area = shown_area(qtbot)
    yield area  # the window lives as long as the test
    del window


def press(qtbot, area, keys):
    """Each comma-separated chord of ``keys`` as key clicks to the focused widget."""
    for chord in keys.split(", "):
        parts = chord.split("+")
        modifiers = Qt.KeyboardModifier.NoModifier
        for part in parts[:-1]:
            modifiers |= {"Alt": ALT, "Shift": SHIFT}[part]
        qtbot.keyClick(QtWidgets.QApplication.focusWidget(), getattr(Key, "Key_" + parts[-1]), modifiers)
    settle()


def shortcut(area, name):
    return next(a for a in area.actions() if a.objectName() == name).shortcut().toString()


def test_the_ready_actions(keyboard_area, qtbot):
    area = keyboard_area
    actions = area.actions()
    assert [a.objectName() for a in actions] == ACTIONS
    assert actions == area.actions() and all(a.parent() is area for a in actions)
    assert all(a.shortcutContext() == Qt.ShortcutContext.WidgetWithChildrenShortcut for a in actions)
    assert all(a.isEnabled() for a in actions)  # the factory stays
    bare = PaneArea(QtWidgets.QLabel(), chrome=False)
    qtbot.addWidget(bare)
    assert [a.isEnabled() for a in bare.actions()] == [False] * 4 + [True] * 15  # no factory: no splits


# The standard keys that Qt's text editors (QPlainTextEdit, QLineEdit) act on.
EDITING = ("Move", "Select", "Delete", "Backspace", "Copy", "Cut", "Paste", "Undo", "Redo", "Insert", "Deselect",
           "Find", "Replace", "Zoom", "Bold", "Italic", "Underline")


def test_no_shortcut_is_a_text_editing_key_or_a_desktop_s(keyboard_area):
    taken = set()
    for standard in QKeySequence.StandardKey:
        if standard.name.startswith(EDITING):
            for sequence in QKeySequence.keyBindings(standard):
                taken.add(sequence.toString())
    assert "Ctrl+Z" in taken and "Shift+Right" in taken  # the table holds what it should
    for action in keyboard_area.actions():
        first = action.shortcut().toString().split(", ")[0]
        assert first and first not in taken, (action.objectName(), first)
        assert not first.startswith(("Ctrl+Alt+", "Meta+")), first  # workspaces, tiling


def layout_by_keys(qtbot, area):
    """A 2x2 grid, a move and a swap, even sizes, an undo and a redo:
    keys only."""
    press(qtbot, area, shortcut(area, "splitRight"))
    press(qtbot, area, shortcut(area, "splitDown"))
    press(qtbot, area, shortcut(area, "focusLeft"))
    press(qtbot, area, shortcut(area, "splitDown"))
    press(qtbot, area, shortcut(area, "moveRight"))
    press(qtbot, area, shortcut(area, "swap"))
    press(qtbot, area, shortcut(area, "equalize"))
    press(qtbot, area, shortcut(area, "undo"))
    press(qtbot, area, shortcut(area, "redo"))
    return area.saveState()


def test_a_layout_made_by_keys_alone_is_the_same_every_time(qtbot, keyboard_area):
    state = layout_by_keys(qtbot, keyboard_area)
    assert len(keyboard_area.panes()) == 4
    sizes = [n["sizes"] for n in [state["tree"]] + state["tree"]["children"] if "sizes" in n]
    assert all(max(s) - min(s) <= 1 for s in sizes)  # evened out, and that was redone

    window, again = shown_area(qtbot)
    assert layout_by_keys(qtbot, again) == state
    window.close()


def test_close_and_maximise_by_keys(qtbot, keyboard_area):
    area = keyboard_area
    press(qtbot, area, shortcut(area, "splitRight"))
    second = area.currentPane()
    press(qtbot, area, shortcut(area, "maximize"))
    assert area.maximizedPane() is second
    press(qtbot, area, shortcut(area, "maximize"))
    assert area.maximizedPane() is None
    press(qtbot, area, shortcut(area, "close"))
    assert [p.objectName() for p in area.panes()] == ["e0"] and area.currentPane() is area.panes()[0]


def test_a_handle_moved_by_keys(qtbot, keyboard_area):
    """The resize action focuses the handle at the pane's edge (right,
    bottom, left, top: the first there is): arrows along its splitter move
    it a line of the font a press (five with Shift), arrows across do
    nothing to it, each move is one undo step, and Escape or Enter give the
    focus back to the pane."""
    area = keyboard_area
    press(qtbot, area, shortcut(area, "splitRight"))
    press(qtbot, area, shortcut(area, "splitDown"))   # [e0 | [e1 / e2]], e2 current
    press(qtbot, area, shortcut(area, "focusUp"))
    upper = area.currentPane()
    press(qtbot, area, shortcut(area, "resize"))      # e1 has no right edge: its bottom one
    handle = QtWidgets.QApplication.focusWidget()
    assert isinstance(handle, QtWidgets.QSplitterHandle) and handle.accessibleName() == "Resize handle"
    column = handle.splitter()
    assert column.orientation() == Qt.Orientation.Vertical and column.indexOf(handle) == 1
    line = area.fontMetrics().height()
    top = column.sizes()[0]
    press(qtbot, area, "Down")
    press(qtbot, area, "Shift+Down")
    press(qtbot, area, "Left")                        # across: not this handle's
    assert column.sizes()[0] == top + 6 * line and handle.hasFocus()
    press(qtbot, area, shortcut(area, "undo"))        # the layout is made again, the pane focused
    assert area._root.widget(1).sizes()[0] == top + line and upper.hasFocus()
    press(qtbot, area, shortcut(area, "resize"))
    assert QtWidgets.QApplication.focusWidget() is area._root.widget(1).handle(1)
    press(qtbot, area, "Escape")
    assert upper.hasFocus() and area.currentPane() is upper

    press(qtbot, area, shortcut(area, "focusLeft"))
    press(qtbot, area, shortcut(area, "resize"))      # e0: its right edge
    handle = QtWidgets.QApplication.focusWidget()
    assert handle.splitter() is area._root and handle.splitter().orientation() == Qt.Orientation.Horizontal
    left = area._root.sizes()[0]
    press(qtbot, area, "Left")
    assert area._root.sizes()[0] == left - line
    press(qtbot, area, "Return")
    assert area.currentPane().objectName() == "e0" and area.currentPane().hasFocus()
