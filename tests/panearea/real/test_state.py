"""saveState and restoreState: the layout as plain data, and back."""

import copy
import json
import random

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

from Melko import QSplitter, Qt

METHODS = ("splitRight", "splitLeft", "splitDown", "splitUp")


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
    state = source.saveState()
    text = json.dumps(state)

    # A fresh area, as at the next start: one pane of its own, the others made.
    seed_pane = pane("seed")
    target = make_area(seed_pane, size=(900, 700))
    made = []
    out = target.restoreState(json.loads(text), factory=lambda key: made.append(key) or pane(key))
    settle()
    assert out == [seed_pane] and seed_pane.parent() is None and Melko.isValid(seed_pane)
    assert sorted(made) == sorted(names(source.panes()))
    assert shape(target._root) == shape(source._root)
    assert_sizes_close(sizes(target._root), sizes(source._root))
    assert_states_close(target.saveState(), state)

    # The same area, its sizes changed, restores its own panes in place.
    before = source.panes()
    source.equalize()
    source.splitRight(before[-1], pane("extra"))
    settle()
    out = source.restoreState(json.loads(text))
    settle()
    assert names(out) == ["extra"]
    assert source.panes() == before
    assert_states_close(source.saveState(), state)


def assert_states_close(actual, expected):
    """The same tree and keys, sizes within a pixel."""
    assert shape_of_state(actual["tree"]) == shape_of_state(expected["tree"])
    assert_sizes_close(sizes_of_state(actual["tree"]), sizes_of_state(expected["tree"]))


def shape_of_state(node):
    if "pane" in node:
        return node["pane"]
    return (node["orientation"], [shape_of_state(child) for child in node["children"]])


def sizes_of_state(node):
    if "pane" in node:
        return []
    return [node["sizes"]] + [s for child in node["children"] for s in sizes_of_state(child)]


def test_state_format(quad):
    area, a, b, c, d = quad
    state = area.saveState()
    width, height = sum(area._root.sizes()), sum(area._root.widget(0).sizes())
    assert state["version"] == 1 and list(state) == ["version", "tree"]
    tree = state["tree"]
    assert list(tree) == ["orientation", "sizes", "children"]
    assert tree["orientation"] == "horizontal" and sum(tree["sizes"]) == width
    left, right = tree["children"]
    assert left["orientation"] == "vertical" and sum(left["sizes"]) == height
    assert left["children"] == [{"pane": "a"}, {"pane": "b"}]
    assert right["children"] == [{"pane": "c"}, {"pane": "d"}]
    assert json.loads(json.dumps(state)) == state


def test_key_function(quad):
    area, a, b, c, d = quad
    keys = {a: "left-top", b: "left-bottom", c: "right-top", d: "right-bottom"}
    state = area.saveState(key=keys.get)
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


# -- refused states: nothing changes -----------------------------------------------


def leaf(key):
    return {"pane": key}


def split(orientation, sizes, *children):
    return {"orientation": orientation, "sizes": list(sizes), "children": list(children)}


GOOD = {"version": 1, "tree": split("horizontal", [400, 396], leaf("a"), split("vertical", [300, 296], leaf("c"),
                                                                                leaf("x")))}


def changed(path, value):
    """GOOD with the value at ``path`` (keys and indices) replaced; a value of
    DELETE removes that key."""
    state = copy.deepcopy(GOOD)
    node = state
    for step in path[:-1]:
        node = node[step]
    if value is DELETE:
        del node[path[-1]]
    else:
        node[path[-1]] = value
    return state


DELETE = object()
C1 = ("tree", "children", 1)

