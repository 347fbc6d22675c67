"""Tests of Orvex_Window.infoline against a recording fake binding.

The module body runs once per process and binds the ``Melko`` names then, so
the fake ``Melko`` and ``Orvex`` go into ``sys.modules`` before the compiled
module is imported.  Run this folder in a pytest process of its own.
"""

import os
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# `python -m pytest` run from the project root puts the root first on
# sys.path, where the source folder Orvex_Window/ (which holds no compiled
# modules) would hide the installed package.
sys.path[:] = [p for p in sys.path if os.path.abspath(p or os.curdir) != ROOT]
if HERE not in sys.path:
    sys.path.insert(0, HERE)

import fakehost  # noqa: E402

fakehost.install()

import Orvex_Window.infoline as infoline  # noqa: E402

#: Names of the module namespace right after execution, in order (tests that
#: delete and restore a global move it to the end).
NAMESPACE_AT_IMPORT = list(vars(infoline))

#: The psutil package that the module body bound.
REAL_PSUTIL = infoline.psutil

#: Resident size that the psutil stand-in answers unless a test changes it.
DEFAULT_RSS = 150 * 1048576


@pytest.fixture(autouse=True)
def fk(monkeypatch):
    """The fake binding with an empty log; the module global ``psutil`` is a
    stand-in answering DEFAULT_RSS (restored after the test)."""
    fakehost.reset()
    psutil = fakehost.make_psutil(DEFAULT_RSS)
    monkeypatch.setattr(infoline, "psutil", psutil)
    fakehost.fk_psutil = psutil
    yield fakehost
    fakehost.reset()
