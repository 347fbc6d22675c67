"""The traceback entries that the compiled modules add, as tests read them.

An entry's file is the module's source path, which its code objects carry
(co_filename); it deliberately names no file on disk, so the helpers read it
from the code objects of the loaded modules instead of spelling it out.
"""

import os
import sys
import traceback

MODULES = ("Orvex_Window.panetree", "Orvex_Window.infoline", "Orvex_Window.panearea")
_paths = {}


def source_path(module):
    """The source path of a compiled module, from its methods' code objects."""
    if module.__name__ not in _paths:
        _paths[module.__name__] = next(
            f.__code__.co_filename
            for cls in vars(module).values() if isinstance(cls, type) and cls.__module__ == module.__name__
            for f in vars(cls).values() if type(f).__name__ == "compiled_function")
    return _paths[module.__name__]


def source_paths():
    """The source paths of the compiled modules loaded in this process."""
    return {source_path(sys.modules[m]) for m in MODULES if m in sys.modules}


def frames(exc):
    return traceback.extract_tb(exc.__traceback__)


def entries(exc, prefix=""):
    """(name, line) of the entries the compiled modules added to the traceback
    of ``exc``, outermost call first; names lose ``prefix``."""
    paths = source_paths()
    return [(fs.name[len(prefix):] if fs.name.startswith(prefix) else fs.name, fs.lineno)
            for fs in frames(exc) if fs.filename in paths]


def after_entries(exc):
    """The frames that follow the last entry of a compiled module: where the
    exception was raised, when not by the module itself."""
    fs, paths = frames(exc), source_paths()
    last = max((i for i, f in enumerate(fs) if f.filename in paths), default=None)
    assert last is not None, "no entry of a compiled module in the traceback of %r" % (exc,)
    return fs[last + 1:]


def _base(path):
    return os.path.splitext(os.path.abspath(path))[0]


def raised_in(exc, *modules_or_files):
    """Only frames of the given modules or files follow the last entry: the
    exception was raised there (an injected failure, say)."""
    allowed = {_base(getattr(m, "__file__", m)) for m in modules_or_files}
    tail = after_entries(exc)
    return bool(tail) and all(_base(f.filename) in allowed for f in tail)


def raised_by_module(exc):
    """Nothing follows the last entry: the module raised the exception itself."""
    return after_entries(exc) == []
