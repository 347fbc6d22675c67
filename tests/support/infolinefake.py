"""Helpers of the status item tests over the fake binding."""

import os

import Orvex_Window.infoline as infoline
from support import fake
from support.source import line
from support.tracebacks import entries, frames, raised_by_module, raised_in

PREFIX = "Orvex_Window.infoline."

InfolineItem = infoline.InfolineItem
TimeInfolineItem = infoline.TimeInfolineItem
MemoryStatus = infoline.MemoryStatus

#: Names of the module namespace before any test ran, in order (tests that
#: delete and restore a global move it to the end).
NAMESPACE_AT_IMPORT = list(vars(infoline))

#: The psutil package that the module body bound.
REAL_PSUTIL = infoline.psutil


def at(where, step="def"):
    """The entry (Class.method, line) at ``step``: the def line (binding
    errors) unless a statement is named (support/source.py)."""
    return (where, line(where, step))


def module_entries(exc):
    """(Class.method, line) of the entries that the module added to the
    traceback of ``exc``, outermost call first."""
    return entries(exc, PREFIX)


def assert_entries(exc, expected, *, last=False, also=()):
    """The module's entries are ``expected``. With ``last`` the innermost
    one is the last entry of the whole traceback (the error was raised by the
    module itself); otherwise only frames of the fake binding, or of the files
    in ``also``, follow it (that is where the failure was raised)."""
    assert module_entries(exc) == expected
    if last:
        assert raised_by_module(exc)
    else:
        assert raised_in(exc, fake, *also)


def assert_caller_frames_only(exc, testfile):
    """The traceback of ``exc`` holds frames of the calling test file only."""
    fs = frames(exc)
    here = os.path.splitext(os.path.abspath(testfile))[0]
    assert fs and all(os.path.splitext(os.path.abspath(f.filename))[0] == here for f in fs), \
        [(f.filename, f.name, f.lineno) for f in fs]


def quiet_item(cls=TimeInfolineItem, *args, **kwargs):
    """An item built without logging."""
    with fake.quiet():
        return cls(*args, **kwargs)
