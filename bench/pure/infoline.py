# Pure-Python model of Orvex_Window.infoline. Each statement sits on the
# source line that the compiled module reports in its traceback entries.

import psutil
from typing import Callable
from Orvex import orvex
from Melko import QPluginWidget, QToolButton, QIcon, QWidget, QSize, QLabel, Qt, QHBox, MARGIN_SMALL, QTimerEvent


class InfolineItem(QPluginWidget, QToolButton):
    """
    Base class of status bar widgets

    These widgets consisted by default of an icon, a label and a spinner.
    Which are organized from left to right.
    """
    def __init__(self, text: "str" = "", icon: "QIcon | str | None" = None, tooltip: "str" = "", triggered: "Callable[[bool], ...] | None" = None, id: "str" = ""):
        _exact_str("text", text)
        _exact_str("tooltip", tooltip)
        _exact_str("id", id)


        super().__init__(text, icon, tooltip, triggered, id=id)


class TimeInfolineItem(InfolineItem):
    """
    Status bar widget with timer supports, you can reimplement :meth:`timerEvent` to
    update the widget displaying content.
    """
    def __init__(self, text: "str" = "", icon: "QIcon | str | None" = None, tooltip: "str" = "", triggered: "Callable[[bool], ...] | None" = None, id: "str" = ""):
        _exact_str("text", text)
        _exact_str("tooltip", tooltip)
        _exact_str("id", id)


        super().__init__(text, icon, tooltip, triggered, id=id)
        self._interval = 2000
        self._timerId = self.startTimer(self._interval)
        self.timerEvent(QTimerEvent(self._timerId))

    def setInterval(self, ms: "int"):
        """
        :param ms:
        """
        self._interval = ms if 0 <= (ms := _as_int("ms", ms)) <= 2147483647 else _bad_interval()  # converted while binding the call
        if self._timerId:
            self.killTimer(self._timerId)
        self._timerId = self.startTimer(self._interval)


class MemoryStatus(TimeInfolineItem):
    """Memory usage"""

    def __init__(self, id: "str" = ""):
        _exact_str("id", id); super().__init__("000%", id=id)
        self.setToolTip(self.tr("Memory Usage"))

    def timerEvent(self, event):
        megabytes = psutil.Process().memory_info().rss / 1048576
        text = "%dMB" % megabytes
        self.setText(text)


# -- argument checks that the compiled module makes while binding a call --

_BAD_TYPE = "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)"


def _exact_str(name, value):
    # Exactly str: None and str subclasses are refused as well.
    if type(value) is not str:
        message = _BAD_TYPE % (name, "str", type(value).__name__)
        if isinstance(value, str):
            message += (". Subclasses of built-in types are rejected here, more strictly than PEP 484 asks;"
                        " accepting them depends on how the module is built.")
        raise TypeError(message)


def _bad_interval():
    # Qt's timers take 0 to 2**31 - 1 milliseconds.
    raise ValueError("Interval must be between 0 and 2147483647 milliseconds")


def _as_int(name, value):
    # Exactly int is kept; other numbers go through int(); anything else is refused.
    if type(value) is int:
        return value
    kind = type(value)
    if isinstance(value, complex) or any(hasattr(kind, slot) for slot in ("__index__", "__int__", "__float__")):
        return int(value)
    raise TypeError(_BAD_TYPE % (name, "int", kind.__name__))
