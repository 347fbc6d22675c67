"""Argument binding of the PaneTree methods: count and keyword errors,
keyword names, the "bool" parameter, and the unpacking of the lookup's pair."""

import types

import pytest

from support import fake
from support import messages as M
from support.panetreefake import (
    H, Injected, PaneTree, V, assert_calls, at, build, layout_items, make_tree, module_entries,
    shape,
)

try:
    import _testcapi
except ImportError:  # pragma: no cover - a build without the test modules
    _testcapi = None


@pytest.fixture
def ws():
    _, ws = make_tree(("R", H, ["A", "B"]))
    ws.update(build("X")[1])
    return ws


def count_msg(name, p, given):
    return M.positional_count(name, "exactly", p, given)


multi_msg = M.multiple_values
unexp_msg = M.unexpected_keyword


# (id, call, message, (method, line of its def))
BINDING_ERRORS = [
    ("init-none", lambda w: PaneTree(), count_msg("__init__", 2, 1), at("__init__")),
    ("init-two", lambda w: PaneTree(w["A"], w["B"]), count_msg("__init__", 2, 3), at("__init__")),
    ("init-pos-and-kw", lambda w: PaneTree(w["X"], root=w["X"]), multi_msg("__init__", "root"),
     at("__init__")),
    ("init-parent-kw", lambda w: PaneTree(parent=w["X"]), unexp_msg("__init__", "parent"),
     at("__init__")),
    ("refresh-one", lambda w: w["tree"]._refresh(w["X"]), count_msg("_refresh", 1, 2),
     at("_refresh")),
    ("refresh-kw", lambda w: w["tree"]._refresh(layout=1), unexp_msg("_refresh", "layout"),
     at("_refresh")),
    ("take-none", lambda w: w["tree"].take(), count_msg("take", 2, 1), at("take")),
    ("take-two", lambda w: w["tree"].take(w["A"], w["B"]), count_msg("take", 2, 3), at("take")),
    # too many positionals: the keywords are not looked at
    ("take-two-and-bad-kw", lambda w: w["tree"].take(w["A"], w["B"], bogus=1),
     count_msg("take", 2, 3), at("take")),
    ("take-self-kw", lambda w: w["tree"].take(self=w["tree"]), multi_msg("take", "self"),
     at("take")),
    ("take-target-twice", lambda w: w["tree"].take(w["A"], target=w["A"]),
     multi_msg("take", "target"), at("take")),
    # the first bad keyword raises
    ("take-unexpected-first", lambda w: w["tree"].take(w["A"], x=1, self=2), unexp_msg("take", "x"),
     at("take")),
    ("take-multiple-first", lambda w: w["tree"].take(w["A"], self=2, x=1),
     multi_msg("take", "self"), at("take")),
    ("take-class-none", lambda w: PaneTree.take(), count_msg("take", 2, 0), at("take")),
    ("take-class-no-self", lambda w: PaneTree.take(target=w["A"]), count_msg("take", 2, 0),
     at("take")),
    ("splitRight-one", lambda w: w["tree"].splitRight(w["A"]), count_msg("splitRight", 3, 2),
     at("splitRight")),
    ("splitRight-target-kw", lambda w: w["tree"].splitRight(target=w["A"]),
     count_msg("splitRight", 3, 2), at("splitRight")),
    ("splitRight-sibling-kw", lambda w: w["tree"].splitRight(sibling=w["X"]),
     count_msg("splitRight", 3, 1), at("splitRight")),
    ("splitLeft-none", lambda w: w["tree"].splitLeft(), count_msg("splitLeft", 3, 1),
     at("splitLeft")),
    ("splitDown-three", lambda w: w["tree"].splitDown(w["A"], w["X"], w["B"]),
     count_msg("splitDown", 3, 4), at("splitDown")),
    ("splitUp-unexpected", lambda w: w["tree"].splitUp(w["A"], w["X"], before=True),
     unexp_msg("splitUp", "before"), at("splitUp")),
    ("insert-four", lambda w: w["tree"]._insertSplitter(H, w["A"], w["X"]),
     count_msg("_insertSplitter", 5, 4), at("_insertSplitter")),
    ("insert-six", lambda w: w["tree"]._insertSplitter(H, w["A"], w["X"], False, 1),
     count_msg("_insertSplitter", 5, 6), at("_insertSplitter")),
    ("insert-before-missing", lambda w: w["tree"]._insertSplitter(
        orientation=H, target=w["A"], sibling=w["X"]),
     count_msg("_insertSplitter", 5, 4), at("_insertSplitter")),
    ("lookup-one", lambda w: w["tree"]._findParentSplitter(w["R"]),
     count_msg("_findParentSplitter", 3, 2), at("_findParentSplitter")),
    ("lookup-node-twice", lambda w: w["tree"]._findParentSplitter(w["R"], w["A"], node=1),
     multi_msg("_findParentSplitter", "node"), at("_findParentSplitter")),
    ("cleanup-none", lambda w: w["tree"]._cleanupSplitters(), count_msg("_cleanupSplitters", 2, 1),
     at("_cleanupSplitters")),
    ("cleanup-typo", lambda w: w["tree"]._cleanupSplitters(nod=w["R"]),
     unexp_msg("_cleanupSplitters", "nod"), at("_cleanupSplitters")),
]


