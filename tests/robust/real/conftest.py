"""Robustness tests against the real binding (Melko over PySide6 or PyQt6, offscreen)."""

import pytest

from support import robustlib


@pytest.fixture(autouse=True)
def _app(qapp):
    """Every test here makes widgets: they need the application object."""
    yield qapp


def pytest_terminal_summary(terminalreporter):
    robustlib.report_figures(terminalreporter, "real")
