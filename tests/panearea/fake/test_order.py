"""Where the order of binding calls is the behaviour: a refused state makes
no change at all, and every signal comes after the last change to the tree."""

import copy

import pytest

from Melko import QWidget
from Orvex_Window.panearea import PaneArea

# Calls that change what a person sees.
CHANGES = {"insertWidget", "addWidget", "setParent", "setSizes", "takeAt", "hide", "show", "setLayout",
           "QSplitter"}


@pytest.fixture
def area(fk):
    """[A | [B / C]], built with the log off; no history (its signal is
    not the tree's)."""
    with fk.quiet():
        a, b, c = QWidget(name="A"), QWidget(name="B"), QWidget(name="C")
        area = PaneArea(a, chrome=False)
        area.setUndoLimit(0)
        area.splitRight(a, b)
        area.splitDown(b, c)
    return area


def state(*keys):
    return {"version": 1, "tree": {"orientation": "horizontal", "sizes": [10, 20], "children": [
        {"pane": keys[0]}, {"orientation": "vertical", "sizes": [5, 5], "children": [
            {"pane": keys[1]}, {"pane": keys[2]}]}]}}


def methods(calls):
    return [call[0] for call in calls]


@pytest.mark.parametrize("broken", [
    {"version": 2},
    {"tree": {"pane": ""}},
    {"tree": {"orientation": "vertical", "sizes": [1], "children": [{"pane": "A"}, {"pane": "B"}]}},
])
def test_a_refused_state_makes_no_binding_call(area, fk, broken):
    bad = copy.deepcopy(state("A", "B", "C"))
    bad.update(broken)
    with pytest.raises(ValueError):
        area.restoreState(bad, factory=lambda key: pytest.fail("the factory was asked"))
    assert fk.calls() == []


def test_a_missing_pane_is_found_out_by_reading_alone(area, fk):
    with pytest.raises(ValueError, match="no factory"):
        area.restoreState(state("A", "B", "X"))
    # isActive: whether the watch has a collapse waiting
    assert set(methods(fk.calls())) <= {"isActive", "count", "widget", "objectName"}


def test_restore_announces_after_the_last_change(area, fk):
    made = []

    def factory(key):
        made.append(QWidget(name=key))
        fk.note("made", key)
        return made[-1]

    area.restoreState(state("C", "X", "A"), factory=factory)
    calls = fk.calls()
    # The factory runs before anything changes ...
    first_change = min(i for i, call in enumerate(calls) if call[0] in CHANGES)
    assert max(i for i, call in enumerate(calls) if call[0] == "made") < first_change
    # ... and the signals come as one batch once everything has.
    emits = [i for i, call in enumerate(calls) if call[0] == "emit"]
    assert max(i for i, call in enumerate(calls) if call[0] in CHANGES) < emits[0]
    assert [calls[i][2:] for i in emits] == [("paneRemoved", "B"), ("paneAdded", "X"), ("layoutChanged",)]
    assert emits == list(range(emits[0], len(calls)))
    # The sizes were the last change, from the root down.
    set_sizes = [call for call in calls if call[0] == "setSizes"]
    assert [call[2] for call in set_sizes[-2:]] == [[10, 20], [5, 5]]


def test_take_announces_after_the_last_change(area, fk):
    b = area.panes()[1]
    area.take(b)
    calls = fk.calls()
    assert [call for call in calls if call[0] == "emit"] == [
        ("emit", area.fk_name, "paneRemoved", "B"), ("emit", area.fk_name, "layoutChanged")]
    assert calls[-2:] == [("emit", area.fk_name, "paneRemoved", "B"), ("emit", area.fk_name, "layoutChanged")]
    assert ("setParent", "B", None) in calls


def test_maximise_hides_beside_the_path_from_the_root_down(area, fk):
    a, b, c = area.panes()
    root, inner = area._root, area._root.widget(1)
    root.fk_sizes, inner.fk_sizes = [300, 601], [200, 400]
    area.setMaximized(c)
    changes = [call for call in fk.calls() if call[0] in CHANGES or call[0] == "emit"]
    assert changes == [("hide", "A"), ("hide", "B"), ("emit", area.fk_name, "layoutChanged")]
    fk.reset()
    area.setMaximized(None)
    changes = [call for call in fk.calls() if call[0] in CHANGES or call[0] == "emit"]
    assert changes == [("show", "A"), ("show", "B"), ("setSizes", root.fk_name, [300, 601]),
                       ("setSizes", inner.fk_name, [200, 400]), ("emit", area.fk_name, "layoutChanged")]
