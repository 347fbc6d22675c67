"""The Qt binding under Melko, chosen once per process.

``MELKO_QT_API`` names it: ``pyside6`` or ``pyqt6`` (any case). Unset, it is
PySide6, or PyQt6 when PySide6 is not installed. A set value that cannot be
imported is an ImportError: silently falling back would run an application
on a binding it did not ask for.

Everything that differs between the two bindings and that Melko's users meet
is settled here, so the rest of Melko and its users see one API:

* ``isValid(obj)``: the C++ object still exists (``shiboken6.isValid``,
  ``not sip.isdeleted``); ``delete(obj)`` destroys it now.
* ``Signal``: the class-level signal declaration (``Signal``, ``pyqtSignal``).
* Exceptions raised in Python code that Qt calls (an overridden
  ``timerEvent``, a slot): PySide6 prints them and goes on; PyQt6 aborts the
  process through qFatal() unless ``sys.excepthook`` was replaced. Under PyQt6
  Melko installs a hook that prints like the default one, so a faulty event
  handler costs a traceback on stderr, not the application, in both bindings.
  A hook the application installs itself replaces it as usual.
"""

from __future__ import annotations

import importlib
import importlib.util
import os
import sys
from types import ModuleType
from typing import Callable

API_NAMES = {"pyside6": "PySide6", "pyqt6": "PyQt6"}
ENV_VAR = "MELKO_QT_API"


def chooseApi(environ=os.environ) -> str:
    """The API name (a key of ``API_NAMES``) that ``environ`` asks for.

    Unset means the first of PySide6 and PyQt6 that is installed (PySide6
    when neither is, so that the ImportError names the default). Nothing is
    imported to find out: one process must never load both.
    """
    wanted = environ.get(ENV_VAR, "").strip().lower()
    if wanted:
        if wanted not in API_NAMES:
            raise ImportError(f"{ENV_VAR}={environ[ENV_VAR]!r}: expected one of {', '.join(API_NAMES)}")
        return wanted
    for api, package in API_NAMES.items():
        if importlib.util.find_spec(package) is not None:
            return api
    return "pyside6"


QT_API = chooseApi()
_package = API_NAMES[QT_API]
QtCore: ModuleType = importlib.import_module(_package + ".QtCore")
QtGui: ModuleType = importlib.import_module(_package + ".QtGui")
QtWidgets: ModuleType = importlib.import_module(_package + ".QtWidgets")

isValid: Callable[[object], bool]
delete: Callable[[object], None]

if QT_API == "pyside6":
    import shiboken6

    isValid = shiboken6.isValid
    delete = shiboken6.delete
    Signal = QtCore.Signal
else:
    from PyQt6 import sip

    def isValid(obj: object) -> bool:
        return not sip.isdeleted(obj)

    delete = sip.delete
    Signal = QtCore.pyqtSignal

    def _printException(kind, value, tb):
        """Print an exception the way the interpreter's default hook does."""
        sys.__excepthook__(kind, value, tb)

    # PyQt6 compares with the default hook when an exception leaves Python
    # code that Qt called; only an application that kept the default gets it.
    if sys.excepthook is sys.__excepthook__:
        sys.excepthook = _printException
