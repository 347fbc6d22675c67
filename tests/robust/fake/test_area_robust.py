"""PaneArea under the robustness checks of the other modules: fuzzed
arguments against the reference of the binding rules, and a misbehaving
binding (each binding operation of a method, one at a time, raises or
answers a wrong value). Never a crash, never a SystemError, never None
handed to a splitter nor a widget made its own ancestor; every exception
carries the called method's entry first and known lines only."""

import pytest
from hypothesis import given, settings

from support import fake
from support import fuzzcalls as F
from support import robustlib as R
from Orvex_Window.panearea import PaneArea

CLASSES = F.classes()
TYPE = fake.QEvent.Type


class World:
    """An area [A | [B / C]] in a window, a second area, and the hostile
    values, all in one pool that arguments are drawn from."""

    def __init__(self):
        a, b, c = fake.leaf("A"), fake.leaf("B"), fake.leaf("C")
        self.area = PaneArea(a, chrome=False)
        self.area.splitRight(a, b)
        self.area.splitDown(b, c)
        holder = fake.leaf("holder")
        self.area.setParent(holder)
        other = PaneArea(fake.leaf("O"), chrome=False)
        self.instances = {"PaneArea": [self.area, other]}
        self.pool = [
            self.area, other, a, b, c, self.area._root, b.fk_parent, holder, fake.leaf(), fake.H, fake.V,
            fake.splitter(fake.V), "left", "down", self.area.saveState(), {"version": 1, "tree": {"pane": "A"}},
            fake.QEvent(TYPE.ChildRemoved), fake.QEvent(TYPE.DeferredDelete), fake.QTimerEvent(1), str, len,
        ] + R.hostile_values()


def check_events():
    assert fake.STATE.none_to_splitter == 0, "the module handed None to a splitter"
    assert fake.STATE.parent_cycles == 0, "the module made a widget its own ancestor"


@settings(max_examples=R.scaled(1500))
@given(F.calls(R.PANEAREA_METHODS))
def test_fuzz_panearea_methods(c):
    world = World()
    fake.reset()
    f, args, names, values, expect, via_dict = F.prepare(
        CLASSES, world.pool, world.instances["PaneArea"], *c)
    outcome = F.make(f, args, names, values, via_dict)
    R.count("calls_fuzzed")
    R.check_outcome(expect, outcome, c[0], allow_missing_entry=R.known_fault_dict_keywords(expect, via_dict))
    check_events()


def valid(world):
    return F.area_valid_arguments(world.area, fake.leaf, fake.H, fake.QEvent(TYPE.ChildRemoved))


@pytest.mark.parametrize("m", [m for m in R.PANEAREA_METHODS if len(m.params) > 1], ids=repr)
def test_every_hostile_value_in_every_parameter(m):
    """Each hostile value in each parameter after self, by position and by
    keyword; the other parameters get valid values."""
    for j in range(len(m.params) - 1):
        for value in R.hostile_values():
            for by_keyword in (False, True):
                world = World()
                args = valid(world)
                fake.reset()
                F.call_with(CLASSES, world.area, m, args, j, value, by_keyword)
                check_events()


# -- a misbehaving binding ----------------------------------------------------------------

def small():
    with fake.quiet():
        a, b, c = fake.leaf("A"), fake.leaf("B"), fake.leaf("C")
        area = PaneArea(a, chrome=False)
        area.splitRight(a, b)
        area.splitDown(b, c)
        b.fk_parent.fk_sizes = [298, 299]
    return area, a, b, c


def maximized():
    area, a, b, c = small()
    with fake.quiet():
        area.setMaximized(c)
    return area, a, b, c


def s_init():
    a = fake.leaf("A")
    r = fake.splitter(fake.H, [a, fake.leaf("B")])
    return lambda: PaneArea(r, chrome=False)


def s(method, *args, fixture=small, **kw):
    """area.method(*args): an int picks that pane of A, B, C; "root" the root."""
    def make():
        area, *panes = fixture()
        pick = [panes[x] if isinstance(x, int) else area._root if x == "root" else x for x in args]
        return lambda: getattr(area, method)(*pick, **kw)
    return make


def s_restore(state_of):
    def make():
        area, a, b, c = small()
        state = state_of()
        made = {}

        def factory(key):
            made[key] = made.get(key) or fake.leaf(key)
            return made[key]
        return lambda: area.restoreState(state, factory=factory)
    return make


def swapped():
    return {"version": 1, "tree": {"orientation": "vertical", "sizes": [5, 7], "children": [
        {"pane": "C"}, {"orientation": "horizontal", "sizes": [3, 4], "children": [{"pane": "N"}, {"pane": "A"}]}]}}


