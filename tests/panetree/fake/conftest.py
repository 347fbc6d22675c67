"""Tests of Orvex_Window.panetree against the recording fake binding
(support/fake.py).

The fake ``Melko`` must be in ``sys.modules`` before the compiled module is
imported: its body runs once per process and binds the Qt names then.
"""

import pytest

from support import fake

fake.install()
pytest.register_assert_rewrite("fktools")

import Orvex_Window.panetree  # noqa: E402,F401


@pytest.fixture(autouse=True)
def fk():
    """The fake binding, with an empty call log for every test."""
    fake.reset()
    yield fake
    fake.reset()
