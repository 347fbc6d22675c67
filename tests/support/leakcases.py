"""Repeat-and-measure leak check of every method, on success and error paths,
over the stand-in binding.

Each case is a function that builds what it needs, makes one call and lets
everything go again. ``growth(case)`` runs it many times and answers the
growth of the interpreter's allocated memory blocks per call (the minimum of
a few rounds, after a warm-up that fills the caches: traceback code objects,
global look-up caches, interned names). A leak of one object per call shows
as 1.0 or more in every round.

Run as a script (``python -m support.leakcases`` in tests/) it prints the
table: ./dev leakcheck.
"""

import gc
import itertools
import sys
import warnings

from support import fake

if getattr(sys.modules.get("Melko"), "QWidget", None) is not fake.QWidget:
    # Run as a script: the fake binding set up as tests/robust/fake has it.
    fake.install(record=False, attribute_reads=True)

from support import robustlib as R  # noqa: E402
from Orvex_Window import infoline, panearea, panetree  # noqa: E402

PaneTree = panetree.PaneTree
CASES = []


def case(name, method):
    def register(fn):
        CASES.append((name, method, fn))
        return fn
    return register


def expect(exc, fn, *a, **k):
    try:
        fn(*a, **k)
    except exc:
        return
    raise AssertionError("%s did not raise %s" % (fn, exc))


def root_tree():
    a, b = fake.leaf(), fake.leaf()
    return PaneTree(fake.splitter(fake.H, [a, b])), a, b


def nested_tree():
    a, b, c = fake.leaf(), fake.leaf(), fake.leaf()
    s = fake.splitter(fake.V, [a, b])
    s.fk_sizes = [300, 601]
    r = fake.splitter(fake.H, [s, c])
    return PaneTree(r), a, b, c, s, r


class Unpack3(PaneTree):
    def _findParentSplitter(self, node, target):
        return (1, 2, 3)


Injected = fake.Injected


# -- PaneTree ---------------------------------------------------------------------------

@case("PaneTree(root)", "__init__")
def _():
    PaneTree(fake.leaf())


@case("PaneTree(root=w)", "__init__")
def _():
    PaneTree(root=fake.leaf())


@case("PaneTree(None): not a widget", "__init__")
def _():
    expect(TypeError, PaneTree, None)


@case("PaneTree(): count error", "__init__")
def _():
    expect(TypeError, PaneTree)


@case("PaneTree(w, root=w): repeated", "__init__")
def _():
    w = fake.leaf()
    expect(TypeError, PaneTree, w, root=w)


@case("PaneTree(parent=w): unknown keyword", "__init__")
def _():
    expect(TypeError, PaneTree, parent=fake.leaf())


@case("_refresh", "_refresh")
def _():
    root_tree()[0]._refresh()


@case("_refresh(x): count error", "_refresh")
def _():
    expect(TypeError, root_tree()[0]._refresh, 1)


@case("_refresh without a layout", "_refresh")
def _():
    t = PaneTree.__new__(PaneTree)
    expect(AttributeError, t._refresh)


@case("splitRight nested", "splitRight")
def _():
    t, a, b, c, s, r = nested_tree()
    t.splitRight(b, fake.leaf())


@case("splitLeft of the root leaf", "splitLeft")
def _():
    a = fake.leaf()
    PaneTree(a).splitLeft(a, fake.leaf())


@case("splitDown of the root splitter", "splitDown")
def _():
    t, a, b = root_tree()
    t.splitDown(t._root, fake.leaf())


@case("splitUp, sizes fallback", "splitUp")
def _():
    t, a, b, c, s, r = nested_tree()
    s.fk_sizes = [5]
    t.splitUp(b, fake.leaf())


@case("split: target not in the tree", "splitRight")
def _():
    expect(ValueError, root_tree()[0].splitRight, fake.leaf(), fake.leaf())


@case("split: sibling holds the target", "splitRight")
def _():
    t, a, b = root_tree()
    expect(ValueError, t.splitRight, a, t._root)


@case("split: None sibling", "splitDown")
def _():
    t, a, b = root_tree()
    expect(TypeError, t.splitDown, a, None)


