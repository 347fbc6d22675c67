"""panes, neighbour, equalize, setMaximized: on a shown area, against geometry."""

import random

import pytest
from support import messages as M
from support.realqt import names, pane, settle, shape, sizes, splitters

from Melko import QWidget
from Orvex_Window.panearea import PaneArea

DIRECTIONS = ("left", "right", "up", "down")


def rect(area, widget):
    """(left, top, right, bottom) in the area's coordinates, right and bottom exclusive."""
    origin = widget.mapTo(area, widget.rect().topLeft())
    return origin.x(), origin.y(), origin.x() + widget.width(), origin.y() + widget.height()


def expected_neighbour(area, of, direction):
    """The definition, on geometry: of the visible panes wholly on that side
    whose span overlaps, the nearest; of those, the one overlapping most."""
    left, top, right, bottom = rect(area, of)
    best = None
    for other in area.panes():
        if other is of or not other.isVisibleTo(area):
            continue
        l2, t2, r2, b2 = rect(area, other)
        gap = {"left": left - r2, "right": l2 - right, "up": top - b2, "down": t2 - bottom}[direction]
        if direction in ("left", "right"):
            overlap = min(bottom, b2) - max(top, t2)
        else:
            overlap = min(right, r2) - max(left, l2)
        if gap >= 0 and overlap > 0 and (best is None or (gap, -overlap) < best[0]):
            best = ((gap, -overlap), other)
    return best[1] if best else None


@pytest.fixture
def grid(make_area):
    """Three columns of three panes, "r<row>c<col>"."""
    top = [pane("r0c%d" % c) for c in range(3)]
    area = make_area(top[0], size=(900, 600))
    area.splitRight(top[0], top[1])
    area.splitRight(top[1], top[2])
    for c, p in enumerate(top):
        middle = pane("r1c%d" % c)
        area.splitDown(p, middle)
        area.splitDown(middle, pane("r2c%d" % c))
    for s in splitters(area._root):
        area.equalize(s.widget(0))
    area.equalize()
    settle()
    return area


def test_panes_are_in_depth_first_order(grid):
    assert names(grid.panes()) == ["r%dc%d" % (r, c) for c in range(3) for r in range(3)]


def test_panes_of_a_single_pane(make_area):
    only = pane("only")
    assert make_area(only).panes() == [only]


@pytest.mark.parametrize(
    "name, left, right, up, down",
    [
        ("r0c0", None, "r0c1", None, "r1c0"),
        ("r1c1", "r1c0", "r1c2", "r0c1", "r2c1"),
        ("r2c2", "r2c1", None, "r1c2", None),
        ("r0c2", "r0c1", None, None, "r1c2"),
    ],
)
def test_neighbours_on_a_grid(grid, name, left, right, up, down):
    of = grid.findChild(QWidget, name)
    found = {d: grid.neighbour(of, d) for d in DIRECTIONS}
    assert {d: names([w])[0] for d, w in found.items()} == {"left": left, "right": right, "up": up, "down": down}
    for d, w in found.items():
        assert w is expected_neighbour(grid, of, d)


