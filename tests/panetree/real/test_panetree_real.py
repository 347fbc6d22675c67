"""PaneTree against real Qt (PySide6 or PyQt6 through Melko, offscreen).

The tree is checked through Qt itself: splitter children, orientations,
layouts, parents and, once shown and laid out, real pixel sizes.
"""

import faulthandler
import gc
import subprocess
import sys

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from Melko import QSplitter, QtWidgets, QWidget, Qt, isValid
from Orvex_Window.panetree import PaneTree
from support import processes
from support import messages as M
from support.realqt import H, V, layout_widgets, shape

# method -> (orientation of the new splitter, sibling first?)
SPLITS = {
    "splitRight": (H, False),
    "splitLeft": (H, True),
    "splitDown": (V, False),
    "splitUp": (V, True),
}


# -- helpers ---------------------------------------------------------------


def pane(name, text=None):
    """A leaf, known by its object name; a QLabel when it has a text."""
    widget = QWidget() if text is None else QtWidgets.QLabel(text)
    widget.setObjectName(name)
    return widget


def expected_pair(method, target, sibling):
    _, sibling_first = SPLITS[method]
    return [sibling, target] if sibling_first else [target, sibling]


def check_sound(tree):
    """The layout holds the root alone; every splitter holds two children parented to it."""
    layout = tree.layout()
    assert layout.count() == 1
    assert layout.indexOf(tree._root) == 0
    assert tree._root.parent() is tree
    # no splitter stays behind outside the tree
    assert [w for w in tree.findChildren(QSplitter) if not reachable(tree._root, w)] == []

    def walk(node):
        if isinstance(node, QSplitter):
            assert node.count() == 2, shape(node)
            for i in range(node.count()):
                child = node.widget(i)
                assert child.parent() is node
                walk(child)

    walk(tree._root)


def reachable(node, w):
    if node is w:
        return True
    return isinstance(node, QSplitter) and any(reachable(node.widget(i), w) for i in range(node.count()))


def leaves(node):
    if isinstance(node, QSplitter):
        return [leaf for i in range(node.count()) for leaf in leaves(node.widget(i))]
    return [node]


def snapshot(tree, *widgets):
    """Everything a refused call must leave as it was."""
    layout = tree.layout()
    return (
        tree._root,
        shape(tree._root),
        layout_widgets(layout),
        [w.parent() for w in widgets],
    )


@pytest.fixture
def make_tree(qtbot):
    def make(root):
        tree = PaneTree(root)
        qtbot.addWidget(tree)
        return tree

    return make


@pytest.fixture
def nested(make_tree):
    """Root R = [S, C] (horizontal), S = [A, B] (vertical)."""
    a, b, c = pane("A"), pane("B"), pane("C")
    tree = make_tree(a)
    tree.splitRight(a, c)
    tree.splitDown(a, b)
    assert shape(tree._root) == ("H", [("V", ["A", "B"]), "C"])
    return tree, a, b, c


def without_handles(tree):
    """Splitter handles of width 0 everywhere in ``tree`` (a style sheet reaches
    the splitters made later too), so that splitter sizes add up to the extent."""
    tree.setStyleSheet("QSplitter::handle { width: 0px; height: 0px; }")


# -- construction ----------------------------------------------------------


@pytest.mark.parametrize("by_keyword", [False, True])
def test_layout_holds_the_root(qtbot, by_keyword):
    root = pane("A")
    tree = PaneTree(root=root) if by_keyword else PaneTree(root)
    qtbot.addWidget(tree)
    assert isinstance(tree, QWidget) and tree.parent() is None
    assert tree._root is root
    check_sound(tree)


def test_splitter_root_is_the_root_splitter(make_tree):
    root = QSplitter(V)
    a, b = pane("A"), pane("B")
    root.addWidget(a)
    root.addWidget(b)
    tree = make_tree(root)
    tree.splitRight(b, pane("N"))
    assert shape(tree._root) == ("V", ["A", ("H", ["B", "N"])])
    assert tree._root is root


@pytest.mark.parametrize("root", [None, "pane", 3, object()])
def test_root_must_be_a_widget(root):
    with pytest.raises(TypeError, match=r"^Root must be `QWidget`$"):
        PaneTree(root)


