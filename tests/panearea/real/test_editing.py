"""Editing the layout of a shown area: splits at the area's edges, moving and
swapping panes, resizing by pixels, the split-sizing policy, and the current
pane that follows the focus."""

import pytest
from support import messages as M
from support.realqt import Signals, names, pane, settle, shape

import Melko
from Melko import Qt, QtWidgets


def row(make_area, count, size=(900, 600)):
    """[p0 | p1 | ...], made by splits and evened out."""
    panes = [pane("p%d" % i) for i in range(count)]
    area = make_area(panes[0], size=size)
    for before, new in zip(panes, panes[1:]):
        area.splitRight(before, new)
    area.equalize()
    settle()
    return area, panes


def editor(name):
    """A pane that takes the focus."""
    w = QtWidgets.QLineEdit()
    w.setObjectName(name)
    return w


# -- splits at the edges of the area -------------------------------------------------------


@pytest.mark.parametrize("split, place, expected", [
    ("splitRight", lambda w: (w.x() > 0, w.y() == 0), ("H", [("V", ["a", "b"]), "n"])),
    ("splitLeft", lambda w: (w.x() == 0, w.y() == 0), ("H", ["n", ("V", ["a", "b"])])),
    ("splitDown", lambda w: (w.x() == 0, w.y() > 0), ("V", ["a", "b", "n"])),
    ("splitUp", lambda w: (w.x() == 0, w.y() == 0), ("V", ["n", ("V", ["a", "b"])])),
])
def test_the_area_itself_as_the_target_splits_at_its_edge(make_area, split, place, expected):
    a, b = pane("a"), pane("b")
    area = make_area(a)
    area.splitDown(a, b)
    n = pane("n")
    getattr(area, split)(area, n)
    settle()
    flat = shape(area._root)
    if split == "splitDown":  # a nested split of the same orientation
        flat = ("V", [c for s in flat[1] for c in (s[1] if isinstance(s, tuple) else [s])])
    assert flat == expected
    assert all(place(n.geometry().translated(n.parent().mapTo(area, n.parent().rect().topLeft()))))
    # across the whole area: the full height (or width) of it
    full = area.height() if split in ("splitRight", "splitLeft") else area.width()
    assert (n.height() if split in ("splitRight", "splitLeft") else n.width()) == full


def test_an_empty_area_takes_an_edge_split_as_its_root(make_area):
    area = make_area(pane("a"))
    Melko.delete(area._root)
    area.panes()
    signals = Signals(area)
    n = pane("n")
    area.splitRight(area, n)
    assert area._root is n and n.isVisible()
    assert signals.named() == [("added", "n"), ("layout",)]


# -- moving and swapping ---------------------------------------------------------------


@pytest.mark.parametrize("which, direction, expected", [
    ("p0", "right", ["p1", "p0", "p2"]),
    ("p1", "right", ["p0", "p2", "p1"]),
    ("p2", "left", ["p0", "p2", "p1"]),
    ("p1", "left", ["p1", "p0", "p2"]),
])
def test_move_along_a_row_passes_the_neighbour(make_area, which, direction, expected):
    area, panes = row(make_area, 3)
    moving = {p.objectName(): p for p in panes}[which]
    moving.setFocusPolicy(Qt.FocusPolicy.StrongFocus)
    signals = Signals(area)
    area.movePane(moving, direction)
    settle()
    assert names(area.panes()) == expected
    assert all(p.isVisible() and p.width() > 0 for p in panes)
    assert signals.named() == [("layout",)]


def test_move_without_a_neighbour_makes_an_edge_split(make_area):
    area, (p0, p1, p2) = row(make_area, 3)
    area.movePane(p1, "down")
    settle()
    assert area.neighbour(p1, "up") in (p0, p2) and area.neighbour(p0, "down") is p1
    assert p1.width() == area.width()  # along the whole bottom edge
    above = area.neighbour(p1, "up")
    area.movePane(p1, "up")  # into the column of the pane above it
    settle()
    assert p1.y() == 0 and area.neighbour(p1, "down") is above


def test_move_into_the_column_of_the_neighbour(make_area):
    a, b, c = pane("a"), pane("b"), pane("c")
    area = make_area(a)
    area.splitRight(a, b)
    area.splitDown(b, c)
    area.movePane(a, "right")  # beside b, in b's row of the right column
    settle()
    assert area.neighbour(b, "right") is a and area.neighbour(c, "up") in (a, b)


def test_moving_the_only_pane_changes_nothing(make_area):
    a = pane("a")
    area = make_area(a)
    signals = Signals(area)
    area.movePane(a, "left")
    assert area._root is a and signals.events == []


@pytest.mark.parametrize("first, second", [(0, 2), (2, 0), (1, 2), (0, 3)])
def test_swap_keeps_the_sizes_with_the_places(make_area, first, second):
    a, b, c, d = pane("a"), pane("b"), pane("c"), pane("d")
    area = make_area(a, size=(900, 600))
    area.splitRight(a, c)
    area.splitDown(a, b)
    area.splitRight(c, d)
    settle()
    c.parent().setSizes([150, 300])
    settle()
    panes = [a, b, c, d]
    places = [(p.mapTo(area, p.rect().topLeft()), p.size()) for p in panes]
    signals = Signals(area)
    area.swapPanes(panes[first], panes[second])
    settle()
    panes[first], panes[second] = panes[second], panes[first]
    assert [(p.mapTo(area, p.rect().topLeft()), p.size()) for p in panes] == places
    assert signals.named() == [("layout",)]