@pytest.mark.parametrize("seed", range(6))
def test_neighbours_of_random_layouts_follow_geometry(make_area, seed):
    rng = random.Random(seed)
    area = make_area(pane("p0"), size=(1000, 700))
    for i in range(1, rng.randint(4, 14)):
        method = rng.choice(("splitRight", "splitLeft", "splitDown", "splitUp"))
        getattr(area, method)(rng.choice(area.panes()), pane("p%d" % i))
    settle()
    for s in splitters(area._root):
        total = sum(s.sizes())
        first = rng.randint(total // 4, total - total // 4)
        s.setSizes([first, total - first])
    settle()
    for of in area.panes():
        for d in DIRECTIONS:
            assert area.neighbour(of, d) is expected_neighbour(area, of, d), (of.objectName(), d)


def test_neighbour_prefers_the_pane_overlapping_most(make_area):
    # [a | [b / c]] with b a thin strip on top: a's right neighbour is c.
    a, b, c = pane("a"), pane("b"), pane("c")
    area = make_area(a)
    area.splitRight(a, b)
    area.splitDown(b, c)
    settle()
    b.parent().setSizes([100, 496])
    settle()
    assert area.neighbour(a, "right") is c
    assert area.neighbour(b, "left") is a and area.neighbour(c, "left") is a


def test_neighbour_refusals(grid):
    of = grid.panes()[0]
    with pytest.raises(ValueError, match=r"^Direction must be 'left', 'right', 'up' or 'down', not 'north'$"):
        grid.neighbour(of, "north")
    with pytest.raises(TypeError, match=M.exactly(M.incorrect_type("direction", "str", "int"))):
        grid.neighbour(of, 1)
    for outsider in (pane("x"), grid._root, None):
        with pytest.raises(ValueError, match=M.exactly(M.PANE_NOT_IN_AREA)):
            grid.neighbour(outsider, "left")


# -- equalize ---------------------------------------------------------------------------


def skewed(area):
    for s in splitters(area._root):
        total = sum(s.sizes())
        s.setSizes([total // 5, total - total // 5])
    settle()


def is_even(sizes_):
    return max(sizes_) - min(sizes_) <= 1


def test_equalize_gives_every_row_and_column_even_shares(grid):
    skewed(grid)
    width = sum(grid._root.sizes())
    grid.equalize()
    settle()
    panes = grid.panes()
    assert is_even([p.width() for p in panes]) and is_even([p.height() for p in panes])
    assert sum(grid._root.sizes()) == width


def test_equalize_a_pane_evens_the_run_that_holds_it(grid):
    skewed(grid)
    target = grid.findChild(QWidget, "r2c1")
    column = [grid.findChild(QWidget, "r%dc1" % r) for r in range(3)]
    run = {p.parent() for p in column}
    untouched = {s: s.sizes() for s in splitters(grid._root) if s not in run}
    grid.equalize(target)
    settle()
    assert is_even([p.height() for p in column])
    assert {s: s.sizes() for s in untouched} == untouched


@pytest.mark.parametrize("count", range(2, 7))
@pytest.mark.parametrize("split", ["splitRight", "splitDown"])
def test_a_row_made_by_splits_comes_out_even(make_area, count, split):
    first = pane("p0")
    area = make_area(first, size=(997, 701))
    last = first
    for i in range(1, count):
        last_ = pane("p%d" % i)
        getattr(area, split)(last if i % 2 else first, last_)  # nested both ways
        last = last_
    area.equalize()
    settle()
    extent = "width" if split == "splitRight" else "height"
    assert is_even([getattr(p, extent)() for p in area.panes()]), [getattr(p, extent)() for p in area.panes()]


def test_equalize_refuses_a_stranger(grid):
    with pytest.raises(ValueError, match=M.exactly(M.PANE_NOT_IN_AREA)):
        grid.equalize(pane("x"))


def test_new_splitters_never_collapse_a_pane(quad, qtbot):
    from Melko import QtCore, Qt

    QPoint = QtCore.QPoint

    area, a, b, c, d = quad
    assert all(not s.childrenCollapsible() for s in splitters(area._root))
    handle = area._root.handle(1)
    centre = handle.rect().center()
    qtbot.mousePress(handle, Qt.MouseButton.LeftButton, pos=centre)
    qtbot.mouseMove(handle, centre - QPoint(2000, 0))
    qtbot.mouseRelease(handle, Qt.MouseButton.LeftButton, pos=centre - QPoint(2000, 0))
    settle()
    assert min(area._root.sizes()) > 0 and a.width() > 0


# -- maximise -----------------------------------------------------------------------------


def test_maximise_and_restore(grid):
    skewed(grid)
    before = sizes(grid._root)
    chosen = grid.findChild(QWidget, "r1c2")
    grid.setMaximized(chosen)
    settle()
    assert grid.maximizedPane() is chosen
    assert [p for p in grid.panes() if p.isVisible()] == [chosen]
    assert (chosen.width(), chosen.height()) == (grid.width(), grid.height())
    assert all(grid.neighbour(chosen, d) is None for d in DIRECTIONS)

    grid.setMaximized(None)
    settle()
    assert grid.maximizedPane() is None
    assert all(p.isVisible() for p in grid.panes())
    assert sizes(grid._root) == before


def test_maximise_another_pane_and_keep_hidden_ones_hidden(grid):
    skewed(grid)
    before = sizes(grid._root)
    hidden_by_app = grid.findChild(QWidget, "r0c0")
    hidden_by_app.hide()
    grid.setMaximized(grid.findChild(QWidget, "r2c2"))
    grid.setMaximized(grid.findChild(QWidget, "r0c1"))
    settle()
    assert names([p for p in grid.panes() if p.isVisible()]) == ["r0c1"]
    grid.setMaximized(None)
    settle()
    assert [p.objectName() for p in grid.panes() if not p.isVisible()] == ["r0c0"]
    hidden_by_app.show()
    settle()
    assert sizes(grid._root) == before


@pytest.mark.parametrize("operation", ["split", "take", "restore", "equalize"])
def test_operations_first_restore_a_maximised_pane(grid, operation):
    state = grid.saveState()
    chosen = grid.findChild(QWidget, "r1c1")
    grid.setMaximized(chosen)
    if operation == "split":
        grid.splitRight(chosen, pane("new"))
    elif operation == "take":
        grid.take(grid.findChild(QWidget, "r0c0"))
    elif operation == "restore":
        grid.restoreState(state)
    else:
        grid.equalize()
    settle()
    assert grid.maximizedPane() is None
    assert all(p.isVisible() for p in grid.panes())


def test_take_of_a_stranger_keeps_the_pane_maximised(grid):
    chosen = grid.panes()[4]
    grid.setMaximized(chosen)
    grid.take(pane("x"))
    assert grid.maximizedPane() is chosen


def test_maximise_refuses_what_is_not_a_pane(grid):
    for what in (pane("x"), grid._root, grid):
        with pytest.raises(ValueError, match=M.exactly(M.PANE_NOT_IN_AREA)):
            grid.setMaximized(what)
    assert grid.maximizedPane() is None


def test_maximise_the_only_pane(make_area):
    only = pane("only")
    area = make_area(only)
    area.setMaximized(only)
    assert area.maximizedPane() is only and only.isVisible()
    area.setMaximized(None)
    assert area.maximizedPane() is None


def test_unshown_area_works_too(qtbot):
    a, b = pane("a"), pane("b")
    area = PaneArea(a, chrome=False)
    qtbot.addWidget(area)
    area.splitDown(a, b)
    area.equalize()
    area.setMaximized(b)
    assert area.saveState()["tree"]["children"] == [{"pane": "a"}, {"pane": "b"}]
    assert area.neighbour(b, "up") in (a, None)  # geometry is Qt's guess until shown
    assert shape(area._root) == ("V", ["a", "b"])


# -- focus ---------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "operation",
    ["split the focused pane", "take its sibling", "restore a layout that moves it",
     "delete its sibling"],
)
def test_the_focused_pane_keeps_the_focus(quad, qtbot, operation):
    import Melko

    area, a, b, c, d = quad
    qtbot.waitActive(area)
    a.setFocusPolicy(a.focusPolicy().StrongFocus)
    a.setFocus()
    qtbot.waitUntil(a.hasFocus)
    if operation == "split the focused pane":
        area.splitDown(a, pane("n"))
    elif operation == "take its sibling":
        area.take(b)  # a is promoted into the place of [a / b]
    elif operation == "restore a layout that moves it":
        area.restoreState({"version": 1, "tree": {"orientation": "vertical", "sizes": [1, 1],
                                                  "children": [{"pane": "d"}, {"pane": "a"}]}})
    else:
        Melko.delete(b)
        qtbot.waitUntil(lambda: area._root.widget(0) is a)
    settle()
    assert a.hasFocus()
