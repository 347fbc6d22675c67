"""Exact binding-call sequences of every PaneTree operation, and a failure
injected at each of those calls in turn.

Each scenario is a table of rows (call, entries): the binding call the
operation makes, and the traceback entries (method, line) that an exception
raised by exactly that call must carry, outermost first.  One table serves
both tests: the successful run must make these calls and no others, and a
failure at row k must leave the method(s) with these entries, after making
only the calls of rows 0..k (nothing is undone, nothing else runs).
"""

import pytest

from support import fake
from support import messages as M
from support.tracebacks import raised_by_module
from support.panetreefake import (
    H, Injected, PaneTree, V, assert_calls, at, build, check_parents, entries_then_fake,
    layout_items, make_tree, module_entries, shape,
)


def I(step):
    return at("_insertSplitter", step)


def F(step):
    return at("_findParentSplitter", step)


def T(step):
    return at("take", step)


def C(step):
    return at("_cleanupSplitters", step)


def Rf(step):
    return at("_refresh", step)


def refresh_rows(pre, items, root, tree="PaneTree1", lay="L1", outside=False):
    """The calls of _refresh with a layout that holds `items` widgets. The
    root must not hold the tree: one call settles a root inside the tree;
    one `outside` it (set by other code) is walked up from the tree:
    isAncestorOf, then on from its window's parent."""
    rows = [(("layout", tree), pre + [Rf("layout")])]
    for _ in range(items):
        rows += [(("count", lay), pre + [Rf("count")]), (("takeAt", lay, 0), pre + [Rf("takeAt")])]
    rows += [(("count", lay), pre + [Rf("count")]),
             (("isAncestorOf", tree, root), pre + [Rf("add root")])]
    if outside:
        rows += [(("isAncestorOf", root, tree), pre + [Rf("add root")]),
                 (("window", tree), pre + [Rf("add root")]),
                 (("parentWidget", tree), pre + [Rf("add root")])]
    rows += [(("addWidget", lay, root), pre + [Rf("add root")])]
    return rows


def sibling_check(pre, sib, target, top="PaneTree1"):
    """The test that the sibling does not contain the target: isAncestorOf,
    then on from the parent of the target's window, up to the top."""
    return [(("isAncestorOf", sib, target), pre + [I("refuse")]),
            (("window", target), pre + [I("refuse")]),
            (("parentWidget", top), pre + [I("refuse")])]


def root_splitter_rows(pre, target, tree="PaneTree1", new="S1"):
    """A root split: the target is inside the tree, so nothing the split
    moves can hold it; the new splitter becomes the tree's child."""
    return [(("isAncestorOf", tree, target), pre + [I("root splitter")]),
            (("setParent", new, tree), pre + [I("root splitter")])]


def new_sibling(pre, sib):
    """A sibling that sits in no splitter is no pane of the tree: not searched."""
    return (("parentWidget", sib), pre + [I("sibling parent")])


class Scenario:
    def __init__(self, sid, plan, act, rows, sizes=None, result=None, raises=None,
                 check=None, own_tree=False):
        self.id = sid
        self.plan = plan
        self.sizes = sizes
        self.act = act
        self.rows = rows
        self.result = result
        self.raises = raises
        self.check = check
        self.own_tree = own_tree

    def setup(self):
        if self.own_tree:
            _, ws = build(self.plan, self.sizes)
        else:
            _, ws = make_tree(self.plan, self.sizes)
        # parentless new widgets, and a splitter that is not in the tree
        for extra in ("N", "N2", ("Q", H, ["X"]), ("O", H, ["Z"])):
            ws.update(build(extra)[1])
        return ws


SCENARIOS = []


def scenario(*a, **k):
    SCENARIOS.append(Scenario(*a, **k))


# -- __init__ and _refresh -----------------------------------------------------

def _check_init(ws, res):
    tree = ws["tree"]
    assert tree._root is ws["A"]
    assert layout_items(tree) == ["A"]
    assert ws["A"].fk_parent is tree
    assert tree.fk_parent is None


def _act_init(ws):
    ws["tree"] = PaneTree(ws["A"])


scenario("init", "A", _act_init, own_tree=True, check=_check_init, rows=[
    (("QWidget.__init__", "PaneTree1"), [at("__init__", "super")]),
    (("QHBox", "L1", "A"), [at("__init__", "layout")]),
    (("setLayout", "PaneTree1", "L1"), [at("__init__", "layout")]),
])

def _check_refresh(ws, res):
    assert layout_items(ws["tree"]) == ["A"] and ws["A"].fk_parent is ws["tree"]


scenario("refresh", "A", lambda ws: ws["tree"]._refresh(), rows=refresh_rows([], 1, "A"),
         check=_check_refresh)


def _outside_root(ws):
    ws["tree"]._root = ws["N"]  # set by other code: a widget outside the tree
    ws["tree"]._refresh()


def _check_outside_root(ws, res):
    assert layout_items(ws["tree"]) == ["N"] and ws["N"].fk_parent is ws["tree"]


scenario("refresh-outside-root", "A", _outside_root, check=_check_outside_root,
         rows=refresh_rows([], 1, "N", outside=True))

# -- _findParentSplitter ---------------------------------------------------------

