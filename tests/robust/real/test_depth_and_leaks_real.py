"""Over real Qt: a deep tree (modest: Qt's own widget code recurses along a
splitter chain too) gives RecursionError below a lowered recursion limit and
works again above it; and no growth of allocated blocks per call."""

import gc
import itertools
import sys

import pytest

import Melko
from support import robustlib as R
from Melko import QWidget
from Orvex_Window.infoline import InfolineItem, MemoryStatus
from Orvex_Window.panetree import PaneTree

DEPTH = 300


def stack_depth():
    f, n = sys._getframe(), 0
    while f is not None:
        f, n = f.f_back, n + 1
    return n


@pytest.fixture
def deep():
    a = QWidget()
    tree = PaneTree(a)
    for _ in range(DEPTH):
        tree.splitDown(a, QWidget())  # a goes one level deeper every time
    yield tree, a
    Melko.delete(tree)


@pytest.mark.parametrize("op", ["take", "split", "cleanup"])
def test_deep_tree_recursion_error_then_usable(deep, op):
    tree, a = deep
    calls = {
        "take": lambda: tree.take(a),
        "split": lambda: tree.splitRight(a, QWidget()),
        "cleanup": lambda: tree._cleanupSplitters(tree._root),
    }
    limit = sys.getrecursionlimit()
    sys.setrecursionlimit(stack_depth() + DEPTH // 2)
    try:
        with pytest.raises(RecursionError) as info:
            calls[op]()
    finally:
        sys.setrecursionlimit(limit)
    R.check_no_system_error(info.value)
    assert len(R.module_entries(info.value)) > DEPTH // 4
    # unchanged, and the same call works with room to recurse
    assert Melko.isValid(a) and a.parentWidget().count() == 2
    calls[op]()
    lay = tree.layout()
    assert lay.count() == 1 and lay.indexOf(tree._root) == 0


def growth(fn, calls=100, rounds=3, warmup=30):
    for f in itertools.repeat(fn, warmup):
        f()
    best = None
    for _round in itertools.repeat(None, rounds):
        gc.collect()
        before = sys.getallocatedblocks()
        for f in itertools.repeat(fn, calls):
            f()
        gc.collect()
        per = (sys.getallocatedblocks() - before) / calls
        best = per if best is None else min(best, per, key=abs)
    return best


def splits_and_take():
    a = QWidget()
    t = PaneTree(a)
    t.splitRight(a, QWidget())
    t.splitDown(a, QWidget())
    t.take(a)
    Melko.delete(t)


def refused_split():
    t = PaneTree(QWidget())
    for target, sibling in ((QWidget(), QWidget()), (t._root, None), (t._root, t)):
        try:
            t.splitRight(target, sibling)
        except (ValueError, TypeError):
            pass
    Melko.delete(t)


def binding_errors():
    for call in (lambda: PaneTree(), lambda: PaneTree(None), lambda: PaneTree.take(1, 2, 3),
                 lambda: InfolineItem(text=None), lambda: MemoryStatus(1, 2)):
        try:
            call()
        except TypeError:
            pass


def memory_item():
    m = MemoryStatus()
    m.setInterval(100)
    m.timerEvent(None)
    Melko.delete(m)


def plain_item():
    Melko.delete(InfolineItem("a", None, "b", None, "c"))


@pytest.mark.skipif(sys.getallocatedblocks() == 0, reason="the interpreter's own allocator is off")
@pytest.mark.parametrize("fn", [splits_and_take, refused_split, binding_errors, memory_item, plain_item],
                         ids=lambda f: f.__name__)
def test_no_growth_per_call_real(fn):
    g = growth(fn)
    R.LEAKS["real: " + fn.__name__] = abs(g)
    R.count("leak_cases")
    assert abs(g) < 0.5, "%.2f blocks per call" % g
