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
TIMER = "T1"  # the area's watch
UNIQUE = fake.ConnectionType.UniqueConnection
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
        area = (cls or PaneArea)(top, chrome=False)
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


def parent_of(plan, target):
    for k in kids(plan):
        if name(k) == target:
            return name(plan)
        found = parent_of(k, target)
        if found:
            return found
    return None


def find(plan, target, pre):
    """PaneArea._findParentSplitter(plan, target), through the target's
    parents: its parent, its position there, and the parents above up to
    the root of the plan. (rows, found)"""
    F = pre + [A("_findParentSplitter", "lookup")]
    if isinstance(plan, str):
        return [], False
    rows = [(("parentWidget", target), F)]
    parent = parent_of(plan, target)
    if parent is None:
        return rows, False
    rows.append((("indexOf", parent, target), F))
    node = parent
    while node != name(plan):
        rows.append((("parentWidget", node), F))
        node = parent_of(plan, node)
    return rows, True


def path_up(plan, node, pre):
    """The splitters from ``node`` up to the root (area.hpp pathUp), each
    found through the parent and the position in it."""
    rows = []
    if isinstance(plan, str) or node == name(plan):
        return rows
    while True:
        rows.append((("parentWidget", node), pre))
        parent = parent_of(plan, node)
        if parent is None:
            return rows
        rows.append((("indexOf", parent, node), pre))
        if parent == name(plan):
            return rows
        node = parent


def settle(pre):
    """The start of an operation: a collapse the watch asks for, if any."""
    return [(("isActive", TIMER), pre)]


def watch(splitter, index, child, pre):
    """The handle of ``child`` at ``index`` of ``splitter``, watched."""
    return [(("handle", splitter, index), pre),
            (("connect", "%s|%s" % (splitter, child), "destroyed", TIMER + ".start", UNIQUE), pre)]


def own_changes(pre):
    """The end of an operation that moved widgets: what the watch heard of
    the area's own moves is dropped."""
    return [(("stop", TIMER), pre)]


def adopt(plan, pre):
    """The walk, then every splitter made non-collapsible and each of its
    handles watched."""
    rows = walk(plan, pre)
    stack = [plan]
    while stack:
        p = stack.pop()
        if isinstance(p, str):
            continue
        rows += [(("setChildrenCollapsible", name(p), False), pre), (("count", name(p)), pre)]
        for i, k in enumerate(kids(p)):
            rows += watch(name(p), i, name(k), pre)
        stack.extend(reversed(kids(p)))
    return rows + own_changes(pre)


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


def area_refresh(pre, items, root, after=None, removed=(), added=()):
    """PaneArea._refresh: PaneTree's, the root shown now, and outside an
    operation (``after``: the plan then) the adoption and its announcement."""
    rows = tree_refresh(pre + [A("_refresh", "refresh")], items, root)
    rows.append((("sendPostedEvents", root, META_CALL), pre + [A("_refresh", "show root")]))
    if after is not None:
        ad = pre + [A("_refresh", "adopt")]
        rows += adopt(after, ad) + announce(ad, removed, added, layout=False)
    return rows
