"""The Qt binding under Melko, chosen once per process.

The choice, in this order:

1. the binding the process already uses: PyQt6 imported and PySide6 not is
   PyQt6, and the other way round (an application that imports its binding
   before Melko needs no setting);
2. ``MELKO_QT_API``: ``pyside6`` or ``pyqt6`` (any case); a value that names
   neither is an ImportError, and so is a binding it names that cannot be
   imported: silently falling back would run an application on a binding
   it did not ask for;
3. the first of PySide6 and PyQt6 that is installed.

Both bindings already imported and no ``MELKO_QT_API`` is an ImportError
that says how to choose. Once chosen, importing the other binding is an
ImportError too (``_OtherBindingRefused``): its widgets could never be held
by Melko's, and the application would otherwise only learn it from a
``TypeError`` on the first widget it passes.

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
import importlib.abc
import importlib.util
import os
import sys
from collections.abc import Mapping, Sequence
from types import ModuleType
from typing import Callable

API_NAMES = {"pyside6": "PySide6", "pyqt6": "PyQt6"}
ENV_VAR = "MELKO_QT_API"


def howToChoose(api: str) -> str:
    """One sentence on how an application makes Melko run on ``api``."""
    return f"import {API_NAMES[api]} before Melko (or Orvex_Window), or set {ENV_VAR}={api}"


def chooseApi(environ: Mapping[str, str] = os.environ, modules: Mapping[str, object] = sys.modules) -> tuple[str, str]:
    """The API name (a key of ``API_NAMES``) for a process with these
    environment variables and these imported modules, and why: "imported",
    "MELKO_QT_API" or "installed".

    Nothing is imported to find out: one process must never load both.
    """
    loaded = [api for api, package in API_NAMES.items() if package in modules]
    if len(loaded) == 1:
        return loaded[0], "imported"
    wanted = environ.get(ENV_VAR, "").strip().lower()
    if wanted:
        if wanted not in API_NAMES:
            raise ImportError(f"{ENV_VAR}={environ[ENV_VAR]!r}: expected one of {', '.join(API_NAMES)}")
        return wanted, ENV_VAR
    if loaded:
        raise ImportError(
            "Melko cannot tell which binding to run on: PySide6 and PyQt6 are both imported. "
            f"Set {ENV_VAR}=pyside6 or {ENV_VAR}=pyqt6, or import only one of them."
        )
    for api, package in API_NAMES.items():
        if importlib.util.find_spec(package) is not None:
            return api, "installed"
    # Neither is installed: the ImportError that follows names the default.
    return "pyside6", "installed"


REASONS = {
    "imported": "it was imported before Melko",
    ENV_VAR: f"{ENV_VAR} names it",
    "installed": "it was the first binding installed",
}


class _OtherBindingRefused(importlib.abc.MetaPathFinder, importlib.abc.Loader):
    """Refuses the import of the binding Melko does not run on.

    The first place a second binding would show is a widget of it given to
    a Melko class, refused with a ``TypeError`` that cannot say why; the
    import is where the application can still choose. Looking the binding
    up (``importlib.util.find_spec``) still answers whether it is installed;
    only loading it fails.
    """

    def __init__(self, api: str, reason: str) -> None:
        self.api = api
        self.reason = reason
        self.refused = next(other for other in API_NAMES if other != api)

    def find_spec(self, name: str, path: Sequence[str] | None = None, target: ModuleType | None = None):
        if name != API_NAMES[self.refused]:
            return None  # its submodules need it first
        for finder in sys.meta_path:
            if finder is not self and (find := getattr(finder, "find_spec", None)) and find(name, path, target):
                return importlib.util.spec_from_loader(name, self)
        return None

    def create_module(self, spec):
        package = API_NAMES[self.refused]
        raise ImportError(
            f"{package} cannot be imported: Melko runs this process on {API_NAMES[self.api]} "
            f"({REASONS[self.reason]}), and a widget of one binding cannot go into a widget of the other. "
            f"To run on {package}, {howToChoose(self.refused)}.",
            name=spec.name,
        )

    def exec_module(self, module: ModuleType) -> None:
        raise AssertionError("create_module refuses every module")


QT_API, REASON = chooseApi()
_package = API_NAMES[QT_API]
QtCore: ModuleType = importlib.import_module(_package + ".QtCore")
QtGui: ModuleType = importlib.import_module(_package + ".QtGui")
QtWidgets: ModuleType = importlib.import_module(_package + ".QtWidgets")

_guard = _OtherBindingRefused(QT_API, REASON)
if API_NAMES[_guard.refused] not in sys.modules:  # both imported: MELKO_QT_API chose
    sys.meta_path.insert(0, _guard)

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