def s_event(method, kind, watched):
    def make():
        area, a, b, c = small()
        event = fake.QEvent(kind)
        w = {"B": b, "T": b.fk_parent, "R": area._root}[watched]
        if method == "eventFilter":
            return lambda: area.eventFilter(w, event)
        return lambda: getattr(area, method)(event)
    return make


def s_collapse():
    area, a, b, c = small()
    with fake.quiet():
        b.setParent(None)  # its handle goes: the watch runs
    return lambda: area._collapseTimer.fk_fire()


def s_neighbour():
    area, a, b, c = small()
    with fake.quiet():
        for w, (x, y, width, h) in ((a, (0, 0, 300, 600)), (b.fk_parent, (304, 0, 300, 600)),
                                    (b, (0, 0, 300, 298)), (c, (0, 302, 300, 298))):
            w.fk_x, w.fk_y, w.fk_width, w.fk_height = x, y, width, h
    return lambda: area.neighbour(c, "left")


M = R.method
SCENARIOS = [
    ("PaneArea()", M("PaneArea", "__init__"), s_init),
    ("panes", M("PaneArea", "panes"), s("panes")),
    ("neighbour", M("PaneArea", "neighbour"), s_neighbour),
    ("saveState", M("PaneArea", "saveState"), s("saveState")),
    ("saveState maximised", M("PaneArea", "saveState"), s("saveState", fixture=maximized)),
    ("restoreState rebuilt", M("PaneArea", "restoreState"), s_restore(swapped)),
    ("restoreState one pane", M("PaneArea", "restoreState"),
     s_restore(lambda: {"version": 1, "tree": {"pane": "B"}})),
    ("equalize", M("PaneArea", "equalize"), s("equalize")),
    ("equalize pane", M("PaneArea", "equalize"), s("equalize", 1)),
    ("setMaximized", M("PaneArea", "setMaximized"), s("setMaximized", 2)),
    ("setMaximized other", M("PaneArea", "setMaximized"), s("setMaximized", 0, fixture=maximized)),
    ("setMaximized None", M("PaneArea", "setMaximized"), s("setMaximized", None, fixture=maximized)),
    ("take", M("PaneArea", "take"), s("take", 1)),
    ("take maximised", M("PaneArea", "take"), s("take", 0, fixture=maximized)),
    ("_insertSplitter", M("PaneArea", "_insertSplitter"),
     lambda: s("_insertSplitter", fake.V, 1, fake.leaf("N"), True)()),
    ("_refresh", M("PaneArea", "_refresh"), s("_refresh")),
    ("eventFilter child removed", M("PaneArea", "eventFilter"), s_event("eventFilter", TYPE.ChildRemoved, "T")),
    ("eventFilter deferred delete", M("PaneArea", "eventFilter"), s_event("eventFilter", TYPE.DeferredDelete, "B")),
    ("eventFilter deferred delete root", M("PaneArea", "eventFilter"),
     s_event("eventFilter", TYPE.DeferredDelete, "R")),
    ("collapse", M("PaneArea", "_collapseDue"), s_collapse),
    ("_findParentSplitter", M("PaneArea", "_findParentSplitter"), s("_findParentSplitter", "root", 2)),
    ("_cleanupSplitters", M("PaneArea", "_cleanupSplitters"), s("_cleanupSplitters", "root")),
    ("childEvent", M("PaneArea", "childEvent"), s_event("childEvent", TYPE.ChildRemoved, "B")),
]


@pytest.mark.parametrize("name,called,make", SCENARIOS, ids=[sc[0] for sc in SCENARIOS])
def test_each_binding_operation_raises(name, called, make):
    """The injected exception leaves the called method unchanged, with its
    entry first, only known lines, and only the fake's frames after the
    module's (the exact entries per call: tests/panearea_fake)."""
    log = R.record(make)
    assert log, "the scenario makes no binding call"
    for k, op in enumerate(log):
        call, outcome, fired, _ = R.inject(make, k)
        assert fired == op[0], (k, fired, op)
        assert isinstance(outcome, fake.Injected), "the injected exception was replaced: %r" % (outcome,)
        R.check_entries(outcome, called)
        assert R.raised_in(outcome, fake), R.frames(outcome)
        R.follow_up(call)
        check_events()


@pytest.mark.parametrize("name,called,make", SCENARIOS, ids=[sc[0] for sc in SCENARIOS])
def test_each_binding_operation_answers_wrong(name, called, make):
    R.each_operation_answers_wrong(called, make, R.wrong_fake_answers)
