"""Helpers of the pane-tree tests over the fake binding."""

import Orvex_Window.panetree as panetree_module
from support import fake
from support.source import line
from support.tracebacks import entries, raised_in

PaneTree = panetree_module.PaneTree
PREFIX = "Orvex_Window.panetree.PaneTree."
H, V = fake.H, fake.V
Injected = fake.Injected
build = fake.build


def at(method, step="def"):
    """The entry (method, line) of PaneTree.method at ``step``: its def line
    (binding errors) unless a statement is named (support/source.py)."""
    return (method, line("PaneTree." + method, step))


def module_entries(exc):
    """(method, line) of the traceback entries that the module added, in
    order from the outermost call inwards; names lose the common prefix."""
    return entries(exc, PREFIX)


def entries_then_fake(exc):
    """Module entries, checking that only frames of the fake binding follow
    the last of them (the injected exception was raised there)."""
    assert raised_in(exc, fake)
    return module_entries(exc)


def make_tree(plan, sizes=None, cls=None):
    """A PaneTree (named after its class: PaneTree1; layout L1) built quietly
    around plan."""
    top, ws = build(plan, sizes)
    with fake.quiet():
        tree = (cls or PaneTree)(top)
    ws["tree"] = tree
    return tree, ws


def shape(w):
    return w.fk_shape()


def layout_items(tree):
    return [w.fk_name for w in tree.fk_layout.fk_items]


def assert_calls(expected):
    got = fake.calls()
    assert got == expected
    # repr is type-strict: 450 vs 450.0, 1 vs True
    assert repr(got) == repr(expected)


def check_parents(top):
    """Every child of every splitter below top names it as parent."""
    for c in top.fk_children:
        assert c.fk_parent is top
        check_parents(c)