@pytest.mark.parametrize("call,msg,entry", [r[1:] for r in BINDING_ERRORS],
                         ids=[r[0] for r in BINDING_ERRORS])
def test_binding_errors(ws, call, msg, entry):
    with pytest.raises(TypeError) as ei:
        call(ws)
    assert str(ei.value) == msg
    assert module_entries(ei.value) == [entry]
    # raised by the module itself: its entry is the last one
    tb = ei.value.__traceback__
    while tb.tb_next is not None:
        tb = tb.tb_next
    assert tb.tb_frame.f_code.co_name == "Orvex_Window.panetree.PaneTree." + entry[0]
    assert tb.tb_lineno == entry[1]
    assert_calls([])  # nothing was done


def test_entries_stay_right_when_callers_keep_clear_or_inspect_their_frames(ws):
    # The frame of a method's entry is used again once no traceback holds
    # it; what callers did with it must not show in the next traceback.
    import gc
    import traceback

    def fail():
        with pytest.raises(TypeError) as ei:
            ws["tree"]._refresh(ws["X"])
        assert str(ei.value) == count_msg("_refresh", 1, 2)
        assert module_entries(ei.value) == [("_refresh", 190)]
        tb = ei.value.__traceback__
        while tb.tb_next is not None:
            tb = tb.tb_next
        assert tb.tb_frame.f_locals == {} and tb.tb_frame.f_back is None
        assert tb.tb_frame.f_globals is PaneTree._refresh.__globals__
        return ei.value, tb.tb_frame

    for _ in range(3):  # each failure after the last one's traceback is gone
        error, frame = fail()
        frame.f_locals["noise"] = 1
        traceback.clear_frames(error.__traceback__)
        del error, frame
        gc.collect()  # pytest's record of the exception holds it in a cycle
    # tracebacks alive at once never share a frame
    kept = [fail() for _ in range(3)]
    assert len({id(frame) for _, frame in kept}) == 3


def test_keyword_binding_paths(ws):
    tree, A, B, X = ws["tree"], ws["A"], ws["B"], ws["X"]
    # self by keyword through the class
    assert PaneTree._findParentSplitter(self=tree, node=ws["R"], target=B) == (ws["R"], 1)
    # names that are equal but not the same object, and a str subclass
    key = "".join(["tar", "get"])
    literal = "target"
    assert key == literal and key is not literal
    assert tree._findParentSplitter(ws["R"], **{key: A}) == (ws["R"], 0)

    class Key(str):
        pass

    assert tree._findParentSplitter(**{Key("node"): ws["R"], Key("target"): B}) == (ws["R"], 1)
    # keywords in any order
    assert tree._findParentSplitter(target=B, node=ws["R"]) == (ws["R"], 1)
    # PaneTree(root=w)
    with fake.quiet():
        t2 = PaneTree(root=X)
    assert t2._root is X and layout_items(t2) == ["X"]


def test_keyword_names_must_be_strings_dict_path(ws):
    with pytest.raises(TypeError) as ei:
        PaneTree.take(ws["tree"], **{1: ws["A"]})
    assert str(ei.value) == M.KEYWORDS_NOT_STRINGS
    with pytest.raises(TypeError) as ei:
        ws["tree"]._refresh(*(), **{("x",): 2})
    assert str(ei.value) == M.KEYWORDS_NOT_STRINGS
    assert_calls([])


@pytest.mark.skipif(_testcapi is None, reason="needs _testcapi")
def test_keyword_names_must_be_strings_fast_path(ws):
    with pytest.raises(TypeError) as ei:
        _testcapi.pyobject_vectorcall(PaneTree.take, (ws["tree"], ws["A"]), (1,))
    assert str(ei.value) == M.keywords_not_strings("take")
    assert module_entries(ei.value) == [at("take")]
    # the fast path binds good keywords like any other call
    assert _testcapi.pyobject_vectorcall(
        PaneTree._findParentSplitter, (ws["tree"], ws["R"], ws["B"]), ("target",)) == (ws["R"], 1)
    assert_calls([("count", "R"), ("widget", "R", 0), ("widget", "R", 1)])


