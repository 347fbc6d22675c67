"""A cheap, recording-free stand-in for the Qt binding ``Melko``.

``install()`` puts a module ``Melko`` made of the classes below into
``sys.modules``; it must run before the widget modules are imported, since
their module bodies bind the Qt names once per process.

The point is to cost as little as possible, so that a benchmark on it shows
the widget modules' own work rather than the binding's:

* the calls that tree walks make most (``count()`` and ``widget(i)`` on a
  splitter, ``count()`` / ``takeAt(0)`` / ``addWidget`` on a layout) are
  bound methods of built-in ``dict`` and ``list`` objects, so they run in C
  without a Python frame;
* calls whose effect no benchmark looks at (``setText``, ``startTimer``,
  ``setSizes`` ...) are built-in functions stored as class attributes. A
  built-in function does not bind to instances, so ``item.startTimer(ms)``
  calls ``abs(ms)``: the interval doubles as a (true) timer id;
* the rare calls that move widgets (``insertWidget``, ``addWidget``,
  ``setParent``) are plain Python and keep the tree consistent, so that a
  split followed by a ``take`` gives back the tree it started from.

Nothing is recorded and nothing fails on purpose.
"""

import itertools
import sys
import types

from bench import floor

_noop = floor.load().noop  # accepts anything, answers None
_VectorcallNoop = floor.load().VectorcallNoop


class _Orientation:
    Horizontal = 1
    Vertical = 2


class Qt:
    Orientation = _Orientation


class QWidget:
    """A widget: a parent, and a layout once one is set."""

    def __init__(self, parent=None):
        self._parent = None
        if parent is not None:
            self.setParent(parent)

    def setParent(self, parent):
        old = self._parent
        if old is not None and isinstance(old, QSplitter):
            old._remove(self)
        self._parent = parent
        if parent is not None and isinstance(parent, QSplitter):
            parent._list.append(self)
            parent._sync()

    def parent(self):
        return self._parent

    parentWidget = parent

    def window(self):
        # Parentless widgets are windows; nothing else is one here.
        w = self
        while w._parent is not None:
            w = w._parent
        return w

    def isAncestorOf(self, widget):
        p = getattr(widget, "_parent", None)
        while p is not None:
            if p is self:
                return True
            p = p._parent
        return False

    def layout(self):
        return None

    # Never shown: a split divides by weights, as before a window is laid out.
    isVisible = _noop

    # What PaneArea asks beyond PaneTree: names as keys, and calls whose
    # effect no benchmark looks at (event filters, collapsibility, focus).
    _name = ""

    def objectName(self):
        return self._name

    def setObjectName(self, name):
        self._name = name

    installEventFilter = _noop
    focusWidget = _noop  # nothing has the focus

    def setLayout(self, layout):
        self._layout = layout
        # Answered by a C call from now on: no Python frame per `layout()`.
        self.layout = itertools.repeat(layout).__next__


class QSplitter(QWidget):
    """Children in position order; `widget(i)` is None past the end."""

    # Built-in function: `splitter.setSizes(sizes)` calls `_noop(sizes)`.
    setSizes = _noop

    def __init__(self, orientation=None, parent=None):
        self._list = []
        self._kids = {}  # position -> child, mirrors _list
        # Instance attributes that are bound methods of the dict: C calls.
        self.count = self._kids.__len__
        self.widget = self._kids.get
        self._orientation = orientation
        QWidget.__init__(self, parent)

    def _sync(self):
        kids = self._kids
        kids.clear()
        kids.update(enumerate(self._list))

    def _remove(self, widget):
        lst = self._list
        for i, w in enumerate(lst):
            if w is widget:
                del lst[i]
                break
        self._sync()

    def insertWidget(self, index, widget):
        old = widget._parent
        if old is not None and isinstance(old, QSplitter):
            old._remove(widget)
        lst = self._list
        if index < 0 or index > len(lst):
            index = len(lst)
        lst.insert(index, widget)
        widget._parent = self
        self._sync()

    def addWidget(self, widget):
        self.insertWidget(len(self._list), widget)

    def sizes(self):
        return [100] * len(self._list)

    def orientation(self):
        return self._orientation

    setChildrenCollapsible = _noop


class _BoundSignal:
    __slots__ = ()
    emit = _noop


class Signal:
    """A class attribute whose emission costs a C no-op."""

    _bound = _BoundSignal()

    def __init__(self, *types):
        pass

    def __get__(self, instance, owner=None):
        return self if instance is None else self._bound


class QEvent:
    class Type:
        ChildRemoved = 71
        DeferredDelete = 52


class QHBox(list):
    """A layout that holds widgets; its calls are `list`'s own, in C."""

    count = list.__len__
    takeAt = list.pop
    addWidget = list.append

    def __init__(self, widget):
        list.__init__(self, (widget,))


class QTimerEvent:
    __slots__ = ("_id",)

    def __init__(self, timer_id):
        self._id = timer_id

    def timerId(self):
        return self._id


class QToolButton(QWidget):
    # Built-in functions as class attributes: called without `self`.
    setText = _noop
    setToolTip = _noop
    tr = str
    startTimer = abs  # the interval is the timer id: true for any non-zero interval
    killTimer = abs
    timerEvent = _noop


class QPluginWidget:
    # A C no-op that binds like a method: the item's base constructor costs
    # a C call and nothing else.
    __init__ = _VectorcallNoop()


class QIcon:
    pass


class QSize:
    pass


class QLabel(QWidget):
    pass


MARGIN_SMALL = 2


def install():
    """Puts the fake `Melko` into sys.modules (once); answers it."""
    existing = sys.modules.get("Melko")
    if existing is not None and getattr(existing, "__bench_fake__", False):
        return existing
    module = types.ModuleType("Melko", __doc__)
    module.__bench_fake__ = True
    for name in ("Qt", "QWidget", "QSplitter", "QHBox", "QTimerEvent", "QToolButton", "QPluginWidget",
                 "QIcon", "QSize", "QLabel", "MARGIN_SMALL", "QEvent", "Signal"):
        setattr(module, name, globals()[name])
    sys.modules["Melko"] = module
    return module
