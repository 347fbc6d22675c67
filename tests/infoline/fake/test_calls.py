"""Status items against the recording fake binding: the binding calls of each
constructor and of setInterval, argument conversions and refusals, and the
memory figure."""

import fractions

import pytest

from support import fake
from support import messages as M
from support.infolinefake import (
    at,
    InfolineItem,
    MemoryStatus,
    TimeInfolineItem,
    assert_caller_frames_only,
    assert_entries,
    quiet_item,
)

MB = 1048576


def base(item, *args, id=""):
    """The item's base constructor with these arguments, and the button's
    constructor that it goes on to."""
    return [("QPluginWidget.__init__", item, args, {"id": id}), ("QWidget.__init__", item)]


def assert_log(expected):
    got = fake.calls()
    assert got == expected
    assert repr(got) == repr(expected)  # type-strict: 250 vs 250.0, 1 vs True


class Str(str):
    pass


class Index:
    def __index__(self):
        return 7


class IntConv:
    def __int__(self):
        return 9


class FloatOnly:
    def __float__(self):
        return 3.5


class MyInt(int):
    pass


# -- constructors --------------------------------------------------------------


def test_infoline_item_hands_arguments_to_base():
    icon, theme_icon, callback = fake.QIcon(), "theme-icon", print
    cases = [
        ((), {}, ("", None, "", None), ""),
        (("t", icon, "tip", callback, "x"), {}, ("t", icon, "tip", callback), "x"),
        ((), dict(id="k", triggered=callback, text="t"), ("t", None, "", callback), "k"),
        (("t",), dict(icon=theme_icon, tooltip="tip", triggered=callback), ("t", theme_icon, "tip", callback), ""),
    ]
    for n, (args, kwargs, base_args, id) in enumerate(cases, 1):
        fake.reset()
        item = InfolineItem(*args, **kwargs)
        assert_log(base("InfolineItem1", *base_args, id=id))
        got_args, got_kwargs = item.fk_plugin_args
        assert len(got_args) == 4 and all(a is b for a, b in zip(got_args, base_args))
        assert got_kwargs == {"id": id} and got_kwargs["id"] is id
        assert vars(item).keys().isdisjoint({"_interval", "_timerId"})


def test_one_call_site_with_keywords_and_defaults_binds_each_call_alike():
    # The same keyword names from one call site, with the defaults of the
    # parameters they leave out, call after call; "str" still tested each time.
    for text in ("a", "b", "c"):
        fake.reset()
        item = InfolineItem(text=text, id=text * 2)
        assert item.fk_plugin_args == ((text, None, "", None), {"id": text * 2})
    with pytest.raises(TypeError, match=r"^Argument 'id' has incorrect type"):
        for id in ("d", None):
            InfolineItem(text="t", id=id)


def test_init_returns_none():
    item = quiet_item(InfolineItem)
    assert InfolineItem.__init__(item, "again") is None
    assert_log(base("InfolineItem1", "again", None, "", None))


def test_time_item_construction():
    item = TimeInfolineItem("t", None, "tip", None, "x")
    name = "TimeInfolineItem1"
    assert_log([
        *base(name, "t", None, "tip", None, id="x"),
        ("startTimer", name, 2000),
        ("QTimerEvent", "Ev1", 1),
        ("timerEvent", name, "Ev1"),
    ])
    assert type(item._interval) is int and item._interval == 2000
    assert item._timerId == 1
    assert item.fk_timers == {1: 2000}


def test_subclass_timer_event_runs_inside_constructor():
    seen = []

    class Ticking(TimeInfolineItem):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            seen.append("constructor done")

        def timerEvent(self, event):
            seen.append((event.timerId(), self._interval, self._timerId))

    item = Ticking(id="x")
    assert seen == [(1, 2000, 1), "constructor done"]
    assert [c[0] for c in fake.calls()] == ["QPluginWidget.__init__", "QWidget.__init__", "startTimer", "QTimerEvent"]
    assert item._timerId == 1


@pytest.mark.parametrize("cls, args, expected", [
    (TimeInfolineItem, ("t",), (("t", None, "", None), {"id": "x"})),
    (MemoryStatus, (), (("000%",), {"id": "x"})),
])
def test_base_constructor_is_the_next_in_mro(cls, args, expected):
    # The base constructor reached is the one after the class in the MRO of
    # the instance's class, not simply the class's own base.
    got = []

    class Mixin(cls.__base__):
        def __init__(self, *args, **kwargs):
            got.append((args, kwargs))
            super().__init__(*args, **kwargs)

    class Combined(cls, Mixin):
        pass

    assert Combined.__mro__.index(Mixin) == 2
    with fake.quiet():
        Combined(*args, id="x")
    assert got == [expected]