NESTED = ("R", H, [("S", V, ["A", "B"]), "C"])

scenario("lookup-preorder", NESTED,
         lambda ws: ws["tree"]._findParentSplitter(ws["R"], ws["B"]),
         result=lambda ws: (ws["S"], 1), rows=[
             (("count", "R"), [F("count")]),
             (("widget", "R", 0), [F("widget")]),
             (("count", "S"), [F("descend"), F("count")]),
             (("widget", "S", 0), [F("descend"), F("widget")]),
             (("widget", "S", 1), [F("descend"), F("widget")]),
         ])

scenario("lookup-first-child", ("R", H, ["A", "B"]),
         lambda ws: ws["tree"]._findParentSplitter(ws["R"], ws["A"]),
         result=lambda ws: (ws["R"], 0), rows=[
             (("count", "R"), [F("count")]),
             (("widget", "R", 0), [F("widget")]),
         ])

scenario("lookup-miss", NESTED,
         lambda ws: ws["tree"]._findParentSplitter(ws["R"], ws["X"]),
         result=lambda ws: (None, None), rows=[
             (("count", "R"), [F("count")]),
             (("widget", "R", 0), [F("widget")]),
             (("count", "S"), [F("descend"), F("count")]),
             (("widget", "S", 0), [F("descend"), F("widget")]),
             (("widget", "S", 1), [F("descend"), F("widget")]),
             (("widget", "R", 1), [F("widget")]),
         ])

scenario("lookup-root-itself", ("R", H, ["A", "B"]),
         lambda ws: ws["tree"]._findParentSplitter(ws["R"], ws["R"]),
         result=lambda ws: (None, None), rows=[
             (("count", "R"), [F("count")]),
             (("widget", "R", 0), [F("widget")]),
             (("widget", "R", 1), [F("widget")]),
         ])

scenario("lookup-empty", ("R", H, []),
         lambda ws: ws["tree"]._findParentSplitter(ws["R"], ws["R"]),
         result=lambda ws: (None, None), rows=[(("count", "R"), [F("count")])])

# -- splits ----------------------------------------------------------------------

SPLITS = {
    # method: (orientation, before)
    "splitRight": (H, False),
    "splitLeft": (H, True),
    "splitDown": (V, False),
    "splitUp": (V, True),
}


def _split(method, target, sibling):
    return lambda ws: getattr(ws["tree"], method)(ws[target], ws[sibling])


for _m, (_o, _before) in SPLITS.items():
    _first, _second = ("N", "P") if _before else ("P", "N")
    _add = ("root sibling first", "root target second") if _before else ("root target first", "root sibling second")
    _pre = [at(_m, "insert")]

    def _check_root_leaf(ws, res, first=_first, second=_second, o=_o):
        tree = ws["tree"]
        new = tree._root
        assert shape(new) == ("S1", [first, second])
        assert new.fk_orientation is o
        assert new.fk_sizes == [1, 1]
        assert layout_items(tree) == ["S1"] and new.fk_parent is tree
        check_parents(tree)

    # The tree is not shown: nothing is laid out, so the halves are [1, 1].
    scenario("%s-root-leaf" % _m, "P", _split(_m, "P", "N"), check=_check_root_leaf,
             rows=[
                 *sibling_check(_pre, "N", "P"),
                 new_sibling(_pre, "N"),
                 (("QSplitter", "S1", _o), _pre + [I("new splitter")]),
                 (("isVisible", "PaneTree1"), _pre + [I("extent")]),
                 *root_splitter_rows(_pre, "P"),
                 (("addWidget", "S1", _first), _pre + [I(_add[0])]),
                 (("addWidget", "S1", _second), _pre + [I(_add[1])]),
                 (("setSizes", "S1", [1, 1]), _pre + [I("root set sizes")]),
             ] + refresh_rows(_pre + [I("root refresh")], 0, "S1"))

    _first, _second = ("N", "T") if _before else ("T", "N")
    _add = ("sibling first", "target second") if _before else ("target first", "sibling second")

    def _check_nested(ws, res, first=_first, second=_second, o=_o):
        tree, R = ws["tree"], ws["R"]
        assert shape(R) == ("R", ["A", ("S1", [first, second])])
        new = R.fk_children[1]
        assert new.fk_orientation is o
        assert new.fk_sizes == [300, 301]
        assert R.fk_sizes == [300, 601]
        assert tree._root is R and layout_items(tree) == ["R"]
        check_parents(tree)

    scenario("%s-nested" % _m, ("R", H, ["A", "T"]), _split(_m, "T", "N"),
             sizes={"R": [300, 601]}, check=_check_nested, rows=[
                 *sibling_check(_pre, "N", "T"),
                 (("count", "R"), _pre + [I("lookup"), F("count")]),
                 (("widget", "R", 0), _pre + [I("lookup"), F("widget")]),
                 (("widget", "R", 1), _pre + [I("lookup"), F("widget")]),
                 new_sibling(_pre, "N"),
                 (("sizes", "R"), _pre + [I("sizes")]),
                 (("QSplitter", "S1", _o), _pre + [I("new splitter")]),
                 (("isVisible", "PaneTree1"), _pre + [I("extent")]),
                 (("insertWidget", "R", 1, "S1"), _pre + [I("insert splitter")]),
                 (("setParent", "T", None), _pre + [I("detach target")]),
                 (("addWidget", "S1", _first), _pre + [I(_add[0])]),
                 (("addWidget", "S1", _second), _pre + [I(_add[1])]),
                 (("setSizes", "S1", [300, 301]), _pre + [I("set sizes")]),
                 (("setSizes", "R", [300, 601]), _pre + [I("set parent sizes")]),
             ] + refresh_rows(_pre + [I("refresh")], 1, "R"))


