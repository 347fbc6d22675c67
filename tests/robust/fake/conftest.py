"""Robustness tests against the stand-in binding ``fakeqt``.

The stand-in must be in sys.modules as ``Melko`` before the compiled modules
are imported: their bodies run once per process and bind the Qt names then.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
for path in (HERE, os.path.dirname(HERE)):
    if path not in sys.path:
        sys.path.insert(0, path)

import fakeqt  # noqa: E402

fakeqt.install()

import Orvex_Window.infoline  # noqa: E402,F401
import Orvex_Window.panetree  # noqa: E402,F401
import pytest  # noqa: E402
import robustlib  # noqa: E402


@pytest.fixture(autouse=True)
def _clean_hooks():
    fakeqt.HOOKS.reset()
    fakeqt.EVENTS.reset()
    yield
    fakeqt.HOOKS.reset()


def pytest_terminal_summary(terminalreporter):
    lines = robustlib.summary_lines()
    if lines:
        terminalreporter.section("robustness figures (fake binding)")
        for line in lines:
            terminalreporter.write_line(line)
    robustlib.write_figures("fake")
