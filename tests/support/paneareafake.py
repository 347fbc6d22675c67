"""Helpers of the PaneArea tests over the fake binding: traceback entries by
step name, and the rows (binding call, entries) of the walks and lookups
that PaneArea's methods are made of, generated from the plan of a tree.

A plan is what ``fake.build`` takes: a str is a pane of that name, ``(name,
orientation, [children])`` a splitter. An entry is ("PaneArea.take", line)
or ("PaneTree.take", line): the module's prefix dropped.
"""

from Orvex_Window.panearea import PaneArea  # noqa: F401 (for the tests)
from support import fake
from support.source import line
from support.tracebacks import entries, raised_in

H, V = fake.H, fake.V
Injected = fake.Injected
AREA = "PaneArea1"
LAYOUT = "L1"
META_CALL = fake.QEvent.Type.MetaCall.value


def A(method, step="def"):
    """The entry of PaneArea.method at ``step`` (support/source.py)."""
    return ("PaneArea." + method, line("PaneArea." + method, step))


def P(method, step="def"):
    """The entry of PaneTree.method at ``step``."""
    return ("PaneTree." + method, line("PaneTree." + method, step))


def module_entries(exc):
    """(Class.method, line) of the compiled modules' entries, outermost first."""
    return [(name.split(".", 2)[-1] if name.startswith("Orvex_Window.") else name, n)
            for name, n in entries(exc)]


def entries_then_fake(exc):
    """Module entries, checking that only the fake binding's frames follow."""
    assert raised_in(exc, fake)
    return module_entries(exc)


def make_area(plan, sizes=None, cls=None):
    """A PaneArea (PaneArea1, layout L1) built quietly around ``plan``;
    answers it and {name: widget}, the area under "area". Its history is
    off: the snapshots of undo have their own tests, and would repeat the
    walks of every operation in every table."""
    top, ws = fake.build(plan, sizes)
    with fake.quiet():
        area = (cls or PaneArea)(top)
        area.setUndoLimit(0)
    ws["area"] = area
    return area, ws


def assert_calls(expected):
    got = fake.calls()
    assert got == expected
    assert repr(got) == repr(expected)  # type-strict: 1 vs True, 450 vs 450.0


def shape(w):
    return w.fk_shape()


# -- plans ---------------------------------------------------------------------------

def name(plan):
    return plan if isinstance(plan, str) else plan[0]


def kids(plan):
    return [] if isinstance(plan, str) else plan[2]


def panes_of(plan):
    return [plan] if isinstance(plan, str) else [p for k in kids(plan) for p in panes_of(k)]


def splitters_of(plan):
    return [] if isinstance(plan, str) else [plan[0]] + [s for k in kids(plan) for s in splitters_of(k)]


# -- rows ------------------------------------------------------------------------------

def walk(plan, pre):
    """The area's own walk (panes, adopt, unmaximize...): count and widget(i)
    of every splitter, in pre-order; no entry of its own."""
    rows = []
    if isinstance(plan, str):
        return rows
    rows.append((("count", name(plan)), pre))
    rows += [(("widget", name(plan), i), pre) for i in range(len(kids(plan)))]
    for k in kids(plan):
        rows += walk(k, pre)
    return rows


def find(plan, target, pre):
    """PaneTree._findParentSplitter(plan, target): (rows, found)."""
    F = lambda step: P("_findParentSplitter", step)  # noqa: E731
    rows = [(("count", name(plan)), pre + [F("count")])]
    for i, k in enumerate(kids(plan)):
        rows.append((("widget", name(plan), i), pre + [F("widget")]))
        if name(k) == target:
            return rows, True
        if not isinstance(k, str):
            inner, found = find(k, target, pre + [F("descend")])
            rows += inner
            if found:
                return rows, True
    return rows, False


def parent_of(plan, target):
    for k in kids(plan):
        if name(k) == target:
            return name(plan)
        found = parent_of(k, target)
        if found:
            return found
    return None


def path_up(plan, node, pre):
    """The lookups from ``node`` up to the root (area.hpp pathUp)."""
    rows = []
    while True:
        more, found = find(plan, node, pre)
        rows += more
        if not found:
            return rows
        node = parent_of(plan, node)


def adopt(plan, pre, new=()):
    """The walk, then each new splitter made non-collapsible and watched,
    then each new pane watched."""
    rows = walk(plan, pre)
    for s in splitters_of(plan):
        if s in new:
            rows += [(("setChildrenCollapsible", s, False), pre), (("installEventFilter", s, AREA), pre)]
    rows += [(("installEventFilter", p, AREA), pre) for p in panes_of(plan) if p in new]
    return rows


def announce(pre, removed=(), added=(), layout=True):
    rows = []
    for p in removed:
        rows += [(("isValid", p), pre), (("emit", AREA, "paneRemoved", p), pre)]
    rows += [(("emit", AREA, "paneAdded", p), pre) for p in added]
    if layout or removed or added:
        rows.append((("emit", AREA, "layoutChanged"), pre))
    return rows


def tree_refresh(pre, items, root, outside=False):
    """PaneTree._refresh with a layout of ``items`` widgets."""
    R = lambda step: pre + [P("_refresh", step)]  # noqa: E731
    rows = [(("layout", AREA), R("layout"))]
    for _ in range(items):
        rows += [(("count", LAYOUT), R("count")), (("takeAt", LAYOUT, 0), R("takeAt"))]
    rows += [(("count", LAYOUT), R("count")), (("isAncestorOf", AREA, root), R("add root"))]
    if outside:
        rows += [(("isAncestorOf", root, AREA), R("add root")), (("window", AREA), R("add root")),
                 (("parentWidget", AREA), R("add root"))]
    return rows + [(("addWidget", LAYOUT, root), R("add root"))]


def area_refresh(pre, items, root, after=None, new=(), removed=(), added=()):
    """PaneArea._refresh: PaneTree's, the root shown now, and outside an
    operation (``after``: the plan then) the adoption and its announcement."""
    rows = tree_refresh(pre + [A("_refresh", "refresh")], items, root)
    rows.append((("sendPostedEvents", root, META_CALL), pre + [A("_refresh", "show root")]))
    if after is not None:
        ad = pre + [A("_refresh", "adopt")]
        rows += adopt(after, ad, new) + announce(ad, removed, added, layout=False)
    return rows
