"""Reference balance: every method, called many times on its success and
error paths, leaves the reference counts of its arguments and the number
of allocated memory blocks where they were."""

import gc
import sys

import pytest

from support import fake
from support.panetreefake import H, V, Injected, PaneTree, build, make_tree

WARMUP = 20
ROUNDS = 200
SLACK = 16  # allocated blocks; a leak of one block per call shows as >= ROUNDS


@pytest.fixture
def unrecorded():
    """Injection rules stay active, but calls are not logged (the log would
    grow with every round)."""
    fake.STATE.record = False
    yield
    fake.STATE.record = True


def swallow(fn, *exc_types):
    try:
        fn()
    except exc_types:
        pass


class BadBool:
    def __bool__(self):
        raise Injected("truth")


class Triple(PaneTree):
    def _findParentSplitter(self, node, target):
        return (None, None, None)


def _cases():
    """(id, setup() -> namespace, one round, names whose refcounts to watch)"""
    cases = []

    def case(cid, plan, step, watch, cls=None, sizes=None):
        def setup():
            _, ws = make_tree(plan, sizes=sizes, cls=cls)
            for extra in ("N", "X", ("Q", H, ["Y"])):
                ws.update(build(extra)[1])
            ws["key"] = "".join(["tar", "get"])
            ws["bad"] = BadBool()
            return ws
        cases.append((cid, setup, step, watch))

    nested = ("R", H, ["A", "T"])
    case("init", "A", lambda w: PaneTree(w["X"]), ["X"])
    case("init-by-keyword", "A", lambda w: PaneTree(root=w["X"]), ["X"])
    case("init-not-a-widget", "A", lambda w: swallow(lambda: PaneTree(w["key"]), TypeError),
         ["key"])
    case("init-count-error", "A", lambda w: swallow(lambda: PaneTree(w["X"], w["N"]), TypeError),
         ["X", "N"])
    case("init-keyword-errors", "A", lambda w: (
        swallow(lambda: PaneTree(w["X"], root=w["X"]), TypeError),
        swallow(lambda: PaneTree(parent=w["X"]), TypeError)), ["X"])
    case("split-and-take-nested", nested, lambda w: (
        w["tree"].splitRight(w["T"], w["N"]), w["tree"].take(w["N"])),
        ["tree", "R", "A", "T", "N"], sizes={"R": [300, 601]})
    case("split-and-take-fallback-sizes", ("R", H, ["A", "B", "T"]), lambda w: (
        w["tree"].splitUp(w["T"], w["N"]), w["tree"].take(w["N"])),
        ["tree", "R", "T", "N"], sizes={"R": [300, 601]})
    # a dissolved root splitter stays with its tree: a new tree every round
    case("split-and-take-root", "A", lambda w: (
        lambda t: (t.splitDown(w["A"], w["N"]), t.take(w["N"])))(PaneTree(w["A"])),
        ["A", "N"])
    case("lookup", ("R", H, [("S", V, ["A", "B"]), "C"]), lambda w: (
        w["tree"]._findParentSplitter(w["R"], w["B"]),
        w["tree"]._findParentSplitter(w["R"], w["X"]),
        w["tree"]._findParentSplitter(node=w["R"], target=w["C"]),
        w["tree"]._findParentSplitter(w["R"], **{w["key"]: w["A"]})),
        ["R", "A", "B", "C", "X", "key"])
    case("cleanup-healthy", ("R", H, [("S", V, ["A", "B"]), "C"]),
         lambda w: w["tree"]._cleanupSplitters(w["R"]), ["R", "A"])
    case("refresh", ("R", H, ["A", "B"]), lambda w: w["tree"]._refresh(), ["tree", "R"])
    case("take-root-and-stranger", ("R", H, ["A", "B"]), lambda w: (
        w["tree"].take(w["R"]), w["tree"].take(w["Y"]), w["tree"].take(None)),
        ["R", "Y"])
    case("binding-errors", ("R", H, ["A", "B"]), lambda w: (
        swallow(lambda: w["tree"].take(), TypeError),
        swallow(lambda: w["tree"].take(w["A"], w["B"]), TypeError),
        swallow(lambda: w["tree"].take(w["A"], bogus=w["B"]), TypeError),
        swallow(lambda: w["tree"].take(w["A"], target=w["B"]), TypeError),
        swallow(lambda: w["tree"].splitRight(target=w["A"]), TypeError),
        swallow(lambda: PaneTree.take(w["tree"], **{1: w["A"]}), TypeError)),
        ["tree", "A", "B"])
    case("bool-error", ("R", H, ["A", "B"]), lambda w: swallow(
        lambda: w["tree"]._insertSplitter(H, w["A"], w["N"], w["bad"]), Injected),
        ["A", "N", "bad"])
    case("refused-splits", ("R", H, ["A", "B"]), lambda w: (
        swallow(lambda: w["tree"].splitLeft(w["Y"], w["N"]), ValueError),
        swallow(lambda: w["tree"].splitLeft(w["A"], w["R"]), ValueError),
        swallow(lambda: w["tree"].splitLeft(w["A"], w["A"]), ValueError)),
        ["R", "A", "N", "Y"])
    case("unpack-errors", ("R", H, ["A", "B"]), lambda w: (
        swallow(lambda: w["tree"].take(w["A"]), ValueError),
        swallow(lambda: w["tree"].splitDown(w["A"], w["N"]), ValueError)),
        ["R", "A", "N"], cls=Triple)

    def injected(method, act, n=1):
        def step(w):
            fake.fail(method, n=n, exc=Injected)
            swallow(lambda: act(w), Injected)
        return step

    case("take-fails-in-lookup", ("R", H, ["A", "B"]),
         injected("count", lambda w: w["tree"].take(w["B"])), ["R", "B"])
    case("split-fails-at-sizes", ("R", H, ["A", "B"]),
         injected("sizes", lambda w: w["tree"].splitRight(w["B"], w["N"])), ["R", "B", "N"])
    case("split-fails-at-new-splitter", ("R", H, ["A", "B"]),
         injected("QSplitter", lambda w: w["tree"].splitRight(w["B"], w["N"])), ["R", "B", "N"])
    case("refresh-fails", ("R", H, ["A", "B"]),
         injected("layout", lambda w: w["tree"]._refresh()), ["tree", "R"])
    case("cleanup-fails-deep", ("R", H, [("S", V, ["A", "B"]), "C"]),
         injected("widget", lambda w: w["tree"]._cleanupSplitters(w["R"]), n=3), ["R", "S"])
    return cases


CASES = _cases()


def _rebuild_collapse_round():
    tree, ws = make_tree(("R", H, [("S", V, ["A"]), "C"]))
    tree._cleanupSplitters(ws["R"])
    tree.take(ws["C"])


@pytest.mark.parametrize("setup,step,watch", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_reference_balance(unrecorded, setup, step, watch):
    ws = setup()
    for _ in range(WARMUP):
        step(ws)
    gc.collect()
    counts = {n: sys.getrefcount(ws[n]) for n in watch}
    blocks = sys.getallocatedblocks()
    for _ in range(ROUNDS):
        step(ws)
    gc.collect()
    grown = sys.getallocatedblocks() - blocks
    assert {n: sys.getrefcount(ws[n]) for n in watch} == counts
    assert grown < SLACK, grown


def test_reference_balance_of_collapses(unrecorded):
    # fresh trees every round: everything they made must go away again
    for _ in range(WARMUP):
        _rebuild_collapse_round()
    gc.collect()
    blocks = sys.getallocatedblocks()
    for _ in range(ROUNDS):
        _rebuild_collapse_round()
    gc.collect()
    assert sys.getallocatedblocks() - blocks < SLACK
