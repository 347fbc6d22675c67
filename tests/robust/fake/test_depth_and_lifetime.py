"""Depth and lifetime: trees far deeper than the recursion limit, method
objects in reference cycles, sub-interpreters and a second import after a
failed one. The last three run in child processes, since a module body runs
once per process."""

import os
import sys

import pytest

from support import fake
from support import robustlib as R
from support.processes import crashed, describe, run_python
from support.source import line
from Orvex_Window import panetree

PaneTree = panetree.PaneTree
HERE = os.path.dirname(os.path.abspath(__file__))
DEPTH = 10_000
FIND = R.method("PaneTree", "_findParentSplitter")
CLEAN = R.method("PaneTree", "_cleanupSplitters")


def chain(depth):
    """S0 = [S1, x0], S1 = [S2, x1], ... down to [deep, end]; built from the
    bottom up, so that no move walks a long chain of parents."""
    deep = fake.leaf("deep")
    cur = fake.splitter(fake.V, [deep, fake.leaf("end")])
    for i in range(depth):
        cur = fake.splitter(fake.H if i % 2 else fake.V, [cur, fake.leaf()])
    return cur, deep


def python_depth_reachable():
    """How deep plain Python recursion gets before RecursionError."""
    def down(n):
        try:
            return down(n + 1)
        except RecursionError:
            return n
    return down(0)


@pytest.fixture(scope="module")
def deep_tree():
    shallow = fake.leaf("shallow")
    top, deep = chain(DEPTH)
    tree = PaneTree(fake.splitter(fake.H, [shallow, top]))
    return tree, top, deep, shallow


def shape(w):
    if isinstance(w, fake.QSplitter):
        return [shape(c) for c in w.fk_children]
    return w.fk_name


@pytest.mark.parametrize("op", ["take", "split", "cleanup", "find"])
def test_deep_tree_gives_recursion_error(deep_tree, op):
    tree, top, deep, shallow = deep_tree
    sys.setrecursionlimit(1000)
    reachable = python_depth_reachable()
    parent_before = deep.fk_parent
    sibling = fake.leaf()
    calls = {
        "take": (lambda: tree.take(deep), R.method("PaneTree", "take"), "lookup"),
        "split": (lambda: tree.splitRight(deep, sibling), R.method("PaneTree", "splitRight"), "insert"),
        "cleanup": (lambda: tree._cleanupSplitters(tree._root), CLEAN, "descend"),
        "find": (lambda: tree._findParentSplitter(tree._root, deep), FIND, "descend"),
    }
    call, called, step = calls[op]
    with pytest.raises(RecursionError) as info:
        call()
    R.check_no_system_error(info.value)
    ents = R.check_entries(info.value, called)
    assert ents[0] == called.at(step)
    inner = CLEAN if op == "cleanup" else FIND
    assert len(ents) > 100
    assert all(e == inner.at("descend") for e in ents[-100:-1]), ents[-5:]
    # nothing changed, and the recursion counter is balanced again
    assert deep.fk_parent is parent_before and sibling.fk_parent is None
    assert python_depth_reachable() == reachable
    # the tree stays usable where no deep descent is needed (a take always
    # cleans up the whole tree, so it is tried on a small tree)
    n = fake.leaf("n")
    tree.splitDown(shallow, n)
    parent, index = tree._findParentSplitter(tree._root, shallow)
    assert parent.fk_children == [shallow, n] and index == 0
    tree._refresh()
    assert tree.fk_layout.fk_items == [tree._root]
    x = fake.leaf()
    small = PaneTree(x)
    small.splitRight(x, fake.leaf())
    small.take(x)
    assert not isinstance(small._root, fake.QSplitter)


DEEP_CHILD = """
import sys
from support import fake
fake.install(record=False)
from Orvex_Window import panetree
from test_depth_and_lifetime import chain
sys.setrecursionlimit(10**7)
cls = panetree.PaneTree
if {override}:
    class Sub(panetree.PaneTree):
        def _findParentSplitter(self, node, target):
            return super()._findParentSplitter(node, target)
        def _cleanupSplitters(self, node):
            return super()._cleanupSplitters(node)
    cls = Sub
top, deep = chain({depth})
tree = cls(top)
for name, call in [("find", lambda: tree._findParentSplitter(top, deep)),
                   ("take", lambda: tree.take(deep)),
                   ("split", lambda: tree.splitRight(deep, fake.leaf())),
                   ("cleanup", lambda: tree._cleanupSplitters(top))]:
    try:
        call()
        print(name, "finished")
    except RecursionError as e:
        print(name, "RecursionError", str(e)[:60])
x = fake.leaf()
small = cls(x)
small.splitRight(x, fake.leaf())
small.take(x)
print("usable", small._root is not x)
"""