@pytest.mark.skipif(_testcapi is None, reason="needs _testcapi")
def test_a_keyword_tuple_seen_before_binds_afresh_when_the_call_differs(ws):
    # A call site passes the same tuple of keyword names every time, and the
    # module remembers where its values go; a call with that tuple and
    # another number of positional arguments is bound from scratch.
    tree, R, A, B = ws["tree"], ws["R"], ws["A"], ws["B"]
    call = _testcapi.pyobject_vectorcall
    find = PaneTree._findParentSplitter
    names = ("node", "target")
    for target, where in ((B, 1), (A, 0), (B, 1)):
        assert call(find, (tree, R, target), names) == (R, where)
    with pytest.raises(TypeError) as ei:
        call(find, (tree, R, R, B), names)
    assert str(ei.value) == multi_msg("_findParentSplitter", "node")
    assert module_entries(ei.value) == [("_findParentSplitter", 151)]
    assert call(find, (tree, R, A), names) == (R, 0)
    # a tuple that names one parameter twice is refused every time
    twice = ("target", "target")
    for _ in range(2):
        with pytest.raises(TypeError) as ei:
            call(find, (tree, R, A, B), twice)
        assert str(ei.value) == multi_msg("_findParentSplitter", "target")
    # the same names in another order, or fewer of them
    for target, where in ((B, 1), (A, 0)):
        assert call(find, (tree, target, R), ("target", "node")) == (R, where)
    with pytest.raises(TypeError) as ei:
        call(find, (tree, R), ("node",))
    assert str(ei.value) == count_msg("_findParentSplitter", 3, 2)
    assert call(find, (tree, R, B), ("target",)) == (R, 1)


def test_self_is_not_type_tested():
    w = fake.QWidget(name="W")
    assert PaneTree.take(types.SimpleNamespace(_root=w), w) is None
    assert PaneTree._findParentSplitter(None, None, None) == (None, None)
    assert PaneTree._cleanupSplitters(object(), 5) is None


# -- the "bool" parameter `before` ---------------------------------------------------

class Truth:
    def __init__(self, value):
        self.value = value
        self.asked = 0

    def __bool__(self):
        self.asked += 1
        return self.value


class BadBool:
    def __init__(self):
        self.exc = Injected("no truth")

    def __bool__(self):
        raise self.exc


@pytest.mark.parametrize("before,sibling_first", [
    (True, True), (False, False), (None, False), (0, False), (1, True), ("", False),
    ("x", True), ([], False), ([0], True), (object(), True),
])
def test_before_truth_value(before, sibling_first):
    tree, ws = make_tree("P")
    ws.update(build("N")[1])
    assert tree._insertSplitter(V, ws["P"], ws["N"], before) is None
    assert shape(tree._root) == ("S1", ["N", "P"] if sibling_first else ["P", "N"])


@pytest.mark.parametrize("value", [True, False])
def test_before_truth_tested_once(value):
    tree, ws = make_tree("P")
    ws.update(build("N")[1])
    t = Truth(value)
    tree._insertSplitter(H, ws["P"], ws["N"], before=t)
    assert t.asked == 1
    assert shape(tree._root) == ("S1", ["N", "P"] if value else ["P", "N"])


def test_before_raising_truth_test_fails_at_def_line():
    tree, ws = make_tree("P")
    ws.update(build("N")[1])
    b = BadBool()
    with pytest.raises(Injected) as ei:
        tree._insertSplitter(H, ws["P"], ws["N"], b)
    assert ei.value is b.exc
    assert module_entries(ei.value) == [at("_insertSplitter")]
    assert_calls([])  # before the body: not even the sibling check
    assert tree._root is ws["P"]


def test_orientation_goes_to_the_splitter_unchanged():
    tree, ws = make_tree("P")
    ws.update(build("N")[1])
    odd = object()
    with pytest.raises(TypeError) as ei:  # refused by the binding, as Qt's does
        tree._insertSplitter(odd, ws["P"], ws["N"], False)
    assert ("QSplitter", "S1", odd) in fake.calls()
    assert module_entries(ei.value) == [at("_insertSplitter", "new splitter")]
    tree._insertSplitter(V, ws["P"], ws["N"], False)
    assert tree._root.fk_orientation is V


# -- unpacking the lookup's answer ----------------------------------------------------

class Gen:
    """An iterator that yields `n` items (forever when n is None) and counts
    how many were asked for."""

    def __init__(self, n):
        self.n = n
        self.asked = 0

    def __iter__(self):
        return self

    def __next__(self):
        self.asked += 1
        if self.n is not None and self.asked > self.n:
            raise StopIteration
        return None


TOO_MANY = "too many values to unpack (expected 2)"