def _check_root_splitter(ws, res):
    tree = ws["tree"]
    assert shape(tree._root) == ("S1", [("R", ["A", "B"]), "N"])
    assert layout_items(tree) == ["S1"]
    check_parents(tree)


scenario("splitRight-root-splitter", ("R", V, ["A", "B"]),
         _split("splitRight", "R", "N"), check=_check_root_splitter, rows=[
             *sibling_check([at("splitRight", "insert")], "N", "R"),
             (("count", "R"), [at("splitRight", "insert"), I("lookup"), F("count")]),
             (("widget", "R", 0), [at("splitRight", "insert"), I("lookup"), F("widget")]),
             (("widget", "R", 1), [at("splitRight", "insert"), I("lookup"), F("widget")]),
             new_sibling([at("splitRight", "insert")], "N"),
             (("QSplitter", "S1", H), [at("splitRight", "insert"), I("new splitter")]),
             (("isVisible", "PaneTree1"), [at("splitRight", "insert"), I("extent")]),
             *root_splitter_rows([at("splitRight", "insert")], "R"),
             (("addWidget", "S1", "R"), [at("splitRight", "insert"), I("root target first")]),
             (("addWidget", "S1", "N"), [at("splitRight", "insert"), I("root sibling second")]),
             (("setSizes", "S1", [1, 1]), [at("splitRight", "insert"), I("root set sizes")]),
         ] + refresh_rows([at("splitRight", "insert"), I("root refresh")], 0, "S1"))


def _check_deep(ws, res):
    R = ws["R"]
    assert shape(R) == ("R", ["A", ("S", [("S1", ["T", "N2"]), "N"])])
    assert R.fk_children[1].fk_sizes == [300, 301]
    assert R.fk_children[1].fk_children[0].fk_sizes == [150, 150]


_pre = [at("splitRight", "insert")]
scenario("splitRight-second-level", ("R", H, ["A", ("S", H, ["T", "N"])]),
         _split("splitRight", "T", "N2"), sizes={"S": [300, 301]},
         check=_check_deep, rows=[
             *sibling_check(_pre, "N2", "T"),
             (("count", "R"), _pre + [I("lookup"), F("count")]),
             (("widget", "R", 0), _pre + [I("lookup"), F("widget")]),
             (("widget", "R", 1), _pre + [I("lookup"), F("widget")]),
             (("count", "S"), _pre + [I("lookup"), F("descend"), F("count")]),
             (("widget", "S", 0), _pre + [I("lookup"), F("descend"), F("widget")]),
             new_sibling(_pre, "N2"),
             (("sizes", "S"), _pre + [I("sizes")]),
             (("QSplitter", "S1", H), _pre + [I("new splitter")]),
             (("isVisible", "PaneTree1"), _pre + [I("extent")]),
             (("insertWidget", "S", 0, "S1"), _pre + [I("insert splitter")]),
             (("setParent", "T", None), _pre + [I("detach target")]),
             (("addWidget", "S1", "T"), _pre + [I("target first")]),
             (("addWidget", "S1", "N2"), _pre + [I("sibling second")]),
             (("setSizes", "S1", [150, 150]), _pre + [I("set sizes")]),
             (("setSizes", "S", [300, 301]), _pre + [I("set parent sizes")]),
         ] + refresh_rows(_pre + [I("refresh")], 1, "R"))


def _shown(act, widths):
    """`act` on a tree that is shown, its widgets `widths` wide and 600 high."""
    def shown_act(ws):
        ws["tree"].fk_visible = True
        for name, width in widths.items():
            ws[name].fk_width, ws[name].fk_height = width, 600
        return act(ws)
    return shown_act


def _check_shown(path, sizes):
    def check(ws, res):
        node = ws["tree"]._root
        for i in path:
            node = node.fk_children[i]
        assert node.fk_sizes == sizes
    return check


# Shown: the halves are those of the target's real extent less the handle,
# along the new splitter's own axis, measured before anything moves.
_pre = [at("splitRight", "insert")]
scenario("splitRight-root-shown", "P", _shown(_split("splitRight", "P", "N"), {"P": 1001}),
         check=_check_shown([], [498, 499]), rows=[
             *sibling_check(_pre, "N", "P"),
             new_sibling(_pre, "N"),
             (("QSplitter", "S1", H), _pre + [I("new splitter")]),
             (("isVisible", "PaneTree1"), _pre + [I("extent")]),
             (("width", "P"), _pre + [I("extent")]),
             (("handleWidth", "S1"), _pre + [I("extent")]),
             *root_splitter_rows(_pre, "P"),
             (("addWidget", "S1", "P"), _pre + [I("root target first")]),
             (("addWidget", "S1", "N"), _pre + [I("root sibling second")]),
             (("setSizes", "S1", [498, 499]), _pre + [I("root set sizes")]),
         ] + refresh_rows(_pre + [I("root refresh")], 0, "S1"))

