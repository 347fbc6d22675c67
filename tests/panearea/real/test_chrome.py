"""The face of the panes: frames with title bars, tabs, and drag-and-drop
docking, in shown windows.

Drags are what a person does with the mouse: a press on a title bar (or a
tab), moves and a release, each sent to the widget that holds the mouse
while the button is down, as Qt's grab has it. Their outcome is checked
against a model of the tree written here, independent of the module.
"""

import copy

import pytest
from Melko import QEvent, Qt, QtCore, QtWidgets

import Melko
from Orvex_Window.panearea import PaneArea, PaneFrame
from support.realqt import Signals, pages, settle, shape

LEFT = Qt.MouseButton.LeftButton


def doc(name):
    w = QtWidgets.QPlainTextEdit()
    w.setObjectName(name)
    w.setWindowTitle("Doc " + name)
    w.setMinimumSize(10, 10)
    return w


@pytest.fixture
def framed(make_area):
    """make_area with chrome (frames and tabs)."""
    return lambda root, **kw: make_area(root, chrome=True, **kw)


@pytest.fixture
def grid(framed):
    """[[a / b] | [(c, e as tabs, e shown) / d]], framed, 1000x700."""
    a, b, c, d, e = (doc(n) for n in "abcde")
    area = framed(a, size=(1000, 700))
    area.splitRight(a, c)
    area.splitDown(a, b)
    area.splitDown(c, d)
    area.addTab(e, c)
    settle()
    assert shape(area._root) == ("H", [("V", ["a", "b"]), ("V", [("T", ["c", "e"]), "d"])])
    return area


def by_name(area, name):
    return next(p for p in area.panes() if p.objectName() == name)


def frame_of(pane):
    frame = pane.parentWidget()
    assert isinstance(frame, PaneFrame)
    return frame


def in_area(area, widget, x=0.5, y=0.5):
    """The point at the fractions (x, y) of `widget`, in the area."""
    top_left = widget.mapTo(area, QtCore.QPoint(0, 0))
    return QtCore.QPoint(top_left.x() + int(widget.width() * x), top_left.y() + int(widget.height() * y))


