"""Faults found by the robustness tests, each as a minimal case over the
stand-in binding (the real-binding counterparts run in subprocesses in
tests/robust/real/test_known_faults_real.py). Open ones are marked
xfail(strict) until the compiled module is fixed, and the fuzz tolerates
exactly those cases; fixed ones stay as plain tests."""

import pytest

from support import fake
from support import messages as M
from support import robustlib as R
from Orvex_Window import infoline, panetree

PaneTree = panetree.PaneTree


@pytest.mark.xfail(strict=True, reason="a non-str keyword in a dict is refused by the interpreter "
                                       "before the method starts: the refusal has no entry of the method")
@pytest.mark.parametrize("how", ["instance", "class"])
def test_dict_keyword_not_str_has_the_method_entry(how):
    tree = PaneTree(fake.leaf())
    if how == "instance":
        call, m = (lambda: tree.take(**{1: 2})), R.method("PaneTree", "take")
    else:
        call, m = (lambda: infoline.TimeInfolineItem.setInterval(infoline.TimeInfolineItem(), **{None: 5})), \
            R.method("TimeInfolineItem", "setInterval")
    with pytest.raises(TypeError, match=M.exactly(M.KEYWORDS_NOT_STRINGS)) as info:
        call()
    assert R.module_entries(info.value) == [(m.entry, m.line)]


class FlakySplitter(fake.QSplitter):
    """A splitter (a subclass in application code, say) whose widget() answers
    None the third time it is asked: _cleanupSplitters asks a position once
    while descending and twice while listing the children."""

    def __init__(self, *a):
        super().__init__(*a)
        self.asked = 0

    def widget(self, i):
        self.asked += 1
        if self.asked == 3:
            return None
        return super().widget(i)


def test_cleanup_never_hands_none_to_a_splitter():
    """Fixed: _cleanupSplitters promoted the second answer of widget(i)
    unchecked, and a None there reached insertWidget (a crash with Qt)."""
    a, x = fake.leaf("A"), fake.leaf("X")
    flaky = FlakySplitter(fake.V)
    flaky.addWidget(a)
    root = fake.splitter(fake.H, [flaky, x])
    tree = PaneTree(root)
    fake.reset()
    outcome = R.run_call(lambda: tree._cleanupSplitters(root))
    assert outcome is None and fake.STATE.none_to_splitter == 0


def test_split_never_makes_the_pane_tree_its_own_ancestor():
    a = fake.leaf("A")
    tree = PaneTree(a)
    holder = fake.leaf("holder")
    tree.setParent(holder)
    a.setParent(None)  # outside code takes the root out of the tree
    fake.reset()
    outcome = R.run_call(lambda: tree.splitRight(a, holder))
    assert fake.STATE.parent_cycles == 0
    assert outcome is None or isinstance(outcome, (ValueError, TypeError)), outcome


def test_refresh_never_makes_the_pane_tree_its_own_ancestor():
    tree = PaneTree(fake.leaf("A"))
    holder = fake.leaf("holder")
    tree.setParent(holder)
    tree._root = holder
    fake.reset()
    outcome = R.run_call(tree._refresh)
    assert fake.STATE.parent_cycles == 0
    assert outcome is None or isinstance(outcome, (ValueError, TypeError)), outcome


def test_none_never_reaches_a_splitter_from_a_split():
    """Fixed: a None target or sibling is refused before any binding call."""
    a = fake.leaf("A")
    tree = PaneTree(a)
    for op in ("splitRight", "splitLeft", "splitDown", "splitUp"):
        for t, s in ((a, None), (None, a), (None, None)):
            with fake.recording() as log:
                outcome = R.run_call(lambda: getattr(tree, op)(t, s))
            assert isinstance(outcome, TypeError) and str(outcome) == M.TARGET_OR_SIBLING_NONE
            assert [c[0] for c in log] == ["Qt.Orientation", "Qt.Orientation." + ("Horizontal" if op in (
                "splitRight", "splitLeft") else "Vertical")]
            assert R.module_entries(outcome) == [R.method("PaneTree", op).at("insert"),
                                                 R.method("PaneTree", "_insertSplitter").at("refuse")]
    assert tree._root is a and a.fk_parent is tree


def test_insert_splitter_with_a_widget_as_orientation_makes_no_cycle():
    """Fixed: _insertSplitter handed any orientation to QSplitter(), which
    takes a widget as the new splitter's parent; with the target there, the
    target ended up inside itself (Qt loops forever)."""
    a, b = fake.leaf("A"), fake.leaf("B")
    tree = PaneTree(a)
    fake.reset()
    outcome = R.run_call(lambda: tree._insertSplitter(a, a, b, False))
    assert fake.STATE.parent_cycles == 0
    assert isinstance(outcome, TypeError) and str(outcome) == M.ORIENTATION_IS_WIDGET
    assert R.module_entries(outcome) == [R.method("PaneTree", "_insertSplitter").at("new splitter")]
    assert tree._root is a and b.fk_parent is None
