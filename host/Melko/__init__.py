"""Melko: the host application's Qt binding.

A thin layer over PySide6 or PyQt6: the binding the process already
imported, else the one ``MELKO_QT_API`` names (``pyside6`` or ``pyqt6``),
else the first installed (see ``Melko._qt``). The Qt classes are the chosen
binding's own; Melko adds the few helpers that the application's plugins
expect from their host: ``QHBox``, a margin-free horizontal box,
``MARGIN_SMALL`` and ``QPluginWidget``, the mixin that builds a status bar
item. ``QT_API`` names the binding in use; ``QtCore``, ``QtGui`` and
``QtWidgets`` are its modules. ``isValid``, ``delete`` and ``Signal`` (the
class attribute that declares a Qt signal on a Python subclass of a Qt
class) hide where the two bindings spell things differently.

Type checkers see PySide6's classes unless told that the application runs
on PyQt6: ``mypy --always-true=MELKO_PYQT6``, or pyright's
``defineConstant = { MELKO_PYQT6 = true }``. (Pyright told neither accepts
the widgets of both; ``defineConstant = { MELKO_PYQT6 = false }`` makes it
strict about PySide6.)
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Callable

from Melko._qt import QT_API, delete, isValid

#: True when Melko runs on PyQt6. Type checkers read it as a constant that
#: their configuration sets (see above); at run time it follows QT_API.
MELKO_PYQT6 = QT_API == "pyqt6"

if TYPE_CHECKING:
    # The first branch is the one a type checker keeps when it is told
    # nothing: mypy keeps the first of two imports of one name.
    if not MELKO_PYQT6:
        from PySide6 import QtCore, QtGui, QtWidgets
        from PySide6.QtCore import QEvent, QSize, Qt, QTimerEvent, Signal
        from PySide6.QtGui import QIcon
        from PySide6.QtWidgets import QHBoxLayout, QLabel, QProgressBar, QSplitter, QToolButton, QWidget
    else:
        from PyQt6 import QtCore, QtGui, QtWidgets  # type: ignore[assignment]
        from PyQt6.QtCore import QEvent, QSize, Qt, QTimerEvent  # type: ignore[assignment]
        from PyQt6.QtCore import pyqtSignal as Signal  # type: ignore[assignment]
        from PyQt6.QtGui import QIcon  # type: ignore[assignment]
        from PyQt6.QtWidgets import (  # type: ignore[assignment]
            QHBoxLayout,
            QLabel,
            QProgressBar,
            QSplitter,
            QToolButton,
            QWidget,
        )
else:
    from Melko._qt import QtCore, QtGui, QtWidgets, Signal

    QEvent, QSize, Qt, QTimerEvent = QtCore.QEvent, QtCore.QSize, QtCore.Qt, QtCore.QTimerEvent
    QIcon = QtGui.QIcon
    QHBoxLayout, QLabel, QProgressBar = QtWidgets.QHBoxLayout, QtWidgets.QLabel, QtWidgets.QProgressBar
    QSplitter, QToolButton, QWidget = QtWidgets.QSplitter, QtWidgets.QToolButton, QtWidgets.QWidget

__all__ = [
    "MARGIN_SMALL",
    "MELKO_PYQT6",
    "QEvent",
    "QHBox",
    "QIcon",
    "QLabel",
    "QPluginWidget",
    "QSize",
    "QSplitter",
    "QTimerEvent",
    "QToolButton",
    "QWidget",
    "QT_API",
    "Qt",
    "QtCore",
    "QtGui",
    "QtWidgets",
    "Signal",
    "delete",
    "isValid",
]

#: Small gap, in pixels, between the parts of a plugin widget.
MARGIN_SMALL = 2


class QHBox(QHBoxLayout):
    """Horizontal box layout holding ``widget``, with no margins and no spacing.

    Install it with ``container.setLayout(QHBox(widget))``; the widget then
    fills the container.
    """

    def __init__(self, widget: QWidget) -> None:
        super().__init__()
        self.setContentsMargins(0, 0, 0, 0)
        self.setSpacing(0)
        self.addWidget(widget)


def _makeIcon(icon: QIcon | str | None) -> QIcon | None:
    """Turn the ``icon`` argument of a plugin widget into a QIcon or None.

    A str is a theme icon name when the current theme has it, else a file name.
    """
    if icon is None or isinstance(icon, QIcon):
        return icon
    if isinstance(icon, str):
        return QIcon.fromTheme(icon) if QIcon.hasThemeIcon(icon) else QIcon(icon)
    raise TypeError(f"icon must be a QIcon, a str or None, not {type(icon).__name__}")


class QPluginWidget:
    """Mixin that builds a status bar item on a QToolButton.

    Put it before the button class in the bases::

        class Item(QPluginWidget, QToolButton): ...

    The item shows its icon with the text beside it, carries a tool tip,
    calls ``triggered(checked)`` when clicked and has a small spinner at its
    right edge, hidden until ``setBusy(True)``. ``id`` names the item for the
    host; read it back with ``pluginId()``.
    """

    def __init__(
        self,
        text: str = "",
        icon: QIcon | str | None = None,
        tooltip: str = "",
        triggered: Callable[[bool], object] | None = None,
        id: str = "",
        **kwargs: Any,
    ) -> None:
        """Build the item; ``kwargs`` go on to the next ``__init__`` (the Qt class)."""
        super().__init__(**kwargs)
        if triggered is not None and not callable(triggered):
            raise TypeError(f"triggered must be callable or None, not {type(triggered).__name__}")
        qicon = _makeIcon(icon)
        if qicon is not None:
            self.setIcon(qicon)
        self.setText(text)
        self.setToolTip(tooltip)
        self.setToolButtonStyle(Qt.ToolButtonStyle.ToolButtonTextBesideIcon)

        # An indeterminate progress bar is Qt's own busy indicator.
        self._spinner = QProgressBar(self)
        self._spinner.setRange(0, 0)
        self._spinner.setTextVisible(False)
        self._spinner.setFixedSize(QSize(16, 6))
        self._spinner.hide()
        box = QHBoxLayout(self)
        box.setContentsMargins(0, 0, MARGIN_SMALL, 0)
        box.addStretch(1)
        box.addWidget(self._spinner)

        # Connected through a method of ours: PySide6 picks how many signal
        # arguments a slot gets from its signature, and cannot read that
        # from a builtin callable, so ``triggered`` would get none (PyQt6
        # would pass it ``checked``). Our method always passes it.
        self._triggered = triggered
        if triggered is not None:
            self.clicked.connect(self._emitTriggered)
        self._pluginId = id

    def _emitTriggered(self, checked: bool) -> None:
        self._triggered(checked)

    def pluginId(self) -> str:
        """The id given at construction."""
        return self._pluginId

    def spinner(self) -> QProgressBar:
        """The spinner widget (hidden unless the item is busy)."""
        return self._spinner

    def setBusy(self, busy: bool) -> None:
        """Show the spinner when ``busy`` is true, hide it otherwise."""
        self._spinner.setVisible(bool(busy))

    def isBusy(self) -> bool:
        """True while the spinner is shown."""
        return not self._spinner.isHidden()
