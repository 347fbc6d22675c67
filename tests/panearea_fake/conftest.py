"""PaneArea against the recording fake binding: the exact order of binding
calls and signal emissions. The fake ``Melko`` must be in ``sys.modules``
before the compiled modules are imported: their bodies bind its names once
per process."""

import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fakearea  # noqa: E402

fakearea.install()

import Orvex_Window.panearea  # noqa: E402,F401


@pytest.fixture(autouse=True)
def fk():
    """The fake binding, with an empty call log for every test."""
    fakearea.fakemelko.reset()
    yield fakearea.fakemelko
    fakearea.fakemelko.reset()