# -- splitting -------------------------------------------------------------


@pytest.mark.parametrize("method", SPLITS)
def test_split_of_root_and_of_nested_pane(make_tree, method):
    a, t, n = pane("A"), pane("T"), pane("N")
    tree = make_tree(a)

    # Root case: a new splitter becomes the root.
    getattr(tree, method)(a, t)
    orientation, _ = SPLITS[method]
    root = tree._root
    assert isinstance(root, QSplitter) and root.orientation() == orientation
    assert [root.widget(0), root.widget(1)] == expected_pair(method, a, t)
    check_sound(tree)

    # Nested case: a new splitter takes T's place; the root keeps two children.
    index = root.indexOf(t)
    getattr(tree, method)(t, n)
    assert tree._root is root and root.count() == 2
    new = root.widget(index)
    assert isinstance(new, QSplitter) and new.orientation() == orientation
    assert [new.widget(0), new.widget(1)] == expected_pair(method, t, n)
    assert root.widget(1 - index) is a
    check_sound(tree)


def test_split_of_root_splitter_wraps_whole_tree(nested):
    tree, a, b, c = nested
    old_root = tree._root
    tree.splitUp(old_root, pane("N"))
    assert shape(tree._root) == ("V", ["N", ("H", [("V", ["A", "B"]), "C"])])
    assert tree._root.widget(1) is old_root
    check_sound(tree)


def test_sibling_from_the_same_tree_moves_and_take_cleans_up(nested):
    tree, a, b, c = nested
    tree.splitRight(b, c)  # C leaves the root as take leaves it: S becomes the root
    assert shape(tree._root) == ("V", ["A", ("H", ["B", "C"])])
    check_sound(tree)
    moved_into = c.parent()

    tree.take(a)  # promotes [B, C]
    assert tree._root is moved_into
    assert shape(tree._root) == ("H", ["B", "C"])
    assert a.parent() is None
    check_sound(tree)


@pytest.mark.parametrize(
    "method, parent_sizes, expected",
    [
        ("splitRight", [300, 601], [300, 301]),  # odd: extra pixel to the sibling
        ("splitLeft", [300, 601], [300, 301]),  # odd: extra pixel to the target
        ("splitRight", [301, 600], [300, 300]),
        ("splitDown", [300, 601], [300, 301]),  # halves of the width, as weights of the height
        ("splitUp", [300, 601], [300, 301]),
    ],
)
def test_split_halves_the_pane_in_real_pixels(make_tree, qtbot, method, parent_sizes, expected):
    a, t, n = pane("A"), pane("T"), pane("N")
    tree = make_tree(a)
    without_handles(tree)
    tree.resize(901, 601)  # height 601 too, so that vertical halves are exact as well
    tree.show()
    qtbot.waitExposed(tree)
    tree.splitRight(a, t)
    root = tree._root

    def root_laid_out():
        assert root.width() == 901 and sum(root.sizes()) == 901

    qtbot.waitUntil(root_laid_out)
    root.setSizes(parent_sizes)
    assert root.sizes() == parent_sizes

    getattr(tree, method)(t, n)
    new = root.widget(1)
    first, second = expected_pair(method, t, n)
    orientation, _ = SPLITS[method]
    extent = (lambda w: w.width()) if orientation == H else (lambda w: w.height())

    def halves_laid_out():
        assert root.sizes() == parent_sizes  # the parent keeps its division
        assert new.geometry().x() == parent_sizes[0] and new.width() == parent_sizes[1]
        assert [new.widget(0), new.widget(1)] == [first, second]
        assert new.sizes() == expected
        assert [extent(first), extent(second)] == expected

    qtbot.waitUntil(halves_laid_out)
    assert first.isVisible() and second.isVisible()


