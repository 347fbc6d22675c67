"""What applications do to an area between and during its operations: panes
deleted that nobody else holds, several changes in one event-loop turn, an
area left with nothing, calls from other threads. Each refusal leaves the
area as it was."""

import threading

import pytest
from support import messages as M
from support.realqt import Signals, names, pane, settle, shape, splitters

import Melko
from Melko import QEvent, QSplitter, Qt, QtWidgets
from Orvex_Window.panearea import PaneArea
from Orvex_Window.panetree import PaneTree

EMPTY = M.exactly(M.AREA_EMPTY)


def deliver_deletes():
    QtWidgets.QApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete.value)
    settle()


def shown_windows():
    return [w for w in QtWidgets.QApplication.topLevelWidgets() if w.isVisible()]


@pytest.fixture
def window(qtbot):
    """A main window whose central widget is an area of [a | [b / c]],
    the panes held by nobody but the area."""
    win = QtWidgets.QMainWindow()
    qtbot.addWidget(win)
    a = pane("a")
    area = PaneArea(a, chrome=False)
    win.setCentralWidget(area)
    area.splitRight(a, pane("b"))
    area.splitDown(area.panes()[1], pane("c"))
    del a
    win.resize(800, 600)
    win.show()
    qtbot.waitExposed(win)
    settle()
    return win, area


def by_name(area, name):
    return next(p for p in area.panes() if p.objectName() == name)


class NameLog:
    """The area's signals by pane name only: the test holds no pane."""

    def __init__(self, area):
        self.events = []
        area.paneRemoved.connect(lambda p: self.events.append(("removed", p.objectName() if p else None)))
        area.layoutChanged.connect(lambda: self.events.append(("layout",)))


@pytest.mark.parametrize("how", ["deleteLater", "close"])
def test_a_pane_nobody_holds_is_deleted_later_by_qt_alone(window, how):
    win, area = window
    log = NameLog(area)
    if how == "close":
        by_name(area, "b").setAttribute(Qt.WidgetAttribute.WA_DeleteOnClose)
        by_name(area, "b").close()
    else:
        by_name(area, "b").deleteLater()
    deliver_deletes()
    # deleted by Qt alone, then announced as a pane deleted outright
    assert log.events == [("removed", None), ("layout",)]
    assert shape(area._root) == ("H", ["a", "c"])
    assert area.findChildren(QtWidgets.QLabel, "b") == []
    assert shown_windows() == [win]


def test_the_root_pane_deleted_later_leaves_an_empty_area(qtbot):
    area = PaneArea(pane("a"), chrome=False)
    qtbot.addWidget(area)
    area.show()
    signals = Signals(area)
    area.panes()[0].deleteLater()
    deliver_deletes()
    assert signals.named() == [("removed", None), ("layout",)]
    assert area._root is None and area.panes() == [] and area.layout().count() == 0


@pytest.mark.parametrize("sequence", ["take, split, take", "take, restore without it"])
def test_a_pane_that_was_the_root_for_a_moment_never_shows_as_a_window(window, sequence):
    win, area = window
    a = by_name(area, "a")
    area.take(by_name(area, "b"))
    area.take(by_name(area, "c"))  # a is the root now, for the rest of the turn
    if sequence == "take, split, take":
        area.splitRight(a, pane("x"))
        area.take(a)
    else:
        area.restoreState({"version": 1, "tree": {"pane": "x"}}, factory=pane)
    settle()
    assert shown_windows() == [win]
    assert not a.isVisible() and a.parent() is None


def test_a_promoted_root_is_visible_when_the_operation_returns(window):
    win, area = window
    a = by_name(area, "a")
    area.take(by_name(area, "b"))
    area.take(by_name(area, "c"))
    assert area._root is a and area.layout().indexOf(a) == 0 and a.isVisible()


def test_both_panes_of_a_splitter_deleted_in_one_turn(window):
    win, area = window
    b, c = by_name(area, "b"), by_name(area, "c")
    signals = Signals(area)
    Melko.delete(b)
    Melko.delete(c)
    deliver_deletes()
    assert area._root is by_name(area, "a") and splitters(area._root) == []
    assert area.saveState()["tree"] == {"pane": "a"}
    assert signals.named() == [("removed", None), ("removed", None), ("layout",)]


@pytest.mark.parametrize("then", ["splitDown", "take", "panes", "saveState"])
def test_an_operation_in_the_turn_of_an_outright_delete(window, then):
    win, area = window
    signals = Signals(area)
    Melko.delete(by_name(area, "b"))
    a = by_name(area, "a")
    if then == "splitDown":
        area.splitDown(a, pane("x"))
        expected = [("removed", None), ("layout",), ("added", "x"), ("layout",)]
    elif then == "take":
        area.take(a)
        expected = [("removed", None), ("layout",), ("removed", "a"), ("layout",)]
    else:
        getattr(area, then)()
        expected = [("removed", None), ("layout",)]
    # the deleted pane is announced first (None under both bindings), then
    # what the operation itself did
    assert signals.named() == expected
    deliver_deletes()
    assert not [s for s in splitters(area._root) if s.count() < 2]


