"""The signals of every operation, subclasses that override the tree
operations, and panes that the application deletes."""

import gc

import pytest
from support.realqt import Signals, names, pane, settle, shape, sizes, splitters

import Melko
from Melko import QEvent, QSplitter, Qt, QtWidgets, Signal
from Orvex_Window.panearea import PaneArea


def test_signals_are_class_attributes():
    assert isinstance(PaneArea.__dict__["paneAdded"], Signal)
    assert isinstance(PaneArea.__dict__["paneRemoved"], Signal)
    assert isinstance(PaneArea.__dict__["layoutChanged"], Signal)
    meta = PaneArea.staticMetaObject
    signatures = {bytes(meta.method(i).methodSignature()).decode() for i in range(meta.methodCount())}
    assert {"paneAdded(QWidget*)", "paneRemoved(QWidget*)", "layoutChanged()"} <= signatures


# operation on quad -> (signals, by name)
OPERATIONS = {
    "split": (lambda area, a, b, c, d: area.splitRight(b, pane("n")), [("added", "n"), ("layout",)]),
    "split with a pane of the area": (lambda area, a, b, c, d: area.splitLeft(c, a), [("layout",)]),
    "take a pane": (lambda area, a, b, c, d: area.take(c), [("removed", "c"), ("layout",)]),
    "take a splitter": (lambda area, a, b, c, d: area.take(a.parent()),
                        [("removed", "a"), ("removed", "b"), ("layout",)]),
    "take the root": (lambda area, a, b, c, d: area.take(area._root), []),
    "take a stranger": (lambda area, a, b, c, d: area.take(pane("x")), []),
    "restore": (lambda area, a, b, c, d: area.restoreState(
        {"version": 1, "tree": {"orientation": "vertical", "sizes": [1, 1],
                                "children": [{"pane": "d"}, {"pane": "y"}]}}, factory=pane),
                # in the order the area came to know them: a, then c, b of the splits
                [("removed", "a"), ("removed", "c"), ("removed", "b"), ("added", "y"), ("layout",)]),
    "equalize": (lambda area, a, b, c, d: area.equalize(), [("layout",)]),
    "equalize a path": (lambda area, a, b, c, d: area.equalize(d), [("layout",)]),
    "maximise": (lambda area, a, b, c, d: area.setMaximized(b), [("layout",)]),
    "maximise and restore": (lambda area, a, b, c, d: (area.setMaximized(b), area.setMaximized(None)),
                             [("layout",), ("layout",)]),
    "restore without a maximised pane": (lambda area, a, b, c, d: area.setMaximized(None), []),
    "split while maximised": (lambda area, a, b, c, d: (area.setMaximized(b), area.splitUp(b, pane("n"))),
                              [("layout",), ("added", "n"), ("layout",)]),
    "panes, neighbour, saveState": (lambda area, a, b, c, d: (area.panes(), area.neighbour(a, "right"),
                                                              area.saveState()), []),
}


@pytest.mark.parametrize("operation", OPERATIONS)
def test_signals_per_operation(quad, operation):
    area = quad[0]
    run, expected = OPERATIONS[operation]
    signals = Signals(area)
    run(*quad)
    assert signals.named() == expected


def test_signals_come_after_the_operation(quad):
    area, a, b, c, d = quad
    seen = []
    area.paneAdded.connect(lambda p: seen.append(("added", p.parent() is not None, shape(area._root))))
    area.paneRemoved.connect(lambda p: seen.append(("removed", p.parent(), shape(area._root))))
    area.layoutChanged.connect(lambda: seen.append(("layout", names(area.panes()))))
    n = pane("n")
    area.splitDown(d, n)
    area.take(b)
    assert seen == [
        ("added", True, ("H", [("V", ["a", "b"]), ("V", ["c", ("V", ["d", "n"])])])),
        ("layout", ["a", "b", "c", "d", "n"]),
        ("removed", None, ("H", ["a", ("V", ["c", ("V", ["d", "n"])])])),
        ("layout", ["a", "c", "d", "n"]),
    ]


def test_a_slot_may_change_the_area(quad):
    area, a, b, c, d = quad
    made = []

    def split_again(p):
        if len(made) < 2:
            made.append(pane("m%d" % len(made)))
            area.splitRight(p, made[-1])

    area.paneAdded.connect(split_again)
    area.splitDown(a, pane("n"))
    assert names(area.panes()) == ["a", "n", "m0", "m1", "b", "c", "d"]


# -- subclasses -------------------------------------------------------------------------


class Recording(PaneArea):
    """Sees every split and take, whoever asks for it."""

    def _insertSplitter(self, orientation, target, sibling, before):
        self.seen.append(("split", target.objectName(), sibling.objectName()))
        super()._insertSplitter(orientation, target, sibling, before)

    def take(self, target):
        self.seen.append(("take", target.objectName() or type(target).__name__))
        super().take(target)


def test_a_subclass_sees_every_operation(make_area):
    a, b, c = pane("a"), pane("b"), pane("c")
    area = make_area(a, cls=Recording)
    area.seen = []
    signals = Signals(area)
    area.splitRight(a, b)
    area.splitDown(b, c)
    area.take(a)
    assert area.seen == [("split", "a", "b"), ("split", "b", "c"), ("take", "a")]
    assert signals.named() == [("added", "b"), ("layout",), ("added", "c"), ("layout",),
                               ("removed", "a"), ("layout",)]

    # A restore builds its tree aside and swaps it in (by _refresh), no
    # take or split; it announces once.
    area.seen.clear()
    signals.clear()
    state = {"version": 1, "tree": {"orientation": "horizontal", "sizes": [1, 1], "children": [
        {"pane": "c"}, {"orientation": "vertical", "sizes": [1, 1], "children": [{"pane": "x"}, {"pane": "b"}]}]}}
    area.restoreState(state, factory=pane)
    assert area.seen == []
    assert signals.named() == [("added", "x"), ("layout",)]

    # A pane that the application deletes is the collapse's: no take.
    area.seen.clear()
    signals.clear()
    x = area.panes()[1]
    x.deleteLater()
    QtWidgets.QApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete.value)
    area.panes()
    assert area.seen == []
    assert signals.named() == [("removed", None), ("layout",)]