def test_repeated_split_nests_at_the_pane(make_tree, qtbot):
    a, t, n, n2 = pane("A"), pane("T"), pane("N"), pane("N2")
    tree = make_tree(a)
    without_handles(tree)
    tree.resize(901, 400)
    tree.show()
    qtbot.waitExposed(tree)
    tree.splitRight(a, t)
    root = tree._root
    qtbot.waitUntil(lambda: sum(root.sizes()) == 901)
    root.setSizes([300, 601])
    tree.splitRight(t, n)
    outer = root.widget(1)
    qtbot.waitUntil(lambda: outer.sizes() == [300, 301])

    tree.splitRight(t, n2)
    assert shape(root) == ("H", ["A", ("H", [("H", ["T", "N2"]), "N"])])
    inner = outer.widget(0)

    def laid_out():
        assert root.sizes() == [300, 601]
        assert outer.sizes() == [300, 301]
        assert inner.sizes() == [150, 150]
        assert (t.width(), n2.width(), n.width()) == (150, 150, 301)

    qtbot.waitUntil(laid_out)


@pytest.mark.parametrize(
    "texts",
    # panes of different minimum widths: halves of the real extent, not [1, 1]
    [None, ("a label with a long text", "N")],
)
def test_split_of_leaf_root_gives_equal_halves(make_tree, qtbot, texts):
    first_text, second_text = texts or (None, None)
    a, n = pane("A", first_text), pane("N", second_text)
    tree = make_tree(a)
    tree.resize(901, 300)
    tree.show()
    qtbot.waitExposed(tree)
    tree.splitLeft(a, n)
    root = tree._root

    def laid_out():
        first, second = root.sizes()
        assert first + second + root.handleWidth() == 901
        assert abs(first - second) <= 1
        assert (n.width(), a.width()) == (first, second)

    qtbot.waitUntil(laid_out, timeout=1000)


# -- refused splits: nothing changes ----------------------------------------


@pytest.mark.parametrize("method", SPLITS)
@pytest.mark.parametrize("where", ["parentless", "other tree", "taken out"])
def test_split_of_widget_outside_tree_is_refused(nested, make_tree, method, where):
    tree, a, b, c = nested
    if where == "parentless":
        target = pane("X")
    elif where == "other tree":
        target = pane("X")
        other = make_tree(pane("O"))
        other.splitRight(other._root, target)
    else:
        target = b
        tree.take(b)
    sibling = pane("N")
    before = snapshot(tree, target, sibling, a, c)

    with pytest.raises(ValueError, match=M.exactly(M.TARGET_NOT_IN_TREE)):
        getattr(tree, method)(target, sibling)

    assert snapshot(tree, target, sibling, a, c) == before
    check_sound(tree)


WATCHDOG_SECONDS = 60


@pytest.fixture
def watchdog(request):
    """A split whose sibling holds the target makes a widget its own ancestor,
    and Qt then loops for ever: end the process with a traceback instead."""
    try:  # the terminal's stderr, which pytest keeps for its own fault handler
        from _pytest.faulthandler import fault_handler_stderr_fd_key

        out = request.config.stash[fault_handler_stderr_fd_key]
    except (ImportError, KeyError):
        out = sys.__stderr__
    faulthandler.dump_traceback_later(WATCHDOG_SECONDS, exit=True, file=out)
    yield
    faulthandler.cancel_dump_traceback_later()


@pytest.mark.parametrize(
    "case",
    [
        "sibling is the target",
        "sibling is the leaf root",
        "sibling is the root splitter",
        "sibling is the inner splitter",
        "sibling is the PaneTree",
        "sibling holds the tree's window",
        "sibling holds a stray target",
        "sibling holds a window with a stray target",
    ],
)
@pytest.mark.parametrize("method", ["splitRight", "splitUp"])
def test_sibling_holding_the_target_is_refused(nested, make_tree, watchdog, case, method):
    tree, a, b, c = nested
    target = a
    if case == "sibling is the target":
        sibling = a
    elif case == "sibling is the leaf root":
        tree = make_tree(pane("L"))
        target = sibling = tree._root
    elif case == "sibling is the root splitter":
        sibling = tree._root
    elif case == "sibling is the inner splitter":
        sibling = a.parent()
    elif case == "sibling is the PaneTree":
        sibling = tree
    elif case == "sibling holds the tree's window":
        # Qt's isAncestorOf stops at a window: the check has to look past it.
        sibling = QWidget()
        window = QWidget(sibling, Qt.WindowType.Window)
        tree.setParent(window)
    else:  # the sibling check comes before the lookup
        sibling = QWidget()
        holder = QWidget(sibling, Qt.WindowType.Window) if "window" in case else sibling
        target = pane("X")
        target.setParent(holder)
    before = snapshot(tree, target, sibling, b, c)

    with pytest.raises(ValueError, match=M.exactly(M.SIBLING_CONTAINS_TARGET)):
        getattr(tree, method)(target, sibling)

    assert snapshot(tree, target, sibling, b, c) == before
    check_sound(tree)
    tree.setParent(None)  # the tree outlives the test's sibling, for qtbot to close it


