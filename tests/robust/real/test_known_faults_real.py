"""Faults found by the robustness tests, reproduced over real Qt in child
processes (a crash or a hang must not take the test run with it). The module
now refuses each of them, so they stand as regression tests; the scripts are
the minimal reproductions quoted in docs/quality.md."""

import textwrap

import pytest

from support.processes import TIME_SCALE, crashed, describe, run_python

PRELUDE = """
import faulthandler, os, sys
os.environ["QT_QPA_PLATFORM"] = "offscreen"
from Melko import QSplitter, QWidget, Qt, QtWidgets
app = QtWidgets.QApplication([])
from Orvex_Window.panetree import PaneTree
"""
# A hang is cut short by faulthandler once the set-up is done.
WATCHDOG = "faulthandler.dump_traceback_later({seconds}, exit=True)\n"


def run(body, seconds=3, expect_crash=False):
    code = PRELUDE + WATCHDOG.format(seconds=seconds * TIME_SCALE) + textwrap.dedent(body) + \
        "\nprint('survived')\n"
    return run_python(code, timeout=120, expect_crash=expect_crash)


def survived(proc):
    return proc.returncode == 0 and "survived" in proc.stdout and not crashed(proc)


HANG_SPLIT = """
a = QWidget(); tree = PaneTree(a)
holder = QWidget(); tree.setParent(holder)
a.setParent(None)                  # outside code takes the root out of the tree
try:
    tree.splitRight(a, holder)     # the sibling holds the PaneTree itself
except (ValueError, TypeError):
    pass
"""

HANG_REFRESH = """
tree = PaneTree(QWidget())
holder = QWidget(); tree.setParent(holder)
tree._root = holder                # outside code sets _root to an ancestor
try:
    tree._refresh()
except (ValueError, TypeError):
    pass
"""

ABORT_REFRESH = """
class Hostile:
    @property
    def __class__(self):
        raise RuntimeError("no class")
tree = PaneTree(QWidget())
tree._root = Hostile()             # outside code sets _root
try:
    tree._refresh()
except Exception:
    pass
"""

HANG_ORIENTATION = """
a = QWidget(); tree = PaneTree(a)
try:
    tree._insertSplitter(a, a, QWidget(), False)   # a widget as orientation
except (ValueError, TypeError):
    pass
"""

ABORT_ORIENTATION = """
class Hostile:
    @property
    def __class__(self):
        raise RuntimeError("no class")
a = QWidget(); tree = PaneTree(a)
try:
    tree._insertSplitter(Hostile(), a, QWidget(), False)
except Exception:
    pass
"""

CRASH_CLEANUP = """
class Flaky(QSplitter):
    # answers None the third time it is asked: _cleanupSplitters asks a
    # position once on the way down and twice while listing the children
    asked = 0
    def widget(self, i):
        Flaky.asked += 1
        return None if Flaky.asked == 3 else super().widget(i)
a, x = QWidget(), QWidget()
flaky = Flaky(Qt.Orientation.Vertical); flaky.addWidget(a)
root = QSplitter(); root.addWidget(flaky); root.addWidget(x)
tree = PaneTree(root)
try:
    tree._cleanupSplitters(root)
except Exception:
    pass
"""

FIXED = [
    ("split-root-case-sibling-holds-the-tree", HANG_SPLIT,
     "hang: a root-case split moved a sibling that holds the PaneTree into it"),
    ("refresh-root-holds-the-tree", HANG_REFRESH,
     "hang: _refresh added a _root that holds the PaneTree to its layout"),
    ("refresh-root-hostile-class", ABORT_REFRESH,
     "abort: _refresh handed an unchecked _root to the layout; PySide6 dies on an object whose "
     "__class__ raises"),
    ("insert-splitter-widget-orientation", HANG_ORIENTATION,
     "hang: QSplitter(orientation) took a widget as parent, the target ended up inside itself"),
    ("insert-splitter-hostile-orientation", ABORT_ORIENTATION,
     "abort: PySide6 dies on an argument whose __class__ raises; the orientation went unchecked"),
    ("cleanup-second-widget-answer-none", CRASH_CLEANUP,
     "segfault: _cleanupSplitters promoted a None second answer of widget(i) into insertWidget"),
]


@pytest.mark.parametrize("name,body,reason", FIXED, ids=[c[0] for c in FIXED])
def test_fixed_fault_no_crash_no_hang(name, body, reason):
    proc = run(body)
    assert survived(proc), describe(proc)


NONE_PANES = """
from support.messages import TARGET_OR_SIBLING_NONE
a = QWidget(); tree = PaneTree(a)
for op in ("splitRight", "splitLeft", "splitDown", "splitUp"):
    for t, s in ((a, None), (None, a)):
        try:
            getattr(tree, op)(t, s)
        except TypeError as e:
            assert str(e) == TARGET_OR_SIBLING_NONE, e
tree._root = None
for call in (lambda: tree.splitRight(None, QWidget()), tree._refresh, lambda: tree.take(a)):
    try:
        call()
    except (TypeError, ValueError, RuntimeError):
        pass
"""


def test_none_panes_do_not_crash():
    """Fixed: Qt's splitters crash on a None child; the module refuses None."""
    proc = run(NONE_PANES)
    assert survived(proc), describe(proc)
