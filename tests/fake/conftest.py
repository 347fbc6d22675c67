"""Tests of Orvex_Window.panetree against the recording fake binding.

The fake ``Melko`` must be in ``sys.modules`` before the compiled module is
imported: its body runs once per process and binds the Qt names then.
"""

import os
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.insert(0, HERE)

pytest.register_assert_rewrite("fktools")

import fakemelko  # noqa: E402

fakemelko.install()

import Orvex_Window.panetree  # noqa: E402,F401


@pytest.fixture(autouse=True)
def fk():
    """The fake binding, with an empty call log for every test."""
    fakemelko.reset()
    yield fakemelko
    fakemelko.reset()