@case("split: binding raises in addWidget", "splitRight")
def _():
    t, a, b, c, s, r = nested_tree()
    n = fake.leaf()
    fake.fail_at(6, exc=Injected)
    expect(Injected, t.splitRight, b, n)


@case("split(target=, sibling=) keywords", "splitRight")
def _():
    t, a, b = root_tree()
    t.splitRight(target=a, sibling=fake.leaf())


@case("split: str-subclass keyword names", "splitRight")
def _():
    t, a, b = root_tree()
    t.splitRight(**{R.StrSub("target"): a, R.StrSub("sibling"): fake.leaf()})


@case("split: fast call with keyword names", "splitLeft")
def _():
    t, a, b = root_tree()
    R.call_tuple(PaneTree.splitLeft, (t,), ("sibling", "target"), (fake.leaf(), a))


@case("split: fast call, repeated keyword", "splitLeft")
def _():
    t, a, b = root_tree()
    expect(TypeError, R.call_tuple, PaneTree.splitLeft, (t, a), ("sibling", "sibling"), (1, 2))


@case("split: fast call, non-str keyword", "splitLeft")
def _():
    t, a, b = root_tree()
    expect(TypeError, R.call_tuple, PaneTree.splitLeft, (t, a), (5,), (1,))


@case("split: dict with a non-str keyword", "splitUp")
def _():
    t, a, b = root_tree()
    expect(TypeError, lambda: t.splitUp(a, **{7: 1}))


@case("_insertSplitter(before=hostile truth)", "_insertSplitter")
def _():
    t, a, b = root_tree()
    expect(R.Boom, t._insertSplitter, fake.H, a, fake.leaf(), R.BoolRaises())


@case("_insertSplitter(before=3)", "_insertSplitter")
def _():
    t, a, b = root_tree()
    t._insertSplitter(fake.V, a, fake.leaf(), 3)


@case("take nested", "take")
def _():
    t, a, b, c, s, r = nested_tree()
    t.take(b)


@case("take from the root splitter", "take")
def _():
    t, a, b = root_tree()
    t.take(a)


@case("take: lonely pane", "take")
def _():
    a, x = fake.leaf(), fake.leaf()
    t = PaneTree(fake.splitter(fake.H, [fake.splitter(fake.V, [a]), x]))
    t.take(a)


@case("take: the root", "take")
def _():
    t, a, b = root_tree()
    t.take(t._root)


@case("take: not in the tree", "take")
def _():
    root_tree()[0].take(fake.leaf())


@case("take: lookup answers three items", "take")
def _():
    a, b = fake.leaf(), fake.leaf()
    t = Unpack3(fake.splitter(fake.H, [a, b]))
    expect(ValueError, t.take, a)


@case("take: binding raises in setParent", "take")
def _():
    t, a, b, c, s, r = nested_tree()
    fake.fail_at(5, exc=Injected)
    expect(Injected, t.take, b)


@case("_findParentSplitter found", "_findParentSplitter")
def _():
    t, a, b, c, s, r = nested_tree()
    t._findParentSplitter(r, b)


@case("_findParentSplitter not found", "_findParentSplitter")
def _():
    t, a, b, c, s, r = nested_tree()
    t._findParentSplitter(r, fake.leaf())


@case("_findParentSplitter: count answers a str", "_findParentSplitter")
def _():
    t, a, b, c, s, r = nested_tree()
    fake.fail_at(0, returns="2")
    expect(TypeError, t._findParentSplitter, r, b)


@case("_cleanupSplitters chain", "_cleanupSplitters")
def _():
    a, x = fake.leaf(), fake.leaf()
    r = fake.splitter(fake.H, [fake.splitter(fake.V, [fake.splitter(fake.H, [a])]), x])
    PaneTree(r)._cleanupSplitters(r)


@case("_cleanupSplitters: widget raises", "_cleanupSplitters")
def _():
    t, a, b, c, s, r = nested_tree()
    fake.fail_at(3, exc=Injected)
    expect(Injected, t._cleanupSplitters, r)


@case("through the class with a foreign self", "take")
def _():
    expect(AttributeError, PaneTree.take, object(), fake.leaf())


