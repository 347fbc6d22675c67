"""Failures inside the status item methods: the exception, the traceback
entries (one per level of nested calls) and the state left behind."""

import builtins

import pytest

from support import fake
from support import messages as M
import Orvex_Window.infoline as infoline
from support.fake import Injected
from support.infolinefake import MemoryStatus, TimeInfolineItem, assert_entries, at, quiet_item

ENTRY_TII = "TimeInfolineItem.__init__"
ENTRY_SET = "TimeInfolineItem.setInterval"
ENTRY_MS = "MemoryStatus.__init__"
ENTRY_EV = "MemoryStatus.timerEvent"
# The item's base constructor, which goes on to the button's.
BASE = ["QPluginWidget.__init__", "QWidget.__init__"]


def hooked(base=TimeInfolineItem):
    """A subclass whose reads (``fail_get``) and writes (``fail_set``) of the
    named attributes raise Injected; switch them on by setting the sets on the
    class."""

    class Hooked(base):
        fail_get = frozenset()
        fail_set = frozenset()

        def __setattr__(self, name, value):
            if name in type(self).fail_set:
                raise Injected("set " + name)
            super().__setattr__(name, value)

        def __getattribute__(self, name):
            if name in type(self).fail_get:
                raise Injected("get " + name)
            return super().__getattribute__(name)

    return Hooked


def methods():
    return [c[0] for c in fake.calls()]


def attrs(item):
    return {k: v for k, v in vars(item).items() if k in ("_interval", "_timerId")}


class Raising:
    def __bool__(self):
        raise Injected("truth")


# -- TimeInfolineItem.__init__ -------------------------------------------------


def test_init_base_constructor_fails():
    fake.fail("QPluginWidget.__init__")
    with pytest.raises(Injected) as info:
        TimeInfolineItem()
    assert_entries(info.value, [at(ENTRY_TII, "base"), at("InfolineItem.__init__", "base")])
    item = fake.last_widget()
    assert methods() == ["QPluginWidget.__init__"]
    assert attrs(item) == {} and item.fk_timers == {}


def test_init_setting_interval_fails():
    cls = hooked()
    cls.fail_set = {"_interval"}
    with pytest.raises(Injected) as info:
        cls()
    assert_entries(info.value, [at(ENTRY_TII, "set interval")], also=[__file__])
    item = fake.last_widget()
    assert methods() == BASE
    assert attrs(item) == {} and item.fk_timers == {}


@pytest.mark.parametrize("how, log, timers", [
    ("startTimer", [*BASE, "startTimer"], {}),
    ("get _interval", BASE, {}),
    ("set _timerId", [*BASE, "startTimer"], {1: 2000}),
])
def test_init_starting_timer_fails(how, log, timers):
    cls = hooked()
    if how == "startTimer":
        fake.fail("startTimer")
    elif how == "get _interval":
        cls.fail_get = {"_interval"}
    else:
        cls.fail_set = {"_timerId"}
    with pytest.raises(Injected) as info:
        cls()
    assert_entries(info.value, [at(ENTRY_TII, "start timer")], also=[__file__])
    item = fake.last_widget()
    assert methods() == log
    assert attrs(item) == {"_interval": 2000} and item.fk_timers == timers


def _delete_timer_event_class(monkeypatch):
    monkeypatch.delattr(infoline, "QTimerEvent")


def _fail_timer_event_class(monkeypatch):
    fake.fail("QTimerEvent")


def _fail_timer_event(monkeypatch):
    fake.fail("timerEvent")


@pytest.mark.parametrize("inject, log", [
    (_delete_timer_event_class, [*BASE, "startTimer"]),
    (_fail_timer_event_class, [*BASE, "startTimer", "QTimerEvent"]),
    (_fail_timer_event, [*BASE, "startTimer", "QTimerEvent", "timerEvent"]),
])
def test_init_timer_event_step_fails(monkeypatch, inject, log):
    inject(monkeypatch)
    with pytest.raises(Exception) as info:
        TimeInfolineItem()
    if inject is _delete_timer_event_class:
        assert type(info.value) is NameError
        assert str(info.value) == M.not_defined("QTimerEvent")
        assert_entries(info.value, [at(ENTRY_TII, "first tick")], last=True)
    else:
        assert type(info.value) is Injected
        assert_entries(info.value, [at(ENTRY_TII, "first tick")])
    item = fake.last_widget()
    assert methods() == log
    assert attrs(item) == {"_interval": 2000, "_timerId": 1} and item.fk_timers == {1: 2000}


