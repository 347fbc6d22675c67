"""A misbehaving binding: every binding operation that a method makes, one
at a time, raises or answers a wrong value.

For each scenario (one call of one method on a fresh fixture) the binding
operations are first recorded; then each of them is made to fail in turn.
An injected exception must leave the called method unchanged, with the
called method's traceback entry first and, last among the module's entries,
the entry of the method that made the failing operation at the line of that
statement. A wrong answer must end in success or in an exception with proper
entries, never a SystemError; the module must not hand None to a splitter.
The module globals and psutil are attacked the same way.
"""

import math

import pytest

from support import fake
from support.messages import not_defined
from support import robustlib as R
from Orvex_Window import infoline, panetree

PaneTree = panetree.PaneTree

Injected = fake.Injected


# -- scenarios: (name, method, make) where make() builds a fresh fixture and
# answers the call to attack ----------------------------------------------------------

def tree_of(top):
    with fake.quiet():
        return PaneTree(top)


def s_init():
    a = fake.leaf()
    return lambda: PaneTree(a)


def s_refresh():
    t = tree_of(fake.splitter(fake.H, [fake.leaf(), fake.leaf()]))
    return t._refresh


def s_split(op, root_case, sizes=(300, 601)):
    def make():
        a, b, n = fake.leaf("A"), fake.leaf("B"), fake.leaf("N")
        if root_case:
            t = tree_of(a)
            return lambda: getattr(t, op)(a, n)
        r = fake.splitter(fake.H, [a, b])
        r.fk_sizes = list(sizes) if sizes is not None else None
        t = tree_of(r)
        return lambda: getattr(t, op)(b, n)
    return make


def s_split_across_windows():
    """The sibling check walks out of a window into its parent."""
    a, b = fake.leaf("A"), fake.leaf("B")
    t = tree_of(fake.splitter(fake.H, [a, b]))
    holder = fake.leaf("holder")
    t.setParent(holder)
    t.fk_window = True
    n = fake.leaf("N")
    return lambda: t.splitDown(b, n)


def s_split_root_splitter():
    r = fake.splitter(fake.V, [fake.leaf(), fake.leaf()])
    t = tree_of(r)
    n = fake.leaf()
    return lambda: t.splitUp(r, n)


def s_insert_splitter(before):
    a, b = fake.leaf("A"), fake.leaf("B")
    r = fake.splitter(fake.H, [a, b])
    t = tree_of(r)
    n = fake.leaf()
    return lambda: t._insertSplitter(fake.V, b, n, before=before)


def s_take(kind):
    def make():
        a, b, c = fake.leaf("A"), fake.leaf("B"), fake.leaf("C")
        if kind == "nested":
            s = fake.splitter(fake.V, [a, b])
            t = tree_of(fake.splitter(fake.H, [s, c]))
            return lambda: t.take(b)
        if kind == "root":
            t = tree_of(fake.splitter(fake.H, [a, b]))
            return lambda: t.take(a)
        if kind == "lonely":
            s = fake.splitter(fake.V, [a])
            t = tree_of(fake.splitter(fake.H, [s, c]))
            return lambda: t.take(a)
        if kind == "lonely-root":
            t = tree_of(fake.splitter(fake.H, [a]))
            return lambda: t.take(a)
        if kind == "splitter":
            s = fake.splitter(fake.V, [a, b])
            t = tree_of(fake.splitter(fake.H, [s, c]))
            return lambda: t.take(s)
        raise AssertionError(kind)
    return make


def s_cleanup(kind):
    def make():
        a, x = fake.leaf("A"), fake.leaf("X")
        if kind == "chain":
            r = fake.splitter(fake.H, [fake.splitter(fake.V, [fake.splitter(fake.H, [a])]), x])
        else:
            r = fake.splitter(fake.H, [a])
        t = tree_of(r)
        return lambda: t._cleanupSplitters(r)
    return make


def s_find():
    a, b, c, d = (fake.leaf(n) for n in "ABCD")
    r = fake.splitter(fake.H, [fake.splitter(fake.V, [a, b]), fake.splitter(fake.V, [c, d])])
    t = tree_of(r)
    return lambda: t._findParentSplitter(r, d)


def s_item(cls):
    def make():
        return lambda: cls("text", None, "tip", None, "id")
    return make