ROOT_CYCLE = r"^The root must not be the PaneTree or contain it$"


def holders(tree, case):
    """Puts `tree` somewhere and answers (the widget that becomes _root,
    whether it holds the tree, the top-level widget to keep alive). Windows
    end Qt's isAncestorOf, so the cases with a window between root and tree
    need the walk past them."""
    if case == "the PaneTree itself":
        return tree, True, None
    if case == "a plain holder, set by outside code":
        holder = QWidget()
        tree.setParent(holder)
        return holder, True, holder
    if case == "the top-level window holding the tree":
        window = QtWidgets.QMainWindow()
        central = QWidget()
        window.setCentralWidget(central)
        tree.setParent(central)
        return window, True, window
    if case in ("a main window above a dialog holding the tree", "the dialog holding the tree"):
        window = QtWidgets.QMainWindow()
        dialog = QtWidgets.QDialog(window)  # a window that has a parent
        tree.setParent(dialog)
        return (window if case.startswith("a main window") else dialog), True, window
    if case == "a window the tree itself holds":
        return QWidget(tree, Qt.WindowType.Window), False, None
    if case == "an unrelated top-level window":
        window = QtWidgets.QMainWindow()
        return window, False, window
    raise AssertionError(case)


ROOT_CASES = [
    "the PaneTree itself",
    "a plain holder, set by outside code",
    "the top-level window holding the tree",
    "a main window above a dialog holding the tree",
    "the dialog holding the tree",
    "a window the tree itself holds",
    "an unrelated top-level window",
]


@pytest.mark.parametrize("case", ROOT_CASES)
def test_refresh_refuses_exactly_the_roots_that_hold_the_tree(nested, watchdog, case):
    tree, a, b, c = nested
    root, holds, top = holders(tree, case)
    keep = tree._root
    tree._root = root
    if holds:
        with pytest.raises(ValueError, match=ROOT_CYCLE):
            tree._refresh()
        assert tree.layout().count() == 0  # emptied before the check, as documented
        tree._root = keep
    tree._refresh()
    assert tree.layout().count() == 1 and tree.layout().indexOf(tree._root) == 0
    assert tree._root.parentWidget() is tree
    assert all(isValid(w) for w in (tree, root, a, b, c))
    if tree._root is keep:
        check_sound(tree)
    tree.setParent(None)


@pytest.mark.parametrize("case", [c for c in ROOT_CASES if c != "the PaneTree itself"])
def test_root_split_refuses_before_anything_moves_when_the_root_was_taken_out(make_tree, watchdog, case):
    # Other code took the root out of the tree; a sibling that holds the
    # tree would end up inside the tree's own new root splitter.
    a = pane("A")
    tree = make_tree(a)
    a.setParent(None)
    sibling, holds, top = holders(tree, case)
    before = snapshot(tree, a, sibling)
    if holds:
        with pytest.raises(ValueError, match=ROOT_CYCLE):
            tree.splitRight(a, sibling)
        assert snapshot(tree, a, sibling) == before
        assert tree.findChildren(QSplitter) == []
    else:
        tree.splitRight(a, sibling)
        assert tree._root.parentWidget() is tree and [tree._root.widget(i) for i in range(2)] == [a, sibling]
    assert all(isValid(w) for w in (tree, a, sibling))
    tree.setParent(None)


def test_a_root_split_makes_the_new_splitter_the_trees_child_first(make_tree, qtbot):
    # A pane of a shown tree, split at the root: the new splitter belongs to
    # the tree from the start, and comes out laid out like any other.
    a, b = pane("A"), pane("B")
    tree = make_tree(a)
    tree.resize(600, 400)
    tree.show()
    qtbot.waitExposed(tree)
    tree.splitRight(a, b)
    root = tree._root
    assert root.parentWidget() is tree and shape(root) == ("H", ["A", "B"])
    qtbot.waitUntil(lambda: root.isVisible() and a.isVisible() and b.isVisible())
    assert root.size() == tree.size()
    assert abs(a.width() - b.width()) <= 1


