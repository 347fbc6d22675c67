"""Undo and redo of a shown area's layout, once the application turns the
history on: every operation that changed the layout is one step; undo gives back the layout before it, redo the layout
after it, also for panes taken out meanwhile; steps whose panes were
deleted since are dropped."""

import random

import pytest

import Melko
from Melko import QtWidgets
from support.realqt import pane, settle, shape


def names(area):
    return [p.objectName() for p in area.panes()]


def operate(area, rng, serial):
    """One random operation on panes found by name; no reference kept."""
    panes = area.panes()
    target = rng.choice(panes)
    op = rng.choice(["split", "split", "take", "move", "swap", "equalize", "resize", "maximize"])
    if op == "split" or len(panes) < 3:
        getattr(area, rng.choice(["splitRight", "splitLeft", "splitDown", "splitUp"]))(target, pane("n%d" % serial))
    elif op == "take":
        area.take(target)
    elif op == "move":
        area.movePane(target, rng.choice(["left", "right", "up", "down"]))
    elif op == "swap":
        area.swapPanes(target, rng.choice([p for p in panes if p is not target]))
    elif op == "equalize":
        area.equalize()
    elif op == "resize":
        area.resizePane(target, rng.choice(["left", "right", "up", "down"]), rng.randint(-40, 40))
    else:
        area.setMaximized(None if area.maximizedPane() else target)
    settle()


def layout(area):
    """What undo gives back: the saved layout and the maximised pane (not
    the current pane, which the focus decides)."""
    maximized = area.maximizedPane()
    state = area.saveState()
    del state["current"]
    return state, maximized.objectName() if maximized is not None else None


@pytest.mark.parametrize("seed", range(4))
def test_undoing_every_step_gives_back_the_first_layout_and_redo_the_last(make_area, seed):
    rng = random.Random(seed)
    area = make_area(pane("p0"), size=(1000, 700))
    area.setUndoLimit(100)
    states = [layout(area)]
    for serial in range(1, 13):
        operate(area, rng, serial)
        if layout(area) != states[-1]:  # an operation that changed nothing is no step
            states.append(layout(area))
    for expected in reversed(states[:-1]):
        assert area.undo()
        settle()
        assert layout(area) == expected
    assert not area.canUndo() and not area.undo()
    for expected in states[1:]:
        assert area.redo()
        settle()
        assert layout(area) == expected
    assert not area.canRedo()
    assert all(Melko.isValid(p) and (area.maximizedPane() or p.isVisible()) for p in area.panes())


def test_undo_brings_back_a_pane_taken_out(make_area):
    a, b = pane("a"), pane("b")
    area = make_area(a)
    area.setUndoLimit(100)
    area.splitRight(a, b)
    del b
    area.take(area.panes()[1])  # nobody else holds it now: the history does
    settle()
    signals = []
    area.historyChanged.connect(lambda: signals.append(area.canUndo()))
    assert area.undo()
    settle()
    assert names(area) == ["a", "b"] and all(p.isVisible() for p in area.panes())
    assert area.canRedo() and signals == [True]
    assert area.redo() and names(area) == ["a"]


def test_a_step_whose_pane_was_deleted_is_dropped(make_area):
    a, b, c = pane("a"), pane("b"), pane("c")
    area = make_area(a)
    area.setUndoLimit(100)
    area.splitRight(a, b)      # before: [a]
    area.splitDown(a, c)       # before: [a | b]
    Melko.delete(b)
    QtWidgets.QApplication.processEvents()
    assert area.undo()         # [a | b] cannot come back: back to [a]
    settle()
    assert shape(area._root) == "a" and not area.canUndo()
    assert area.redo() and area.panes()[0] is a


