"""Helpers shared by the fake-binding tests of the status items."""

import os
import traceback

import fakehost
import Orvex_Window.infoline as infoline

MODFILE = "build/Orvex_Window/infoline.py"
PREFIX = "Orvex_Window.infoline."
NOTE_PREFIX = "Argument '%s' has incorrect type (expected %s, got %s)"

InfolineItem = infoline.InfolineItem
TimeInfolineItem = infoline.TimeInfolineItem
MemoryStatus = infoline.MemoryStatus


def _base(path):
    return os.path.splitext(os.path.abspath(path))[0]


def module_entries(exc):
    """(Class.method, line) of the entries that the module added to the
    traceback of ``exc``, outermost call first."""
    out = []
    for fs in traceback.extract_tb(exc.__traceback__):
        if fs.filename == MODFILE:
            name = fs.name
            assert name.startswith(PREFIX), name
            out.append((name[len(PREFIX):], fs.lineno))
    return out


def assert_entries(exc, expected, *, last=False, also=()):
    """The module's entries are ``expected``.  With ``last`` the innermost
    one is the last entry of the whole traceback (the error was raised by the
    module itself); otherwise only frames of the fake binding, or of the files
    in ``also``, follow it (that is where the failure was raised)."""
    assert module_entries(exc) == expected
    frames = traceback.extract_tb(exc.__traceback__)
    idx = max(i for i, fs in enumerate(frames) if fs.filename == MODFILE)
    tail = frames[idx + 1:]
    if last:
        assert tail == [], [(fs.filename, fs.name) for fs in tail]
    else:
        allowed = {_base(fakehost.__file__)} | {_base(f) for f in also}
        assert tail and all(_base(fs.filename) in allowed for fs in tail), \
            [(fs.filename, fs.name) for fs in tail]


def assert_caller_frames_only(exc, testfile):
    """The traceback of ``exc`` holds frames of the calling test file only."""
    frames = traceback.extract_tb(exc.__traceback__)
    assert frames and all(_base(fs.filename) == _base(testfile) for fs in frames), \
        [(fs.filename, fs.name, fs.lineno) for fs in frames]


def quiet_item(cls=TimeInfolineItem, *args, **kwargs):
    """An item built without logging."""
    with fakehost.quiet():
        return cls(*args, **kwargs)
