"""Behaviour of the PaneTree operations on the fake widget tree: sizes,
overrides through self, reads of _root, odd answers of the binding, and
a longer sequence of splits and takes."""

import contextlib

import pytest

from support import fake
from support import messages as M
from support.panetreefake import (
    H, Injected, PaneTree, V, assert_calls, at, build, check_parents, layout_items, make_tree,
    module_entries, shape,
)


# (id, children of R, R's sizes, target, expected new sizes, parent sizes given back or None)
SIZES = [
    ("odd", ["A", "T"], [300, 601], "T", [300, 301], [300, 601]),
    ("even", ["A", "T"], [300, 600], "T", [300, 300], [300, 600]),
    ("first", ["T", "A"], [601, 300], "T", [300, 301], [601, 300]),
    ("one-pixel", ["A", "T"], [7, 1], "T", [1, 1], [7, 1]),
    ("zero", ["A", "T"], [7, 0], "T", [1, 1], [7, 0]),
    ("negative", ["T", "A"], [-5, 3], "T", [1, 1], [-5, 3]),
    ("none-entry", ["T", "A"], [None, 3], "T", [1, 1], [None, 3]),
    ("past-the-list", ["A", "B", "T"], [300, 601], "T", [225, 225], None),
    ("empty-list", ["A", "T"], [], "T", [50, 50], None),
    ("one-entry", ["A", "T"], [7], "T", [3, 4], None),
    ("not-laid-out", ["A", "T"], None, "T", [1, 1], [0, 0]),
]


@pytest.mark.parametrize("kids,sizes,target,new,parent", [s[1:] for s in SIZES],
                         ids=[s[0] for s in SIZES])
@pytest.mark.parametrize("method", ["splitRight", "splitLeft", "splitDown", "splitUp"])
def test_sizes(method, kids, sizes, target, new, parent):
    tree, ws = make_tree(("R", H, kids), sizes={"R": sizes} if sizes is not None else None)
    ws.update(build("N")[1])
    # The parent's sizes go back as they were read; the binding refuses a
    # list that is not all ints, as Qt's does.
    refused = parent is not None and not all(type(v) is int for v in parent)
    with pytest.raises(TypeError) if refused else contextlib.nullcontext():
        getattr(tree, method)(ws[target], ws["N"])
    got = [c for c in fake.calls() if c[0] == "setSizes"]
    expected = [("setSizes", "S1", new)]
    if parent is not None:
        expected.append(("setSizes", "R", parent))
    assert got == expected
    assert repr(got) == repr(expected)  # ints stay ints
    assert ws["R"].fk_children[kids.index(target)].fk_name == "S1"


def test_parent_sizes_are_a_new_list():
    class Keep(fake.QSplitter):
        handed = []

        def sizes(self):
            lst = super().sizes()
            Keep.handed.append(lst)
            return lst

        def setSizes(self, lst):
            Keep.handed.append(lst)
            super().setSizes(lst)

    with fake.quiet():
        R = Keep(H, name="R")
        R.addWidget(fake.QWidget(name="A"))
        T = fake.QWidget(name="T")
        R.addWidget(T)
        R.fk_sizes = [300, 601]
        tree = PaneTree(R)
    tree.splitRight(T, fake.QWidget(name="N"))
    read, given = Keep.handed
    assert read == [300, 601] and given == [300, 601]
    assert given is not read and type(given) is list


def test_repeated_splits_nest_two_children_each():
    tree, ws = make_tree("P")
    for i in range(4):
        tree.splitRight(ws["P"], fake.QWidget(name="N%d" % i))
    assert shape(tree._root) == (
        "S1", [("S2", [("S3", [("S4", ["P", "N3"]), "N2"]), "N1"]), "N0"])
    check_parents(tree)
    assert layout_items(tree) == ["S1"]


def test_sibling_from_the_same_tree_moves():
    tree, ws = make_tree(("R", H, [("S", V, ["A", "B"]), "C"]))
    tree.splitLeft(ws["C"], ws["B"])
    # B leaves S as take would leave it (A takes S's place), then the split
    assert shape(ws["R"]) == ("R", ["A", ("S1", ["B", "C"])])
    assert ws["S"].fk_parent is None and ws["S"].fk_children == []
    check_parents(tree)