@pytest.mark.parametrize("override", [False, True], ids=["compiled", "python-override"])
def test_deep_tree_with_no_recursion_limit_does_not_crash(override):
    """With the recursion limit out of the way, the C stack guard has to
    stop the descent: RecursionError, no crash."""
    depth = 30_000
    code = DEEP_CHILD.format(depth=depth, override=override)
    proc = run_python(code, paths=[HERE], timeout=240)
    assert not crashed(proc), describe(proc)
    assert proc.returncode == 0, describe(proc)
    for name in ("find", "take", "split", "cleanup"):
        assert (name + " RecursionError") in proc.stdout or (name + " finished") in proc.stdout, \
            describe(proc)
    assert "find RecursionError" in proc.stdout, describe(proc)
    assert "usable True" in proc.stdout, describe(proc)


CYCLES_CHILD = r"""
import gc, sys, warnings, weakref
from support import fake
fake.install(record=False)
from Orvex_Window import infoline, panetree
warnings.simplefilter("ignore")
gc.collect()
refs = []
for cls, name, slot in [(panetree.PaneTree, "take", "dict"),
                        (panetree.PaneTree, "__init__", "dict"),
                        (panetree.PaneTree, "splitRight", "annotations"),
                        (panetree.PaneTree, "_refresh", "defaults"),
                        (panetree.PaneTree, "_findParentSplitter", "kwdefaults"),
                        (panetree.PaneTree, "_cleanupSplitters", "doc"),
                        (infoline.TimeInfolineItem, "setInterval", "module"),
                        (infoline.MemoryStatus, "timerEvent", "dict"),
                        (infoline.InfolineItem, "__init__", "annotations")]:
    f = cls.__dict__[name]
    delattr(cls, name)
    box = [f]
    if slot == "dict":
        f.me = f
        f.__dict__["box"] = box
    elif slot == "annotations":
        f.__annotations__ = {"x": box}
    elif slot == "defaults":
        f.__defaults__ = (box,)
    elif slot == "kwdefaults":
        f.__kwdefaults__ = {"k": box}
    elif slot == "doc":
        f.__doc__ = box
    elif slot == "module":
        f.__module__ = box
    assert gc.is_tracked(f)
    refs.append((name, slot, weakref.ref(f)))
    del f, box
gc.collect()
alive = [(n, s) for n, s, r in refs if r() is not None]
print("alive", alive)
"""


def test_method_objects_in_cycles_are_collected():
    proc = run_python(CYCLES_CHILD)
    assert proc.returncode == 0 and not crashed(proc), describe(proc)
    assert "alive []" in proc.stdout, describe(proc)


FAILED_CLASS_CHILD = r"""
import gc, sys, traceback, weakref
from support import fake

refs = []

class Meta(type):
    def __new__(mcls, name, bases, ns):
        if name in ("PaneTree", "TimeInfolineItem"):
            for v in list(ns.values()):
                if type(v).__name__ == "compiled_function":
                    v.me = v
                    refs.append(weakref.ref(v))
            raise RuntimeError("refused by the metaclass")
        return super().__new__(mcls, name, bases, ns)

class BadWidget(metaclass=Meta):
    pass

class BadButton(fake.QWidget):
    pass

melko = fake.install(record=False)
melko.QWidget = BadWidget
for mod in ("panetree", "infoline"):
    if mod == "infoline":
        # InfolineItem is made, TimeInfolineItem then fails
        melko.QWidget = fake.QWidget
        class Base(metaclass=Meta): pass
        melko.QPluginWidget = type("QPluginWidget", (Base,), {})
        melko.QToolButton = type("QToolButton", (Base,), {})
    try:
        __import__("Orvex_Window." + mod)
    except RuntimeError as e:
        tb = traceback.extract_tb(e.__traceback__)
        print(mod, "failed", [(f.name, f.lineno) for f in tb if f.filename.startswith("build/")])
    print(mod, "in sys.modules", "Orvex_Window." + mod in sys.modules)
gc.collect()
print("functions alive", sum(r() is not None for r in refs), "of", len(refs))
fake.install(record=False)
from Orvex_Window import infoline, panetree
a = fake.leaf()
t = panetree.PaneTree(a)
t.splitRight(a, fake.leaf())
m = infoline.MemoryStatus()
print("second import works", t._root.fk_children[0] is a, m.fk_text.endswith("MB"))
"""