# -- status items -------------------------------------------------------------------------

@case("InfolineItem()", "InfolineItem.__init__")
def _():
    infoline.InfolineItem()


@case("InfolineItem(all five)", "InfolineItem.__init__")
def _():
    infoline.InfolineItem("t", "icon", "tip", print, id="i")


@case("InfolineItem(text=None)", "InfolineItem.__init__")
def _():
    expect(TypeError, infoline.InfolineItem, text=None)


@case("InfolineItem(tooltip=str subclass)", "InfolineItem.__init__")
def _():
    expect(TypeError, infoline.InfolineItem, tooltip=R.StrSub("x"))


@case("InfolineItem: seven arguments", "InfolineItem.__init__")
def _():
    expect(TypeError, infoline.InfolineItem, "", None, "", None, "", 1)


@case("InfolineItem: base raises", "InfolineItem.__init__")
def _():
    expect(TypeError, infoline.InfolineItem, triggered=5)


@case("TimeInfolineItem()", "TimeInfolineItem.__init__")
def _():
    infoline.TimeInfolineItem()


@case("TimeInfolineItem: timerEvent raises", "TimeInfolineItem.__init__")
def _():
    expect(R.Boom, Ticking)


class Ticking(infoline.TimeInfolineItem):
    def timerEvent(self, event):
        raise R.Boom("tick")


@case("MemoryStatus()", "MemoryStatus.__init__")
def _():
    infoline.MemoryStatus()


@case("MemoryStatus(id=None)", "MemoryStatus.__init__")
def _():
    expect(TypeError, infoline.MemoryStatus, id=None)


@case("MemoryStatus('a', 'b'): count error", "MemoryStatus.__init__")
def _():
    expect(TypeError, infoline.MemoryStatus, "a", "b")


_ITEM = []


def item():
    if not _ITEM:
        _ITEM.append(infoline.MemoryStatus())
    return _ITEM[0]


@case("setInterval(250)", "setInterval")
def _():
    item().setInterval(250)


@case("setInterval(250.9)", "setInterval")
def _():
    item().setInterval(250.9)


@case("setInterval(True)", "setInterval")
def _():
    item().setInterval(True)


@case("setInterval('100')", "setInterval")
def _():
    expect(TypeError, item().setInterval, "100")


@case("setInterval(nan)", "setInterval")
def _():
    expect(ValueError, item().setInterval, float("nan"))


@case("setInterval(hostile __int__)", "setInterval")
def _():
    expect(R.Boom, item().setInterval, R.IntRaises())


@case("setInterval(2**70): refused", "setInterval")
def _():
    expect(ValueError, item().setInterval, 2**70)


@case("setInterval(): count error", "setInterval")
def _():
    expect(TypeError, item().setInterval)


@case("timerEvent", "timerEvent")
def _():
    item().timerEvent(None)


@case("timerEvent: psutil missing", "timerEvent")
def _():
    saved = infoline.psutil
    del infoline.psutil
    try:
        expect(NameError, item().timerEvent, None)
    finally:
        infoline.psutil = saved


# -- PaneArea -------------------------------------------------------------------------------

PaneArea = panearea.PaneArea
TYPE = fake.QEvent.Type


def area3():
    """[A | [B / C]], every pane named (saveState's keys)."""
    a, b, c = fake.leaf("A"), fake.leaf("B"), fake.leaf("C")
    area = PaneArea(a, chrome=False)
    area.splitRight(a, b)
    area.splitDown(b, c)
    return area, a, b, c


@case("PaneArea(root) and its splits", "PaneArea.__init__")
def _():
    area3()


@case("PaneArea(None): not a widget", "PaneArea.__init__")
def _():
    expect(TypeError, PaneArea, None)


@case("panes", "panes")
def _():
    area3()[0].panes()


@case("neighbour, placed panes", "neighbour")
def _():
    area, a, b, c = area3()
    a.fk_width = b.fk_width = c.fk_width = 300
    a.fk_height, b.fk_height, c.fk_height = 600, 298, 298
    b.fk_parent.fk_x, c.fk_y = 304, 302
    area.neighbour(c, "left")