def test_memory_status_construction():
    item = MemoryStatus("m")
    name = "MemoryStatus1"
    assert_log([
        *base(name, "000%", None, "", None, id="m"),
        ("startTimer", name, 2000),
        ("QTimerEvent", "Ev1", 1),
        ("psutil.Process", None, (), {}),
        ("memory_info", "P1", (), {}),
        ("setText", name, "150MB"),
        ("tr", name, "Memory Usage"),
        ("setToolTip", name, "tr:Memory Usage"),
    ])
    assert item.fk_text == "150MB" and item.fk_tooltip == "tr:Memory Usage"
    assert (item._interval, item._timerId, item.fk_timers) == (2000, 1, {1: 2000})
    fake.reset()
    MemoryStatus()
    assert fake.calls()[:2] == base("MemoryStatus1", "000%", None, "", None, id="")
    fake.reset()
    MemoryStatus(id="k")
    assert fake.calls()[:2] == base("MemoryStatus1", "000%", None, "", None, id="k")


def test_timer_event_refreshes_with_any_event(psutil):
    item = quiet_item(MemoryStatus)
    psutil.rss = 3 * MB
    assert item.timerEvent("not an event") is None
    psutil.rss = 4 * MB
    assert item.timerEvent(event=None) is None
    name = item.fk_name
    # a new process object on every call (P1 went to the constructor's call)
    assert_log([
        ("psutil.Process", None, (), {}),
        ("memory_info", "P2", (), {}),
        ("setText", name, "3MB"),
        ("psutil.Process", None, (), {}),
        ("memory_info", "P3", (), {}),
        ("setText", name, "4MB"),
    ])


def test_replaced_psutil_is_used_at_next_call(monkeypatch):
    import Orvex_Window.infoline as infoline
    item = quiet_item(MemoryStatus)
    monkeypatch.setattr(infoline, "psutil", fake.make_psutil(7 * MB))
    item.timerEvent(None)
    assert item.fk_text == "7MB"


@pytest.mark.parametrize("rss, text", [
    (0, "0MB"),
    (MB - 1, "0MB"),
    (MB, "1MB"),
    (150 * MB - 1, "149MB"),
    (150 * MB, "150MB"),
    (1024 * MB, "1024MB"),
    (2 ** 62, "%dMB" % 2 ** 42),
    (1.5 * MB, "1MB"),
    (fractions.Fraction(5 * MB - 1), "4MB"),
])
def test_memory_figure(psutil, rss, text):
    item = quiet_item(MemoryStatus)
    psutil.rss = rss
    item.timerEvent(None)
    assert item.fk_text == text


# -- setInterval ---------------------------------------------------------------


def test_set_interval_kills_then_starts():
    item = quiet_item()
    name = item.fk_name
    assert item.setInterval(500) is None
    assert_log([("killTimer", name, 1), ("startTimer", name, 500)])
    assert (item._interval, item._timerId, item.fk_timers) == (500, 2, {2: 500})

    fake.reset()
    fake.STATE.next_timer_id = 3
    item.setInterval(ms=500)
    item.setInterval(500)
    assert_log([
        ("killTimer", name, 2), ("startTimer", name, 500),
        ("killTimer", name, 3), ("startTimer", name, 500),
    ])
    assert (item._timerId, item.fk_timers) == (4, {4: 500})


@pytest.mark.parametrize("timer_id", [0, None, False, ""])
def test_set_interval_skips_kill_for_false_timer_id(timer_id):
    item = quiet_item()
    item._timerId = timer_id
    item.setInterval(300)
    assert_log([("startTimer", item.fk_name, 300)])
    assert item._timerId == 2


@pytest.mark.parametrize("ms, stored", [
    (0, 0),
    (2 ** 31 - 1, 2 ** 31 - 1),
    (250.9, 250),
    (-0.7, 0),
    (True, 1),
    (False, 0),
    (MyInt(12), 12),
    (Index(), 7),
    (IntConv(), 9),
])
def test_set_interval_converts(ms, stored):
    item = quiet_item()
    item.setInterval(ms)
    assert type(item._interval) is int and item._interval == stored
    assert_log([("killTimer", item.fk_name, 1), ("startTimer", item.fk_name, stored)])


def test_set_interval_keeps_exact_int():
    item = quiet_item()
    big = 2 ** 31 - 1
    big = int(str(big))  # not a cached small int
    item.setInterval(big)
    assert item._interval is big


def _refused(value):
    return TypeError, M.incorrect_type("ms", "int", type(value).__name__)


def _out_of_range(value):
    return ValueError, M.INTERVAL_REFUSED


def _int_error(value):
    try:
        int(value)
    except Exception as e:  # noqa: BLE001 - the error int() gives is the expectation
        return type(e), str(e)
    raise AssertionError("int() accepted %r" % (value,))


