"""Random operation sequences on a PaneTree over real Qt, each step checked
against the model of support/treemodel.py (see there), with shiboken's view
of which widgets still exist."""

from hypothesis import given, settings

from qtadapter import QtAdapter
from support import robustlib as R
from support import treemodel as T


@settings(max_examples=R.scaled(400))
@given(T.steps(T.OPS, 60))
def test_sequences_match_the_model(seq):
    T.run(QtAdapter(), seq, chaos=False)


@settings(max_examples=R.scaled(250))
@given(T.steps(T.OPS + T.CHAOS_OPS, 60))
def test_sequences_with_outside_reparenting(seq):
    T.run(QtAdapter(), seq, chaos=True)