@case("neighbour: bad direction, not a pane", "neighbour")
def _():
    area, a, b, c = area3()
    expect(ValueError, area.neighbour, a, "forward")
    expect(ValueError, area.neighbour, area._root, "up")
    expect(TypeError, area.neighbour, a, R.StrSub("up"))


@case("saveState, and with a key", "saveState")
def _():
    area = area3()[0]
    area.saveState()
    area.saveState(key=lambda w: w.fk_name + "!")


@case("saveState: same keys, key not a str", "saveState")
def _():
    area, a, b, c = area3()
    c.fk_name = "B"
    expect(ValueError, area.saveState)
    expect(TypeError, area.saveState, key=lambda w: 1)


def _swapped():
    return {"version": 1, "tree": {"orientation": "vertical", "sizes": [5, 7], "children": [
        {"pane": "C"}, {"orientation": "horizontal", "sizes": [3, 4], "children": [{"pane": "N"}, {"pane": "A"}]}]}}


@case("restoreState rebuilt, with a factory", "restoreState")
def _():
    area3()[0].restoreState(_swapped(), factory=lambda key: fake.leaf(key))


@case("restoreState refused", "restoreState")
def _():
    area = area3()[0]
    expect(ValueError, area.restoreState, {"version": 2})
    expect(ValueError, area.restoreState, _swapped())
    expect(TypeError, area.restoreState, _swapped(), factory=lambda key: 5)
    expect(R.Boom, area.restoreState, _swapped(), factory=R._raise)


@case("restoreState repaired, with placeholders", "restoreState")
def _():
    area = area3()[0]
    damaged = {"version": 2, "tree": {"orientation": "vertical", "sizes": [5, float("nan")], "extra": 1, "children": [
        {"pane": "C"}, {"pane": "N"}, {"pane": "C"}, "junk"]}, "current": 3}
    area.restoreState(damaged, factory=lambda key: None, repair=True)
    area.restoreState(damaged, factory=R._raise, repair=True)
    area.saveState()


@case("placeholders filled, and refused", "fillPlaceholder")
def _():
    area = area3()[0]
    area.restoreState({"version": 2, "tree": {"orientation": "vertical", "sizes": [5000, 5000], "children": [
        {"pane": "A"}, {"pane": "N"}]}, "current": None, "maximized": None}, factory=lambda key: None)
    area.placeholders()
    expect(ValueError, area.fillPlaceholder, "zz", fake.leaf())
    expect(TypeError, area.fillPlaceholder, "N", 5)
    area.fillPlaceholder("N", fake.leaf())


@case("equalize, all and one path", "equalize")
def _():
    area, a, b, c = area3()
    area.equalize()
    area.equalize(c)
    expect(ValueError, area.equalize, fake.leaf())


@case("setMaximized, another, None", "setMaximized")
def _():
    area, a, b, c = area3()
    area.setMaximized(c)
    area.maximizedPane()
    area.saveState()
    area.setMaximized(a)
    area.setMaximized(None)
    expect(ValueError, area.setMaximized, area._root)


@case("take, and take while maximised", "PaneArea.take")
def _():
    area, a, b, c = area3()
    area.take(b)
    area.setMaximized(c)
    area.take(a)
    area.take(fake.leaf())


@case("_insertSplitter refused", "PaneArea._insertSplitter")
def _():
    area, a, b, c = area3()
    expect(ValueError, area.splitDown, fake.leaf(), fake.leaf())
    expect(ValueError, area.splitUp, a, a)


@case("eventFilter: deferred delete of a pane, of the root", "eventFilter")
def _():
    area, a, b, c = area3()
    area.eventFilter(b, fake.QEvent(TYPE.DeferredDelete))
    area.eventFilter(area._root, fake.QEvent(TYPE.DeferredDelete))
    expect(RuntimeError, area.saveState)


@case("_collapseDue: a pane gone, the collapse", "_collapseDue")
def _():
    area, a, b, c = area3()
    b.setParent(None)  # its handle goes: the watch runs
    area._collapseTimer.fk_fire()
    PaneArea._collapseDue(lambda: None)