def test_an_area_whose_root_splitter_was_deleted_by_other_code(window, qtbot):
    win, area = window
    signals = Signals(area)
    Melko.delete(area._root)
    assert area.panes() == []
    assert signals.named() == [("removed", None)] * 3 + [("layout",)]
    with pytest.raises(RuntimeError, match=EMPTY):
        area.splitRight(pane("x"), pane("y"))
    with pytest.raises(RuntimeError, match=EMPTY):
        area.saveState()
    area.take(pane("x"))  # nothing to take: nothing happens
    assert area.maximizedPane() is None and signals.named() == [("removed", None)] * 3 + [("layout",)]
    signals.clear()
    area.restoreState({"version": 1, "tree": {"orientation": "horizontal", "sizes": [1, 1],
                                              "children": [{"pane": "p"}, {"pane": "q"}]}}, factory=pane)
    settle()
    assert shape(area._root) == ("H", ["p", "q"])
    assert signals.named() == [("added", "p"), ("added", "q"), ("layout",)]
    area.splitDown(by_name(area, "p"), pane("r"))
    assert all(p.isVisible() for p in area.panes()) and shown_windows() == [win]


def test_a_new_root_set_by_hand_brings_an_empty_area_back(window):
    win, area = window
    Melko.delete(area._root)
    area.panes()
    signals = Signals(area)
    area._root = pane("n")
    area._refresh()
    assert area.panes() == [area._root] and area._root.isVisible()
    assert signals.named() == [("added", "n"), ("layout",)]


@pytest.mark.parametrize("cls", [PaneTree, PaneArea])
@pytest.mark.parametrize("call", ["splitRight", "take", "_refresh"])
def test_calls_from_another_thread_are_refused(qtbot, cls, call):
    a, b = pane("a"), pane("b")
    tree = cls(a)
    qtbot.addWidget(tree)
    tree.splitRight(a, b)
    before = shape(tree._root)
    args = {"splitRight": (b, pane("x")), "take": (b,), "_refresh": ()}[call]
    outcome = []

    def worker():
        try:
            getattr(tree, call)(*args)
        except RuntimeError as error:
            outcome.append(str(error))

    thread = threading.Thread(target=worker)
    thread.start()
    thread.join()
    assert outcome == ["%s() was called from another thread: Qt widgets may only be used from the thread "
                       "that runs them (the GUI thread)" % getattr(cls, call).__qualname__]
    assert shape(tree._root) == before


def test_a_factory_that_answers_a_splitter_is_refused(window):
    win, area = window
    before = shape(area._root)
    state = {"version": 1, "tree": {"orientation": "horizontal", "sizes": [1, 1],
                                    "children": [{"pane": "a"}, {"pane": "s"}]}}
    with pytest.raises(TypeError, match=r"^factory\('s'\) answered a QSplitter; a pane must not be a splitter$"):
        area.restoreState(state, factory=lambda key: QSplitter())
    assert shape(area._root) == before and names(area.panes()) == ["a", "b", "c"]


def test_a_restore_that_moves_panes_nobody_holds(window):
    win, area = window
    # b leaves with the splitter it stands in, c with the root splitter
    area.restoreState({"version": 1, "tree": {"orientation": "vertical", "sizes": [1, 1],
                                              "children": [{"pane": "c"}, {"pane": "a"}]}})
    settle()
    assert shape(area._root) == ("V", ["c", "a"])
    assert all(Melko.isValid(p) and p.isVisible() for p in area.panes())
    assert shown_windows() == [win]


def test_an_edge_split_of_an_empty_area_refuses_a_widget_that_holds_it(window):
    win, area = window
    Melko.delete(area._root)
    area.panes()
    with pytest.raises(ValueError):
        area.splitRight(area, win)  # the window holds the area
    assert area._root is None and area.panes() == [] and area.layout().count() == 0


def test_a_pane_that_other_code_moves_away_leaves_no_hole(window):
    win, area = window
    signals = Signals(area)
    holder = QtWidgets.QWidget()
    by_name(area, "b").setParent(holder)  # the splitter drops b's handle: the area hears of it
    settle()
    assert shape(area._root) == ("H", ["a", "c"]) and [p.objectName() for p in area.panes()] == ["a", "c"]
    assert signals.named() == [("removed", "b"), ("layout",)]
    assert holder.findChild(QtWidgets.QLabel, "b") is not None and shown_windows() == [win]


class CountingFilter(PaneArea):
    """Counts the events that reach the area's event filter."""

    seen = 0

    def eventFilter(self, watched, event):
        CountingFilter.seen += 1
        return super().eventFilter(watched, event)


def test_the_events_of_panes_and_splitters_cost_the_area_nothing(qtbot):
    win = QtWidgets.QWidget()
    qtbot.addWidget(win)
    a = pane("a")
    area = CountingFilter(a)
    QtWidgets.QHBoxLayout(win).addWidget(area)
    area.splitRight(a, pane("b"))
    area.splitDown(a, pane("c"))
    win.resize(800, 600)
    win.show()
    qtbot.waitExposed(win)
    for size in ((700, 500), (900, 650)):
        win.resize(*size)
        settle()
    area.panes()[1].update()
    settle()
    assert CountingFilter.seen == 0