def test_init_reading_timer_id_fails():
    cls = hooked()
    cls.fail_get = {"_timerId"}
    with pytest.raises(Injected) as info:
        cls()
    assert_entries(info.value, [at(ENTRY_TII, "first tick")], also=[__file__])
    item = fake.last_widget()
    assert methods() == [*BASE, "startTimer"]
    assert attrs(item) == {"_interval": 2000, "_timerId": 1} and item.fk_timers == {1: 2000}


def test_init_subclass_timer_event_fails():
    class Failing(TimeInfolineItem):
        def timerEvent(self, event):
            raise Injected("tick")

    with pytest.raises(Injected) as info:
        Failing()
    assert_entries(info.value, [at(ENTRY_TII, "first tick")], also=[__file__])
    item = fake.last_widget()
    assert attrs(item) == {"_interval": 2000, "_timerId": 1} and item.fk_timers == {1: 2000}


def test_timer_event_class_is_looked_up_at_each_use(monkeypatch):
    # module namespace first, then builtins
    class Other(fake.QTimerEvent):
        pass

    monkeypatch.setattr(infoline, "QTimerEvent", Other)
    seen = []

    class Ticking(TimeInfolineItem):
        def timerEvent(self, event):
            seen.append(type(event))

    Ticking()
    monkeypatch.delattr(infoline, "QTimerEvent")
    monkeypatch.setattr(builtins, "QTimerEvent", fake.QTimerEvent, raising=False)
    Ticking()
    assert seen == [Other, fake.QTimerEvent]


# -- setInterval -----------------------------------------------------------------


def test_set_interval_setting_interval_fails():
    cls = hooked()
    item = quiet_item(cls)
    cls.fail_set = {"_interval"}
    with pytest.raises(Injected) as info:
        item.setInterval(300)
    assert_entries(info.value, [at(ENTRY_SET, "set interval")], also=[__file__])
    assert methods() == []
    assert attrs(item) == {"_interval": 2000, "_timerId": 1} and item.fk_timers == {1: 2000}


def test_set_interval_timer_id_truth_fails():
    item = quiet_item()
    bad = Raising()
    item._timerId = bad
    with pytest.raises(Injected) as info:
        item.setInterval(300)
    assert_entries(info.value, [at(ENTRY_SET, "has timer")], also=[__file__])
    assert methods() == []
    assert item._interval == 300 and item._timerId is bad


def test_set_interval_timer_id_read_fails():
    cls = hooked()
    item = quiet_item(cls)
    cls.fail_get = {"_timerId"}
    with pytest.raises(Injected) as info:
        item.setInterval(300)
    assert_entries(info.value, [at(ENTRY_SET, "has timer")], also=[__file__])
    assert methods() == []
    assert vars(item)["_interval"] == 300


def test_set_interval_on_item_without_timer_id():
    # construction failed before a timer id was stored
    fake.fail("startTimer")
    with pytest.raises(Injected):
        TimeInfolineItem()
    item = fake.last_widget()
    fake.reset()
    with pytest.raises(AttributeError) as info:
        item.setInterval(300)
    assert "_timerId" in str(info.value)
    assert_entries(info.value, [at(ENTRY_SET, "has timer")], last=True)
    assert methods() == []
    assert attrs(item) == {"_interval": 300}


def test_set_interval_kill_fails():
    item = quiet_item()
    fake.fail("killTimer")
    with pytest.raises(Injected) as info:
        item.setInterval(300)
    assert_entries(info.value, [at(ENTRY_SET, "kill timer")])
    assert methods() == ["killTimer"]
    assert attrs(item) == {"_interval": 300, "_timerId": 1} and item.fk_timers == {1: 2000}