def test_a_longer_session():
    tree, ws = make_tree("P")
    with fake.quiet():
        N = {n: fake.QWidget(name=n) for n in ("A", "B", "C", "D")}
    tree.splitRight(ws["P"], N["A"])
    tree.splitDown(N["A"], N["B"])
    tree.splitUp(ws["P"], N["C"])
    tree.splitLeft(N["B"], N["D"])
    assert shape(tree._root) == ("S1", [("S3", ["C", "P"]), ("S2", ["A", ("S4", ["D", "B"])])])
    check_parents(tree)
    tree.take(N["A"])
    assert shape(tree._root) == ("S1", [("S3", ["C", "P"]), ("S4", ["D", "B"])])
    tree.take(ws["P"])
    assert shape(tree._root) == ("S1", ["C", ("S4", ["D", "B"])])
    tree.take(N["C"])
    assert shape(tree._root) == ("S4", ["D", "B"])
    assert layout_items(tree) == ["S4"]
    tree.take(N["D"])
    assert tree._root is N["B"] and layout_items(tree) == ["B"]
    assert N["B"].fk_parent is tree
    # the dissolved root splitters are detached, none left behind
    assert [c.fk_name for c in tree.fk_children] == ["B"]
    tree.take(N["B"])  # the root: nothing
    tree.take(N["A"])  # not in the tree any more: nothing
    assert tree._root is N["B"]


def test_take_with_more_than_two_children():
    tree, ws = make_tree(("R", H, [("S", V, ["A", "B", "D"]), "C"]))
    tree.take(ws["B"])
    # S still holds two panes: it stays, and D with it
    assert shape(ws["R"]) == ("R", [("S", ["A", "D"]), "C"])
    assert ws["B"].fk_parent is None
    check_parents(tree)


def test_cleanup_does_not_descend_into_a_falsy_child():
    class Falsy(fake.QSplitter):
        def __bool__(self):
            return False

    with fake.quiet():
        F = Falsy(H, name="F")
        F.addWidget(fake.QWidget(name="A"))
    tree, ws = make_tree(("R", H, ["B"]))
    with fake.quiet():
        ws["R"].insertWidget(0, F)
    tree._cleanupSplitters(ws["R"])
    # F is not cleaned (its single child stays) but counts as a child of R
    assert shape(ws["R"]) == ("R", [("F", ["A"]), "B"])
    assert not any(c[1] == "F" for c in fake.calls())


@pytest.mark.parametrize("node", [None, 5, "x"])
def test_cleanup_and_lookup_of_non_splitters_make_no_call(node):
    tree, ws = make_tree("A")
    assert tree._cleanupSplitters(node) is None
    assert tree._cleanupSplitters(ws["A"]) is None
    assert tree._findParentSplitter(node, ws["A"]) == (None, None)
    assert tree._findParentSplitter(ws["A"], node) == (None, None)
    assert_calls([])


def test_not_found_answer_is_one_tuple():
    tree, ws = make_tree(("R", H, ["A", "B"]))
    miss1 = tree._findParentSplitter(None, None)
    miss2 = tree._findParentSplitter(ws["R"], ws["R"])
    assert miss1 is miss2 == (None, None)
    hit1 = tree._findParentSplitter(ws["R"], ws["B"])
    hit2 = tree._findParentSplitter(ws["R"], ws["B"])
    assert hit1 == hit2 == (ws["R"], 1) and hit1 is not hit2


# -- overrides are reached through self --------------------------------------------