REFUSED = [
    ("not a dict", [GOOD], r"^state: expected a dict, got list$"),
    ("no version", changed(("version",), DELETE), r"^state: missing 'version'$"),
    ("wrong version", changed(("version",), 2), r"^version: expected 1, got 2$"),
    ("version as text", changed(("version",), "1"), r"^version: expected 1, got '1'$"),
    ("version as bool", changed(("version",), True), r"^version: expected 1, got True$"),
    ("unknown top-level key", changed(("extra",), 0), r"^state: unexpected key 'extra'$"),
    ("no tree", changed(("tree",), DELETE), r"^state: missing 'tree'$"),
    ("tree not a dict", changed(("tree",), []), r"^tree: expected a dict \(a pane or a splitter\), got list$"),
    ("unknown orientation", changed(C1 + ("orientation",), "diagonal"),
     r"^tree\.children\[1\]\.orientation: expected 'horizontal' or 'vertical', got 'diagonal'$"),
    ("sizes too long", changed(C1 + ("sizes",), [1, 2, 3]),
     r"^tree\.children\[1\]\.sizes: expected 2 sizes, one per child, got 3$"),
    ("sizes too short", changed(("tree", "sizes"), [800]), r"^tree\.sizes: expected 2 sizes, one per child, got 1$"),
    ("sizes not a list", changed(("tree", "sizes"), "400,396"), r"^tree\.sizes: expected a list of two ints, got str$"),
    ("negative size", changed(C1 + ("sizes",), [300, -1]),
     r"^tree\.children\[1\]\.sizes\[1\]: expected an int from 0 to 16777215, got -1$"),
    ("size too large", changed(("tree", "sizes"), [2**40, 1]), r"^tree\.sizes\[0\]: expected an int from 0"),
    ("float size", changed(("tree", "sizes"), [400.0, 396]), r"^tree\.sizes\[0\]: expected an int .* got 400\.0$"),
    ("bool size", changed(("tree", "sizes"), [True, 396]), r"^tree\.sizes\[0\]: .* got True$"),
    ("three children", changed(C1 + ("children",), [leaf("c"), leaf("x"), leaf("y")]),
     r"^tree\.children\[1\]\.children: expected two nodes, got 3$"),
    ("one child", changed(("tree", "children"), [leaf("a")]), r"^tree\.children: expected two nodes, got 1$"),
    ("missing children", changed(C1 + ("children",), DELETE), r"^tree\.children\[1\]: missing 'children'$"),
    ("pane and splitter in one", changed(("tree", "children", 0, "sizes"), [1, 1]),
     r"^tree\.children\[0\]: unexpected key 'sizes'$"),
    ("neither pane nor splitter", changed(("tree", "children", 0), {}), r"^tree\.children\[0\]: missing 'orientation'$"),
    ("empty key", changed(C1 + ("children", 0, "pane"), ""),
     r"^tree\.children\[1\]\.children\[0\]\.pane: expected a non-empty str, got ''$"),
    ("key not a str", changed(C1 + ("children", 0, "pane"), 5),
     r"^tree\.children\[1\]\.children\[0\]\.pane: expected a non-empty str, got 5$"),
    ("duplicate keys", changed(C1 + ("children", 1, "pane"), "a"),
     r"^tree\.children\[1\]\.children\[1\]\.pane: the key 'a' is also the key of tree\.children\[0\]\.pane$"),
    ("missing factory", changed(C1 + ("children", 0, "pane"), "zz"),
     r"^No pane of the area has the keys 'zz', 'x', and no factory was given$"),
]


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
    return shape(area._root), sizes(area._root), panes, [p.parent() for p in panes], [p.isVisible() for p in panes]


@pytest.mark.parametrize("state, message", [row[1:] for row in REFUSED], ids=[row[0] for row in REFUSED])
def test_refused_state_changes_nothing(abc, state, message):
    area, signals = abc
    before = snapshot(area)
    asked = []
    # Validation comes first: not even the factory is asked.
    factory = None if "factory" in message else asked.append
    with pytest.raises(ValueError, match=message):
        area.restoreState(state, factory=factory)
    settle()
    assert snapshot(area) == before
    assert asked == [] and signals.events == []


