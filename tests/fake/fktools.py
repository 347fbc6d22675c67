"""Helpers shared by the fake-binding tests."""

import os
import sys
import traceback

import fakemelko

if not isinstance(sys.modules.get("Melko"), type(sys)) or \
        getattr(sys.modules["Melko"], "QWidget", None) is not fakemelko.QWidget:
    fakemelko.install()

import Orvex_Window.panetree as panetree_module  # noqa: E402

PaneTree = panetree_module.PaneTree
MODFILE = "build/Orvex_Window/panetree.py"
PREFIX = "Orvex_Window.panetree.PaneTree."
H = fakemelko.Qt.Orientation.Horizontal
V = fakemelko.Qt.Orientation.Vertical


class Injected(Exception):
    """The exception that injected failures raise."""


def module_entries(exc):
    """(method, line) of the traceback entries that the module added, in
    order from the outermost call inwards; names lose the common prefix."""
    out = []
    for fs in traceback.extract_tb(exc.__traceback__):
        if fs.filename == MODFILE:
            name = fs.name
            if name.startswith(PREFIX):
                name = name[len(PREFIX):]
            out.append((name, fs.lineno))
    return out


def entries_then_fake(exc):
    """Module entries, checking that only frames of the fake binding follow
    the last of them (the injected exception was raised there)."""
    frames = traceback.extract_tb(exc.__traceback__)
    mod_idx = [i for i, fs in enumerate(frames) if fs.filename == MODFILE]
    assert mod_idx, "no entry of the module in the traceback"
    tail = frames[mod_idx[-1] + 1:]
    fake_file = os.path.splitext(fakemelko.__file__)[0]
    assert all(os.path.splitext(fs.filename)[0] == fake_file for fs in tail), \
        [(fs.filename, fs.name) for fs in tail]
    return module_entries(exc)


def build(plan, sizes=None):
    """Build widgets quietly from a nested plan: a str is a leaf QWidget of
    that name; (name, orientation, [children]) a QSplitter.  Answers
    (top widget, {name: widget})."""
    ws = {}

    def mk(s):
        if isinstance(s, str):
            w = fakemelko.QWidget(name=s)
        else:
            name, orient, kids = s
            w = fakemelko.QSplitter(orient, name=name)
            for k in kids:
                w.addWidget(mk(k))
        ws[w.fk_name] = w
        return w

    with fakemelko.quiet():
        top = mk(plan)
        for n, sz in (sizes or {}).items():
            ws[n].fk_sizes = list(sz)
    return top, ws


def make_tree(plan, sizes=None, cls=None):
    """A PaneTree (named after its class: PaneTree1; layout L1) built quietly
    around plan."""
    top, ws = build(plan, sizes)
    with fakemelko.quiet():
        tree = (cls or panetree_module.PaneTree)(top)
    ws["tree"] = tree
    return tree, ws


def shape(w):
    return w.fk_shape()


def layout_items(tree):
    return [w.fk_name for w in tree.fk_layout.fk_items]


def assert_calls(expected):
    got = fakemelko.calls()
    assert got == expected
    # repr is type-strict: 450 vs 450.0, 1 vs True
    assert repr(got) == repr(expected)


def check_parents(top):
    """Every child of every splitter below top names it as parent."""
    for c in top.fk_children:
        assert c.fk_parent is top
        check_parents(c)
