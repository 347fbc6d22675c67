"""The fixtures that more than one test folder uses: a pytest plugin,
registered once for every folder (``pytest_plugins`` in tests/conftest.py).

It imports no binding: a folder's conftest chooses one (``fake.install()``)
after this module is loaded.
"""

import sys

import pytest

from support import fake


def on_fake_binding():
    """Whether this process runs on the recording fake: its ``Melko`` is the
    one that ``fake.install()`` made."""
    return getattr(sys.modules.get("Melko"), "QWidget", None) is fake.QWidget


@pytest.fixture(autouse=True)
def fk():
    """The fake binding, with an empty call log and no pending failure for
    every test, in the folders that run on it; None elsewhere."""
    if not on_fake_binding():
        yield None
        return
    fake.reset()
    yield fake
    fake.reset()