def test_failed_class_creation_frees_its_methods_and_a_new_import_works():
    proc = run_python(FAILED_CLASS_CHILD)
    assert proc.returncode == 0 and not crashed(proc), describe(proc)
    out = proc.stdout
    assert "panetree failed [('init Orvex_Window.panetree', %d)]" % line("panetree", "class PaneTree") in out, out
    assert "infoline failed [('init Orvex_Window.infoline', %d)]" % line("infoline", "class TimeInfolineItem") in out, out
    assert "panetree in sys.modules False" in out and "infoline in sys.modules False" in out, out
    assert "functions alive 0 of " in out and "of 0" not in out, out
    assert "second import works True True" in out, out


MISSING_NAME_CHILD = r"""
import sys, traceback
from support import fake
for mod, missing in (("panetree", "QHBox"), ("infoline", "QTimerEvent")):
    fake.install(omit=(missing,), record=False)
    try:
        __import__("Orvex_Window." + mod)
    except ImportError as e:
        tb = traceback.extract_tb(e.__traceback__)
        print(mod, type(e).__name__, str(e), [(f.name, f.lineno) for f in tb if f.filename.startswith("build/")])
    print(mod, "registered", "Orvex_Window." + mod in sys.modules)
    fake.install(record=False)
    m = __import__("Orvex_Window." + mod, fromlist=["x"])
    print(mod, "second", getattr(m, missing) is getattr(fake, missing))
from Orvex_Window import infoline, panetree
a = fake.leaf()
t = panetree.PaneTree(a)
t.splitDown(a, fake.leaf())
print("works", t.fk_layout.fk_items == [t._root], infoline.MemoryStatus().fk_text.endswith("MB"))
"""


def test_import_after_a_failed_import_starts_afresh():
    proc = run_python(MISSING_NAME_CHILD)
    assert proc.returncode == 0 and not crashed(proc), describe(proc)
    out = proc.stdout
    assert "panetree ImportError cannot import name QHBox [('init Orvex_Window.panetree', %d)]" % line(
        "panetree", "import Melko") in out, out
    assert "infoline ImportError cannot import name QTimerEvent [('init Orvex_Window.infoline', %d)]" % line(
        "infoline", "import Melko") in out, out
    assert "panetree registered False" in out and "infoline registered False" in out, out
    assert "panetree second True" in out and "infoline second True" in out, out
    assert "works True True" in out, out


SUBINTERP_CHILD = r"""
import sys
import _xxsubinterpreters as interps
from support import fake
fake.install(record=False)
order = "{order}"
SUB = "from support import fake; fake.install(record=False); import Orvex_Window.{{mod}}; print('sub imported {{mod}}')"
sid = interps.create()
mods = ("panetree", "infoline")
if order == "main-first":
    for mod in mods:
        __import__("Orvex_Window." + mod)
for mod in mods:
    try:
        interps.run_string(sid, SUB.format(mod=mod))
        print("sub", mod, "loaded")
    except interps.RunFailedError as e:
        print("sub", mod, "refused:", e)
if order == "sub-first":
    for mod in mods:
        try:
            __import__("Orvex_Window." + mod)
            print("main", mod, "loaded")
        except ImportError as e:
            print("main", mod, "refused:", e)
interps.destroy(sid)
print("destroyed")
"""

REFUSAL = "Interpreter change detected - this module can only be loaded into one interpreter per process."


@pytest.mark.parametrize("order", ["main-first", "sub-first"])
def test_sub_interpreters_are_refused(order):
    proc = run_python(SUBINTERP_CHILD.format(order=order))
    assert proc.returncode == 0 and not crashed(proc), describe(proc)
    out = proc.stdout
    loser = "sub" if order == "main-first" else "main"
    for mod in ("panetree", "infoline"):
        assert "%s %s refused:" % (loser, mod) in out, out
    assert out.count(REFUSAL) == 2, out
    assert "destroyed" in out, out
