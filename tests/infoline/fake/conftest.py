"""Tests of Orvex_Window.infoline against the recording fake binding
(support/fake.py); the helpers are support/infolinefake.py, the ``fk``
fixture support/fixtures.py.

The module body runs once per process and binds the ``Melko`` names then, so
the fake ``Melko`` and ``Orvex`` go into ``sys.modules`` before the compiled
module is imported.
"""

import pytest

from support import fake

fake.install()

import Orvex_Window.infoline as infoline  # noqa: E402

#: Resident size that the psutil stand-in answers unless a test changes it.
DEFAULT_RSS = 150 * 1048576


@pytest.fixture(autouse=True)
def psutil(monkeypatch):
    """The module global ``psutil`` is a stand-in answering DEFAULT_RSS
    (restored after the test)."""
    stand_in = fake.make_psutil(DEFAULT_RSS)
    monkeypatch.setattr(infoline, "psutil", stand_in)
    return stand_in