@pytest.mark.parametrize("ms, expect", [
    ("100", _refused),
    (None, _refused),
    ([5], _refused),
    (float("nan"), _int_error),
    (float("inf"), _int_error),
    (1 + 2j, _int_error),
    (FloatOnly(), _int_error),
    # what Qt's timers cannot take: refused before the running timer is killed
    (-5, _out_of_range),
    (-2.7, _out_of_range),
    (2 ** 31, _out_of_range),
    (2 ** 40, _out_of_range),
    (-(10 ** 30), _out_of_range),
])
def test_set_interval_refusals_change_nothing(ms, expect):
    item = quiet_item()
    exc_type, message = expect(ms)
    with pytest.raises(exc_type) as info:
        item.setInterval(ms)
    assert type(info.value) is exc_type and str(info.value) == message
    assert_entries(info.value, [at("TimeInfolineItem.setInterval")], last=True)
    assert_log([])
    assert (item._interval, item._timerId, item.fk_timers) == (2000, 1, {1: 2000})


def test_refusal_messages_name_the_type():
    assert _refused("100")[1] == M.incorrect_type("ms", "int", "str")
    assert _refused(None)[1] == M.incorrect_type("ms", "int", "NoneType")
    assert _int_error(float("nan")) == (ValueError, "cannot convert float NaN to integer")


# -- argument binding ------------------------------------------------------------


def _item():
    return quiet_item()


@pytest.mark.parametrize("call, message, entry", [
    (lambda: InfolineItem("a", "b", "c", "d", "e", "f"),
     "__init__() takes at most 6 positional arguments (7 given)", at("InfolineItem.__init__")),
    (lambda: TimeInfolineItem("a", "b", "c", "d", "e", "f"),
     "__init__() takes at most 6 positional arguments (7 given)", at("TimeInfolineItem.__init__")),
    (lambda: MemoryStatus("a", "b"),
     "__init__() takes at most 2 positional arguments (3 given)", at("MemoryStatus.__init__")),
    (lambda: InfolineItem.__init__(),
     "__init__() takes at least 1 positional argument (0 given)", at("InfolineItem.__init__")),
    (lambda: MemoryStatus.__init__(),
     "__init__() takes at least 1 positional argument (0 given)", at("MemoryStatus.__init__")),
    (lambda: _item().setInterval(),
     "setInterval() takes exactly 2 positional arguments (1 given)", at("TimeInfolineItem.setInterval")),
    (lambda: _item().setInterval(1, 2),
     "setInterval() takes exactly 2 positional arguments (3 given)", at("TimeInfolineItem.setInterval")),
    (lambda: TimeInfolineItem.setInterval(ms=5),
     "setInterval() takes exactly 2 positional arguments (0 given)", at("TimeInfolineItem.setInterval")),
    (lambda: quiet_item(MemoryStatus).timerEvent(),
     "timerEvent() takes exactly 2 positional arguments (1 given)", at("MemoryStatus.timerEvent")),
    (lambda: InfolineItem("a", text="b"),
     "__init__() got multiple values for keyword argument 'text'", at("InfolineItem.__init__")),
    (lambda: _item().setInterval(5, ms=3),
     "setInterval() got multiple values for keyword argument 'ms'", at("TimeInfolineItem.setInterval")),
    (lambda: _item().setInterval(ms=3, self=None),
     "setInterval() got multiple values for keyword argument 'self'", at("TimeInfolineItem.setInterval")),
    (lambda: MemoryStatus(text="x"),
     "__init__() got an unexpected keyword argument 'text'", at("MemoryStatus.__init__")),
    (lambda: TimeInfolineItem(ms=5, id=1),
     "__init__() got an unexpected keyword argument 'ms'", at("TimeInfolineItem.__init__")),
])
def test_binding_errors(call, message, entry):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message
    assert_entries(info.value, [entry], last=True)
    assert_log([])


@pytest.mark.parametrize("cls, args, kwargs, param, value_type", [
    (InfolineItem, (), dict(text=None), "text", "NoneType"),
    (InfolineItem, (5,), {}, "text", "int"),
    (InfolineItem, (), dict(tooltip=Str("x")), "tooltip", "Str"),
    (InfolineItem, ("ok", None, "ok", None, Str("x")), {}, "id", "Str"),
    (InfolineItem, (), dict(id=b"x"), "id", "bytes"),
    (InfolineItem, (), dict(text=1, id=2), "text", "int"),
    (InfolineItem, (), dict(tooltip=1, id=2), "tooltip", "int"),
    (TimeInfolineItem, (Str("t"),), {}, "text", "Str"),
    (TimeInfolineItem, (), dict(tooltip=None), "tooltip", "NoneType"),
    (TimeInfolineItem, (), dict(id=3), "id", "int"),
    (MemoryStatus, (None,), {}, "id", "NoneType"),
    (MemoryStatus, (), dict(id=Str("m")), "id", "Str"),
])
def test_str_refusals(cls, args, kwargs, param, value_type):
    with pytest.raises(TypeError) as info:
        cls(*args, **kwargs)
    message = str(info.value)
    prefix = M.incorrect_type(param, "str", value_type)
    if value_type == "Str":
        assert message.startswith(prefix + ". ")
        assert "subclass" in message[len(prefix) + 2:].lower()
    else:
        assert message == prefix
    assert_caller_frames_only(info.value, __file__)
    assert_log([])
    assert fake.last_widget().fk_timers == {}
