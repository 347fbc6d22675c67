"""Items for an application's status bar.

``InfolineItem`` is the base item: an icon, a label and a spinner, from left
to right, built by the host's ``QPluginWidget`` on a ``QToolButton``.
``TimeInfolineItem`` refreshes itself on a Qt timer, and ``MemoryStatus``
shows the resident memory of the running process. Type checkers see the
Qt classes of PyQt6 when told ``MELKO_PYQT6`` is true (``mypy
--always-true=MELKO_PYQT6``, pyright ``defineConstant``), else PySide6's.
"""

from typing import Callable

from Melko import MARGIN_SMALL as MARGIN_SMALL
from Melko import MELKO_PYQT6, QIcon, QPluginWidget, QTimerEvent, QToolButton

__test__: dict[str, object]

class InfolineItem(QPluginWidget, QToolButton):
    """Base class of status bar widgets.

    The item shows ``icon`` with ``text`` beside it, carries the tool tip
    ``tooltip``, calls ``triggered(checked)`` when clicked, and is known to
    the host by ``id``. Everything it shows is built by the binding's base
    classes.
    """

    def __init__(
        self,
        text: str = "",
        icon: QIcon | str | None = None,
        tooltip: str = "",
        triggered: Callable[[bool], object] | None = None,
        id: str = "",
    ) -> None:
        """Build the item.

        ``icon`` is a ``QIcon``, a theme icon name or a file name, or None.

        :raises TypeError: ``text``, ``tooltip`` or ``id`` is not exactly a
            ``str`` (subclasses of ``str`` are refused too).
        """

class TimeInfolineItem(InfolineItem):
    """Status bar item that refreshes itself on a Qt timer.

    The constructor starts a timer of 2000 milliseconds on the item and
    calls ``timerEvent`` once at once, so that the item shows its content
    before the constructor returns; Qt's event loop then calls
    ``timerEvent`` on every tick. Reimplement ``timerEvent`` to update what
    the item shows, and change the period with ``setInterval``.
    """

    _interval: int
    """The timer's interval in milliseconds."""
    _timerId: int
    """The id of the running timer; 0 when none runs."""

    def __init__(
        self,
        text: str = "",
        icon: QIcon | str | None = None,
        tooltip: str = "",
        triggered: Callable[[bool], object] | None = None,
        id: str = "",
    ) -> None:
        """Build the item, start its timer and call ``timerEvent`` once.

        Arguments as for ``InfolineItem``.
        """
    def setInterval(self, ms: int) -> None:
        """Restart the timer with an interval of ``ms`` milliseconds.

        The running timer is stopped and a new one started, even when the
        interval is unchanged. A float is truncated toward zero.

        :raises TypeError: ``ms`` is not a number.
        :raises ValueError: ``ms`` is below 0 or above 2**31 - 1, which Qt's
            timers cannot take; the running timer is left alone.
        """

class MemoryStatus(TimeInfolineItem):
    """Status bar item showing the resident memory of the process.

    The text is the resident set size in whole megabytes of 1048576 bytes,
    for example "150MB", refreshed on every timer tick; the tool tip is the
    translation of "Memory Usage".
    """

    def __init__(self, id: str = "") -> None:
        """Build the item, known to the host by ``id``, and show the figure at once."""
    # PyQt6 declares the event of every handler optional; PySide6 does not.
    if not MELKO_PYQT6:
        def timerEvent(self, event: QTimerEvent) -> None:
            """Read the resident memory of the process and show it."""
    else:
        def timerEvent(self, event: QTimerEvent | None) -> None:
            """Read the resident memory of the process and show it."""
