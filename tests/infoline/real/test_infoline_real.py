"""Status items against real Qt (PySide6 or PyQt6 through Melko, offscreen): real
timers, real resident memory, real clicks."""

import re

import psutil
import pytest

import Orvex_Window.infoline as infoline
from Melko import QTimerEvent, Qt, QtWidgets
from Orvex_Window.infoline import InfolineItem, MemoryStatus, TimeInfolineItem
from Orvex_Window.panetree import PaneTree
from support.source import line
from support import messages as M
from support.tracebacks import entries

MB = 1048576
FIGURE = re.compile(r"(\d+)MB")


def resident_mb():
    return psutil.Process().memory_info().rss / MB


def figure(item):
    match = FIGURE.fullmatch(item.text())
    assert match, item.text()
    return int(match.group(1))


@pytest.fixture
def bar(qtbot):
    bar = QtWidgets.QStatusBar()
    qtbot.addWidget(bar)
    bar.show()
    qtbot.waitExposed(bar)
    return bar


def test_memory_status_shows_resident_memory(qtbot, bar):
    item = MemoryStatus("memory")
    bar.addPermanentWidget(item)
    assert abs(figure(item) - resident_mb()) <= 5
    assert item.toolTip() == "Memory Usage"
    assert item.pluginId() == "memory"
    assert item._interval == 2000 and item._timerId

    item.setInterval(50)
    assert item._interval == 50
    item.setText("marker")
    qtbot.waitUntil(lambda: item.text() != "marker", timeout=5000)
    assert abs(figure(item) - resident_mb()) <= 5

    # Real memory grows: a later tick shows it.
    before = figure(item)
    blob = b"\x01" * (96 * MB)
    qtbot.waitUntil(lambda: figure(item) >= before + 80, timeout=5000)
    del blob


def test_direct_timer_event_refreshes(bar):
    item = MemoryStatus()
    bar.addPermanentWidget(item)
    item.setText("marker")
    item.timerEvent(QTimerEvent(0))
    assert abs(figure(item) - resident_mb()) <= 5


def test_event_loop_calls_subclass_timer_event(qtbot, bar):
    events = []

    class Ticking(TimeInfolineItem):
        def timerEvent(self, event):
            events.append((type(event), event.timerId()))

    item = Ticking("tick")
    bar.addWidget(item)
    first = item._timerId
    assert events == [(QTimerEvent, first)]  # the call made by the constructor

    item.setInterval(20)
    events.clear()
    qtbot.waitUntil(lambda: len(events) >= 3, timeout=5000)
    assert set(events) == {(QTimerEvent, item._timerId)}


@pytest.mark.parametrize("ms", [-5, -1, 2**31, 10**30])
def test_interval_out_of_range_is_refused_and_the_timer_runs_on(qtbot, ms):
    # Qt's timers take 0 to 2**31 - 1 ms: startTimer would fail after the
    # old timer was killed, and the item would never refresh again.
    ticks = []

    class Ticking(TimeInfolineItem):
        def timerEvent(self, event):
            ticks.append(event.timerId())

    item = Ticking()
    qtbot.addWidget(item)
    item.setInterval(5)
    before = item._interval, item._timerId
    with pytest.raises(ValueError, match=M.exactly(M.INTERVAL_REFUSED)):
        item.setInterval(ms)
    assert (item._interval, item._timerId) == before
    ticks.clear()
    qtbot.waitUntil(lambda: len(ticks) >= 3, timeout=5000)
    assert set(ticks) == {item._timerId}


def test_failing_tick_reaches_excepthook_and_keeps_text(qtbot, bar, monkeypatch):
    item = MemoryStatus()
    bar.addPermanentWidget(item)
    shown = item.text()

    class Failing:
        @staticmethod
        def Process():
            raise PermissionError("no access")

    monkeypatch.setattr(infoline, "psutil", Failing)
    with qtbot.captureExceptions() as caught:
        item.setInterval(20)
        qtbot.waitUntil(lambda: len(caught) >= 2, timeout=5000)
    item.setInterval(100000)
    _, exc, _ = caught[0]
    assert type(exc) is PermissionError
    assert entries(exc) == [("Orvex_Window.infoline.MemoryStatus.timerEvent", line("MemoryStatus.timerEvent", "rss"))]
    assert item.text() == shown


def test_triggered_gets_a_bool_on_click(qtbot, bar):
    got = []
    item = InfolineItem("Go", None, "Go on", got.append, "go")
    bar.addWidget(item)
    assert (item.text(), item.toolTip(), item.pluginId()) == ("Go", "Go on", "go")
    qtbot.mouseClick(item, Qt.MouseButton.LeftButton)
    assert got == [False]
    item.setCheckable(True)
    qtbot.mouseClick(item, Qt.MouseButton.LeftButton)
    assert got == [False, True]
    assert all(type(v) is bool for v in got)


def test_binding_error_propagates_through_constructors(qtbot):
    with pytest.raises(TypeError) as info:
        TimeInfolineItem(triggered=5)
    assert "triggered" in str(info.value)
    assert entries(info.value) == [
        ("Orvex_Window.infoline.TimeInfolineItem.__init__", line("TimeInfolineItem.__init__", "base")),
        ("Orvex_Window.infoline.InfolineItem.__init__", line("InfolineItem.__init__", "base")),
    ]


def test_modules_share_one_function_type():
    assert type(PaneTree.take) is type(MemoryStatus.timerEvent)
    assert type(PaneTree.__init__) is type(InfolineItem.__init__)
    assert type(PaneTree.take) is not type(test_modules_share_one_function_type)