@case("_findParentSplitter, _cleanupSplitters: through the parents", "_findParentSplitter")
def _():
    area, a, b, c = area3()
    area._findParentSplitter(area._root, c)
    area._findParentSplitter(b, c)
    area._cleanupSplitters(area._root)


@case("childEvent, and the collapse at the next operation", "childEvent")
def _():
    area, a, b, c = area3()
    area.childEvent(fake.QEvent(TYPE.ChildRemoved))
    area.childEvent(fake.QEvent(TYPE.MetaCall))
    area.panes()


@case("PaneArea: binding raises in the middle of a take", "PaneArea.take")
def _():
    area, a, b, c = area3()
    fake.fail("setParent", exc=Injected)
    expect(Injected, area.take, b)


# -- method objects ---------------------------------------------------------------------------

@case("attributes of a method object", "function")
def _():
    f = PaneTree.take
    (f.__name__, f.__qualname__, f.__doc__, f.__module__, f.__defaults__, f.__kwdefaults__,
     f.__annotations__, f.__code__, f.__globals__, f.__closure__, f.__dict__, f._is_coroutine,
     repr(f), f.__reduce__())
    f2 = PaneTree._refresh
    f2.__annotations__


@case("bound method through an instance", "function")
def _():
    t, a, b = root_tree()
    (t.take, t._refresh, t.splitRight)


@case("writing method attributes", "function")
def _():
    f = infoline.InfolineItem.__init__
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        saved = f.__defaults__
        f.__defaults__ = ("x",)
        f.__defaults__ = saved
    f.__doc__ = "doc"
    f.__doc__ = None
    expect(TypeError, setattr, f, "__name__", 5)
    expect(TypeError, setattr, f, "__annotations__", [])


# -- measuring ------------------------------------------------------------------------------------

def watched():
    """Objects whose reference counts a leak of a borrowed reference would
    raise: singletons, small ints, the classes and their method objects."""
    objs = [None, True, False, 0, 1, 2, "", (), fake.H, fake.V, fake.QWidget, fake.QSplitter, fake.QHBox]
    for cls in (PaneTree, PaneArea, infoline.InfolineItem, infoline.TimeInfolineItem, infoline.MemoryStatus):
        objs.append(cls)
        objs.extend(v for v in cls.__dict__.values() if type(v).__name__ == "compiled_function")
    return objs


def refs(objs):
    return sum(sys.getrefcount(o) for o in objs)


def growth(fn, calls=200, rounds=3, warmup=30):
    """(allocated blocks, references to watched objects) per call: for each,
    the smallest growth over ``rounds`` runs."""
    objs = watched()
    for f in itertools.repeat(fn, warmup):
        f()
    blocks = references = None
    for _round in itertools.repeat(None, rounds):  # no loop counter: small ints are watched
        gc.collect()
        b0, r0 = sys.getallocatedblocks(), refs(objs)
        for f in itertools.repeat(fn, calls):
            f()
        gc.collect()
        b = (sys.getallocatedblocks() - b0) / calls
        r = (refs(objs) - r0) / calls
        blocks = b if blocks is None else min(blocks, b, key=abs)
        references = r if references is None else min(references, r, key=abs)
    return blocks, references


def warm_up():
    """Run every case a few times first, so that the first one measured does
    not pay for caches that all of them share."""
    for _name, _method, fn in CASES:
        for f in itertools.repeat(fn, 5):
            f()


def main(argv):
    calls = int(argv[1]) if len(argv) > 1 else 300
    if sys.getallocatedblocks() == 0:
        print("leakcheck: the interpreter's own allocator is off (PYTHONMALLOC); nothing to count")
        return 2
    width = max(len(n) for n, _, _ in CASES)
    print("%-*s  %-24s  %11s  %10s" % (width, "case", "method", "blocks/call", "refs/call"))
    warm_up()
    worst = 0.0
    for name, method, fn in CASES:
        b, r = growth(fn, calls=calls)
        worst = max(worst, abs(b), abs(r))
        print("%-*s  %-24s  %11.3f  %10.3f" % (width, name, method, b, r))
    print("%d cases, %d calls each (best of 3 rounds), worst growth %.3f per call"
          % (len(CASES), calls, worst))
    return 0 if worst < 0.5 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
