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

from support import processes  # noqa: E402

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


def pytest_cmdline_main(config):
    option = config.option
    if option.help or option.version or option.showfixtures or option.markers:
        return None
    return processes.run_folders(config)
