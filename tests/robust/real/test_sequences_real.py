"""Random operation sequences on a PaneTree over real Qt, each step checked
against the model of treemodel.py (see there), with shiboken's view of
which widgets still exist."""

from hypothesis import given, settings
from hypothesis import strategies as st

import robustlib as R
import treemodel as T
from qtadapter import QtAdapter


def steps(ops, n):
    return st.lists(st.tuples(st.sampled_from(ops), st.integers(0, 7), st.integers(0, 50),
                              st.integers(0, 7), st.integers(0, 50)), min_size=5, max_size=n)


def run(seq, chaos):
    runner = T.Runner(QtAdapter(), chaos=chaos)
    try:
        runner.run(seq)
    finally:
        R.count("sequences_run")
        R.count("sequence_steps", runner.steps)


@settings(max_examples=R.scaled(400))
@given(steps(T.OPS, 60))
def test_sequences_match_the_model(seq):
    run(seq, chaos=False)


@settings(max_examples=R.scaled(250))
@given(steps(T.OPS + T.CHAOS_OPS, 60))
def test_sequences_with_outside_reparenting(seq):
    run(seq, chaos=True)