def s_memory():
    return lambda: infoline.MemoryStatus("mem")


def quiet_time_item():
    with fake.quiet():
        return infoline.TimeInfolineItem()


def s_set_interval():
    item = quiet_time_item()
    return lambda: item.setInterval(250)


def s_timer_event():
    with fake.quiet():
        item = infoline.MemoryStatus()
    return lambda: item.timerEvent(None)


M = R.method
SCENARIOS = [
    ("PaneTree()", M("PaneTree", "__init__"), s_init),
    ("_refresh", M("PaneTree", "_refresh"), s_refresh),
    ("splitRight nested", M("PaneTree", "splitRight"), s_split("splitRight", False)),
    ("splitLeft nested", M("PaneTree", "splitLeft"), s_split("splitLeft", False)),
    ("splitDown root", M("PaneTree", "splitDown"), s_split("splitDown", True)),
    ("splitUp root splitter", M("PaneTree", "splitUp"), s_split_root_splitter),
    ("splitRight sizes short", M("PaneTree", "splitRight"), s_split("splitRight", False, (300,))),
    ("splitRight sizes empty", M("PaneTree", "splitRight"), s_split("splitRight", False, ())),
    ("splitDown across windows", M("PaneTree", "splitDown"), s_split_across_windows),
    ("_insertSplitter before", M("PaneTree", "_insertSplitter"), lambda: s_insert_splitter(True)),
    ("_insertSplitter after", M("PaneTree", "_insertSplitter"), lambda: s_insert_splitter(False)),
    ("take nested", M("PaneTree", "take"), s_take("nested")),
    ("take root", M("PaneTree", "take"), s_take("root")),
    ("take lonely", M("PaneTree", "take"), s_take("lonely")),
    ("take lonely root", M("PaneTree", "take"), s_take("lonely-root")),
    ("take splitter", M("PaneTree", "take"), s_take("splitter")),
    ("_cleanupSplitters chain", M("PaneTree", "_cleanupSplitters"), s_cleanup("chain")),
    ("_cleanupSplitters root", M("PaneTree", "_cleanupSplitters"), s_cleanup("root")),
    ("_findParentSplitter", M("PaneTree", "_findParentSplitter"), s_find),
    ("InfolineItem()", M("InfolineItem", "__init__"), s_item(infoline.InfolineItem)),
    ("TimeInfolineItem()", M("TimeInfolineItem", "__init__"), s_item(infoline.TimeInfolineItem)),
    ("MemoryStatus()", M("MemoryStatus", "__init__"), s_memory),
    ("setInterval", M("TimeInfolineItem", "setInterval"), s_set_interval),
    ("timerEvent", M("MemoryStatus", "timerEvent"), s_timer_event),
]


@pytest.mark.parametrize("name,called,make", SCENARIOS, ids=[s[0] for s in SCENARIOS])
def test_each_binding_operation_raises(name, called, make):
    R.each_operation_raises(called, make, raised_where=fake)


@pytest.mark.parametrize("name,called,make", SCENARIOS, ids=[s[0] for s in SCENARIOS])
def test_each_binding_operation_answers_wrong(name, called, make):
    R.each_operation_answers_wrong(called, make, R.wrong_fake_answers)


# -- module globals -----------------------------------------------------------------------

GLOBALS = {
    panetree: ["QWidget", "QSplitter", "QHBox", "Qt"],
    infoline: ["QTimerEvent", "psutil"],
}


def hostile_globals():
    return [None, 5, object(), R.ClassRaises(), R.GetattrRaises(), R.BoolRaises(), type("Odd", (), {}),
            fake.QWidget]


@pytest.mark.parametrize("module,name", [(m, n) for m, ns in GLOBALS.items() for n in ns],
                         ids=lambda x: getattr(x, "__name__", x))
def test_module_globals_removed_or_replaced(module, name):
    original = module.__dict__[name]
    short = module.__name__.split(".")[-1]
    try:
        for replacement in [None] + hostile_globals():
            for sname, called, make in SCENARIOS:
                if called.module != short:
                    continue
                module.__dict__[name] = original  # fixtures are made with the real names
                call = make()
                if replacement is None:
                    del module.__dict__[name]
                else:
                    module.__dict__[name] = replacement
                outcome = R.run_call(call)
                R.count("faults_injected")
                if outcome is not None:
                    R.check_no_system_error(outcome)
                    R.check_entries(outcome, called)
                    if replacement is None and isinstance(outcome, NameError):
                        assert str(outcome) == not_defined(name)
    finally:
        module.__dict__[name] = original