# -- taking panes out --------------------------------------------------------


def test_take_from_root_splitter_promotes_sibling(make_tree):
    a, b = pane("A"), pane("B")
    tree = make_tree(a)
    tree.splitRight(a, b)
    old_root = tree._root

    tree.take(a)

    assert tree._root is b
    check_sound(tree)
    assert a.parent() is None and isValid(a)
    # The dissolved root splitter is detached, empty.
    assert old_root.parent() is None and old_root.count() == 0
    assert isValid(old_root)


@pytest.mark.parametrize("taken, promoted", [("B", "A"), ("A", "B")])
def test_take_from_nested_splitter_puts_sibling_in_its_place(nested, taken, promoted):
    tree, a, b, c = nested
    by_name = {"A": a, "B": b}
    root = tree._root
    inner = a.parent()

    tree.take(by_name[taken])

    assert tree._root is root
    assert shape(root) == ("H", [promoted, "C"])
    assert by_name[taken].parent() is None
    assert inner.parent() is None and inner.count() == 0 and isValid(inner)
    check_sound(tree)


def test_take_of_splitter_keeps_its_subtree(nested):
    tree, a, b, c = nested
    inner = a.parent()
    tree.take(inner)
    assert tree._root is c
    check_sound(tree)
    assert inner.parent() is None
    assert shape(inner) == ("V", ["A", "B"]) and a.parent() is inner


@pytest.mark.parametrize("what", ["root splitter", "leaf root", "stray widget", "already taken", "None"])
def test_take_without_effect(nested, make_tree, what):
    tree, a, b, c = nested
    target = {"root splitter": tree._root, "stray widget": pane("X"), "already taken": b, "None": None}.get(what)
    if what == "leaf root":
        tree = make_tree(pane("L"))
        target = tree._root
    if what == "already taken":
        tree.take(b)
    before = snapshot(tree, a, c)
    assert tree.take(target) is None
    assert snapshot(tree, a, c) == before
    check_sound(tree)


def test_take_with_lone_target_in_nested_splitter(nested):
    tree, a, b, c = nested
    inner = a.parent()
    b.setParent(None)  # outside code leaves A alone in S
    assert inner.count() == 1

    tree.take(a)

    assert a.parent() is None and isValid(a)
    assert inner.parent() is None and inner.count() == 0 and isValid(inner)
    # The root was left holding C alone, so the clean-up made C the root.
    assert tree._root is c
    check_sound(tree)


def test_take_with_lone_target_in_root_splitter(make_tree):
    a, b = pane("A"), pane("B")
    tree = make_tree(a)
    tree.splitRight(a, b)
    root = tree._root
    b.setParent(None)

    tree.take(a)

    assert a.parent() is None
    assert tree._root is root and root.count() == 0
    layout = tree.layout()
    assert layout.count() == 1 and layout.indexOf(root) == 0


# -- many operations -------------------------------------------------------

OPERATIONS = st.lists(
    st.tuples(st.sampled_from([*SPLITS, "take", "take"]), st.integers(min_value=0, max_value=10_000)),
    max_size=30,
)


@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(operations=OPERATIONS)
def test_splits_and_takes_keep_the_tree_sound(qapp, operations):
    made = [pane("P0")]
    tree = PaneTree(made[0])
    shown = [made[0]]  # the leaves that should be in the tree, any order

    for kind, pick in operations:
        target = shown[pick % len(shown)]
        if kind == "take":
            tree.take(target)
            if len(shown) > 1:
                shown.remove(target)
                assert target.parent() is None
            else:
                assert tree._root is target
        else:
            sibling = pane(f"P{len(made)}")
            made.append(sibling)
            getattr(tree, kind)(target, sibling)
            shown.append(sibling)
            holder = sibling.parent()
            assert isinstance(holder, QSplitter) and holder.orientation() == SPLITS[kind][0]
            assert [holder.widget(0), holder.widget(1)] == expected_pair(kind, target, sibling)
        check_sound(tree)
        assert sorted(leaves(tree._root), key=id) == sorted(shown, key=id)

    # No widget was ever destroyed; those taken out are parentless.
    assert all(isValid(w) for w in made)
    assert all(w.parent() is None for w in made if not any(w is s for s in shown))


