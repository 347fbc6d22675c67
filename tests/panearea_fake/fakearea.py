"""What PaneArea needs of the binding beyond PaneTree, on the recording fake.

Adds to the fake ``Melko`` of tests/fake (fakemelko) the few calls that
PaneArea makes (object names, event filters, visibility, focus, orientation,
childrenCollapsible), ``QEvent`` and ``Signal``, all recorded in the same
call log: a signal's emission is logged as ``("emit", area, signal name,
args...)``.
"""

import enum
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "fake"))

import fakemelko  # noqa: E402
from fakemelko import _NOTHING, QSplitter, QWidget, _enter  # noqa: E402


def _recorded(method, answer):
    """A binding method that records its call, then answers answer(self, *args)."""

    def call(self, *args):
        r = _enter(method, self, *args)
        return answer(self, *args) if r is _NOTHING else r

    call.__name__ = method
    return call


def _set_hidden(hidden):
    def set_(self):
        self.fk_hidden = hidden

    return set_


QWidget.fk_hidden = False
QWidget.objectName = _recorded("objectName", lambda self: self.fk_name)
QWidget.installEventFilter = _recorded("installEventFilter", lambda self, f: None)
QWidget.isHidden = _recorded("isHidden", lambda self: self.fk_hidden)
QWidget.hide = _recorded("hide", lambda self: _set_hidden(True)(self))
QWidget.show = _recorded("show", lambda self: _set_hidden(False)(self))
QWidget.parent = _recorded("parent", lambda self: self.fk_parent)
QWidget.focusWidget = _recorded("focusWidget", lambda self: None)  # nothing has the focus
QWidget.hasFocus = _recorded("hasFocus", lambda self: False)
QSplitter.setChildrenCollapsible = _recorded("setChildrenCollapsible", lambda self, on: None)
QSplitter.orientation = _recorded("orientation", lambda self: self.fk_orientation)


class QEvent:
    class Type(enum.Enum):
        ChildRemoved = 71
        DeferredDelete = 52


class _BoundSignal:
    def __init__(self, owner, name):
        self.owner, self.name = owner, name

    def emit(self, *args):
        _enter("emit", self.owner, self.name, *args)


class Signal:
    """A class attribute; read through an instance it can be emitted."""

    def __init__(self, *types):
        self.types = types

    def __set_name__(self, cls, name):
        self.name = name

    def __get__(self, instance, cls=None):
        return self if instance is None else _BoundSignal(instance, self.name)


def install():
    melko = fakemelko.install()
    melko.QEvent = QEvent
    melko.Signal = Signal
    return melko