# -- psutil ---------------------------------------------------------------------------------

class Info:
    def __init__(self, **kw):
        self.__dict__.update(kw)


class Div:
    """An rss whose true division answers ``value``."""

    def __init__(self, value):
        self.value = value

    def __truediv__(self, other):
        if isinstance(self.value, Exception):
            raise self.value
        return self.value


def fake_psutil(process=None, info=None):
    class Process:
        def __init__(self):
            if isinstance(process, Exception):
                raise process

        def memory_info(self):
            if isinstance(info, Exception):
                raise info
            return info

    mod = type(R)("psutil")
    mod.Process = Process
    return mod


PSUTIL_CASES = [
    ("Process raises", fake_psutil(process=Injected("no access")), Injected, None),
    ("memory_info raises", fake_psutil(info=Injected("gone")), Injected, None),
    ("no rss", fake_psutil(info=Info(vms=1)), AttributeError, None),
    ("rss str", fake_psutil(info=Info(rss="1MB")), TypeError, None),
    ("rss None", fake_psutil(info=Info(rss=None)), TypeError, None),
    ("rss nan", fake_psutil(info=Info(rss=float("nan"))), ValueError, None),
    ("rss inf", fake_psutil(info=Info(rss=float("inf"))), OverflowError, None),
    ("rss huge", fake_psutil(info=Info(rss=2**2000)), OverflowError, None),
    ("rss negative", fake_psutil(info=Info(rss=-5 * 1048576)), None, "-5MB"),
    ("rss float", fake_psutil(info=Info(rss=3.5 * 1048576)), None, "3MB"),
    ("rss bool", fake_psutil(info=Info(rss=True)), None, "0MB"),
    ("division tuple", fake_psutil(info=Info(rss=Div((1, 2)))), TypeError, None),
    ("division str", fake_psutil(info=Info(rss=Div("x"))), TypeError, None),
    ("division int-raising", fake_psutil(info=Info(rss=Div(R.IntRaises()))), R.Boom, None),
    ("division index-raising", fake_psutil(info=Info(rss=Div(R.IndexRaises()))), R.Boom, None),
    ("division raises", fake_psutil(info=Info(rss=Div(Injected("div")))), Injected, None),
    ("memory_info None", fake_psutil(info=None), AttributeError, None),
    ("Process not callable", type(R)("psutil"), AttributeError, None),
]


@pytest.mark.parametrize("name,mod,exc,text", PSUTIL_CASES, ids=[c[0] for c in PSUTIL_CASES])
def test_psutil_misbehaving(name, mod, exc, text):
    item = infoline.MemoryStatus()
    before = item.fk_text
    original = infoline.psutil
    infoline.psutil = mod
    try:
        for called, call in ((R.method("MemoryStatus", "timerEvent"), lambda: item.timerEvent(None)),
                             (R.method("MemoryStatus", "__init__"), lambda: infoline.MemoryStatus())):
            outcome = R.run_call(call)
            R.count("faults_injected")
            if exc is None:
                assert outcome is None, outcome
                assert item.fk_text == text
                continue
            assert isinstance(outcome, exc), outcome
            R.check_no_system_error(outcome)
            ents = R.check_entries(outcome, called)
            timer_event = R.method("MemoryStatus", "timerEvent")
            assert ents[-1] in (timer_event.at("rss"), timer_event.at("format")), ents
            if called.name == "timerEvent":
                assert item.fk_text == before  # a failing tick leaves the text
    finally:
        infoline.psutil = original


def test_nan_rss_is_not_silently_shown():
    item = infoline.MemoryStatus()
    original = infoline.psutil
    infoline.psutil = fake_psutil(info=Info(rss=float("nan")))
    try:
        with pytest.raises(ValueError):
            item.timerEvent(None)
    finally:
        infoline.psutil = original
    assert not math.isnan(float(item.fk_text[:-2]))
