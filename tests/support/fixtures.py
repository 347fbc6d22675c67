"""The fixtures that several test folders or modules use: a pytest plugin,
registered once for every folder (``pytest_plugins`` in tests/conftest.py).

It imports no binding: a folder's conftest chooses one (``fake.install()``)
after this module is loaded.
"""

import os
import shutil
import subprocess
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


@pytest.fixture(scope="module")
def x_display():
    """DISPLAY of an Xvfb started for this module."""
    xvfb = shutil.which("Xvfb")
    if xvfb is None:
        pytest.skip("Xvfb is not installed (.ci/run installs it)")
    read, write = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(write), "-screen", "0", "1920x1400x24", "-nolisten", "tcp"],
                              pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = f.readline().strip()
    assert display, "Xvfb did not start"
    yield ":" + display
    server.terminate()
    server.wait(timeout=10)
