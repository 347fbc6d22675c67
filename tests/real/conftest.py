"""Shared set-up for the tests that run against real Qt (PySide6).

Qt reads QT_QPA_PLATFORM when the application object is made, so setting it
here, before any test asks pytest-qt for ``qapp``/``qtbot``, keeps every test
off the screen. A developer may still pick another platform from the shell.
"""

import os

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