# -- panes are never lost ---------------------------------------------------


def test_reused_sibling_then_take_keeps_every_pane(make_tree):
    # The sibling of the later splits is already in the tree: it moves. The
    # take then must not let go of a splitter that still holds it.
    a, c = pane("A"), pane("C")
    tree = make_tree(a)
    tree.splitRight(a, c)
    tree.splitDown(a, c)
    tree.splitDown(a, c)
    assert shape(tree._root) == ("V", ["A", "C"])
    tree.take(a)
    gc.collect()
    assert isValid(a) and isValid(c)
    assert tree._root is c and a.parent() is None
    check_sound(tree)
    tree.splitLeft(c, a)  # still usable
    assert shape(tree._root) == ("H", ["A", "C"])


def test_target_holding_the_sibling_is_replaced_by_the_other_pane(make_tree):
    # Putting A to the right of the whole tree [A, B]: A leaves, B stands
    # where the root splitter stood and is split.
    a, b = pane("A"), pane("B")
    tree = make_tree(a)
    tree.splitRight(a, b)
    tree.splitDown(tree._root, a)
    assert shape(tree._root) == ("V", ["B", "A"])
    check_sound(tree)


def test_cleanup_of_a_lone_root_keeps_the_pane(make_tree):
    a = pane("A")
    outer = QSplitter(H)
    outer.addWidget(a)
    tree = make_tree(outer)
    tree._cleanupSplitters(outer)
    del outer
    gc.collect()
    assert isValid(a) and tree._root is a and a.parent() is tree
    tree._refresh()
    check_sound(tree)


def test_take_keeps_a_splitter_that_still_holds_panes(make_tree):
    a, b, c, d = pane("A"), pane("B"), pane("C"), pane("D")
    tree = make_tree(a)
    tree.splitRight(a, c)
    tree.splitDown(a, b)
    tree._root.widget(0).addWidget(d)  # outside code adds a third pane
    tree.take(b)
    gc.collect()
    assert shape(tree._root) == ("H", [("V", ["A", "D"]), "C"])
    assert all(isValid(w) for w in (a, b, c, d))


def test_split_take_cycles_leave_no_splitter_behind(make_tree):
    a = pane("A")
    tree = make_tree(a)
    for i in range(1000):
        b = pane("B%d" % i)
        tree.splitRight(a, b)
        tree.take(b if i % 2 else a)
        a = tree._root
    gc.collect()
    assert tree.findChildren(QSplitter) == []
    assert [c for c in tree.children() if isinstance(c, QWidget)] == [tree._root]


@pytest.mark.parametrize("bad", ["oops", 5, object(), "layout"])
@pytest.mark.parametrize("role", ["target", "sibling"])
def test_non_widget_target_or_sibling_is_refused_before_any_change(nested, bad, role):
    tree, a, b, c = nested
    if bad == "layout":
        bad = tree.layout()
    before = snapshot(tree, a, b, c)
    args = (bad, pane("N")) if role == "target" else (b, bad)
    with pytest.raises(TypeError, match="^Target and sibling must be `QWidget`$"):
        tree.splitRight(*args)
    assert snapshot(tree, a, b, c) == before
    assert len(tree.findChildren(QSplitter)) == 2


def laid_out_extents(qtbot, tree, *panes, axis="width"):
    qtbot.waitUntil(lambda: all(getattr(p, axis)() > 0 for p in panes))
    qtbot.wait(10)
    return [getattr(p, axis)() for p in panes]


def test_splits_and_takes_before_show_come_out_even(make_tree, qtbot):
    e, r, d = pane("E"), pane("R"), pane("D")
    tree = make_tree(e)
    tree.splitRight(e, r)
    tree.splitDown(r, d)
    tree.take(r)  # D takes over the space of the splitter it replaces
    tree.resize(900, 400)
    tree.show()
    qtbot.waitExposed(tree)
    first, second = laid_out_extents(qtbot, tree, e, d)
    assert abs(first - second) <= 1 and first + second + tree._root.handleWidth() == 900


