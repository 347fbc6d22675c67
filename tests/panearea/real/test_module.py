"""The module as Python code sees it: its class, function objects, traceback
entries and exported symbol; and no growth of allocated blocks per call."""

import gc
import inspect
import itertools
import json
import shutil
import subprocess
import sys
import traceback
from pathlib import Path

import pytest
from support.realqt import pane

import Orvex_Window.panearea as module
import Melko
from Melko import QEvent, QtWidgets, QWidget
from Orvex_Window.panearea import PaneArea
from Orvex_Window.panetree import PaneTree
from support.processes import describe, run_python
from support.tracebacks import source_path

METHODS = ["__init__", "panes", "neighbour", "saveState", "restoreState", "equalize", "setMaximized",
           "maximizedPane", "take", "_insertSplitter", "_refresh", "eventFilter", "_findParentSplitter",
           "_cleanupSplitters"]


def test_class_and_module():
    assert PaneArea.__bases__ == (PaneTree,) and issubclass(PaneArea, QWidget)
    assert PaneArea.__module__ == "Orvex_Window.panearea" and PaneArea.__qualname__ == "PaneArea"
    assert module.PaneTree is PaneTree and module.__doc__ is None
    own = [name for name in vars(PaneArea) if name in METHODS]
    assert own == METHODS
    assert list(vars(PaneArea)).index("paneAdded") < list(vars(PaneArea)).index("__init__")


def test_methods_are_function_objects_with_signatures():
    function_type = type(PaneTree.take)
    for name in METHODS:
        f = vars(PaneArea)[name]
        assert type(f) is function_type, name
        assert f.__qualname__ == "PaneArea." + name and f.__module__ == "Orvex_Window.panearea"
        assert f.__code__.co_filename == "build/Orvex_Window/panearea.py"
    assert str(inspect.signature(PaneArea.restoreState)) == (
        "(self, state: 'dict', factory: 'Callable[[str], QWidget | None] | None' = None, "
        "key: 'Callable[[QWidget], str] | None' = None, repair: 'bool' = False) "
        "-> 'list[QWidget] | tuple[list[QWidget], list[dict]]'")
    assert str(inspect.signature(PaneArea.neighbour)) == (
        "(self, pane: 'QWidget', direction: 'str') -> 'QWidget | None'")
    assert str(inspect.signature(PaneArea.equalize)) == "(self, pane: 'QWidget | None' = None)"
    for name in ("panes", "neighbour", "saveState", "restoreState", "equalize", "setMaximized", "maximizedPane"):
        assert vars(PaneArea)[name].__doc__, name


@pytest.fixture
def area(qtbot):
    """An area that the fixture keeps, not only the traceback of a test's
    exception: a Python-owned widget whose last reference goes while Qt
    delivers an event to it (through its eventFilter) is deleted inside that
    delivery, which PySide6 does not survive."""
    area = PaneArea(pane("a"), chrome=False)
    qtbot.addWidget(area)
    yield area


def entries(error):
    return [(frame.name, frame.filename) for frame in traceback.extract_tb(error.__traceback__)]


@pytest.mark.parametrize(
    "call, entry",
    [
        (lambda area: area.neighbour(pane("x"), "left"), "neighbour"),
        (lambda area: area.restoreState([]), "restoreState"),
        (lambda area: area.setMaximized(pane("x")), "setMaximized"),
        (lambda area: area.equalize(pane("x")), "equalize"),
        (lambda area: area.saveState(key=lambda p: 1), "saveState"),
        (lambda area: area.panes(1), "panes"),
    ],
)
def test_a_failure_carries_one_entry_for_the_method(area, call, entry):
    with pytest.raises((ValueError, TypeError)) as info:
        call(area)
    own = [e for e in entries(info.value) if e[0].startswith("Orvex_Window.")]
    assert own == [("Orvex_Window.panearea.PaneArea." + entry, source_path(module))]


class Refusing(PaneArea):
    def take(self, target):
        raise KeyError("no")


@pytest.fixture
def refusing(qtbot):
    area = Refusing(pane("a"))
    qtbot.addWidget(area)
    yield area


def test_a_failure_below_names_both_methods(refusing):
    refusing.splitRight(refusing.panes()[0], pane("b"))
    with pytest.raises(KeyError) as info:
        refusing.movePane(refusing.panes()[0], "right")
    names = [e[0] for e in entries(info.value)]
    assert names[-2:] == ["Orvex_Window.panearea.PaneArea.movePane", "take"]


@pytest.mark.skipif(shutil.which("nm") is None, reason="nm is not installed")
def test_exports_only_its_init_function():
    out = subprocess.run(["nm", "-D", "--defined-only", module.__file__], capture_output=True, text=True, check=True)
    assert [line.split()[-1] for line in out.stdout.splitlines()] == ["PyInit_panearea"]


# -- allocated blocks -----------------------------------------------------------------------


def growth(fn, calls=40, rounds=5, warmup=150):
    # Events that an operation posts (shows, deferred deletions) hold Python
    # objects until the event loop delivers them, as it does in an
    # application between two user actions. The interpreter's and the
    # binding's caches take a hundred calls or so to fill: the warm-up.
    def step():
        fn()
        QtWidgets.QApplication.processEvents()
        # processEvents alone leaves deferred deletions for the event loop
        QtWidgets.QApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete)

    for f in itertools.repeat(step, warmup):
        f()
    best = None
    for _ in range(rounds):
        gc.collect()
        before = sys.getallocatedblocks()
        for f in itertools.repeat(step, calls):
            f()
        gc.collect()
        per = (sys.getallocatedblocks() - before) / calls
        best = per if best is None else min(best, per, key=abs)
    return best


def built():
    a, b, c = pane("a"), pane("b"), pane("c")
    area = PaneArea(a, chrome=False)
    area.splitRight(a, b)
    area.splitDown(b, c)
    return area, a, b, c


def operations():
    area, a, b, c = built()
    state = area.saveState()
    area.neighbour(a, "right")
    area.equalize(c)
    area.setMaximized(b)
    area.setMaximized(None)
    area.take(c)
    area.restoreState(json.loads(json.dumps(state)), factory=pane)
    Melko.delete(area)


def refusals():
    area, a, b, c = built()
    for call in (lambda: area.restoreState({"version": 1, "tree": {"pane": ""}}),
                 lambda: area.restoreState({"version": 1, "tree": {"pane": "zz"}}),
                 lambda: area.restoreState({"version": 1, "tree": {"pane": "zz"}}, factory=lambda k: k),
                 lambda: area.neighbour(a, "north"),
                 lambda: area.neighbour(pane("x"), "left"),
                 lambda: area.setMaximized(area),
                 lambda: area.saveState(key=lambda p: None),
                 lambda: area.panes(1)):
        try:
            call()
        except (ValueError, TypeError):
            pass
    Melko.delete(area)


GROWTH = """
import sys
from Melko import QtWidgets
app = QtWidgets.QApplication([])
sys.path.insert(0, sys.argv[2])
import test_module
print(test_module.growth(getattr(test_module, sys.argv[1])))
"""


@pytest.mark.skipif(sys.getallocatedblocks() == 0, reason="the interpreter's own allocator is off")
@pytest.mark.parametrize("fn", [operations, refusals], ids=lambda f: f.__name__)
def test_no_growth_per_call(fn):
    # In an interpreter of its own: what earlier tests left behind (widgets,
    # timers, Hypothesis's caches) must not count.
    run = run_python(GROWTH, args=(fn.__name__, str(Path(__file__).parent)))
    assert run.returncode == 0, describe(run)
    assert abs(float(run.stdout.strip().splitlines()[-1])) < 0.5