class OwnSplitters(PaneArea):
    """Makes its splitters itself, without PaneTree's _insertSplitter."""

    def _insertSplitter(self, orientation, target, sibling, before):
        parent, index = self._findParentSplitter(self._root, target)
        splitter = QSplitter(orientation)
        if parent is None:
            self._root = splitter
        else:
            parent.insertWidget(index, splitter)
        splitter.addWidget(sibling if before else target)
        splitter.addWidget(target if before else sibling)
        self._refresh()


def test_splitters_of_a_subclass_never_collapse(make_area):
    a = pane("a")
    area = make_area(a, cls=OwnSplitters)
    area.splitRight(a, pane("b"))
    area.splitDown(a, pane("c"))
    assert shape(area._root) == ("H", [("V", ["a", "c"]), "b"])
    assert all(not s.childrenCollapsible() for s in splitters(area._root))


# -- panes deleted by the application ----------------------------------------------------


def close_deleting(widget):
    widget.setAttribute(Qt.WidgetAttribute.WA_DeleteOnClose)
    widget.close()


DELETIONS = {
    "deleteLater": lambda w: w.deleteLater(),
    "close with WA_DeleteOnClose": close_deleting,
    "deleted outright": Melko.delete,
}


def one_child_splitters(area):
    return [s for s in splitters(area._root) if s.count() < 2]


@pytest.mark.parametrize("how", list(DELETIONS))
@pytest.mark.parametrize("which", ["b", "c"])
def test_a_deleted_pane_leaves_no_hole(quad, qtbot, how, which):
    area, a, b, c, d = quad
    victim = {"b": b, "c": c}[which]
    sibling = {"b": a, "c": d}[which]
    column = victim.parent()
    place = (area._root.indexOf(column), area._root.sizes())
    signals = Signals(area)

    DELETIONS[how](victim)
    QtWidgets.QApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete.value)
    qtbot.waitUntil(lambda: not one_child_splitters(area) and len(area.panes()) == 3)
    settle()

    assert not Melko.isValid(victim)
    assert area._root.widget(place[0]) is sibling and sibling.isVisible()
    assert area._root.sizes() == place[1]  # the sibling took its splitter's space
    assert area.panes() == [p for p in (a, b, c, d) if p is not victim]
    # The area hears of a deleted pane once Qt has deleted it, however that
    # came about: paneRemoved carries None.
    assert signals.named() == [("removed", None), ("layout",)]
    area.splitRight(sibling, pane("n"))  # and the area works on
    assert len(area.panes()) == 4


def test_a_deleted_pane_in_the_root_splitter(make_area, qtbot):
    a, b = pane("a"), pane("b")
    area = make_area(a)
    area.splitRight(a, b)
    Melko.delete(b)
    qtbot.waitUntil(lambda: area._root is a)
    assert area.layout().indexOf(a) == 0 and a.isVisible()


def test_a_deleted_pane_while_another_is_maximised(quad, qtbot):
    area, a, b, c, d = quad
    area.setMaximized(c)
    Melko.delete(a)  # hidden by the maximised pane, and now gone
    qtbot.waitUntil(lambda: len(area.panes()) == 3 and not one_child_splitters(area))
    assert area.maximizedPane() is None
    assert all(p.isVisible() for p in area.panes())


def test_a_pane_taken_out_then_deleted_is_not_the_area_s_business(quad):
    area, a, b, c, d = quad
    area.take(c)
    signals = Signals(area)
    before = shape(area._root)
    c.deleteLater()
    QtWidgets.QApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete.value)
    settle()
    assert shape(area._root) == before and signals.events == []


@pytest.mark.parametrize("how", ["deleteLater", "deleted outright", "closed window"])
def test_deleting_the_area_with_its_panes(qtbot, how):
    QMainWindow = QtWidgets.QMainWindow

    window = QMainWindow()
    a, b, c = pane("a"), pane("b"), pane("c")
    area = PaneArea(a, chrome=False)
    window.setCentralWidget(area)
    area.splitRight(a, b)
    area.splitDown(b, c)
    window.show()
    qtbot.waitExposed(window)
    if how == "deleteLater":
        area.deleteLater()
    elif how == "deleted outright":
        Melko.delete(area)
    else:
        window.setAttribute(Qt.WidgetAttribute.WA_DeleteOnClose)
        window.close()
    QtWidgets.QApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete.value)
    settle()
    gc.collect()
    assert not any(Melko.isValid(w) for w in (area, a, b, c))
    if how != "closed window":
        window.close()


def test_sizes_kept_by_the_collapse_of_a_nested_splitter(make_area, qtbot):
    a, b, c = pane("a"), pane("b"), pane("c")
    area = make_area(a, size=(900, 600))
    area.splitRight(a, b)
    area.splitDown(b, c)
    settle()
    area._root.setSizes([300, 596])
    settle()
    before = area._root.sizes()
    Melko.delete(c)
    qtbot.waitUntil(lambda: area._root.widget(1) is b)
    settle()
    assert area._root.sizes() == before
    assert sizes(area._root) == [before]