_pre = [at("splitDown", "insert")]
scenario("splitDown-nested-shown", ("R", H, ["A", "T"]),
         _shown(_split("splitDown", "T", "N"), {"T": 601}),
         sizes={"R": [300, 601]}, check=_check_shown([1], [298, 298]), rows=[
             *sibling_check(_pre, "N", "T"),
             (("count", "R"), _pre + [I("lookup"), F("count")]),
             (("widget", "R", 0), _pre + [I("lookup"), F("widget")]),
             (("widget", "R", 1), _pre + [I("lookup"), F("widget")]),
             new_sibling(_pre, "N"),
             (("sizes", "R"), _pre + [I("sizes")]),
             (("QSplitter", "S1", V), _pre + [I("new splitter")]),
             (("isVisible", "PaneTree1"), _pre + [I("extent")]),
             (("height", "T"), _pre + [I("extent")]),
             (("handleWidth", "S1"), _pre + [I("extent")]),
             (("insertWidget", "R", 1, "S1"), _pre + [I("insert splitter")]),
             (("setParent", "T", None), _pre + [I("detach target")]),
             (("addWidget", "S1", "T"), _pre + [I("target first")]),
             (("addWidget", "S1", "N"), _pre + [I("sibling second")]),
             (("setSizes", "S1", [298, 298]), _pre + [I("set sizes")]),
             (("setSizes", "R", [300, 601]), _pre + [I("set parent sizes")]),
         ] + refresh_rows(_pre + [I("refresh")], 1, "R"))


def _unchanged(expected_shape, root="R"):
    def check(ws, res):
        tree = ws["tree"]
        assert shape(tree._root) == expected_shape
        assert tree._root is ws[root]
        assert layout_items(tree) == [root]
        assert "S" not in fake.STATE.counters  # no splitter was made
    return check


# Target outside the tree: refused after the lookup, before anything changes.
scenario("split-target-not-in-tree", ("R", H, ["A", "B"]),
         lambda ws: ws["tree"].splitDown(ws["X"], ws["N"]),
         check=_unchanged(("R", ["A", "B"])),
         raises=(ValueError, M.TARGET_NOT_IN_TREE, [at("splitDown", "insert"), I("not in tree")]),
         rows=[
             *sibling_check([at("splitDown", "insert")], "N", "X", top="Q"),
             (("count", "R"), [at("splitDown", "insert"), I("lookup"), F("count")]),
             (("widget", "R", 0), [at("splitDown", "insert"), I("lookup"), F("widget")]),
             (("widget", "R", 1), [at("splitDown", "insert"), I("lookup"), F("widget")]),
         ])

# Sibling that contains the target: refused first, with one isAncestorOf call.
scenario("split-sibling-contains-target", NESTED,
         lambda ws: ws["tree"].splitUp(ws["A"], ws["S"]),
         check=_unchanged(("R", [("S", ["A", "B"]), "C"])),
         raises=(ValueError, M.SIBLING_CONTAINS_TARGET,
                 [at("splitUp", "insert"), I("refuse")]),
         rows=[(("isAncestorOf", "S", "A"), [at("splitUp", "insert"), I("refuse")])])

scenario("split-sibling-is-target", NESTED,
         lambda ws: ws["tree"].splitLeft(ws["B"], ws["B"]),
         check=_unchanged(("R", [("S", ["A", "B"]), "C"])),
         raises=(ValueError, M.SIBLING_CONTAINS_TARGET,
                 [at("splitLeft", "insert"), I("refuse")]),
         rows=[])

# -- take ----------------------------------------------------------------------------


def _take(name):
    return lambda ws: ws["tree"].take(ws[name])


def _check_take_root(new_root, gone, old="R"):
    def check(ws, res):
        tree, R = ws["tree"], ws[old]
        assert res is None
        assert tree._root is ws[new_root]
        assert layout_items(tree) == [new_root]
        assert ws[new_root].fk_parent is tree
        assert ws[gone].fk_parent is None
        # the dissolved root splitter is empty and detached
        assert R.fk_parent is None and R.fk_children == []
    return check


def root_dissolved_rows(old="R"):
    """After the refresh: the old root splitter, empty by now, is detached."""
    return [(("count", old), [T("detach root splitter")]), (("setParent", old, None), [T("detach root splitter")])]


scenario("take-root-first", ("R", H, ["A", "B"]), _take("A"),
         check=_check_take_root("B", "A"), rows=[
             (("count", "R"), [T("lookup"), F("count")]),
             (("widget", "R", 0), [T("lookup"), F("widget")]),
             (("widget", "R", 1), [T("sibling")]),
             (("setParent", "A", None), [T("detach target")]),
             (("count", "R"), [T("count")]),
             (("count", "R"), [T("lookup grandparent"), F("count")]),
             (("widget", "R", 0), [T("lookup grandparent"), F("widget")]),
         ] + refresh_rows([T("refresh")], 1, "B") + root_dissolved_rows())

