"""Argument fuzzing of every method of panetree and infoline over real Qt (see
tests/robust/fake/test_fuzz_arguments.py for what is checked). A fresh set
of widgets is made for every call, so that no call starts from a state that
an earlier one left."""

import pytest
from hypothesis import given, settings

import Melko
from support import fuzzcalls as F
from support import robustlib as R
from Melko import QIcon, QSplitter, Qt, QTimerEvent, QWidget
from Orvex_Window import infoline, panetree

# PySide6 reports an int too big for startTimer twice: as the OverflowError
# of the call and once more through sys.excepthook, which pytest-qt would
# count as an exception in the event loop.
pytestmark = [pytest.mark.filterwarnings("ignore::RuntimeWarning"),
              pytest.mark.qt_no_exception_capture]

# PySide6 refuses a second __init__ of a Qt object. PyQt6 accepts it and
# makes a second C++ object for the same Python object; once both are
# destroyed in one cascade (the second holds a widget that holds the first),
# PyQt6's wrapper bookkeeping is corrupt and later widgets are reported
# deleted or crash the process. That hazard is PyQt6's own, with or without
# these modules, so under PyQt6 the fuzzing constructs objects only through
# the class call.
REINIT = Melko.QT_API != "pyqt6"

CLASSES = F.classes()
H, V = Qt.Orientation.Horizontal, Qt.Orientation.Vertical


def leaf(name):
    w = QWidget()
    w.setObjectName(name)
    return w


class World:
    def __init__(self):
        a, b, c = leaf("A"), leaf("B"), leaf("C")
        self.tree = panetree.PaneTree(a)
        self.tree.splitRight(a, b)
        self.tree.splitDown(b, c)
        self.holder = leaf("holder")
        self.tree.setParent(self.holder)
        other = panetree.PaneTree(leaf("O"))
        single = QSplitter(H)
        single.addWidget(leaf("S1"))
        item = infoline.InfolineItem()
        titem = infoline.TimeInfolineItem()
        mem = infoline.MemoryStatus()
        self.instances = {
            "PaneTree": [self.tree, other],
            "InfolineItem": [item, titem, mem],
            "TimeInfolineItem": [titem, mem],
            "MemoryStatus": [mem],
        }
        self.widgets = [self.tree, other, a, b, c, self.tree._root, b.parentWidget(), self.holder,
                        leaf("fresh"), QSplitter(V), single, item, titem, mem]
        self.pool = self.widgets + [H, V, QTimerEvent(1), QIcon()] + R.hostile_values()

    def dispose(self):
        for w in self.widgets:
            if Melko.isValid(w) and w.parentWidget() is None:
                Melko.delete(w)


def check(c):
    world = World()
    try:
        m = c[0]
        f, args, names, values, expect, via_dict = F.prepare(
            CLASSES, world.pool, world.instances[m.cls], *c)
        outcome = F.make(f, args, names, values, via_dict)
        R.count("calls_fuzzed")
        tolerate = R.known_fault_dict_keywords(expect, via_dict)
        R.check_outcome(expect, outcome, m, allow_missing_entry=tolerate)
    finally:
        world.dispose()


@settings(max_examples=R.scaled(800))
@given(F.calls(R.PANETREE_METHODS, reinit=REINIT))
def test_fuzz_panetree_methods(c):
    check(c)


@settings(max_examples=R.scaled(500))
@given(F.calls(R.INFOLINE_METHODS, reinit=REINIT))
def test_fuzz_infoline_methods(c):
    check(c)


@pytest.mark.parametrize("m", R.ALL_METHODS, ids=repr)
def test_every_hostile_value_in_every_parameter(m):
    if m.name == "__init__" and not REINIT:
        pytest.skip("PyQt6 makes a second C++ object for a second __init__ (see REINIT)")
    for j in range(len(m.params) - 1):
        for value in R.hostile_values():
            for by_keyword in (False, True):
                world = World()
                valid = F.valid_arguments(world.tree, leaf, H, QTimerEvent(1))
                F.call_with(CLASSES, world.instances[m.cls][0], m, valid, j, value, by_keyword)
                world.dispose()
