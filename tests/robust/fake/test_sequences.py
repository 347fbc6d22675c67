"""Random operation sequences on a PaneTree over the fake binding, each
step checked against the model of support/treemodel.py (see there)."""

from hypothesis import given, settings
from hypothesis import strategies as st

from Orvex_Window import panetree
from support import fake
from support import robustlib as R
from support import treemodel as T


class FakeAdapter(T.Adapter):
    PaneTree = panetree.PaneTree
    QSplitter = fake.QSplitter
    ORIENT = {"H": fake.H, "V": fake.V}

    def leaf(self, name):
        return fake.leaf(name)

    def is_splitter(self, w):
        return isinstance(w, fake.QSplitter)

    def children(self, w):
        return list(w.fk_children)

    child_widgets = children

    def parent(self, w):
        return w.fk_parent

    def orientation(self, w):
        return "H" if w.fk_orientation is fake.H else "V"

    def layout_widgets(self, tree):
        return list(tree.fk_layout.fk_items)

    def valid(self, w):
        return True


def run(seq, chaos):
    fake.reset()
    T.run(FakeAdapter(), seq, chaos)
    assert fake.STATE.parent_cycles == 0
    assert fake.STATE.none_to_splitter == 0


@settings(max_examples=R.scaled(600))
@given(T.steps(T.OPS, 60))
def test_sequences_match_the_model(seq):
    run(seq, chaos=False)


@settings(max_examples=R.scaled(400))
@given(T.steps(T.OPS + T.CHAOS_OPS, 60))
def test_sequences_with_outside_reparenting(seq):
    run(seq, chaos=True)


@settings(max_examples=R.scaled(200))
@given(st.lists(st.tuples(st.sampled_from(list(T.SPLITS)), st.integers(0, 3), st.integers(0, 50),
                          st.just(4), st.just(0)), min_size=1, max_size=60))
def test_splits_alone_keep_two_children(seq):
    """Only fresh siblings: every splitter holds two children at every step."""
    run(seq, chaos=False)
