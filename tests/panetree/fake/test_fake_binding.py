"""The fake binding itself: its widget hierarchy must behave as Qt's does
(checked against PySide6 when this fake was written), or the shapes that
the other tests assert mean nothing."""

import pytest

from support import fake
from support.panetreefake import H, Injected, build, shape


def kids(s):
    return [w.fk_name for w in s.fk_children]


def test_splitter_positions_and_moves():
    S, ws = build(("S", H, ["A", "B", "C"]))
    A, B, C = ws["A"], ws["B"], ws["C"]
    assert S.count() == 3 and S.widget(1) is B
    assert S.widget(3) is None and S.widget(-1) is None
    S.insertWidget(0, C)  # already inside: moved
    assert kids(S) == ["C", "A", "B"]
    S.insertWidget(10, C)  # past the end: to the end
    assert kids(S) == ["A", "B", "C"]
    S.insertWidget(-1, A)
    assert kids(S) == ["B", "C", "A"]
    S.addWidget(B)  # already inside: to the end
    assert kids(S) == ["C", "A", "B"]
    T = fake.QSplitter(H, name="T")
    T.insertWidget(0, C)  # from another splitter: leaves it
    assert kids(S) == ["A", "B"] and kids(T) == ["C"] and C.fk_parent is T
    A.setParent(None)
    assert kids(S) == ["B"] and A.fk_parent is None
    A.setParent(S)  # a new child of a splitter goes to the end
    assert kids(S) == ["B", "A"]
    with pytest.raises(TypeError):
        S.addWidget(None)
    with pytest.raises(TypeError):
        S.insertWidget(0, None)
    with pytest.raises(RuntimeError):
        T.addWidget(T)  # no parent cycles


def test_sizes_are_copies():
    S, _ = build(("S", H, ["A", "B"]))
    assert S.sizes() == [0, 0]
    given = [3, 4]
    S.setSizes(given)
    given.append(5)
    got = S.sizes()
    assert got == [3, 4]
    got.append(1)
    assert S.sizes() == [3, 4]


def test_layout_semantics():
    P = fake.QWidget(name="P")
    A = fake.QWidget(name="A")
    box = fake.QHBox(A)
    assert A.fk_parent is None  # no owner yet
    P.setLayout(box)
    assert P.layout() is box and A.fk_parent is P and box.count() == 1
    item = box.takeAt(0)
    assert item.widget() is A and box.count() == 0 and A.fk_parent is P
    assert box.takeAt(0) is None
    box.addWidget(A)
    S = fake.QSplitter(H, name="S")
    S.addWidget(A)  # the parent changes: the layout drops it
    assert box.count() == 0
    box.addWidget(S)
    box.addWidget(S)  # no duplicate item
    assert box.count() == 1 and S.fk_parent is P
    S.setParent(None)
    assert box.count() == 0


def test_windows_and_ancestors():
    top, ws = build(("R", H, [("S", H, ["A"])]))
    A = ws["A"]
    assert top.isAncestorOf(A) and A.isAncestorOf(A) and not A.isAncestorOf(top)
    assert A.window() is top and A.parentWidget() is ws["S"]
    ws["S"].fk_window = True  # like a dialog: isAncestorOf stops there
    assert not top.isAncestorOf(A) and A.window() is ws["S"]


def test_call_log_names_and_injection():
    fake.reset()
    S = fake.QSplitter(H)
    W = fake.QWidget()
    S.addWidget(W)
    S.setSizes([1, 2])
    assert fake.calls() == [("QSplitter", "S1", H), ("QWidget.__init__", "W1"),
                          ("addWidget", "S1", "W1"), ("setSizes", "S1", [1, 2])]
    fake.fail("count", n=2, exc=Injected)
    assert S.count() == 1
    with pytest.raises(Injected):
        S.count()
    assert S.count() == 1  # a rule fires once
    fake.fail("widget", returns="odd", obj=W)  # only on W: never fires here
    fake.fail_at(1, returns=7)
    assert S.widget(0) is W and S.count() == 7 and S.count() == 1
    boom = Injected("x")
    fake.fail("sizes", exc=boom)
    with pytest.raises(Injected) as ei:
        S.sizes()
    assert ei.value is boom
    with fake.quiet():
        n = len(fake.calls())
        S.count()
        assert len(fake.calls()) == n
    assert shape(S) == ("S1", ["W1"])
