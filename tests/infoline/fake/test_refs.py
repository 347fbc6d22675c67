"""Reference balance: calling the methods many times, on success and on every
kind of failure, leaves the reference counts of the arguments and the number
of allocated memory blocks where they were."""

import gc
import sys

import pytest

from support import fake
import Orvex_Window.infoline as infoline
from support.fake import Injected
from support.infolinefake import InfolineItem, MemoryStatus, TimeInfolineItem, quiet_item

WARM_UP = 200
ROUNDS = 2000
BLOCK_SLACK = 100


def fresh(text):
    """A str object of its own (not interned, not shared with constants)."""
    return "".join(list(text))


class Str(str):
    pass


class Index:
    def __index__(self):
        return 1234567


class FloatOnly:
    def __float__(self):
        return 3.5


def check_balance(call, objects, expect=None):
    """Run call() many times (each raising ``expect`` when given) and check
    the reference counts of ``objects`` and the allocated blocks."""

    def once():
        if expect is None:
            call()
        else:
            try:
                call()
            except expect:
                pass
            else:
                raise AssertionError("no %s raised" % expect.__name__)

    with fake.quiet():
        for _ in range(WARM_UP):
            once()
        gc.collect()
        refs = [sys.getrefcount(o) for o in objects]
        blocks = sys.getallocatedblocks()
        for _ in range(ROUNDS):
            once()
        gc.collect()
        grown = sys.getallocatedblocks() - blocks
        assert [sys.getrefcount(o) for o in objects] == refs
    assert grown < BLOCK_SLACK


TEXT, TIP, ID = fresh("text"), fresh("tip"), fresh("id")
ICON, TRIGGERED = fake.QIcon(), print
ITEM_ARGS = (TEXT, ICON, TIP, TRIGGERED, ID)


@pytest.mark.parametrize("cls", [InfolineItem, TimeInfolineItem])
def test_item_constructors(cls):
    check_balance(lambda: cls(*ITEM_ARGS), ITEM_ARGS)
    check_balance(lambda: cls(text=TEXT, icon=ICON, tooltip=TIP, triggered=TRIGGERED, id=ID), ITEM_ARGS)
    check_balance(lambda: cls(), ())


def test_memory_status_constructor_and_timer_event():
    check_balance(lambda: MemoryStatus(ID), [ID])
    check_balance(lambda: MemoryStatus(id=ID), [ID])
    item = quiet_item(MemoryStatus)
    event = object()
    check_balance(lambda: item.timerEvent(event), [event, item])
    check_balance(lambda: item.timerEvent(event=event), [event, item])


def test_set_interval():
    item = quiet_item()
    big, real, index = 2 ** 31 - 1, 250.9, Index()
    for ms in (big, real, index, True):
        check_balance(lambda: item.setInterval(ms), [ms, item])
        check_balance(lambda: item.setInterval(ms=ms), [ms, item])
    for ms in (2 ** 31, 10 ** 12 + 3, -5, -2.5):  # refused
        check_balance(lambda: item.setInterval(ms), [ms, item], ValueError)


def test_binding_errors():
    item = quiet_item()
    bad, icon = Str("x"), object()
    check_balance(lambda: InfolineItem(bad, icon), [bad, icon], TypeError)
    check_balance(lambda: TimeInfolineItem(TEXT, icon, TIP, None, None), [TEXT, icon, TIP], TypeError)
    check_balance(lambda: MemoryStatus(id=bad), [bad], TypeError)
    check_balance(lambda: InfolineItem(TEXT, icon, TIP, icon, ID, icon), [TEXT, icon, ID], TypeError)
    check_balance(lambda: InfolineItem(TEXT, text=TEXT), [TEXT], TypeError)
    check_balance(lambda: MemoryStatus(nothing=icon), [icon], TypeError)
    check_balance(lambda: item.setInterval(), [item], TypeError)
    check_balance(lambda: item.setInterval(5, ms=icon), [item, icon], TypeError)
    text, nan, float_only = fresh("100"), float("nan"), FloatOnly()
    check_balance(lambda: item.setInterval(text), [item, text], TypeError)
    check_balance(lambda: item.setInterval(nan), [item, nan], ValueError)
    check_balance(lambda: item.setInterval(float_only), [item, float_only], TypeError)


def _raise(*args, **kwargs):
    raise Injected("fails")


@pytest.mark.parametrize("where", ["QPluginWidget", "startTimer", "timerEvent", "killTimer",
                                   "psutil", "setText", "tr", "no QTimerEvent", "no psutil"])
def test_failures_inside_methods(psutil, monkeypatch, where):
    item = quiet_item()
    memory = quiet_item(MemoryStatus)
    event = object()
    if where == "QPluginWidget":
        monkeypatch.setattr(fake.QPluginWidget, "__init__", _raise)
    elif where == "psutil":
        monkeypatch.setattr(psutil, "Process", _raise)
    elif where == "no QTimerEvent":
        monkeypatch.delattr(infoline, "QTimerEvent")
    elif where == "no psutil":
        monkeypatch.delattr(infoline, "psutil")
    else:
        monkeypatch.setattr(fake.QWidget, where, _raise)
    expect = NameError if where.startswith("no ") else Injected
    if where in ("QPluginWidget", "startTimer", "timerEvent", "no QTimerEvent"):
        check_balance(lambda: TimeInfolineItem(*ITEM_ARGS), ITEM_ARGS, expect)
    if where in ("startTimer", "killTimer"):
        check_balance(lambda: item.setInterval(300), [item], expect)
    if where in ("psutil", "setText", "tr", "no psutil"):
        check_balance(lambda: MemoryStatus(ID), [ID], expect)
    if where in ("psutil", "setText", "no psutil"):
        check_balance(lambda: memory.timerEvent(event), [memory, event], expect)