scenario("take-root-second", ("R", H, ["A", "B"]), _take("B"),
         check=_check_take_root("A", "B"), rows=[
             (("count", "R"), [T("lookup"), F("count")]),
             (("widget", "R", 0), [T("lookup"), F("widget")]),
             (("widget", "R", 1), [T("lookup"), F("widget")]),
             (("widget", "R", 0), [T("sibling")]),
             (("setParent", "B", None), [T("detach target")]),
             (("count", "R"), [T("count")]),
             (("count", "R"), [T("lookup grandparent"), F("count")]),
             (("widget", "R", 0), [T("lookup grandparent"), F("widget")]),
         ] + refresh_rows([T("refresh")], 1, "A") + root_dissolved_rows())


def _cleanup_two_rows(pre, node, a, b):
    """A clean-up pass over a healthy splitter [a, b] of leaves."""
    return [
        (("count", node), pre + [C("count")]),
        (("widget", node, 0), pre + [C("widget")]),
        (("widget", node, 1), pre + [C("widget")]),
        (("count", node), pre + [C("list children")]),
        (("widget", node, 0), pre + [C("list children")]),
        (("widget", node, 0), pre + [C("list children")]),
        (("widget", node, 1), pre + [C("list children")]),
        (("widget", node, 1), pre + [C("list children")]),
    ]


def _check_take_nested(sib, gone):
    def check(ws, res):
        tree, R, S = ws["tree"], ws["R"], ws["S"]
        assert shape(R) == ("R", [sib, "C"])
        assert tree._root is R and layout_items(tree) == ["R"]
        assert S.fk_parent is None and S.fk_children == []
        assert ws[gone].fk_parent is None
        check_parents(tree)
    return check


scenario("take-nested-second", NESTED, _take("B"), check=_check_take_nested("A", "B"), rows=[
    (("count", "R"), [T("lookup"), F("count")]),
    (("widget", "R", 0), [T("lookup"), F("widget")]),
    (("count", "S"), [T("lookup"), F("descend"), F("count")]),
    (("widget", "S", 0), [T("lookup"), F("descend"), F("widget")]),
    (("widget", "S", 1), [T("lookup"), F("descend"), F("widget")]),
    (("widget", "S", 0), [T("sibling")]),
    (("setParent", "B", None), [T("detach target")]),
    (("count", "S"), [T("count")]),
    (("count", "R"), [T("lookup grandparent"), F("count")]),
    (("widget", "R", 0), [T("lookup grandparent"), F("widget")]),
    (("sizes", "R"), [T("grandparent sizes")]),
    (("insertWidget", "R", 0, "A"), [T("promote")]),
    (("setParent", "S", None), [T("detach splitter")]),
    (("setSizes", "R", [0, 0]), [T("restore sizes")]),
] + _cleanup_two_rows([T("cleanup")], "R", "A", "C") + refresh_rows([T("refresh")], 1, "R"))

scenario("take-nested-first", NESTED, _take("A"), check=_check_take_nested("B", "A"), rows=[
    (("count", "R"), [T("lookup"), F("count")]),
    (("widget", "R", 0), [T("lookup"), F("widget")]),
    (("count", "S"), [T("lookup"), F("descend"), F("count")]),
    (("widget", "S", 0), [T("lookup"), F("descend"), F("widget")]),
    (("widget", "S", 1), [T("sibling")]),
    (("setParent", "A", None), [T("detach target")]),
    (("count", "S"), [T("count")]),
    (("count", "R"), [T("lookup grandparent"), F("count")]),
    (("widget", "R", 0), [T("lookup grandparent"), F("widget")]),
    (("sizes", "R"), [T("grandparent sizes")]),
    (("insertWidget", "R", 0, "B"), [T("promote")]),
    (("setParent", "S", None), [T("detach splitter")]),
    (("setSizes", "R", [0, 0]), [T("restore sizes")]),
] + _cleanup_two_rows([T("cleanup")], "R", "B", "C") + refresh_rows([T("refresh")], 1, "R"))


def _check_take_splitter(ws, res):
    tree = ws["tree"]
    assert tree._root is ws["C"] and layout_items(tree) == ["C"]
    assert ws["S"].fk_parent is None
    assert shape(ws["S"]) == ("S", ["A", "B"])  # leaves with its subtree


scenario("take-splitter-target", NESTED, _take("S"), check=_check_take_splitter, rows=[
    (("count", "R"), [T("lookup"), F("count")]),
    (("widget", "R", 0), [T("lookup"), F("widget")]),
    (("widget", "R", 1), [T("sibling")]),
    (("setParent", "S", None), [T("detach target")]),
    (("count", "R"), [T("count")]),
    (("count", "R"), [T("lookup grandparent"), F("count")]),
    (("widget", "R", 0), [T("lookup grandparent"), F("widget")]),
] + refresh_rows([T("refresh")], 1, "C") + root_dissolved_rows())


scenario("take-not-in-tree", ("R", H, ["A", "B"]), _take("X"),
         check=_unchanged(("R", ["A", "B"])), rows=[
             (("count", "R"), [T("lookup"), F("count")]),
             (("widget", "R", 0), [T("lookup"), F("widget")]),
             (("widget", "R", 1), [T("lookup"), F("widget")]),
         ])

