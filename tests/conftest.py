"""Set-up shared by every test folder.

A compiled module's body runs once per process and binds its Qt names then,
from whichever ``Melko`` is loaded first: the fake binding or the real one
(PySide6 or PyQt6). So
each folder of tests/ that holds test modules runs in a pytest process of
its own; a run that covers more than one folder (``pytest``, ``pytest
tests``, ``pytest tests/robust``) starts one pytest per folder and fails if
any fails (support/processes.py).
"""

import importlib.util
import os

import pytest

# The shared helpers assert too: pytest shows what their asserts compared.
pytest.register_assert_rewrite("support")

from support import fixtures, processes  # noqa: E402

# The fixtures that several folders share.
pytest_plugins = ("support.fixtures",)

# Qt reads QT_QPA_PLATFORM when the application object is made: off the
# screen unless the developer's shell says otherwise.
os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

# Melko runs on the binding the process imported first, else on the one
# MELKO_QT_API names, else on the first installed (host/Melko/_qt.py);
# pytest-qt takes PYTEST_QT_API before its qt_api setting. Nothing has
# imported a binding yet, so the same rule without the first step chooses
# for both: two bindings in one process would give widgets that the other
# cannot hold.
MELKO_QT_API = os.environ.get("MELKO_QT_API", "").strip().lower() or (
    "pyside6" if importlib.util.find_spec("PySide6") or not importlib.util.find_spec("PyQt6") else "pyqt6"
)
if os.environ.setdefault("PYTEST_QT_API", MELKO_QT_API).strip().lower() != MELKO_QT_API:
    raise pytest.UsageError(
        f"PYTEST_QT_API={os.environ['PYTEST_QT_API']} but Melko uses {MELKO_QT_API}: "
        "set MELKO_QT_API instead, it chooses for both"
    )


def pytest_configure(config):
    config.addinivalue_line("markers", "fake_binding: runs on the recording fake (support/fake.py); set on every "
                            "test of a process that installed it")
    config.addinivalue_line("markers", "real_binding: runs on Melko over PySide6 or PyQt6; set on every test of "
                            "a process that did not install the fake")
    config.addinivalue_line("markers", "any_binding: chooses a binding itself (child processes), whatever this "
                            "process runs on; neither of the two marks above")


# The binding a folder runs on is what its process loaded, so ``-m
# real_binding`` selects the tests to repeat under the other binding
# (.ci/run) and no list of folders can go stale. Before pytest's own -m
# selection.
@pytest.hookimpl(tryfirst=True)
def pytest_collection_modifyitems(items):
    kind = "fake_binding" if fixtures.on_fake_binding() else "real_binding"
    for item in items:
        if item.get_closest_marker("any_binding") is None:
            item.add_marker(kind)


def pytest_cmdline_main(config):
    option = config.option
    if option.help or option.version or option.showfixtures or option.markers:
        return None
    return processes.run_folders(config)