def test_split_methods_hand_over_to_insert_splitter():
    got = []

    class T(PaneTree):
        def _insertSplitter(self, *args, **kwargs):
            got.append((args, kwargs))
            return "dropped"

    tree, ws = make_tree("A", cls=T)
    N = fake.QWidget(name="N")
    assert tree.splitRight(ws["A"], N) is None
    assert tree.splitLeft(target=ws["A"], sibling=N) is None
    assert tree.splitDown(ws["A"], N) is None
    assert tree.splitUp(ws["A"], N) is None
    assert got == [
        ((H, ws["A"], N), {"before": False}),
        ((H, ws["A"], N), {"before": True}),
        ((V, ws["A"], N), {"before": False}),
        ((V, ws["A"], N), {"before": True}),
    ]
    assert all(type(kw["before"]) is bool for _, kw in got)


def test_overridden_methods_are_used_by_the_others():
    seen = []

    class T(PaneTree):
        def _findParentSplitter(self, node, target):
            seen.append(("lookup", node.fk_name if node is not None else None,
                         getattr(target, "fk_name", target)))
            return super()._findParentSplitter(node, target)

        def _cleanupSplitters(self, node):
            seen.append(("cleanup", getattr(node, "fk_name", node)))
            return super()._cleanupSplitters(node)

        def _refresh(self):
            seen.append(("refresh",))
            return super()._refresh()

    tree, ws = make_tree(("R", H, [("S", V, ["A", "B"]), "C"]), cls=T)
    tree.take(ws["B"])
    assert seen == [
        ("lookup", "R", "B"),          # take's lookup: the nested lookups too
        ("lookup", "S", "B"),
        ("lookup", "A", "B"),
        ("lookup", "R", "S"),          # take's lookup of the grandparent
        ("cleanup", "R"),
        ("cleanup", "A"),
        ("cleanup", "C"),
        ("refresh",),
    ]
    del seen[:]
    tree.splitDown(ws["C"], ws["B"])
    # B sits in no splitter since the take: no search for it
    assert seen == [("lookup", "R", "C"), ("lookup", "A", "C"), ("refresh",)]


class RootLog(PaneTree):
    """Records every read and write of _root in the call log."""

    @property
    def _root(self):
        fake.note("get _root")
        return self.__dict__["_root"]

    @_root.setter
    def _root(self, value):
        fake.note("set _root", value)
        self.__dict__["_root"] = value


def test_root_is_read_afresh_at_each_use():
    tree, ws = make_tree(("R", H, ["A", "B"]), cls=RootLog)
    tree.take(ws["A"])
    assert_calls([
        ("get _root",),
        ("get _root",), ("count", "R"), ("widget", "R", 0),
        ("widget", "R", 1), ("setParent", "A", None), ("count", "R"),
        ("get _root",), ("count", "R"), ("widget", "R", 0),
        ("set _root", "B"),
        ("get _root",),
        ("layout", "RootLog1"), ("count", "L1"), ("takeAt", "L1", 0), ("count", "L1"),
        ("get _root",), ("isAncestorOf", "RootLog1", "B"), ("addWidget", "L1", "B"),
        ("count", "R"), ("setParent", "R", None),
    ])


def test_init_sets_root_before_building_the_layout():
    A = fake.QWidget(name="A")
    fake.reset()
    RootLog(A)
    assert_calls([("QWidget.__init__", "RootLog1"), ("set _root", "A"), ("get _root",),
                  ("QHBox", "L1", "A"), ("setLayout", "RootLog1", "L1")])


@pytest.mark.parametrize("act,entries", [
    (lambda t, w: t.take(w["A"]), [at("take", "is root")]),
    (lambda t, w: t.splitRight(w["A"], w["N"]), [at("splitRight", "insert"), at("_insertSplitter", "lookup")]),
    (lambda t, w: t._refresh(), [at("_refresh", "add root")]),
])
def test_missing_root_attribute(act, entries):
    tree, ws = make_tree(("R", H, ["A", "B"]))
    ws.update(build("N")[1])
    del tree._root
    with pytest.raises(AttributeError) as ei:
        act(tree, ws)
    assert module_entries(ei.value) == entries


# -- __init__ and _refresh -----------------------------------------------------------


