"""Robustness tests against the fake binding (support/fake.py).

The fake must be in sys.modules as ``Melko`` before the compiled modules are
imported: their bodies run once per process and bind the Qt names then.
Here the log is off unless a test asks for it (``fake.recording()``): the
fuzzing makes hundreds of thousands of calls. Reads of ``Qt.Orientation``
count as binding operations, so that they are attacked too. Every test
starts from an empty fake (the ``fk`` fixture, support/fixtures.py).
"""

from support import fake, robustlib

fake.install(record=False, attribute_reads=True)

import Orvex_Window.infoline  # noqa: E402,F401
import Orvex_Window.panetree  # noqa: E402,F401


def pytest_terminal_summary(terminalreporter):
    robustlib.report_figures(terminalreporter, "fake")