def test_root_split_of_an_editor_beside_buttons_gives_halves(make_tree, qtbot):
    editor = QtWidgets.QTextEdit()
    panel = QWidget()
    box = QtWidgets.QVBoxLayout(panel)
    for i in range(3):
        box.addWidget(QtWidgets.QPushButton("a button with a long text %d" % i))
    tree = make_tree(editor)
    tree.resize(1000, 500)
    tree.show()
    qtbot.waitExposed(tree)
    tree.splitRight(editor, panel)
    assert laid_out_extents(qtbot, tree, editor, panel) == [498, 498]


def test_cross_orientation_split_of_a_narrow_pane_gives_halves(make_tree, qtbot):
    # A 21-pixel-wide pane split downwards: halves of its height, not 10 : 11
    # of its width taken as weights of the height.
    a, b, n = pane("A"), pane("B"), pane("N")
    tree = make_tree(a)
    tree.resize(1000, 800)
    tree.show()
    qtbot.waitExposed(tree)
    tree.splitRight(a, b)
    qtbot.waitUntil(lambda: b.width() > 0)
    tree._root.setSizes([975, 21])
    tree.splitDown(b, n)
    first, second = laid_out_extents(qtbot, tree, b, n, axis="height")
    assert abs(first - second) <= 1


NO_HANG = """
import os
os.environ["QT_QPA_PLATFORM"] = "offscreen"
from Melko import QtWidgets
app = QtWidgets.QApplication([])
from Orvex_Window.panetree import PaneTree

class OwnRoot(PaneTree):
    def __init__(self):
        super().__init__(self)

try:
    OwnRoot()
except ValueError as e:
    print("refused:", e)
"""


def test_a_tree_that_is_its_own_root_is_refused_without_hanging():
    # Qt loops for ever on the parent cycle inside setLayout: a subprocess,
    # so that a regression fails instead of hanging the run.
    out = processes.run_python(NO_HANG, timeout=60)
    assert out.stdout.strip() == "refused: The root must not be the PaneTree or contain it", out.stderr


# The whole application runs on the small thread: the tree's methods refuse
# any thread but the one that runs its widgets. Its Qt objects are kept to
# the end and the process leaves without tearing Qt down on another thread.
SMALL_STACK = """
import os, sys, threading
os.environ["QT_QPA_PLATFORM"] = "offscreen"
results, keep = [], []

def work():
    try:
        from Melko import QtWidgets, QSplitter, QWidget
        from Orvex_Window.panetree import PaneTree

        class Loop(QSplitter):
            # a splitter that holds itself: the lookup recurses in C until refused
            def count(self):
                return 1

            def widget(self, i):
                return self

        app = QtWidgets.QApplication([])
        tree = PaneTree(QWidget())
        keep.extend([app, tree])
        results.append(tree._findParentSplitter(tree._root, None))  # shallow: runs
        sys.setrecursionlimit(10**6)
        loop = Loop()
        keep.append(loop)
        try:
            tree._findParentSplitter(loop, None)
        except RecursionError:
            results.append("deep: RecursionError")
    except BaseException as e:
        results.append(repr(e))

threading.stack_size(SIZE)
t = threading.Thread(target=work)
t.start(); t.join()
print(results, flush=True)
os._exit(0)
"""


@pytest.mark.parametrize("size", [256 * 1024, 512 * 1024])
def test_small_thread_stacks_run_shallow_calls(size):
    code = SMALL_STACK.replace("SIZE", str(size))
    out = processes.run_python(code, timeout=120)
    assert out.returncode == 0, out.stderr[-2000:]
    assert out.stdout.strip() == "[(None, None), 'deep: RecursionError']", out.stderr[-2000:]


def test_small_main_thread_stack_runs_shallow_calls():
    code = ("import os; os.environ['QT_QPA_PLATFORM'] = 'offscreen'\n"
            "from Melko import QtWidgets; app = QtWidgets.QApplication([])\n"
            "from Melko import QWidget\nfrom Orvex_Window.panetree import PaneTree\n"
            "t = PaneTree(QWidget()); print(t._findParentSplitter(t._root, None))")
    out = subprocess.run(["bash", "-c", 'ulimit -s 256 && exec "$0" -c "$1"', sys.executable, code],
                         capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stderr[-2000:]
    assert out.stdout.strip() == "(None, None)"
