"""PaneArea against the recording fake binding (support/fake.py): the exact
order of binding calls and signal emissions. The fake ``Melko`` must be in
``sys.modules`` before the compiled modules are imported: their bodies bind
its names once per process."""

import pytest

from support import fake

fake.install()
pytest.register_assert_rewrite("areatools")

import Orvex_Window.panearea  # noqa: E402,F401


@pytest.fixture(autouse=True)
def fk():
    """The fake binding, with an empty call log for every test."""
    fake.reset()
    yield fake
    fake.reset()