@pytest.mark.parametrize(
    "answer, error, message",
    [
        ("the key", TypeError, r"^factory\('x'\) answered str, not a QWidget$"),
        ("an error", ZeroDivisionError, "division by zero"),
        ("the area", ValueError, r"^factory\('x'\) answered the PaneArea or a widget that contains it$"),
        ("its window", ValueError, r"^factory\('x'\) answered the PaneArea or a widget that contains it$"),
        ("pane a", ValueError, r"^factory\('x'\) answered a pane that the state already places$"),
        ("the root splitter", ValueError,
         r"^factory\('x'\) answered a widget that is already in the PaneArea$"),
    ],
)
def test_refused_factory_answer_changes_nothing(abc, qtbot, answer, error, message):
    area, signals = abc
    window = QSplitter()
    qtbot.addWidget(window)
    if answer == "its window":
        window.addWidget(area)
    answers = {
        "the key": lambda key: key,
        "an error": lambda key: 1 / 0,
        "the area": lambda key: area,
        "its window": lambda key: window,
        "pane a": lambda key: area.panes()[0],
        "the root splitter": lambda key: area._root,
    }
    before = snapshot(area)
    with pytest.raises(error, match=message):
        area.restoreState(GOOD, factory=answers[answer])
    assert snapshot(area) == before and signals.events == []
    area.setParent(None)  # the area outlives the window, for qtbot to close it


def test_ambiguous_keys_in_the_area_are_refused(abc):
    area, signals = abc
    area.panes()[2].setObjectName("a")
    before = snapshot(area)
    with pytest.raises(ValueError, match=r"^Two panes of the area have the key 'a'$"):
        area.restoreState(GOOD, factory=pane)
    assert snapshot(area) == before and signals.events == []


def test_restore_into_an_area_with_other_panes(abc):
    area, signals = abc
    a, b, c = area.panes()
    made = {}

    def factory(key):
        made[key] = pane(key)
        return made[key]

    state = {"version": 1, "tree": split("vertical", [200, 396], leaf("x"),
                                         split("horizontal", [500, 296], leaf("c"), leaf("y")))}
    out = area.restoreState(state, factory=factory)
    settle()
    assert out == [a, b]
    for taken in out:
        assert Melko.isValid(taken) and taken.parent() is None and not taken.isVisible()
    assert shape(area._root) == ("V", ["x", ("H", ["c", "y"])])
    assert area.panes() == [made["x"], c, made["y"]]
    assert all(p.isVisible() for p in area.panes())
    assert_sizes_close(sizes(area._root), [[200, 396], [500, 296]])
    # One batch, once the layout stands.
    assert signals.named() == [("removed", "a"), ("removed", "b"), ("added", "x"), ("added", "y"), ("layout",)]


def test_restore_emits_once_the_layout_stands(abc):
    area, signals = abc
    seen = []
    area.layoutChanged.connect(lambda: seen.append((shape(area._root), area.panes())))
    state = {"version": 1, "tree": split("vertical", [100, 496], leaf("c"),
                                         split("horizontal", [300, 496], leaf("b"), leaf("a")))}
    area.restoreState(state)
    assert seen == [(("V", ["c", ("H", ["b", "a"])]), area.panes())]
    assert signals.named() == [("layout",)]


def test_restore_of_a_single_pane(abc):
    area, signals = abc
    a, b, c = area.panes()
    assert area.restoreState({"version": 1, "tree": leaf("b")}) == [a, c]
    assert area._root is b and area.layout().itemAt(0).widget() is b
    assert signals.named() == [("removed", "a"), ("removed", "c"), ("layout",)]


def test_restore_of_a_deep_chain(make_area):
    """A chain of splits in one direction, 40 deep, round trips."""
    area = make_area(pane("p0"), size=(900, 900))
    last = area.panes()[0]
    for i in range(1, 41):
        nxt = pane("p%d" % i)
        (area.splitRight if i % 2 else area.splitDown)(last, nxt)
        last = nxt
    state = area.saveState()
    fresh = make_area(pane("p0"), size=(900, 900))
    fresh.restoreState(json.loads(json.dumps(state)), factory=pane)
    assert shape(fresh._root) == shape(area._root)


