"""Random operation sequences on a PaneTree over the stand-in binding, each
step checked against the model of treemodel.py (see there)."""

from hypothesis import given, settings
from hypothesis import strategies as st

import fakeqt as Q
import robustlib as R
import treemodel as T
from Orvex_Window import panetree

ORIENT = {"H": Q.H, "V": Q.V}


class FakeAdapter:
    PaneTree = panetree.PaneTree

    def leaf(self, name):
        return Q.leaf(name)

    def splitter(self, orient, children):
        return Q.splitter(ORIENT[orient], children)

    def set_parent(self, w, p):
        w.setParent(p)

    def insert(self, dest, i, w):
        dest.insertWidget(i, w)

    def split(self, tree, op, t, s):
        getattr(tree, op)(t, s)

    def take(self, tree, t):
        tree.take(t)

    def is_splitter(self, w):
        return isinstance(w, Q.QSplitter)

    def children(self, w):
        return list(w.fk_children)

    def child_widgets(self, w):
        return list(w.fk_children)

    def parent(self, w):
        return w.fk_parent

    def orientation(self, w):
        return "H" if w.fk_orientation is Q.H else "V"

    def layout_widgets(self, tree):
        return tree.fk_layout.widgets()

    def valid(self, w):
        return True

    def contains(self, a, w):
        return Q._is_ancestor_or_self(a, w)

    def all_below(self, w):
        out = [w]
        for c in (w.fk_children if self.is_splitter(w) else []):
            out.extend(self.all_below(c))
        return out


def steps(ops, n):
    return st.lists(st.tuples(st.sampled_from(ops), st.integers(0, 7), st.integers(0, 50),
                              st.integers(0, 7), st.integers(0, 50)), min_size=5, max_size=n)


def run(seq, chaos):
    Q.EVENTS.reset()
    runner = T.Runner(FakeAdapter(), chaos=chaos)
    try:
        runner.run(seq)
    finally:
        R.count("sequences_run")
        R.count("sequence_steps", runner.steps)
    assert Q.EVENTS.parent_cycles == 0
    assert Q.EVENTS.none_to_splitter == 0


@settings(max_examples=R.scaled(600))
@given(steps(T.OPS, 60))
def test_sequences_match_the_model(seq):
    run(seq, chaos=False)


@settings(max_examples=R.scaled(400))
@given(steps(T.OPS + T.CHAOS_OPS, 60))
def test_sequences_with_outside_reparenting(seq):
    run(seq, chaos=True)


@settings(max_examples=R.scaled(200))
@given(st.lists(st.tuples(st.sampled_from(list(T.SPLITS)), st.integers(0, 3), st.integers(0, 50),
                          st.just(4), st.just(0)), min_size=1, max_size=60))
def test_splits_alone_keep_two_children(seq):
    """Only fresh siblings: every splitter holds two children at every step."""
    run(seq, chaos=False)