def test_the_undo_limit(make_area):
    a = pane("a")
    area = make_area(a)
    assert area.undoLimit() == 0  # no history unless asked for
    area.splitRight(a, pane("m"))
    assert not area.canUndo()
    area.setUndoLimit(2)
    for i in range(4):
        area.splitRight(area.panes()[-1], pane("n%d" % i))
    assert area.undo() and area.undo() and not area.undo()
    area.setUndoLimit(0)
    area.splitRight(a, pane("x"))
    assert not area.canUndo() and not area.canRedo()
    with pytest.raises(ValueError, match=r"^The undo limit must not be negative, not -1$"):
        area.setUndoLimit(-1)
    assert area.undoLimit() == 0


def test_refused_operations_and_no_changes_make_no_step(make_area):
    a, b = pane("a"), pane("b")
    area = make_area(a)
    area.setUndoLimit(100)
    area.splitRight(a, b)
    area.undo()
    area.redo()
    assert area.canUndo() and not area.canRedo()
    area.undo()
    assert not area.canUndo()
    with pytest.raises(ValueError):
        area.movePane(pane("x"), "left")
    area.take(pane("x"))       # not in the area: nothing changes
    area.setMaximized(None)    # nothing maximised
    assert not area.canUndo() and area.canRedo()


def test_the_focus_goes_back_with_the_layout(make_area, qtbot):
    """Undoing a split whose new pane had the focus gives it back to the
    pane that was current before; redo to the new pane again."""
    a = pane("a")
    area = make_area(a)
    area.setUndoLimit(100)
    area.window().activateWindow()  # no window manager under a bare X server does it
    qtbot.waitActive(area.window())
    a.setFocus()
    qtbot.waitUntil(a.hasFocus)
    b = pane("b")
    area.splitRight(a, b)
    b.setFocus()
    qtbot.waitUntil(b.hasFocus)
    assert area.undo()
    settle()
    assert a.hasFocus() and area.currentPane() is a
    assert area.redo()
    settle()
    assert b.hasFocus() and area.currentPane() is b


def drag(qtbot, handle, by):
    """A mouse drag of a splitter handle, ``by`` pixels along its splitter."""
    Qt, QPoint = Melko.Qt, Melko.QtCore.QPoint
    horizontal = handle.orientation() == Qt.Orientation.Horizontal
    start = handle.rect().center()
    qtbot.mousePress(handle, Qt.MouseButton.LeftButton, pos=start)
    for step in range(1, 5):
        part = by * step // 4
        qtbot.mouseMove(handle, start + (QPoint(part, 0) if horizontal else QPoint(0, part)))
    end = start + (QPoint(by, 0) if horizontal else QPoint(0, by))
    qtbot.mouseRelease(handle, Qt.MouseButton.LeftButton, pos=end)
    settle()


def test_a_drag_of_a_handle_is_one_step_and_a_window_resize_none(make_area, qtbot):
    a, b, c = pane("a"), pane("b"), pane("c")
    area = make_area(a, size=(900, 600))
    area.splitRight(a, b)
    area.splitDown(b, c)
    area.setUndoLimit(100)
    area.equalize()
    settle()
    even = area._root.sizes()
    drag(qtbot, area._root.handle(1), -150)
    dragged = area._root.sizes()
    assert dragged[0] < even[0] - 100 and area.canUndo() and not area.canRedo()
    assert area.undo()
    settle()
    assert area._root.sizes() == even and area.canRedo()
    assert area.redo()
    settle()
    assert area._root.sizes() == dragged

    area.resize(700, 500)  # the window, not the user's shares
    settle()
    assert area.undo()  # the equalize before the drag, and nothing between
    settle()
    assert abs(area._root.sizes()[0] - area._root.sizes()[1]) <= 1


def test_a_drag_before_an_operation_is_a_step_before_it(make_area, qtbot):
    a, b = pane("a"), pane("b")
    area = make_area(a, size=(800, 600))
    area.splitRight(a, b)
    area.setUndoLimit(100)
    settle()
    before = area._root.sizes()
    drag(qtbot, area._root.handle(1), 120)
    dragged = area._root.sizes()
    area.splitDown(b, pane("c"))
    settle()
    assert area.undo() and shape(area._root) == ("H", ["a", "b"]) and area._root.sizes() == dragged
    assert area.undo() and area._root.sizes() == before