@pytest.mark.parametrize("root", [None, "w", 5, fake.QHBox])
def test_root_must_be_a_widget(root):
    with pytest.raises(TypeError) as ei:
        PaneTree(root)
    assert str(ei.value) == "Root must be `QWidget`"
    assert module_entries(ei.value) == [at("__init__", "refuse root")]
    assert_calls([])  # the base was not initialised


def test_root_can_be_a_splitter_or_a_widget_subclass():
    class Mine(fake.QWidget):
        pass

    for root in (fake.QSplitter(H, name="R"), Mine(name="M")):
        tree = PaneTree(root)
        assert tree._root is root and layout_items(tree) == [root.fk_name]
        assert root.fk_parent is tree


def test_failed_layout_step_leaves_root_set():
    A = fake.QWidget(name="A")
    fake.fail("setLayout", exc=Injected)
    created = []

    class T(PaneTree):
        def __init__(self, root):
            created.append(self)
            super().__init__(root)

    with pytest.raises(Injected) as ei:
        T(A)
    assert module_entries(ei.value) == [at("__init__", "layout")]
    assert created[0]._root is A and created[0].fk_layout is None


def test_refresh_after_root_replaced_and_twice():
    tree, ws = make_tree(("R", H, ["A", "B"]))
    tree._refresh()
    tree._refresh()
    assert layout_items(tree) == ["R"]
    with fake.quiet():
        X = fake.QWidget(name="X")
    tree._root = X
    tree._refresh()
    assert layout_items(tree) == ["X"]
    assert ws["R"].fk_parent is tree and X.fk_parent is tree


def test_refresh_empties_a_layout_of_any_size():
    tree, ws = make_tree("A")
    with fake.quiet():
        for n in ("B", "C"):
            tree.fk_layout.addWidget(fake.QWidget(name=n))
    tree._refresh()
    assert [c for c in fake.calls() if c[0] == "takeAt"] == [("takeAt", "L1", 0)] * 3
    assert layout_items(tree) == ["A"]


# -- odd answers of the binding ------------------------------------------------------

class Raises:
    def __init__(self, op):
        self.op = op

    def __bool__(self):
        raise Injected(self.op)


class Weird:
    """0 + Weird() is itself, and it cannot be divided."""

    def __radd__(self, other):
        return self


class HalfOnly:
    """Floor division works, the subtraction that follows does not."""

    def __floordiv__(self, other):
        return "half"


@pytest.mark.parametrize("method,n,answer,etype,act,entries", [
    ("layout", 1, None, AttributeError, "refresh", [at("_refresh", "count")]),
    ("count", 1, Raises("count"), Injected, "refresh", [at("_refresh", "count")]),
    ("count", 1, "2", TypeError, "lookup", [at("_findParentSplitter", "count")]),
    ("count", 1, "2", TypeError, "cleanup", [at("_cleanupSplitters", "count")]),
    ("count", 2, 2.0, TypeError, "cleanup", [at("_cleanupSplitters", "list children")]),
    ("sizes", 1, 5, TypeError, "split", [at("splitRight", "insert"), at("_insertSplitter", "has entry")]),
    ("sizes", 1, ["a", 1], TypeError, "split-first",
     [at("splitRight", "insert"), at("_insertSplitter", "half1")]),
    ("sizes", 1, ["a", "b"], TypeError, "split-third",
     [at("splitRight", "insert"), at("_insertSplitter", "sum")]),
    ("sizes", 1, [Weird()], TypeError, "split-third",
     [at("splitRight", "insert"), at("_insertSplitter", "average")]),
    ("sizes", 1, [HalfOnly(), 1], TypeError, "split-first",
     [at("splitRight", "insert"), at("_insertSplitter", "half2")]),
])
def test_odd_answers(method, n, answer, etype, act, entries):
    tree, ws = make_tree(("R", H, ["A", "B", "T"]))
    ws.update(build("N")[1])
    acts = {
        "refresh": lambda: tree._refresh(),
        "lookup": lambda: tree._findParentSplitter(ws["R"], ws["B"]),
        "cleanup": lambda: tree._cleanupSplitters(ws["R"]),
        "split": lambda: tree.splitRight(ws["B"], ws["N"]),
        "split-first": lambda: tree.splitRight(ws["A"], ws["N"]),
        "split-third": lambda: tree.splitRight(ws["T"], ws["N"]),
    }
    fake.fail(method, n=n, returns=answer)
    with pytest.raises(etype) as ei:
        acts[act]()
    assert module_entries(ei.value) == entries