def drag(qtbot, area, pane, end, escape=False, via_tab=False):
    """Presses on the title bar of `pane` (or its tab), moves across the area
    to `end` (a point in the area) and releases there."""
    frame = frame_of(pane)
    if via_tab:
        holder = frame._tabs
        start = holder.tabRect(frame._stack.indexOf(pane)).center()
    else:
        holder = frame
        start = frame._header.geometry().center()
        start = QtCore.QPoint(frame._header.x() + 20, start.y())  # on the title, not a button
    qtbot.mousePress(holder, LEFT, pos=start)
    for point in (QtCore.QPoint(area.width() // 2, area.height() // 2), end):
        qtbot.mouseMove(holder, holder.mapFrom(area, point))
    overlay = area.findChild(QtWidgets.QWidget, "paneDropOverlay")
    shown = overlay is not None and overlay.isVisible()
    if escape:  # to the widget with the focus, as a key press goes
        qtbot.keyClick(QtWidgets.QApplication.focusWidget() or frame, Qt.Key.Key_Escape)
    qtbot.mouseRelease(holder, LEFT, pos=holder.mapFrom(area, end))
    settle()
    return shown


# -- an independent model of drops ---------------------------------------------------------

def leaves(node):
    if isinstance(node, str):
        return [node]
    if node[0] == "T":
        return [node]
    return [leaf for kid in node[1] for leaf in leaves(kid)]


def names(leaf):
    return [leaf] if isinstance(leaf, str) else list(leaf[1])


def leaf_of(tree, name):
    return next(leaf for leaf in leaves(tree) if name in names(leaf))


def remove(node, name):
    if isinstance(node, str):
        return None if node == name else node
    kind, kids = node
    if kind == "T":
        rest = [k for k in kids if k != name]
        return rest[0] if len(rest) == 1 else ("T", rest)
    rest = [r for r in (remove(k, name) for k in kids) if r is not None]
    return rest[0] if len(rest) == 1 else (kind, rest)


def replace(node, old, new):
    if node == old:
        return new
    if isinstance(node, str) or node[0] == "T":
        return node
    return (node[0], [replace(k, old, new) for k in node[1]])


def split_of(side, leaf, pane):
    kind = "H" if side in ("left", "right") else "V"
    return (kind, [pane, leaf] if side in ("left", "up") else [leaf, pane])


def model_drop(tree, pane, zone, side=None, target=None, beside=None):
    """The tree after dropping `pane` on `zone` ("edge", "side", "centre")."""
    own = leaf_of(tree, pane)
    if zone == "edge":
        if own == tree and isinstance(own, str):
            return tree
        return split_of(side, remove(tree, pane), pane)
    place = leaf_of(tree, target)
    if place == own and (zone == "centre" or isinstance(own, str)):
        return tree
    rest = remove(tree, pane)
    place = leaf_of(rest, target)
    if zone == "centre":
        group = names(place)
        group.insert(group.index(beside) + 1, pane)
        return replace(rest, place, ("T", group))
    return replace(rest, place, split_of(side, place, pane))


ZONES = {"left": (0.08, 0.55), "right": (0.92, 0.55), "up": (0.5, 0.12), "down": (0.5, 0.92),
         "centre": (0.5, 0.55)}
EDGES = {"left": (1, 0.5), "right": (-2, 0.5), "up": (0.5, 1), "down": (0.5, -2)}


def edge_point(area, side):
    x, y = EDGES[side]
    px = x if isinstance(x, int) and x > 0 else area.width() + x if isinstance(x, int) else int(area.width() * x)
    py = y if isinstance(y, int) and y > 0 else area.height() + y if isinstance(y, int) else int(area.height() * y)
    return QtCore.QPoint(px, py)


# -- the frame -------------------------------------------------------------------------------------

def test_every_pane_has_a_title_bar_that_follows_it(framed):
    a = doc("a")
    area = framed(a)
    b = doc("b")
    area.splitRight(a, b)
    frame = frame_of(b)
    title = frame.findChild(QtWidgets.QLabel, "paneTitle")
    assert title.text() == "Doc b" and title.isVisible()
    b.setWindowTitle("Renamed")
    pixmap = QtWidgets.QApplication.style().standardIcon(QtWidgets.QStyle.StandardPixmap.SP_FileIcon)
    b.setWindowIcon(pixmap)
    settle()
    assert title.text() == "Renamed" and frame.findChild(QtWidgets.QLabel, "paneIcon").isVisible()
    # every part has a name for style sheets, every button a name and a tip
    assert frame.objectName() == "paneFrame" and frame._header.objectName() == "paneTitleBar"
    buttons = {btn.objectName(): btn for btn in frame.findChildren(QtWidgets.QToolButton)}
    assert set(buttons) == {"paneMenuButton", "paneMaximizeButton", "paneCloseButton"}
    assert all(btn.accessibleName() and btn.toolTip() and btn.isVisible() for btn in buttons.values())
    # sizes follow the font: the buttons' icons are a line high
    assert all(btn.iconSize().height() == frame.fontMetrics().height() for btn in buttons.values())
    # the application's API speaks of its own widgets
    assert area.panes() == [a, b] and area.neighbour(a, "right") is b
    assert area.saveState()["tree"]["children"] == [{"pane": "a"}, {"pane": "b"}]


def test_a_bare_area_has_no_frames_and_no_tabs(make_area):
    a, b = doc("a"), doc("b")
    area = make_area(a, chrome=False)
    area.splitRight(a, b)
    assert a.parentWidget() is area._root and not area.findChildren(PaneFrame)
    with pytest.raises(RuntimeError, match="chrome=True"):
        area.addTab(doc("c"), a)
    tabs = {"version": 3, "tree": {"tabs": ["a", "b"], "current": 1}, "current": None, "maximized": None}
    with pytest.raises(ValueError, match=r"^tree\.tabs: a PaneArea made with chrome=False shows no tabs$"):
        area.restoreState(copy.deepcopy(tabs))
    assert shape(area._root) == ("H", ["a", "b"])
    taken, report = area.restoreState(copy.deepcopy(tabs), repair=True)
    assert shape(area._root) == "b" and taken == [a] and report[0]["action"] == "kept the tab shown"


def test_the_current_pane_s_title_bar_is_marked(framed, qtbot):
    a, b = doc("a"), doc("b")
    area = framed(a)
    area.splitRight(a, b)
    b.setFocus()
    qtbot.waitUntil(lambda: area.currentPane() is b)
    assert frame_of(b)._header.property("current") is True
    assert frame_of(a)._header.property("current") is False
    # a press on a title bar makes its pane current
    qtbot.mousePress(frame_of(a), LEFT, pos=QtCore.QPoint(20, frame_of(a)._header.height() // 2))
    qtbot.mouseRelease(frame_of(a), LEFT, pos=QtCore.QPoint(20, frame_of(a)._header.height() // 2))
    assert area.currentPane() is a and frame_of(a)._header.property("current") is True
    assert frame_of(b)._header.property("current") is False


class Refusing(QtWidgets.QPlainTextEdit):
    def closeEvent(self, event):
        event.ignore()


@pytest.mark.parametrize("kind", ["plain", "refusing", "deleted on close"])
def test_the_close_button_asks_the_pane(framed, kind):
    a = doc("a")
    area = framed(a)
    b = Refusing() if kind == "refusing" else doc("b")
    b.setObjectName("b")
    if kind == "deleted on close":
        b.setAttribute(Qt.WidgetAttribute.WA_DeleteOnClose)
    area.splitRight(a, b)
    signals = Signals(area)
    frame_of(b).findChild(QtWidgets.QToolButton, "paneCloseButton").click()
    QtWidgets.QApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete.value)
    settle()
    if kind == "refusing":
        assert area.panes() == [a, b] and b.isVisible() and signals.events == []
    else:
        assert area.panes() == [a] and not area.findChildren(PaneFrame)[1:]
        assert ("removed", "b") in signals.named()  # taken out while it still exists
        assert [w for w in QtWidgets.QApplication.topLevelWidgets() if w.isVisible()] == [area]
    if kind == "plain":
        assert b.parent() is None and not b.isVisible()


def test_the_only_pane_is_not_closed(framed):
    a = doc("a")
    area = framed(a)
    frame_of(a).findChild(QtWidgets.QToolButton, "paneCloseButton").click()
    settle()
    assert area.panes() == [a] and a.isVisible()


def test_maximise_by_button_and_by_double_click(framed, qtbot):
    a, b = doc("a"), doc("b")
    area = framed(a)
    area.splitRight(a, b)
    frame_of(b).findChild(QtWidgets.QToolButton, "paneMaximizeButton").click()
    assert area.maximizedPane() is b and not a.isVisible()
    header = frame_of(b)._header
    qtbot.mouseDClick(frame_of(b), LEFT, pos=QtCore.QPoint(20, header.height() // 2))
    assert area.maximizedPane() is None and a.isVisible()
    qtbot.mouseDClick(frame_of(a), LEFT, pos=QtCore.QPoint(20, header.height() // 2))
    assert area.maximizedPane() is a
    # a double click inside the pane is the pane's
    qtbot.mouseDClick(frame_of(a), LEFT, pos=QtCore.QPoint(20, frame_of(a).height() - 5))
    assert area.maximizedPane() is a


# -- tabs --------------------------------------------------------------------------------------------

def test_tabs_share_a_place(framed):
    a, b = doc("a"), doc("b")
    area = framed(a)
    area.splitRight(a, b)
    signals = Signals(area)
    c = doc("c")
    area.addTab(c, a)
    frame = frame_of(a)
    assert frame_of(c) is frame and pages(frame) == [a, c] and area.panes() == [a, c, b]
    assert signals.named() == [("added", "c"), ("layout",)]
    assert frame._tabs.isVisible() and not frame.findChild(QtWidgets.QLabel, "paneTitle").isVisible()
    assert c.isVisible() and not a.isVisible()  # the new tab is shown
    assert [frame._tabs.tabText(i) for i in range(2)] == ["Doc a", "Doc c"]
    # navigation goes between places, from a hidden tab too
    assert area.neighbour(a, "right") is b and area.neighbour(b, "left") is c
    # a pane of the area joins a group and leaves its own place
    area.addTab(b, c)
    assert shape(area._root) == ("T", ["a", "c", "b"]) and area.panes() == [a, c, b]
    # take leaves the group; a group of one shows its title again
    area.take(c)
    area.take(b)
    assert shape(area._root) == "a" and not frame._tabs.isVisible()
    assert frame.findChild(QtWidgets.QLabel, "paneTitle").isVisible() and a.isVisible()


@pytest.mark.parametrize("how", ["close button", "middle click", "deleteLater", "deleted outright"])
def test_a_tab_closed_or_deleted_leaves_its_group(grid, qtbot, how):
    area = grid
    c, e = by_name(area, "c"), by_name(area, "e")
    frame, tabs = frame_of(c), frame_of(c)._tabs
    if how == "close button":
        tabs.tabButton(1, QtWidgets.QTabBar.ButtonPosition.RightSide).click()
    elif how == "middle click":
        qtbot.mouseClick(tabs, Qt.MouseButton.MiddleButton, pos=tabs.tabRect(1).center())
    elif how == "deleteLater":
        e.deleteLater()
    else:
        Melko.delete(e)
    QtWidgets.QApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete.value)
    settle()
    assert shape(area._root) == ("H", [("V", ["a", "b"]), ("V", ["c", "d"])])
    assert pages(frame) == [c] and c.isVisible() and not tabs.isVisible()


@pytest.mark.parametrize("how", ["moveTab", "a drag along the bar"])
def test_tabs_reordered_by_the_tab_bar(grid, qtbot, how):
    area = grid
    tabs = frame_of(by_name(area, "c"))._tabs
    if how == "moveTab":
        tabs.moveTab(1, 0)
    else:
        qtbot.mousePress(tabs, LEFT, pos=tabs.tabRect(1).center())
        qtbot.mouseMove(tabs, tabs.tabRect(1).center() - QtCore.QPoint(10, 0))
        qtbot.mouseMove(tabs, tabs.tabRect(0).center())
        qtbot.mouseRelease(tabs, LEFT, pos=tabs.tabRect(0).center())
    settle()
    assert [p.objectName() for p in area.panes()] == ["a", "b", "e", "c", "d"]
    assert area.saveState()["tree"]["children"][1]["children"][0] == {"tabs": ["e", "c"], "current": 0}


def test_tab_groups_are_saved_restored_and_undone(grid):
    area = grid
    area.setUndoLimit(10)
    state = area.saveState()
    assert state["tree"]["children"][1]["children"][0] == {"tabs": ["c", "e"], "current": 1}
    fresh = PaneArea(QtWidgets.QWidget())
    fresh.restoreState(copy.deepcopy(state), factory=doc)
    assert shape(fresh._root) == shape(area._root) and fresh.saveState() == state
    assert fresh.panes()[2].objectName() == "c" and not fresh.panes()[2].isVisibleTo(fresh)
    # undo gives a group back
    area.take(by_name(area, "e"))
    assert area.undo() and area.saveState() == state
    area.addTab(by_name(area, "a"), by_name(area, "d"))
    assert area.undo() and area.saveState() == state
    # a version 2 state restores into a framed area
    v2 = {"version": 2, "tree": {"orientation": "vertical", "sizes": [5000, 5000],
                                 "children": [{"pane": "d"}, {"pane": "a"}]}, "current": "a", "maximized": None}
    area.restoreState(v2)
    assert shape(area._root) == ("V", ["d", "a"]) and not [f for f in area.findChildren(PaneFrame) if f.isVisible()][2:]


# -- drag and drop --------------------------------------------------------------------------------------

@pytest.mark.parametrize("zone", ["left", "right", "up", "down", "centre", "edge left", "edge right", "edge up",
                                  "edge down"])
@pytest.mark.parametrize("source", ["a", "e"])
def test_a_drop_on_each_zone(grid, qtbot, source, zone):
    """From a title bar (a) and from a tab (e), onto each zone of d and each
    edge of the area."""
    area = grid
    before = shape(area._root)
    pane = by_name(area, source)
    if zone.startswith("edge"):
        side = zone.split()[1]
        end = edge_point(area, side)
        expected = model_drop(before, source, "edge", side)
    else:
        end = in_area(area, frame_of(by_name(area, "d")), *ZONES[zone])
        expected = model_drop(before, source, "centre" if zone == "centre" else "side", zone, "d", beside="d")
    assert drag(qtbot, area, pane, end, via_tab=source == "e")
    assert shape(area._root) == expected
    assert all(Melko.isValid(p) and p.parentWidget().isVisible() for p in area.panes())
    assert area.currentPane() is pane and pane.isVisible()
    assert not area.findChild(QtWidgets.QWidget, "paneDropOverlay").isVisible()


def test_a_tab_dropped_beside_its_own_group(grid, qtbot):
    area = grid
    end = in_area(area, frame_of(by_name(area, "c")), *ZONES["left"])
    drag(qtbot, area, by_name(area, "e"), end, via_tab=True)
    assert shape(area._root) == ("H", [("V", ["a", "b"]), ("V", [("H", ["e", "c"]), "d"])])


@pytest.mark.parametrize("case", ["escape", "onto its own place", "onto its own side", "outside the area"])
def test_a_drag_that_changes_nothing(grid, qtbot, case):
    area = grid
    area.setUndoLimit(10)
    signals = Signals(area)
    before, state = shape(area._root), area.saveState()
    a = by_name(area, "a")
    if case == "escape":
        drag(qtbot, area, a, in_area(area, frame_of(by_name(area, "d"))), escape=True)
    elif case == "onto its own place":
        drag(qtbot, area, a, in_area(area, frame_of(a)))
    elif case == "onto its own side":
        drag(qtbot, area, a, in_area(area, frame_of(a), *ZONES["right"]))
    else:
        drag(qtbot, area, a, QtCore.QPoint(area.width() + 50, 10))
    assert shape(area._root) == before and area.saveState() == state
    assert signals.events == [] and not area.canRedo()
    assert not area.findChild(QtWidgets.QWidget, "paneDropOverlay").isVisible()


def test_a_drop_is_one_step_to_undo(grid, qtbot):
    area = grid
    area.setUndoLimit(10)
    state = area.saveState()
    drag(qtbot, area, by_name(area, "a"), in_area(area, frame_of(by_name(area, "d")), *ZONES["right"]))
    assert area.saveState() != state
    assert area.undo() and area.saveState()["tree"] == state["tree"] and not area.canUndo()


def test_the_overlay_shows_the_place_while_hovering(grid, qtbot):
    area = grid
    a, d = by_name(area, "a"), by_name(area, "d")
    frame = frame_of(a)
    qtbot.mousePress(frame, LEFT, pos=QtCore.QPoint(20, frame._header.height() // 2))
    target = in_area(area, frame_of(d), *ZONES["right"])
    qtbot.mouseMove(frame, frame.mapFrom(area, QtCore.QPoint(area.width() // 2, area.height() // 2)))
    qtbot.mouseMove(frame, frame.mapFrom(area, target))
    overlay = area.findChild(QtWidgets.QWidget, "paneDropOverlay")
    preview = overlay.findChild(QtWidgets.QWidget, "paneDropPreview")
    place = QtCore.QRect(frame_of(d).mapTo(area, QtCore.QPoint(0, 0)), frame_of(d).size())
    assert overlay.isVisible() and preview.isVisible()
    assert preview.geometry().left() > place.center().x() - 2 and preview.geometry().right() <= place.right() + 1
    zones = [z for z in overlay.findChildren(QtWidgets.QWidget, "paneDropZone") if z.isVisible()]
    marker = overlay.findChild(QtWidgets.QWidget, "paneDropZoneActive")
    assert len(zones) == 9 and marker.isVisible()
    # the marked zone: the right one of d's five, right of its centre
    assert [z.geometry() for z in zones].count(marker.geometry()) == 1
    assert marker.geometry().center().x() > place.center().x()
    qtbot.keyClick(a, Qt.Key.Key_Escape)  # the focused pane's key: the drag ends
    assert not overlay.isVisible()
    qtbot.mouseRelease(frame, LEFT, pos=frame.mapFrom(area, target))
    assert shape(area._root) == ("H", [("V", ["a", "b"]), ("V", [("T", ["c", "e"]), "d"])])