scenario("take-root-splitter", ("R", H, ["A", "B"]), _take("R"),
         check=_unchanged(("R", ["A", "B"])), rows=[])

scenario("take-leaf-root", "A", _take("A"), check=_unchanged("A", root="A"), rows=[])


def _check_lonely_root(ws, res):
    tree, R = ws["tree"], ws["R"]
    assert tree._root is R and R.fk_children == []
    assert layout_items(tree) == ["R"] and R.fk_parent is tree
    assert ws["A"].fk_parent is None


# The target's splitter holds nothing else: no sibling to promote.
scenario("take-lonely-root", ("R", H, ["A"]), _take("A"), check=_check_lonely_root, rows=[
    (("count", "R"), [T("lookup"), F("count")]),
    (("widget", "R", 0), [T("lookup"), F("widget")]),
    (("widget", "R", 1), [T("sibling")]),
    (("setParent", "A", None), [T("detach target")]),
    (("count", "R"), [T("count")]),
    (("count", "R"), [T("lookup grandparent"), F("count")]),
    (("count", "R"), [T("cleanup"), C("count")]),
    (("count", "R"), [T("cleanup"), C("list children")]),
] + refresh_rows([T("refresh")], 1, "R"))


def _check_lonely_nested(ws, res):
    tree = ws["tree"]
    assert tree._root is ws["C"] and layout_items(tree) == ["C"]
    assert ws["C"].fk_parent is tree
    for n in "RSA":
        assert ws[n].fk_parent is None
    assert ws["R"].fk_children == [] and ws["S"].fk_children == []


scenario("take-lonely-nested", ("R", H, [("S", H, ["A"]), "C"]), _take("A"),
         check=_check_lonely_nested, rows=[
             (("count", "R"), [T("lookup"), F("count")]),
             (("widget", "R", 0), [T("lookup"), F("widget")]),
             (("count", "S"), [T("lookup"), F("descend"), F("count")]),
             (("widget", "S", 0), [T("lookup"), F("descend"), F("widget")]),
             (("widget", "S", 1), [T("sibling")]),
             (("setParent", "A", None), [T("detach target")]),
             (("count", "S"), [T("count")]),
             (("count", "R"), [T("lookup grandparent"), F("count")]),
             (("widget", "R", 0), [T("lookup grandparent"), F("widget")]),
             (("sizes", "R"), [T("grandparent sizes")]),
             (("setParent", "S", None), [T("detach splitter")]),
             (("setSizes", "R", [0, 0]), [T("restore sizes")]),
             # the clean-up finds R = [C] and makes C the root
             (("count", "R"), [T("cleanup"), C("count")]),
             (("widget", "R", 0), [T("cleanup"), C("widget")]),
             (("count", "R"), [T("cleanup"), C("list children")]),
             (("widget", "R", 0), [T("cleanup"), C("list children")]),
             (("widget", "R", 0), [T("cleanup"), C("list children")]),
             (("count", "R"), [T("cleanup"), C("lookup"), F("count")]),
             (("widget", "R", 0), [T("cleanup"), C("lookup"), F("widget")]),
             (("setParent", "C", "PaneTree1"), [T("cleanup"), C("reparent only")]),
             (("setParent", "R", None), [T("cleanup"), C("detach")]),
         ] + refresh_rows([T("refresh")], 0, "C"))

# -- _cleanupSplitters -------------------------------------------------------------


def _clean(name):
    return lambda ws: ws["tree"]._cleanupSplitters(ws[name])


def _check_single_nested(ws, res):
    tree, R, S = ws["tree"], ws["R"], ws["S"]
    assert res is None
    assert shape(R) == ("R", ["A", "C"]) and tree._root is R
    assert S.fk_parent is None and S.fk_children == []
    check_parents(tree)


_c = [C("descend")]
scenario("cleanup-single-child", ("R", H, [("S", V, ["A"]), "C"]), _clean("R"),
         check=_check_single_nested, rows=[
             (("count", "R"), [C("count")]),
             (("widget", "R", 0), [C("widget")]),
             (("count", "S"), _c + [C("count")]),
             (("widget", "S", 0), _c + [C("widget")]),
             (("count", "S"), _c + [C("list children")]),
             (("widget", "S", 0), _c + [C("list children")]),
             (("widget", "S", 0), _c + [C("list children")]),
             (("count", "R"), _c + [C("lookup"), F("count")]),
             (("widget", "R", 0), _c + [C("lookup"), F("widget")]),
             (("insertWidget", "R", 0, "A"), _c + [C("promote")]),
             (("setParent", "S", None), _c + [C("detach")]),
         ] + _cleanup_two_rows(_c + [C("restart")], "R", "A", "C") + [
             (("widget", "R", 1), [C("widget")]),
             (("count", "R"), [C("list children")]),
             (("widget", "R", 0), [C("list children")]),
             (("widget", "R", 0), [C("list children")]),
             (("widget", "R", 1), [C("list children")]),
             (("widget", "R", 1), [C("list children")]),
         ])