@pytest.mark.parametrize("how, log, timers", [
    ("startTimer", ["killTimer", "startTimer"], {}),
    ("get _interval", ["killTimer"], {}),
    ("set _timerId", ["killTimer", "startTimer"], {2: 300}),
])
def test_set_interval_start_fails(how, log, timers):
    cls = hooked()
    item = quiet_item(cls)
    if how == "startTimer":
        fake.fail("startTimer")
    elif how == "get _interval":
        cls.fail_get = {"_interval"}
    else:
        cls.fail_set = {"_timerId"}
    with pytest.raises(Injected) as info:
        item.setInterval(300)
    assert_entries(info.value, [at(ENTRY_SET, "start timer")], also=[__file__])
    assert methods() == log
    assert vars(item)["_interval"] == 300
    assert vars(item)["_timerId"] == 1  # the stopped timer's id
    assert item.fk_timers == timers


# -- MemoryStatus ----------------------------------------------------------------


@pytest.mark.parametrize("method, entries, log, state", [
    ("QPluginWidget.__init__", [at(ENTRY_MS, "super"), at(ENTRY_TII, "base"), at("InfolineItem.__init__", "base")],
     ["QPluginWidget.__init__"], {}),
    ("startTimer", [at(ENTRY_MS, "super"), at(ENTRY_TII, "start timer")],
     [*BASE, "startTimer"], {"_interval": 2000}),
    ("psutil.Process", [at(ENTRY_MS, "super"), at(ENTRY_TII, "first tick"), at(ENTRY_EV, "rss")],
     [*BASE, "startTimer", "QTimerEvent", "psutil.Process"],
     {"_interval": 2000, "_timerId": 1}),
    ("setText", [at(ENTRY_MS, "super"), at(ENTRY_TII, "first tick"), at(ENTRY_EV, "set text")],
     [*BASE, "startTimer", "QTimerEvent", "psutil.Process", "memory_info", "setText"],
     {"_interval": 2000, "_timerId": 1}),
    ("tr", [at(ENTRY_MS, "tool tip")],
     [*BASE, "startTimer", "QTimerEvent", "psutil.Process", "memory_info", "setText",
      "tr"], {"_interval": 2000, "_timerId": 1}),
    ("setToolTip", [at(ENTRY_MS, "tool tip")],
     [*BASE, "startTimer", "QTimerEvent", "psutil.Process", "memory_info", "setText",
      "tr", "setToolTip"], {"_interval": 2000, "_timerId": 1}),
])
def test_memory_status_init_fails(method, entries, log, state):
    fake.fail(method)
    with pytest.raises(Injected) as info:
        MemoryStatus("m")
    assert_entries(info.value, entries)
    item = fake.last_widget()
    assert methods() == log
    assert attrs(item) == state
    assert item.fk_timers == ({1: 2000} if "_timerId" in state else {})
    if method in ("tr", "setToolTip"):
        assert (item.fk_text, item.fk_tooltip) == ("150MB", "")


class BadDivision:
    def __truediv__(self, other):
        return "not a number"


@pytest.mark.parametrize("inject, exc_type, message, step, last", [
    ("no psutil", NameError, M.not_defined("psutil"), "rss", True),
    ("psutil.Process", Injected, None, "rss", False),
    ("memory_info", Injected, None, "rss", False),
    ("no rss", AttributeError, None, "rss", True),
    ("rss str", TypeError, "unsupported operand type(s) for /: 'str' and 'int'", "rss", True),
    ("rss bad division", TypeError, "%d format: a real number is required, not str", "format", True),
    ("setText", Injected, None, "set text", False),
])
def test_memory_status_timer_event_fails(psutil, monkeypatch, inject, exc_type, message, step, last):
    item = quiet_item(MemoryStatus)
    psutil.rss = 5 * 1048576
    if inject == "no psutil":
        monkeypatch.delattr(infoline, "psutil")
    elif inject == "no rss":
        fake.fail("memory_info", returns=object())
    elif inject == "rss str":
        psutil.rss = "5"
    elif inject == "rss bad division":
        psutil.rss = BadDivision()
    else:
        fake.fail(inject)
    with pytest.raises(exc_type) as info:
        item.timerEvent(None)
    assert type(info.value) is exc_type
    if message is not None:
        assert str(info.value) == message
    assert_entries(info.value, [at(ENTRY_EV, step)], last=last)
    assert item.fk_text == "150MB"  # the previous figure stays
    assert attrs(item) == {"_interval": 2000, "_timerId": 1} and item.fk_timers == {1: 2000}