def chain(depth, last="a"):
    """Splitters nested `depth` deep down their first child; the deepest pane
    is `last`."""
    node = leaf(last)
    for i in range(depth):
        node = split("vertical", [1, 1], node, leaf("k%d" % i))
    return node


def test_a_state_deeper_than_the_limit_is_refused_with_a_short_message(abc):
    area, signals = abc
    node = chain(100000)
    before = snapshot(area)
    with pytest.raises(ValueError) as refused:
        area.restoreState({"version": 1, "tree": node})
    assert str(refused.value) == ("tree.children[0].children[0].children[0](...58 more...).children[0].children[0]"
                                  ".children[0]: splitters nested more than 64 deep; a layout may nest at most 64")
    assert snapshot(area) == before


def test_a_state_at_the_depth_limit_is_restored(abc):
    area, signals = abc
    state = {"version": 1, "tree": chain(64)}
    area.restoreState(state, factory=pane)
    assert len(area.panes()) == 65
    with pytest.raises(ValueError, match="more than 64 deep"):
        area.restoreState({"version": 1, "tree": split("horizontal", [1, 1], chain(64, "z"), leaf("y"))})


@pytest.mark.parametrize("where, message", [
    ("itself", r"^tree\.children\[1\]: the same dict as tree; a layout is a tree, each node in one place$"),
    ("a sibling", r"^tree\.children\[1\]: the same dict as tree\.children\[0\]; a layout is a tree"),
])
def test_a_state_that_holds_a_node_twice_is_refused_at_once(abc, where, message):
    area, signals = abc
    node = split("vertical", [1, 1], split("horizontal", [1, 1], leaf("a"), leaf("b")), None)
    node["children"][1] = node if where == "itself" else node["children"][0]
    before = snapshot(area)
    with pytest.raises(ValueError, match=message):
        area.restoreState({"version": 1, "tree": node}, factory=pane)
    assert snapshot(area) == before


def test_restore_unmaximizes_first(abc):
    area, signals = abc
    a, b, c = area.panes()
    area.setMaximized(c)
    area.restoreState(GOOD, factory=pane)
    settle()
    assert area.maximizedPane() is None
    assert all(p.isVisible() for p in area.panes())


def test_save_while_maximized_saves_the_kept_layout(abc):
    area, signals = abc
    state = area.saveState()
    area.setMaximized(area.panes()[1])
    settle()
    assert area.saveState() == state


def test_restored_splitters_never_collapse(abc):
    area, _ = abc
    area.restoreState(GOOD, factory=pane)
    assert all(not s.childrenCollapsible() for s in splitters(area._root))
    assert len(splitters(area._root)) == 2


def test_restore_with_the_orientation_of_the_state(abc):
    area, _ = abc
    area.restoreState(GOOD, factory=pane)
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
        area.restoreState(GOOD, factory=factory)
    assert area.panes() == [a, b] and c.parent() is None


# -- any data at all ------------------------------------------------------------------------

from hypothesis import HealthCheck, given, settings  # noqa: E402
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
                            st.one_of(st.lists(st.integers(0, 900), min_size=2, max_size=2), JSONISH),
                            st.lists(inner, min_size=1, max_size=3)),
    max_leaves=6)
STATES = st.one_of(JSONISH, st.builds(lambda v, t: {"version": v, "tree": t}, st.sampled_from([1, 1, 1, 2, "1"]), NODES))


@settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(state=STATES)
def test_any_data_is_restored_or_refused_with_nothing_changed(abc, state):
    area, signals = abc
    before = snapshot(area)
    signals.clear()
    try:
        area.restoreState(state, factory=pane)
    except ValueError:
        assert snapshot(area) == before and signals.events == []
        return
    keys = json.loads(json.dumps(state))["tree"]
    assert shape_of_state(area.saveState()["tree"]) == shape_of_state(keys)
    area.restoreState({"version": 1, "tree": split("horizontal", [400, 396], leaf("a"),
                                                  split("vertical", [300, 296], leaf("b"), leaf("c")))},
                      factory=pane)