BAD_PAIRS = [
    ("tuple3", lambda: (None, None, None), ValueError, TOO_MANY, None),
    ("tuple1", lambda: (None,), ValueError, "need more than 1 value to unpack", None),
    ("tuple0", lambda: (), ValueError, "need more than 0 values to unpack", None),
    ("list3", lambda: [None, None, None], ValueError, TOO_MANY, None),
    ("list1", lambda: [None], ValueError, "need more than 1 value to unpack", None),
    ("list0", lambda: [], ValueError, "need more than 0 values to unpack", None),
    ("iter-endless", lambda: Gen(None), ValueError, TOO_MANY, 3),
    ("iter1", lambda: Gen(1), ValueError, "need more than 1 value to unpack", 2),
    ("iter0", lambda: Gen(0), ValueError, "need more than 0 values to unpack", 1),
    ("int", lambda: 5, TypeError, None, None),
]


class BadLookupTree(PaneTree):
    """The lookup answers `bad()` on call number `when`, else the real pair."""

    bad = None
    when = 1
    answers = []

    def _findParentSplitter(self, node, target):
        type(self).calls += 1
        if type(self).calls == type(self).when:
            value = type(self).bad()
            type(self).answers.append(value)
            return value
        return super()._findParentSplitter(node, target)


def _site_take(ws):
    ws["tree"].take(ws["A"])


def _site_insert(ws):
    ws["tree"].splitRight(ws["A"], ws["N"])


def _site_cleanup(ws):
    ws["tree"]._cleanupSplitters(ws["R"])


def _site_lookup(ws):
    PaneTree._findParentSplitter(ws["tree"], ws["R"], ws["X"])


# (id, tree plan, which lookup call is bad, act, entries)
SITES = [
    ("take-lookup", ("R", H, ["A", "B"]), 1, _site_take, [at("take", "lookup")]),
    ("take-grandparent", ("R", H, ["A", "B"]), 2, _site_take, [at("take", "lookup grandparent")]),
    ("insert-lookup", ("R", H, ["A", "B"]), 1, _site_insert,
     [at("splitRight", "insert"), at("_insertSplitter", "lookup")]),
    ("cleanup-lookup", ("R", H, [("S", V, ["A"]), "C"]), 1, _site_cleanup,
     [at("_cleanupSplitters", "descend"), at("_cleanupSplitters", "lookup")]),
    ("lookup-descend", ("R", H, ["A", "B"]), 1, _site_lookup, [at("_findParentSplitter", "descend")]),
]


@pytest.mark.parametrize("site", SITES, ids=[s[0] for s in SITES])
@pytest.mark.parametrize("bad", BAD_PAIRS, ids=[b[0] for b in BAD_PAIRS])
def test_unpacking_the_lookup_answer(site, bad):
    _, plan, when, act, entries = site
    _, make, etype, msg, asked = bad
    cls = type("T", (BadLookupTree,), {"bad": staticmethod(make), "when": when,
                                        "calls": 0, "answers": []})
    tree, ws = make_tree(plan, cls=cls)
    ws.update(build("N")[1])
    ws.update(build("X")[1])
    with pytest.raises(etype) as ei:
        act(ws)
    if msg is not None:
        assert str(ei.value) == msg
    assert module_entries(ei.value) == entries
    if asked is not None:
        assert cls.answers[0].asked == asked  # stops at the third item


def test_other_pairs_than_tuples_are_unpacked():
    class ListTree(PaneTree):
        def _findParentSplitter(self, node, target):
            return list(super()._findParentSplitter(node, target))

    class IterTree(PaneTree):
        def _findParentSplitter(self, node, target):
            return iter(super()._findParentSplitter(node, target))

    for cls in (ListTree, IterTree):
        fake.reset()
        tree, ws = make_tree(("R", H, [("S", V, ["A", "B"]), "C"]), cls=cls)
        tree.take(ws["B"])
        assert shape(tree._root) == ("R", ["A", "C"])
        tree.splitDown(ws["C"], ws["B"])
        assert shape(tree._root) == ("R", ["A", ("S1", ["C", "B"])])


def test_exception_from_iterating_the_answer_propagates():
    boom = Injected("third")

    class Two:
        def __init__(self, pair):
            self.items = list(pair)

        def __iter__(self):
            return self

        def __next__(self):
            if self.items:
                return self.items.pop(0)
            raise boom

    class T2(PaneTree):
        def _findParentSplitter(self, node, target):
            return Two(super()._findParentSplitter(node, target))

    tree, ws = make_tree(("R", H, ["A", "B"]), cls=T2)
    with pytest.raises(Injected) as ei:
        tree.take(ws["A"])
    assert ei.value is boom
    assert module_entries(ei.value) == [at("take", "lookup")]
