"""saveState and restoreState: the layout as plain data, and back; version 1
states migrated, damaged states refused or repaired, placeholders."""

import copy
import json
import random

import jsonschema
import pytest
import Melko
from support.realqt import (
    Signals,
    assert_sizes_close,
    names,
    pane,
    settle,
    shape,
    sizes,
    splitters,
)
from support.statecorpus import CORPUS, GOOD, chain, keys_of, leaf, migrated, saved_state, schema, shares_of, split

from Melko import QSplitter, Qt, QtWidgets

METHODS = ("splitRight", "splitLeft", "splitDown", "splitUp")
VALIDATOR = jsonschema.Draft202012Validator(schema())


def saved(area, **kw):
    """saveState, checked against the published schema."""
    state = area.saveState(**kw)
    VALIDATOR.validate(state)
    return state


def random_layout(area, rng, count):
    """Splits (and now and then a take) until the area holds ``count`` panes,
    then drags every splitter to random proportions."""
    made = 1
    while len(area.panes()) < count:
        panes = area.panes()
        if len(panes) > 2 and rng.random() < 0.15:
            area.take(rng.choice(panes[1:]))
            continue
        made += 1
        getattr(area, rng.choice(METHODS))(rng.choice(panes), pane("p%d" % made))
    settle()
    for s in splitters(area._root):
        total = sum(s.sizes())
        first = rng.randint(total // 5, total - total // 5)
        s.setSizes([first, total - first])
    settle()


@pytest.mark.parametrize("seed", range(8))
def test_round_trip_through_json(make_area, seed):
    rng = random.Random(seed)
    source = make_area(pane("p1"), size=(900, 700))
    random_layout(source, rng, rng.randint(2, 12))
    state = saved(source)
    text = json.dumps(state)

    # A fresh area, as at the next start: one pane of its own, the others made.
    seed_pane = pane("seed")
    target = make_area(seed_pane, size=(900, 700))
    made = []
    out = target.restoreState(json.loads(text), factory=lambda key: made.append(key) or pane(key))
    assert target.saveState() == state  # at once, and once laid out
    settle()
    assert out == [seed_pane] and seed_pane.parent() is None and Melko.isValid(seed_pane)
    assert sorted(made) == sorted(names(source.panes()))
    assert shape(target._root) == shape(source._root)
    assert_sizes_close(sizes(target._root), sizes(source._root))
    assert saved(target) == state

    # The same area, its sizes changed, restores its own panes in place.
    before = source.panes()
    source.equalize()
    source.splitRight(before[-1], pane("extra"))
    settle()
    out = source.restoreState(json.loads(text))
    settle()
    assert names(out) == ["extra"]
    assert source.panes() == before
    assert saved(source) == state


def test_state_format(quad):
    area, a, b, c, d = quad
    area.resizePane(a, "right", 37)
    area.resizePane(c, "down", -55)
    settle()
    b.setFocus()
    settle()
    state = saved(area)
    assert list(state) == ["version", "tree", "current", "maximized"]
    assert state["version"] == 3 and state["current"] == "b" and state["maximized"] is None
    tree = state["tree"]
    assert list(tree) == ["orientation", "sizes", "children"]
    assert tree["orientation"] == "horizontal" and tree["sizes"] == shares_of(area._root.sizes())
    left, right = tree["children"]
    assert left["orientation"] == "vertical" and left["sizes"] == shares_of(area._root.widget(0).sizes())
    assert right["sizes"] == shares_of(area._root.widget(1).sizes()) != [5000, 5000]
    assert left["children"] == [{"pane": "a"}, {"pane": "b"}]
    assert right["children"] == [{"pane": "c"}, {"pane": "d"}]
    assert json.loads(json.dumps(state)) == state


@pytest.mark.parametrize("pixels, shares", [
    ([400, 396], [5025, 4975]), ([1, 2], [3333, 6667]), ([0, 0], [5000, 5000]), ([0, 7], [0, 10000]),
    ([1, 19999], [1, 9999]), ([1, 20001], [0, 10000]), ([3, 3], [5000, 5000]),
])
def test_the_rounding_of_shares(pixels, shares):
    assert shares_of(pixels) == shares


def test_key_function(quad):
    area, a, b, c, d = quad
    keys = {a: "left-top", b: "left-bottom", c: "right-top", d: "right-bottom"}
    state = saved(area, key=keys.get)
    assert state["tree"]["children"][1]["children"] == [{"pane": "right-top"}, {"pane": "right-bottom"}]
    a.setObjectName("renamed")  # keys, not names, find the panes again
    area.equalize()
    assert area.restoreState(state, key=keys.get) == []
    assert area.panes() == [a, b, c, d]


@pytest.mark.parametrize(
    "rename, key, error, message",
    [
        ({"b": "a"}, None, ValueError, r"^tree\.children\[0\]\.children\[1\]: the key 'a' is also the key of "
                                       r"tree\.children\[0\]\.children\[0\]$"),
        ({"c": ""}, None, ValueError, r"^tree\.children\[1\]\.children\[0\]: the pane's key is empty"),
        ({}, lambda p: 7, TypeError, r"^A pane key must be a str, not int$"),
    ],
)
def test_save_refuses_keys(quad, rename, key, error, message):
    area = quad[0]
    for old, new in rename.items():
        area.findChild(type(quad[1]), old).setObjectName(new)
    with pytest.raises(error, match=message):
        area.saveState(key=key)


def test_save_refuses_a_splitter_of_three(quad):
    area, a, b, c, d = quad
    a.parent().addWidget(pane("e"))  # the application adds to a splitter directly
    with pytest.raises(ValueError, match=r"^tree\.children\[0\]: a splitter of 3 widgets cannot be saved"):
        area.saveState()


# -- version 1 ---------------------------------------------------------------------------------

V1 = {"version": 1, "tree": split("horizontal", [400, 396], leaf("a"), split("vertical", [300, 296], leaf("c"),
                                                                              leaf("x")))}


def test_a_version_1_state_migrates(abc):
    area, signals = abc
    area.restoreState(copy.deepcopy(V1), factory=pane)
    # No current pane in version 1: the area's stays.
    assert migrated(V1) == saved_state(split("horizontal", [5025, 4975], leaf("a"),
                                        split("vertical", [5034, 4966], leaf("c"), leaf("x"))))
    assert saved(area) == {**migrated(V1), "current": "a"}
    settle()
    assert saved(area) == {**migrated(V1), "current": "a"}
    assert_sizes_close(sizes(area._root), [[400, 396], [300, 296]])  # the pixels of a version 1 state, as before


# -- damaged states: refused with nothing changed, or repaired with a report -----------------------


@pytest.fixture
def abc(make_area):
    """[a | [b / c]], shown, with its signals recorded."""
    a, b, c = pane("a"), pane("b"), pane("c")
    area = make_area(a)
    area.splitRight(a, b)
    area.splitDown(b, c)
    settle()
    return area, Signals(area)


def snapshot(area):
    panes = area.panes()
    return (shape(area._root), sizes(area._root), panes, [p.parent() for p in panes], [p.isVisible() for p in panes],
            area.maximizedPane(), area.currentPane())


def windows():
    return [w for w in QtWidgets.QApplication.topLevelWidgets() if w.isVisible()]


@pytest.mark.parametrize("state, message", [row[1:3] for row in CORPUS], ids=[row[0] for row in CORPUS])
def test_a_damaged_state_is_refused_with_nothing_changed(abc, state, message):
    area, signals = abc
    before = snapshot(area)
    asked = []
    with pytest.raises(ValueError, match=message):
        area.restoreState(state, factory=asked.append)  # checked first: not even the factory is asked
    settle()
    assert snapshot(area) == before
    assert asked == [] and signals.events == []


@pytest.mark.parametrize("state, message, repair", [row[1:] for row in CORPUS], ids=[row[0] for row in CORPUS])
def test_a_damaged_state_is_repaired_with_a_report(abc, state, message, repair):
    area, signals = abc
    before = snapshot(area)
    if repair is None or isinstance(repair, str):
        with pytest.raises(ValueError, match=repair or message):
            area.restoreState(state, factory=pane, repair=True)
        assert snapshot(area) == before and signals.events == []
        return
    expected, keys = repair
    taken, report = area.restoreState(state, factory=pane, repair=True)
    assert [(r["path"], r["action"]) for r in report] == expected
    assert all(isinstance(r["problem"], str) and r["problem"] for r in report)
    assert [p.objectName() for p in taken] == [k for k in "abc" if k not in keys]
    assert sorted(names(area.panes())) == sorted(keys)
    assert sorted(keys_of(saved(area)["tree"])) == sorted(keys)
    # What was repaired restores strictly, and saves back the same.
    state = area.saveState()
    area.restoreState(state)
    assert area.saveState() == state


def test_a_repair_of_a_sound_state_reports_nothing(abc):
    area, signals = abc
    taken, report = area.restoreState(copy.deepcopy(GOOD), factory=pane, repair=True)
    assert report == [] and names(taken) == ["b"]
    assert area.saveState() == GOOD


FACTORY_ANSWERS = [
    ("the key", TypeError, r"^factory\('x'\) answered str, not a QWidget$"),
    ("an error", ZeroDivisionError, "division by zero"),
    ("the area", ValueError, r"^factory\('x'\) answered the PaneArea or a widget that contains it$"),
    ("its window", ValueError, r"^factory\('x'\) answered the PaneArea or a widget that contains it$"),
    ("pane a", ValueError, r"^factory\('x'\) answered a pane that the state already places$"),
    ("the root splitter", ValueError, r"^factory\('x'\) answered a widget that is already in the PaneArea$"),
    ("a splitter", TypeError, r"^factory\('x'\) answered a QSplitter; a pane must not be a splitter$"),
]


@pytest.mark.parametrize("answer, error, message", FACTORY_ANSWERS, ids=[row[0] for row in FACTORY_ANSWERS])
@pytest.mark.parametrize("repair", [False, True], ids=["strict", "repair"])
def test_a_refused_factory_answer(abc, qtbot, answer, error, message, repair):
    """Strict, nothing changes; repairing, the pane is a placeholder, and the
    problem is in the report."""
    area, signals = abc
    window = QSplitter()
    qtbot.addWidget(window)
    if answer == "its window":
        window.addWidget(area)
    made = []

    def factory(key):
        if key == "c":  # made and thrown away when the restore is refused
            made.append(pane(key))
            return made[-1]
        return {
            "the key": lambda: key, "an error": lambda: 1 / 0, "the area": lambda: area, "its window": lambda: window,
            "pane a": lambda: area.panes()[0], "the root splitter": lambda: area._root, "a splitter": QSplitter,
        }[answer]()

    state = saved_state(split("horizontal", [5000, 5000], leaf("a"), split("vertical", [2500, 7500], leaf("c"), leaf("x"))),
                   current="a")
    area.panes()[2].setObjectName("other")
    before = snapshot(area)
    shown = windows()
    if not repair:
        with pytest.raises(error, match=message):
            area.restoreState(state, factory=factory)
        assert snapshot(area) == before and signals.events == []
        assert made[0].parent() is None and not made[0].isVisible()
    else:
        taken, report = area.restoreState(state, factory=factory, repair=True)
        assert [(r["path"], r["action"]) for r in report] == [("tree.children[1].children[1].pane",
                                                               "left a placeholder")]
        if answer == "an error":
            assert report[0]["problem"] == "factory(...) raised ZeroDivisionError: division by zero"
        else:
            assert report[0]["problem"] == message.strip("^$").replace("\\", "")
        assert area.placeholders() == ["x"] and names(area.panes()) == ["a", "c", "x"]
        assert area.saveState() == state
    settle()
    assert windows() == shown  # nothing the factory made became a window
    area.setParent(None)  # the area outlives the window, for qtbot to close it


def test_ambiguous_keys_in_the_area(abc):
    area, signals = abc
    area.panes()[2].setObjectName("a")
    before = snapshot(area)
    with pytest.raises(ValueError, match=r"^Two panes of the area have the key 'a'$"):
        area.restoreState(copy.deepcopy(GOOD), factory=pane)
    assert snapshot(area) == before and signals.events == []
    first = area.panes()[0]
    taken, report = area.restoreState(copy.deepcopy(GOOD), factory=pane, repair=True)
    assert report == [{"path": "tree.children[0].pane", "problem": "two panes of the area have the key 'a'",
                       "action": "took the first of them"}]
    assert area.panes()[0] is first and names(taken) == ["b", "a"]


def test_restore_into_an_area_with_other_panes(abc):
    area, signals = abc
    a, b, c = area.panes()
    made = {}

    def factory(key):
        made[key] = pane(key)
        return made[key]

    state = saved_state(split("vertical", [2500, 7500], leaf("x"), split("horizontal", [6000, 4000], leaf("c"), leaf("y"))))
    out = area.restoreState(state, factory=factory)
    settle()
    assert out == [a, b]
    for taken in out:
        assert Melko.isValid(taken) and taken.parent() is None and not taken.isVisible()
    assert shape(area._root) == ("V", ["x", ("H", ["c", "y"])])
    assert area.panes() == [made["x"], c, made["y"]]
    assert all(p.isVisible() for p in area.panes())
    root, inner = sizes(area._root)
    assert_sizes_close([root, inner], [[sum(root) // 4, sum(root) * 3 // 4], [sum(inner) * 3 // 5, sum(inner) * 2 // 5]])
    # One batch, once the layout stands.
    assert signals.named() == [("removed", "a"), ("removed", "b"), ("added", "x"), ("added", "y"), ("layout",)]


def test_restore_emits_once_the_layout_stands(abc):
    area, signals = abc
    seen = []
    area.layoutChanged.connect(lambda: seen.append((shape(area._root), area.panes())))
    area.restoreState(saved_state(split("vertical", [1000, 9000], leaf("c"), split("horizontal", [3000, 7000], leaf("b"),
                                                                               leaf("a")))))
    assert seen == [(("V", ["c", ("H", ["b", "a"])]), area.panes())]
    assert signals.named() == [("layout",)]


def test_restore_of_a_single_pane(abc):
    area, signals = abc
    a, b, c = area.panes()
    assert area.restoreState(saved_state(leaf("b"))) == [a, c]
    assert area._root is b and area.layout().indexOf(b) == 0
    assert signals.named() == [("removed", "a"), ("removed", "c"), ("layout",)]


def test_restore_of_a_deep_chain(make_area):
    """A chain of splits in one direction, 40 deep, round trips."""
    area = make_area(pane("p0"), size=(900, 900))
    last = area.panes()[0]
    for i in range(1, 41):
        nxt = pane("p%d" % i)
        (area.splitRight if i % 2 else area.splitDown)(last, nxt)
        last = nxt
    settle()
    state = saved(area)
    fresh = make_area(pane("p0"), size=(900, 900))
    fresh.restoreState(json.loads(json.dumps(state)), factory=pane)
    assert shape(fresh._root) == shape(area._root)
    assert fresh.saveState() == state
    settle()
    assert fresh.saveState() == state and sizes(fresh._root) == sizes(area._root)


def test_a_state_at_the_depth_limit_is_restored(abc):
    area, signals = abc
    area.restoreState(saved_state(chain(64)), factory=pane)
    assert len(area.panes()) == 65
    with pytest.raises(ValueError, match="more than 64 deep"):
        area.restoreState(saved_state(split("horizontal", [1, 9999], chain(64, "z"), leaf("y"))))


def test_restore_unmaximizes_first(abc):
    area, signals = abc
    a, b, c = area.panes()
    area.setMaximized(c)
    area.restoreState(copy.deepcopy(GOOD), factory=pane)
    settle()
    assert area.maximizedPane() is None
    assert all(p.isVisible() for p in area.panes())


def test_the_maximised_and_the_current_pane_come_back(abc, make_area):
    area, signals = abc
    a, b, c = area.panes()
    area.resizePane(a, "right", 50)
    b.setFocus()
    settle()
    plain = saved(area)
    area.setMaximized(c)
    settle()
    state = saved(area)
    assert state == {**plain, "maximized": "c"}  # the sizes it hid

    fresh = make_area(pane("seed"))
    fresh.restoreState(state, factory=pane)
    settle()
    assert fresh.maximizedPane().objectName() == "c" and fresh.currentPane().objectName() == "b"
    assert [p.isVisible() for p in fresh.panes()] == [False, False, True]
    assert fresh.saveState() == state
    fresh.setMaximized(None)
    settle()
    assert fresh.saveState() == plain


def test_the_focus_follows_the_current_pane_only_from_inside_the_area(abc, qtbot):
    area, signals = abc
    a, b, c = area.panes()
    a.setFocus()
    settle()
    changes = []
    area.currentPaneChanged.connect(changes.append)
    area.restoreState(saved_state(GOOD["tree"], current="c"), factory=pane)
    settle()
    assert area.currentPane() is c and c.hasFocus() and changes == [c]

    outside = QtWidgets.QLineEdit()
    qtbot.addWidget(outside)
    outside.show()
    outside.activateWindow()
    outside.setFocus()
    settle()
    area.restoreState(saved_state(GOOD["tree"], current="a"), factory=pane)
    settle()
    assert area.currentPane() is a and not a.hasFocus()


def test_restored_splitters_never_collapse(abc):
    area, _ = abc
    area.restoreState(copy.deepcopy(GOOD), factory=pane)
    assert all(not s.childrenCollapsible() for s in splitters(area._root))
    assert len(splitters(area._root)) == 2
    assert area._root.orientation() == Qt.Orientation.Horizontal
    assert area._root.widget(1).orientation() == Qt.Orientation.Vertical


class Shifty(list):
    """A list that iterates otherwise than its length says."""

    def __iter__(self):
        return iter(list.__getitem__(self, slice(0, 1)))


@pytest.mark.parametrize("field", ["children", "sizes"])
def test_a_list_subclass_is_read_as_it_iterates(abc, field):
    area, signals = abc
    state = copy.deepcopy(GOOD)
    state["tree"][field] = Shifty(state["tree"][field])
    before = snapshot(area)
    with pytest.raises(ValueError, match=r"^tree\.%s: expected 2 .*got 1$" % field if field == "sizes"
                       else r"^tree\.children: expected two nodes, got 1$"):
        area.restoreState(state, factory=pane)
    assert snapshot(area) == before


def test_a_factory_that_takes_a_pane_out(abc):
    area, signals = abc
    a, b, c = area.panes()

    def factory(key):
        area.take(c)  # the application's code, run before the rebuild
        return pane(key)

    with pytest.raises(RuntimeError, match=r"^restoreState: the factory took a pane out of the area$"):
        area.restoreState(copy.deepcopy(GOOD), factory=factory)
    assert area.panes() == [a, b] and c.parent() is None


@pytest.mark.parametrize("seed", range(4))
def test_a_window_resize_keeps_the_proportions(make_area, seed):
    """Shrunk to its minimum and grown back, a layout restored into a fresh
    area has its pixels back within one, and saves the same state."""
    rng = random.Random(seed)
    source = make_area(pane("p1"), size=(900, 700))
    random_layout(source, rng, rng.randint(3, 10))
    state = source.saveState()
    area = make_area(pane("seed"), size=(900, 700))
    area.restoreState(state, factory=pane)
    settle()
    before = sizes(area._root)
    area.window().resize(area.window().minimumSizeHint())
    settle()
    area.window().resize(900, 700)
    settle()
    assert_sizes_close(sizes(area._root), before)
    assert area.saveState() == state


# -- placeholders ----------------------------------------------------------------------------------


def test_placeholders_stand_for_panes_not_made_yet(abc):
    area, signals = abc
    opened = []
    area.placeholdersChanged.connect(opened.append)
    state = copy.deepcopy(GOOD)
    area.restoreState(state, factory=lambda key: None)
    settle()
    assert area.placeholders() == ["x"] and opened == [["x"]]
    holder = area.panes()[2]
    assert isinstance(holder, QtWidgets.QLabel) and holder.text() == "x" and holder.isVisible()
    assert area.saveState() == state and area.saveState(key=lambda p: "k" + p.objectName())["tree"]["children"][1][
        "children"][1] == {"pane": "x"}
    # Restored again, the placeholder stays; the factory is asked again.
    asked = []
    area.restoreState(state, factory=lambda key: asked.append(key))
    assert area.panes()[2] is holder and asked == ["x"] and opened == [["x"]]
    assert area.restoreState(state) == []

    x = pane("x2")
    area.resizePane(area.panes()[1], "down", 40)
    settle()
    signals.clear()
    before = sizes(area._root)
    area.fillPlaceholder("x", x)
    settle()
    assert area.panes()[2] is x and x.isVisible() and sizes(area._root) == before
    assert not Melko.isValid(holder) or holder.parent() is None
    assert area.placeholders() == [] and opened == [["x"], []]
    assert signals.named() == [("removed", "x"), ("added", "x2"), ("layout",)]


def test_a_placeholder_at_the_root_and_maximised(abc):
    area, signals = abc
    area.restoreState(saved_state(leaf("p")), factory=lambda key: None)
    assert area.placeholders() == ["p"] and area._root.objectName() == "p"
    p = pane("p")
    area.fillPlaceholder("p", p)
    assert area._root is p and area.layout().indexOf(p) == 0 and area.placeholders() == []

    area.restoreState(saved_state(GOOD["tree"], maximized="x"), factory=lambda key: None if key == "x" else pane(key))
    area.fillPlaceholder("x", pane("x"))
    settle()
    assert area.maximizedPane().objectName() == "x" and area.maximizedPane().isVisible()


@pytest.mark.parametrize("key, widget, error, message", [
    ("zz", "new", ValueError, r"^No placeholder of the area has the key 'zz'$"),
    ("x", "a", ValueError, r"^Cannot fill the placeholder of 'x' with a widget that is already in the PaneArea$"),
    ("x", "area", ValueError, r"^Cannot fill the placeholder of 'x' with the PaneArea or a widget that contains it$"),
    ("x", "splitter", TypeError, r"^Cannot fill the placeholder of 'x' with a QSplitter; a pane must not be a splitter$"),
])
def test_fill_placeholder_refuses(abc, key, widget, error, message):
    area, signals = abc
    area.restoreState(copy.deepcopy(GOOD), factory=lambda k: None if k == "x" else pane(k))
    signals.clear()
    before = snapshot(area)
    given = {"new": pane("n"), "a": area.panes()[0], "area": area, "splitter": QSplitter()}[widget]
    with pytest.raises(error, match=message):
        area.fillPlaceholder(key, given)
    assert snapshot(area) == before and signals.events == [] and area.placeholders() == ["x"]


def test_no_factory_repairing_leaves_placeholders(abc):
    area, signals = abc
    taken, report = area.restoreState(copy.deepcopy(GOOD), repair=True)
    assert report == [{"path": "tree.children[1].children[1].pane",
                       "problem": "no pane of the area has the key, and no factory was given",
                       "action": "left a placeholder"}]
    assert area.placeholders() == ["x"]


# -- any data at all ------------------------------------------------------------------------

from hypothesis import assume, HealthCheck, given, settings  # noqa: E402
from hypothesis import strategies as st  # noqa: E402

SCALARS = st.one_of(st.none(), st.booleans(), st.integers(-2, 2**40), st.floats(allow_nan=True),
                    st.sampled_from(["a", "b", "c", "x", "", "horizontal", "vertical", "pane", "sizes"]))
JSONISH = st.recursive(SCALARS, lambda inner: st.one_of(
    st.lists(inner, max_size=3),
    st.dictionaries(st.sampled_from(["pane", "orientation", "sizes", "children", "version", "tree", "z"]), inner,
                    max_size=4)), max_leaves=12)
NODES = st.recursive(
    st.one_of(st.builds(leaf, st.sampled_from(["a", "b", "c", "x", "y"])), JSONISH),
    lambda inner: st.builds(lambda o, s, cs: {"orientation": o, "sizes": s, "children": cs},
                            st.sampled_from(["horizontal", "vertical", "diagonal"]),
                            st.one_of(st.lists(st.integers(0, 10000), min_size=2, max_size=2),
                                      st.just([5000, 5000]), JSONISH),
                            st.lists(inner, min_size=1, max_size=3)),
    max_leaves=6)
KEYS = st.one_of(st.none(), st.sampled_from(["a", "b", "x", "zz"]))
STATES = st.one_of(
    JSONISH,
    st.builds(lambda v, t: {"version": v, "tree": t}, st.sampled_from([1, 1, 2, 3, "1"]), NODES),
    st.builds(lambda t, c, m: {"version": 2, "tree": t, "current": c, "maximized": m}, NODES, KEYS, KEYS))


@settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(state=STATES, repair=st.booleans())
def test_any_data_is_restored_or_refused_with_nothing_changed(abc, state, repair):
    area, signals = abc
    before = snapshot(area)
    signals.clear()
    try:
        out = area.restoreState(state, factory=pane, repair=repair)
    except ValueError:
        assert snapshot(area) == before and signals.events == []
        return
    after = saved(area)
    if not repair:
        assert keys_of(after["tree"]) == keys_of(json.loads(json.dumps(state))["tree"])
    else:
        assert isinstance(out, tuple) and all(set(r) == {"path", "problem", "action"} for r in out[1])
    area.restoreState(copy.deepcopy(GOOD), factory=pane)


@st.composite
def valid_states(draw, version=2):
    """A valid state of up to 10 panes, nested no deeper than Qt can give
    every pane a size of its own in the area (shares or pixels that Qt
    cannot give come back as those it gave)."""
    count = draw(st.integers(1, 10))
    keys = iter(draw(st.permutations(["k%d" % i for i in range(count)])))

    def node(n, depth):
        if n == 1:
            return leaf(next(keys))
        first = draw(st.integers(max(1, n // 2 - 1), min(n - 1, n // 2 + 1)))
        orientation = draw(st.sampled_from(["horizontal", "vertical"]))
        if version == 1:
            sizes = [draw(st.integers(200, 2000)), draw(st.integers(200, 2000))]
        else:
            a = draw(st.integers(1500, 8500))
            sizes = [a, 10000 - a]
        return split(orientation, sizes, node(first, depth + 1), node(n - first, depth + 1))

    tree = node(count, 0)
    if version == 1:
        return {"version": 1, "tree": tree}
    panes = keys_of(tree)
    return saved_state(tree, draw(st.sampled_from([None] + panes)), draw(st.sampled_from([None] + panes)))


def room_for_every_pane(node, width, height, least=24):
    """Whether each pane of ``node``, laid out in width x height pixels,
    gets at least ``least`` pixels each way (handles taken off), as the
    shares ask: a share Qt cannot give comes back as the one it gave."""
    if "pane" in node:
        return width >= least and height >= least
    across = node["orientation"] == "horizontal"
    extent = (width if across else height) - 8 * (len(node["children"]) - 1)
    for share, child in zip(node["sizes"], node["children"]):
        part = extent * share / 10000
        if not room_for_every_pane(child, part if across else width, height if across else part, least):
            return False
    return True


@settings(max_examples=60, deadline=None,
          suppress_health_check=[HealthCheck.function_scoped_fixture, HealthCheck.filter_too_much])
@given(state=valid_states())
def test_a_valid_state_comes_back_exactly(make_area, state):
    assume(room_for_every_pane(state["tree"], 1200, 1000))
    area = make_area(QtWidgets.QWidget(), size=(1200, 1000))
    area.restoreState(copy.deepcopy(state), factory=plain_pane)
    VALIDATOR.validate(state)
    assert area.saveState() == state
    settle()
    assert area.saveState() == state
    area.close()


def plain_pane(key):
    widget = QtWidgets.QWidget()
    widget.setObjectName(key)
    return widget


@settings(max_examples=40, deadline=None,
          suppress_health_check=[HealthCheck.function_scoped_fixture, HealthCheck.filter_too_much])
@given(state=valid_states(version=1))
def test_a_version_1_state_migrates_as_the_format_says(make_area, state):
    assume(room_for_every_pane(migrated(state)["tree"], 1200, 1000))
    area = make_area(QtWidgets.QWidget(), size=(1200, 1000))
    area.restoreState(copy.deepcopy(state), factory=plain_pane)
    settle()
    assert saved(area) == {**migrated(state), "current": None}
    area.close()


def test_its_own_attributes_changed_by_other_code_do_no_harm(abc):
    """What the area keeps of its last restore is plain Python data that
    other code can change; saveState falls back to what the splitters say."""
    area, signals = abc
    area.restoreState(copy.deepcopy(GOOD), factory=lambda key: None if key == "x" else pane(key))
    state = area.saveState()
    area._shares = {1: "junk", 2: (None, [1]), 3: (area._root, [2**70, -1])}
    area._placeholders = {5: area.panes()[2], "": area.panes()[0]}
    mangled = area.saveState()
    assert keys_of(mangled["tree"]) == ["a", "c", "x"]  # the placeholder's key: its object name now
    assert mangled["tree"]["sizes"] == shares_of(area._root.sizes())
    area._placeholders = {"x": area.panes()[2]}
    area.setMaximized(area.panes()[1])
    kept = area._maximizeSizes
    area._maximizeSizes = [(area._root, [2**70, 3])]
    VALIDATOR.validate(area.saveState())
    area._maximizeSizes = kept
    area.setMaximized(None)
    assert area.saveState() == state