def _check_single_root(ws, res):
    tree, R = ws["tree"], ws["R"]
    assert tree._root is ws["A"]
    # A waits in the tree, outside the layout, for the next _refresh; R is
    # empty, so letting it go destroys nothing
    assert R.fk_parent is None and shape(R) == ("R", [])
    assert ws["A"].fk_parent is tree
    assert layout_items(tree) == []


scenario("cleanup-root-single", ("R", H, ["A"]), _clean("R"), check=_check_single_root, rows=[
    (("count", "R"), [C("count")]),
    (("widget", "R", 0), [C("widget")]),
    (("count", "R"), [C("list children")]),
    (("widget", "R", 0), [C("list children")]),
    (("widget", "R", 0), [C("list children")]),
    (("count", "R"), [C("lookup"), F("count")]),
    (("widget", "R", 0), [C("lookup"), F("widget")]),
    (("setParent", "A", "PaneTree1"), [C("reparent only")]),
    (("setParent", "R", None), [C("detach")]),
])


def _check_chain(ws, res):
    tree = ws["tree"]
    assert shape(ws["R"]) == ("R", ["A", "X"]) and tree._root is ws["R"]
    for n in ("S1", "S2"):
        assert ws[n].fk_parent is None and ws[n].fk_children == []
    check_parents(tree)


_a = [C("descend")]          # in cleanup(S1)
_b = _a + [C("descend")]     # in cleanup(S2)
_r = _b + [C("restart")]     # restart from the root after S2 collapsed
_s = _r + [C("descend")]     # ... in cleanup(S1) of the restart
_t = _s + [C("restart")]     # restart after S1 collapsed
scenario("cleanup-chain", ("R", H, [("S1", V, [("S2", H, ["A"])]), "X"]), _clean("R"),
         check=_check_chain, rows=[
             (("count", "R"), [C("count")]),
             (("widget", "R", 0), [C("widget")]),
             (("count", "S1"), _a + [C("count")]),
             (("widget", "S1", 0), _a + [C("widget")]),
             (("count", "S2"), _b + [C("count")]),
             (("widget", "S2", 0), _b + [C("widget")]),
             (("count", "S2"), _b + [C("list children")]),
             (("widget", "S2", 0), _b + [C("list children")]),
             (("widget", "S2", 0), _b + [C("list children")]),
             (("count", "R"), _b + [C("lookup"), F("count")]),
             (("widget", "R", 0), _b + [C("lookup"), F("widget")]),
             (("count", "S1"), _b + [C("lookup"), F("descend"), F("count")]),
             (("widget", "S1", 0), _b + [C("lookup"), F("descend"), F("widget")]),
             (("insertWidget", "S1", 0, "A"), _b + [C("promote")]),
             (("setParent", "S2", None), _b + [C("detach")]),
             (("count", "R"), _r + [C("count")]),
             (("widget", "R", 0), _r + [C("widget")]),
             (("count", "S1"), _s + [C("count")]),
             (("widget", "S1", 0), _s + [C("widget")]),
             (("count", "S1"), _s + [C("list children")]),
             (("widget", "S1", 0), _s + [C("list children")]),
             (("widget", "S1", 0), _s + [C("list children")]),
             (("count", "R"), _s + [C("lookup"), F("count")]),
             (("widget", "R", 0), _s + [C("lookup"), F("widget")]),
             (("insertWidget", "R", 0, "A"), _s + [C("promote")]),
             (("setParent", "S1", None), _s + [C("detach")]),
         ] + _cleanup_two_rows(_t, "R", "A", "X") + [
             (("widget", "R", 1), _r + [C("widget")]),
             (("count", "R"), _r + [C("list children")]),
             (("widget", "R", 0), _r + [C("list children")]),
             (("widget", "R", 0), _r + [C("list children")]),
             (("widget", "R", 1), _r + [C("list children")]),
             (("widget", "R", 1), _r + [C("list children")]),
             # back in the first cleanup(S1): it is empty by now
             (("count", "S1"), _a + [C("list children")]),
             (("widget", "R", 1), [C("widget")]),
             (("count", "R"), [C("list children")]),
             (("widget", "R", 0), [C("list children")]),
             (("widget", "R", 0), [C("list children")]),
             (("widget", "R", 1), [C("list children")]),
             (("widget", "R", 1), [C("list children")]),
         ])

scenario("cleanup-healthy", NESTED, _clean("R"),
         check=_unchanged(("R", [("S", ["A", "B"]), "C"])), rows=[
             (("count", "R"), [C("count")]),
             (("widget", "R", 0), [C("widget")]),
         ] + _cleanup_two_rows([C("descend")], "S", "A", "B") + [
             (("widget", "R", 1), [C("widget")]),
             (("count", "R"), [C("list children")]),
             (("widget", "R", 0), [C("list children")]),
             (("widget", "R", 0), [C("list children")]),
             (("widget", "R", 1), [C("list children")]),
             (("widget", "R", 1), [C("list children")]),
         ])


def _check_empty(ws, res):
    assert shape(ws["R"]) == ("R", ["A", ("E", [])])
    assert ws["E"].fk_parent is ws["R"]