def test_index_comparison_failures():
    class BadIndex:
        def __eq__(self, other):
            raise Injected("eq")

        def __lt__(self, other):
            raise Injected("lt")

        __hash__ = object.__hash__

    class T(PaneTree):
        def _findParentSplitter(self, node, target):
            if target is ws["A"]:
                return (self.__dict__["_root"], BadIndex())
            return (None, None)  # the new sibling is not in the tree

    tree, ws = make_tree(("R", H, ["A", "B"]), cls=T)
    with pytest.raises(Injected) as ei:
        tree.take(ws["A"])
    assert module_entries(ei.value) == [at("take", "index")]
    with pytest.raises(Injected) as ei:
        tree.splitDown(ws["A"], fake.QWidget(name="N"))
    assert module_entries(ei.value) == [at("splitDown", "insert"), at("_insertSplitter", "has entry")]
    assert shape(ws["R"]) == ("R", ["A", "B"])


def test_sibling_containing_the_target_across_a_window():
    # T sits in a dialog D (a window of its own) whose parent is Y:
    # Y.isAncestorOf(T) stops at D, so the test goes on from D's parent.
    tree, ws = make_tree("P")
    with fake.quiet():
        Y = fake.QWidget(name="Y")
        D = fake.QWidget(name="D")
        D.setParent(Y)
        D.fk_window = True
        T = fake.QWidget(name="T")
        T.setParent(D)
    with pytest.raises(ValueError) as ei:
        tree.splitRight(T, Y)
    assert str(ei.value) == M.SIBLING_CONTAINS_TARGET
    assert module_entries(ei.value) == [at("splitRight", "insert"), at("_insertSplitter", "refuse")]
    assert_calls([("isAncestorOf", "Y", "T"), ("window", "T"), ("parentWidget", "D"),
                  ("isAncestorOf", "Y", "Y")])
    assert tree._root is ws["P"] and T.fk_parent is D


def test_sibling_check_walks_every_window_up_to_the_top():
    tree, ws = make_tree(("R", H, ["A", "B"]))
    with fake.quiet():
        D = fake.QWidget(name="D")
        D.setParent(ws["A"])
        D.fk_window = True
        T = fake.QWidget(name="T")
        T.setParent(D)
        N = fake.QWidget(name="N")
    with pytest.raises(ValueError) as ei:
        tree.splitDown(T, N)  # T is not a pane of the tree
    assert str(ei.value) == M.TARGET_NOT_IN_TREE
    assert fake.calls()[:6] == [
        ("isAncestorOf", "N", "T"), ("window", "T"), ("parentWidget", "D"),
        ("isAncestorOf", "N", "A"), ("window", "A"), ("parentWidget", "PaneTree1"),
    ]


# Qt's splitters crash on a None child, so None is refused before any call.
@pytest.mark.parametrize("target,sibling", [("A", None), (None, "N"), (None, None)])
@pytest.mark.parametrize("root_is_none", [False, True])
def test_split_refuses_none(target, sibling, root_is_none):
    tree, ws = make_tree(("R", H, ["A", "B"]))
    ws.update(build("N")[1])
    if root_is_none:
        tree._root = None  # outside code; None would then take the root case
    fake.calls().clear()
    with pytest.raises(TypeError) as ei:
        tree.splitRight(ws.get(target), ws.get(sibling))
    assert str(ei.value) == M.TARGET_OR_SIBLING_NONE
    assert module_entries(ei.value) == [at("splitRight", "insert"), at("_insertSplitter", "refuse")]
    assert fake.calls() == []


_COUNTED = []


