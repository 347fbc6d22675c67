"""Robustness tests against the real binding (Melko over PySide6, offscreen).

Qt reads QT_QPA_PLATFORM when the application object is made, so it is set
here, before pytest-qt makes one.
"""

import os
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

HERE = os.path.dirname(os.path.abspath(__file__))
for path in (HERE, os.path.dirname(HERE)):
    if path not in sys.path:
        sys.path.insert(0, path)

import pytest  # noqa: E402
import robustlib  # noqa: E402


@pytest.fixture(autouse=True)
def _app(qapp):
    """Every test here makes widgets: they need the application object."""
    yield qapp


def pytest_terminal_summary(terminalreporter):
    lines = robustlib.summary_lines()
    if lines:
        terminalreporter.section("robustness figures (real binding)")
        for line in lines:
            terminalreporter.write_line(line)
    robustlib.write_figures("real")