scenario("cleanup-empty-splitter", ("R", H, ["A", ("E", V, [])]), _clean("R"),
         check=_check_empty, rows=[
             (("count", "R"), [C("count")]),
             (("widget", "R", 0), [C("widget")]),
             (("widget", "R", 1), [C("widget")]),
             (("count", "E"), [C("descend"), C("count")]),
             (("count", "E"), [C("descend"), C("list children")]),
             (("count", "R"), [C("list children")]),
             (("widget", "R", 0), [C("list children")]),
             (("widget", "R", 0), [C("list children")]),
             (("widget", "R", 1), [C("list children")]),
             (("widget", "R", 1), [C("list children")]),
         ])

scenario("cleanup-empty-root", ("R", H, []), _clean("R"), check=_unchanged(("R", [])), rows=[(("count", "R"), [C("count")]), (("count", "R"), [C("list children")])])


def _check_outside(ws, res):
    assert ws["tree"]._root is ws["Z"]
    assert ws["O"].fk_parent is None and shape(ws["O"]) == ("O", [])
    assert ws["Z"].fk_parent is ws["tree"]


# A single-child splitter outside the tree: the lookup finds no parent, so
# its child becomes the root.
scenario("cleanup-outside-tree", "P", _clean("O"), check=_check_outside, rows=[
    (("count", "O"), [C("count")]),
    (("widget", "O", 0), [C("widget")]),
    (("count", "O"), [C("list children")]),
    (("widget", "O", 0), [C("list children")]),
    (("widget", "O", 0), [C("list children")]),
    (("setParent", "Z", "PaneTree1"), [C("reparent only")]),
    (("setParent", "O", None), [C("detach")]),
])


# -----------------------------------------------------------------------------


def _run(sc, ws):
    if sc.raises is None:
        return sc.act(ws), None
    etype, msg, entries = sc.raises
    with pytest.raises(etype) as ei:
        sc.act(ws)
    assert str(ei.value) == msg
    return None, ei.value


@pytest.mark.parametrize("sc", SCENARIOS, ids=[s.id for s in SCENARIOS])
def test_call_sequence(sc):
    ws = sc.setup()
    res, exc = _run(sc, ws)
    assert_calls([call for call, _ in sc.rows])
    if exc is not None:
        assert module_entries(exc) == sc.raises[2]
        # raised by the module itself: its own entry is the last one
        assert raised_by_module(exc)
    if sc.result is not None:
        assert res == sc.result(ws)
        assert type(res) is tuple
        if res[1] is not None:
            assert type(res[1]) is int
    elif exc is None:
        assert res is None
    if sc.check is not None:
        sc.check(ws, res)


FAIL_CASES = [(sc, k) for sc in SCENARIOS for k in range(len(sc.rows))]


@pytest.mark.parametrize("sc,k", FAIL_CASES,
                         ids=["%s-%d-%s" % (sc.id, k, sc.rows[k][0][0]) for sc, k in FAIL_CASES])
def test_failure_at_each_call(sc, k):
    ws = sc.setup()
    boom = Injected("boom")
    fake.fail_at(k, exc=boom)
    with pytest.raises(Injected) as ei:
        sc.act(ws)
    assert ei.value is boom  # propagates unchanged
    assert entries_then_fake(ei.value) == sc.rows[k][1]
    # the calls up to the failing one were made, nothing after it
    assert_calls([call for call, _ in sc.rows[:k + 1]])


class RootChecks(PaneTree):
    """Notes the binding calls of the root check of every _refresh."""

    checks = []

    def _refresh(self):
        start = len(fake.calls())
        super()._refresh()
        RootChecks.checks.append([c for c in fake.calls()[start:]
                                  if c[0] in ("isAncestorOf", "window", "parentWidget")])


def test_root_check_costs_one_call_for_the_roots_the_tree_leaves():
    """Whatever root the tree's own operations leave is inside the tree, and
    one call from the tree settles it; only a root from outside is walked."""
    RootChecks.checks = []
    tree, ws = make_tree("A", cls=RootChecks)
    ws.update(build("B")[1], **build("C")[1], **build("D")[1])
    steps = [
        ("refresh, a leaf in the layout", lambda: tree._refresh()),
        ("root split", lambda: tree.splitRight(ws["A"], ws["B"])),
        ("split of the root splitter itself", lambda: tree.splitDown(tree._root, ws["C"])),
        ("nested split", lambda: tree.splitLeft(ws["B"], ws["D"])),
        ("take, the root stays", lambda: tree.take(ws["D"])),
        ("take, the root dissolves", lambda: tree.take(ws["C"])),
        ("take down to a leaf root", lambda: tree.take(ws["B"])),
    ]
    for label, step in steps:
        step()
        assert RootChecks.checks[-1] == [("isAncestorOf", "RootChecks1", fake.name_of(tree._root))], label
    assert tree._root is ws["A"] and layout_items(tree) == ["A"]
    with fake.quiet():
        outsider = fake.QWidget(name="O")
    tree._root = outsider
    tree._refresh()
    assert RootChecks.checks[-1] == [("isAncestorOf", "RootChecks1", "O"), ("isAncestorOf", "O", "RootChecks1"),
                                     ("window", "RootChecks1"), ("parentWidget", "RootChecks1")]