class _ClaimsToBeASplitter:
    """Not a QSplitter, but its __class__ says so: isinstance believes it."""
    def __getattribute__(self, name):
        if name == "__class__":
            return fake.QSplitter
        return object.__getattribute__(self, name)

    def count(self):
        _COUNTED.append(type(self).__name__)
        return 0


class _ClassPropertySplitter:
    __class__ = property(lambda self: fake.QSplitter)

    def count(self):
        _COUNTED.append(type(self).__name__)
        return 0


@pytest.mark.parametrize("node,searched", [
    (_ClaimsToBeASplitter(), True),
    (_ClassPropertySplitter(), True),
    (object(), False),
])
def test_lookup_uses_the_ordinary_instance_test(node, searched):
    tree, ws = make_tree("P")
    assert isinstance(node, fake.QSplitter) is searched
    _COUNTED.clear()
    assert tree._findParentSplitter(node, ws["P"]) == (None, None)
    assert _COUNTED == ([type(node).__name__] if searched else [])


def test_instance_test_follows_later_changes_to_the_metaclass(monkeypatch):
    from support.panetreefake import panetree_module

    class Meta(type(fake.QSplitter)):
        pass

    class Splitterish(fake.QSplitter, metaclass=Meta):
        pass

    tree, ws = make_tree("P")
    node = _ClassPropertySplitter.__new__(_ClassPropertySplitter)
    monkeypatch.setattr(panetree_module, "QSplitter", Splitterish)
    _COUNTED.clear()
    tree._findParentSplitter(object(), ws["P"])  # the metaclass is remembered as plain
    Meta.__instancecheck__ = lambda cls, inst: inst is node
    assert tree._findParentSplitter(node, ws["P"]) == (None, None)
    assert _COUNTED == ["_ClassPropertySplitter"]


def test_cleanup_promotes_nothing_when_the_second_answer_is_none():
    # widget(i) answers a child while descending and on the first look of
    # the listing, then None: nothing is promoted, no None reaches the binding.
    class Flaky(fake.QSplitter):
        asked = 0

        def widget(self, i):
            Flaky.asked += 1
            return None if Flaky.asked == 3 else super().widget(i)

    with fake.quiet():
        a, x = fake.QWidget(name="A"), fake.QWidget(name="X")
        flaky = Flaky(V, name="F")
        flaky.addWidget(a)
        root = fake.QSplitter(H, name="R")
        root.addWidget(flaky)
        root.addWidget(x)
    tree, _ = make_tree("P")
    tree._root = root
    assert tree._cleanupSplitters(root) is None
    assert shape(root) == ("R", [("F", ["A"]), "X"])
    assert not [c for c in fake.calls() if c[0] in ("insertWidget", "setParent")]


@pytest.mark.parametrize("orientation", ["A", "N"])
def test_a_widget_as_orientation_is_refused(orientation):
    tree, ws = make_tree(("R", H, ["A", "B"]))
    ws.update(build("N")[1])
    with pytest.raises(TypeError) as ei:
        tree._insertSplitter(ws[orientation], ws["A"], ws["N"], False)
    assert str(ei.value) == M.ORIENTATION_IS_WIDGET
    assert module_entries(ei.value) == [at("_insertSplitter", "new splitter")]
    assert "S" not in fake.STATE.counters  # no splitter was made
    assert shape(tree._root) == ("R", ["A", "B"])


@pytest.mark.parametrize("root", ["tree", "holder", "top"])
def test_refresh_refuses_a_root_that_holds_the_tree(root):
    # Outside code sets _root to the tree itself or to a widget above it;
    # the layout would make it its own ancestor.
    tree, ws = make_tree("A")
    with fake.quiet():
        top = fake.QWidget(name="top")
        holder = fake.QWidget(name="holder")
        holder.setParent(top)
        tree.setParent(holder)
    tree._root = {"tree": tree, "holder": holder, "top": top}[root]
    with pytest.raises(ValueError) as ei:
        tree._refresh()
    assert str(ei.value) == "The root must not be the PaneTree or contain it"
    assert module_entries(ei.value) == [at("_refresh", "add root")]
    assert not [c for c in fake.calls() if c[0] == "addWidget"]