def test_swap_keeps_the_focus_and_refuses_strangers(make_area, qtbot):
    area, (p0, p1, p2) = row(make_area, 3)
    qtbot.waitActive(area)
    p0.setFocusPolicy(Qt.FocusPolicy.StrongFocus)
    p0.setFocus()
    qtbot.waitUntil(p0.hasFocus)
    area.swapPanes(p0, p2)
    assert p0.hasFocus() and names(area.panes()) == ["p2", "p1", "p0"]
    before = shape(area._root)
    for stranger in (pane("x"), area._root):
        with pytest.raises(ValueError, match=M.exactly(M.PANE_NOT_IN_AREA)):
            area.swapPanes(p0, stranger)
    area.swapPanes(p1, p1)
    assert shape(area._root) == before


# -- resizing ------------------------------------------------------------------------------


@pytest.mark.parametrize("which, direction, pixels, grows", [
    (0, "right", 40, 40), (1, "left", 40, 40), (1, "right", -30, -30), (0, "right", 10000, None),
])
def test_resize_moves_the_edge_on_that_side(make_area, which, direction, pixels, grows):
    area, panes = row(make_area, 3)
    before = [p.width() for p in panes]
    signals = Signals(area)
    area.resizePane(panes[which], direction, pixels)
    settle()
    after = [p.width() for p in panes]
    if grows is None:  # as far as the neighbour lets it
        assert after[which] > before[which] and after[which + 1] <= panes[which + 1].minimumWidth() + 1
    else:
        assert after[which] - before[which] == grows
    assert sum(after) == sum(before) and signals.named() == [("layout",)]


def test_resize_at_the_edge_of_the_area_changes_nothing(make_area):
    area, panes = row(make_area, 2)
    before = [p.width() for p in panes]
    area.resizePane(panes[0], "left", 50)
    area.resizePane(panes[0], "up", 50)
    settle()
    assert [p.width() for p in panes] == before


# -- the split-sizing policy -----------------------------------------------------------


def test_distribute_evens_out_the_row_after_each_split(make_area):
    first = pane("p0")
    area = make_area(first, size=(900, 600))
    assert area.splitSizing() == "split"
    area.setSplitSizing("distribute")
    last = first
    for i in range(1, 4):
        new = pane("p%d" % i)
        area.splitRight(last, new)
        last = new
    settle()
    widths = [p.width() for p in area.panes()]
    assert max(widths) - min(widths) <= 1
    with pytest.raises(ValueError, match=r"^Split sizing must be 'split' or 'distribute', not 'even'$"):
        area.setSplitSizing("even")
    assert area.splitSizing() == "distribute"


# -- the current pane ----------------------------------------------------------------------


def test_the_first_pane_has_the_focus_when_the_area_is_first_shown(qtbot):
    from Orvex_Window.panearea import PaneArea

    first, second = editor("first"), editor("second")
    area = PaneArea(first, chrome=False)
    area.splitRight(first, second)
    qtbot.addWidget(area)
    area.show()
    area.activateWindow()  # no window manager under a bare X server does it
    qtbot.waitActive(area)
    qtbot.waitUntil(first.hasFocus)
    assert area.currentPane() is first


def test_the_current_pane_follows_the_focus_inside_panes(make_area, qtbot):
    holder = QtWidgets.QWidget()
    holder.setObjectName("holder")
    inner = QtWidgets.QLineEdit(holder)
    other = editor("other")
    area = make_area(holder)
    area.splitRight(holder, other)
    qtbot.waitActive(area)
    assert area.currentPane() is holder  # the first pane, when the area was shown
    seen = []
    area.currentPaneChanged.connect(lambda p: seen.append(p.objectName()))
    other.setFocus()
    qtbot.waitUntil(lambda: area.currentPane() is other)
    inner.setFocus()  # a widget inside a pane
    qtbot.waitUntil(lambda: area.currentPane() is holder)
    assert seen == ["other", "holder"]


@pytest.mark.parametrize("how", ["take", "close"])
def test_the_pane_that_takes_the_space_takes_the_focus(make_area, qtbot, how):
    a, b, c = editor("a"), editor("b"), editor("c")
    area = make_area(a)
    area.splitRight(a, b)
    area.splitRight(b, c)
    qtbot.waitActive(area)
    b.setFocus()
    qtbot.waitUntil(lambda: area.currentPane() is b)
    if how == "take":
        area.take(b)
    else:
        b.setAttribute(Qt.WidgetAttribute.WA_DeleteOnClose)
        b.close()
        QtWidgets.QApplication.sendPostedEvents(None, Melko.QEvent.Type.DeferredDelete.value)
    # b stood before c in their splitter: c takes its space
    qtbot.waitUntil(c.hasFocus)
    assert area.currentPane() is c
