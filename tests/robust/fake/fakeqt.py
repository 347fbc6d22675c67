"""A small stand-in for the Qt binding ``Melko`` built for attacking the
compiled modules: every binding operation they use can be made to raise or to
answer a wrong value, one call at a time.

The widget hierarchy follows Qt closely enough for shape checks:

* a widget has at most one parent; a parentless widget (or one flagged with
  ``fk_window``) is a window; ``window()``, ``parentWidget()`` and
  ``isAncestorOf()`` behave as Qt's (``isAncestorOf`` stops at windows);
* a splitter's children are its widgets in position order; ``insertWidget``
  moves a widget (also inside the same splitter), an out-of-range index
  appends; ``widget(i)`` answers None past either end;
* a layout holds widgets; it drops a widget whose parent changes, and
  ``takeAt`` only takes the item out;
* argument types are checked as the real binding checks them (TypeError).

Two things the real binding does badly are made loud here instead:
``None`` handed to a splitter's ``insertWidget``/``addWidget`` (the real
binding kills the process) raises ``NoneToSplitter``, and a move that would
put a widget under itself (Qt then loops forever) raises ``ParentCycle``.
Both are also counted in ``EVENTS``.

Hooks: when ``HOOKS.active`` is set, every binding operation goes through
``HOOKS.enter(name)``, which counts it, logs its name when ``HOOKS.log`` is a
list, and carries out an injected fault at call number ``HOOKS.at``.
"""

import enum
import sys
import types

_GO = object()


class NoneToSplitter(TypeError):
    """None reached QSplitter.insertWidget/addWidget (a crash with real Qt)."""


class ParentCycle(RuntimeError):
    """A widget was to become its own ancestor (a hang with real Qt)."""


class _Events:
    def __init__(self):
        self.none_to_splitter = 0
        self.parent_cycles = 0

    def reset(self):
        self.none_to_splitter = 0
        self.parent_cycles = 0


EVENTS = _Events()


class _Hooks:
    """Counts binding operations and injects one fault."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.active = False
        self.count = 0
        self.log = None
        self.at = None
        self.exc = None
        self.value = _GO
        self.fired = None

    def enter(self, name):
        index = self.count
        self.count += 1
        if self.log is not None:
            self.log.append(name)
        if index == self.at:
            self.fired = name
            if self.exc is not None:
                exc = self.exc
                if isinstance(exc, type):
                    exc = exc("injected failure of %s" % name)
                raise exc
            return self.value
        return _GO


HOOKS = _Hooks()


def _hook(name):
    if HOOKS.active:
        return HOOKS.enter(name)
    return _GO


class recording:
    """Context manager: log the names of the binding operations made inside."""

    def __enter__(self):
        HOOKS.reset()
        HOOKS.active = True
        HOOKS.log = []
        return HOOKS.log

    def __exit__(self, *exc):
        HOOKS.reset()
        return False


class injecting:
    """Context manager: the k-th binding operation (0-based) made inside
    raises ``exc`` or, when ``exc`` is None, answers ``value`` without doing
    its work."""

    def __init__(self, k, exc=None, value=None):
        self.k, self.exc, self.value = k, exc, value

    def __enter__(self):
        HOOKS.reset()
        HOOKS.active = True
        HOOKS.at = self.k
        HOOKS.exc = self.exc
        HOOKS.value = self.value if self.exc is None else _GO
        return HOOKS

    def __exit__(self, *exc):
        HOOKS.active = False
        return False


# -- hierarchy ---------------------------------------------------------------

def _is_ancestor_or_self(a, w):
    """a is w or one of its parents, across window boundaries."""
    while w is not None:
        if w is a:
            return True
        w = w.fk_parent
    return False


def _reparent(w, parent, index=None):
    if parent is not None and _is_ancestor_or_self(w, parent):
        EVENTS.parent_cycles += 1
        raise ParentCycle("%r would become its own ancestor" % (w,))
    old = w.fk_parent
    if old is not None:
        old.fk_children.remove(w)
    w.fk_parent = parent
    if parent is not None:
        if index is None:
            parent.fk_children.append(w)
        else:
            parent.fk_children.insert(index, w)
    lay = w.fk_in_layout
    if lay is not None and lay.fk_owner is not parent:
        lay.fk_items.remove(w)
        w.fk_in_layout = None


def _need_widget(w, what):
    if not isinstance(w, QWidget):
        raise TypeError("%s: expected a QWidget, got %s" % (what, type(w).__name__))


def _need_int(v, what):
    if isinstance(v, bool) or not isinstance(v, int):
        if not hasattr(type(v), "__index__"):
            raise TypeError("%s: expected an int, got %s" % (what, type(v).__name__))
        v = v.__index__()
    if not -2**31 <= v < 2**31:
        raise OverflowError("%s: int out of range" % what)
    return v


class _Meta(type):
    """Stands for the binding's wrapper metaclass."""


class QWidget(metaclass=_Meta):
    _serial = 0

    def __new__(cls, *args, **kwargs):
        self = super().__new__(cls)
        QWidget._serial += 1
        self.fk_name = "%s%d" % (cls.__name__, QWidget._serial)
        self.fk_parent = None
        self.fk_children = []
        self.fk_layout = None
        self.fk_in_layout = None
        self.fk_window = False
        self.fk_timers = set()
        self.fk_text = None
        self.fk_tooltip = None
        self.fk_inits = 0
        return self

    def __init__(self, *args, **kwargs):
        if _hook("QWidget.__init__") is not _GO:
            return
        if args or kwargs:
            raise TypeError("QWidget.__init__: unexpected arguments")
        self.fk_inits += 1

    def __repr__(self):
        return "<%s>" % self.fk_name

    def setLayout(self, layout):
        r = _hook("QWidget.setLayout")
        if r is not _GO:
            return r
        if not isinstance(layout, QHBox):
            raise TypeError("setLayout: expected a layout")
        if self.fk_layout is not None:
            return None  # Qt warns and keeps the first layout
        self.fk_layout = layout
        layout.fk_owner = self
        for w in list(layout.fk_items):
            if w is self:
                layout.fk_items.remove(w)
                w.fk_in_layout = None
            elif w.fk_parent is not self:
                _reparent(w, self)
        return None

    def layout(self):
        r = _hook("QWidget.layout")
        if r is not _GO:
            return r
        return self.fk_layout

    def setParent(self, parent):
        r = _hook("QWidget.setParent")
        if r is not _GO:
            return r
        if parent is not None:
            _need_widget(parent, "setParent")
        if parent is not self.fk_parent:
            _reparent(self, parent)
        return None

    def parentWidget(self):
        r = _hook("QWidget.parentWidget")
        if r is not _GO:
            return r
        return self.fk_parent

    def isVisible(self):
        r = _hook("QWidget.isVisible")
        if r is not _GO:
            return r
        return False  # never shown: no extent to measure

    def width(self):
        r = _hook("QWidget.width")
        if r is not _GO:
            return r
        return 0

    def height(self):
        r = _hook("QWidget.height")
        if r is not _GO:
            return r
        return 0

    def window(self):
        r = _hook("QWidget.window")
        if r is not _GO:
            return r
        w = self
        while w.fk_parent is not None and not w.fk_window:
            w = w.fk_parent
        return w

    def isWindow(self):
        return self.fk_parent is None or self.fk_window

    def isAncestorOf(self, child):
        r = _hook("QWidget.isAncestorOf")
        if r is not _GO:
            return r
        _need_widget(child, "isAncestorOf")
        while child is not None:
            if child is self:
                return True
            if child.isWindow():
                return False
            child = child.fk_parent
        return False

    # QObject level, used by the status items
    def startTimer(self, ms):
        r = _hook("QObject.startTimer")
        if r is not _GO:
            return r
        ms = _need_int(ms, "startTimer")
        if ms < 0:
            return 0  # Qt warns and starts nothing
        tid = _next_timer_id()
        self.fk_timers.add(tid)
        return tid

    def killTimer(self, tid):
        r = _hook("QObject.killTimer")
        if r is not _GO:
            return r
        tid = _need_int(tid, "killTimer")
        self.fk_timers.discard(tid)
        return None

    def timerEvent(self, event):
        r = _hook("QObject.timerEvent")
        if r is not _GO:
            return r
        if not isinstance(event, QTimerEvent):
            raise TypeError("timerEvent: expected a QTimerEvent")
        return None

    def tr(self, text):
        r = _hook("QObject.tr")
        if r is not _GO:
            return r
        if not isinstance(text, str):
            raise TypeError("tr: expected a str")
        return str(text)

    def setToolTip(self, text):
        r = _hook("QWidget.setToolTip")
        if r is not _GO:
            return r
        if not isinstance(text, str):
            raise TypeError("setToolTip: expected a str")
        self.fk_tooltip = text
        return None

    def setText(self, text):
        r = _hook("QAbstractButton.setText")
        if r is not _GO:
            return r
        if not isinstance(text, str):
            raise TypeError("setText: expected a str")
        self.fk_text = text
        return None


_timer_ids = [0]


def _next_timer_id():
    _timer_ids[0] += 1
    return _timer_ids[0]


class QSplitter(QWidget):
    def __init__(self, orientation=None, *args, **kwargs):
        self.fk_orientation = orientation
        self.fk_sizes = None
        if _hook("QSplitter") is not _GO:
            return
        if args or kwargs:
            raise TypeError("QSplitter: too many arguments")
        if orientation is None or isinstance(orientation, QWidget):
            # QSplitter(parent=None): horizontal, a child of the given widget
            self.fk_orientation = Orientation.Horizontal
            if orientation is not None:
                _reparent(self, orientation)
        elif not isinstance(orientation, Orientation):
            raise TypeError("QSplitter: expected a Qt.Orientation or a parent widget")

    def orientation(self):
        return self.fk_orientation

    def count(self):
        r = _hook("QSplitter.count")
        if r is not _GO:
            return r
        return len(self.fk_children)

    def widget(self, i):
        r = _hook("QSplitter.widget")
        if r is not _GO:
            return r
        i = _need_int(i, "widget")
        if not 0 <= i < len(self.fk_children):
            return None
        return self.fk_children[i]

    def _insert(self, i, w):
        if w is None:
            EVENTS.none_to_splitter += 1
            raise NoneToSplitter("None handed to a splitter")
        _need_widget(w, "insertWidget")
        kids = self.fk_children
        if w.fk_parent is self:
            last = len(kids) - 1
            if i < 0 or i > last:
                i = last
            kids.remove(w)
            kids.insert(i, w)
        else:
            if i < 0 or i > len(kids):
                i = len(kids)
            _reparent(w, self, i)

    def insertWidget(self, i, w):
        r = _hook("QSplitter.insertWidget")
        if r is not _GO:
            return r
        i = _need_int(i, "insertWidget")
        self._insert(i, w)
        return None

    def addWidget(self, w):
        r = _hook("QSplitter.addWidget")
        if r is not _GO:
            return r
        self._insert(len(self.fk_children), w)
        return None

    def sizes(self):
        r = _hook("QSplitter.sizes")
        if r is not _GO:
            return r
        if self.fk_sizes is None:
            return [0] * len(self.fk_children)
        return list(self.fk_sizes)

    def setSizes(self, sizes):
        r = _hook("QSplitter.setSizes")
        if r is not _GO:
            return r
        if not isinstance(sizes, list):
            raise TypeError("setSizes: expected a list")
        self.fk_sizes = [_need_int(v, "setSizes") for v in sizes]
        return None


class LayoutItem:
    def __init__(self, widget):
        self._widget = widget

    def widget(self):
        return self._widget


class QHBox:
    """The binding's box layout around one widget: ``QHBox(widget)``."""

    def __init__(self, *widgets):
        self.fk_owner = None
        self.fk_items = []
        if _hook("QHBox") is not _GO:
            return
        if len(widgets) != 1:
            raise TypeError("QHBox: expected one widget")
        self._add(widgets[0])

    def _add(self, w):
        _need_widget(w, "QHBox.addWidget")
        owner = self.fk_owner
        if w is owner:
            return  # "QLayout: Cannot add parent widget ... to its child layout"
        if owner is not None and w.fk_parent is not owner:
            _reparent(w, owner)
        if w.fk_in_layout is not None:
            w.fk_in_layout.fk_items.remove(w)
        self.fk_items.append(w)
        w.fk_in_layout = self

    def count(self):
        r = _hook("QHBox.count")
        if r is not _GO:
            return r
        return len(self.fk_items)

    def takeAt(self, i):
        r = _hook("QHBox.takeAt")
        if r is not _GO:
            return r
        i = _need_int(i, "takeAt")
        if not 0 <= i < len(self.fk_items):
            return None
        w = self.fk_items.pop(i)
        w.fk_in_layout = None
        return LayoutItem(w)

    def addWidget(self, w):
        r = _hook("QHBox.addWidget")
        if r is not _GO:
            return r
        self._add(w)
        return None

    def widgets(self):
        return list(self.fk_items)


class Orientation(enum.Enum):
    Horizontal = 1
    Vertical = 2


class _OrientationAccessMeta(type):
    @property
    def Horizontal(cls):
        r = _hook("Qt.Orientation.Horizontal")
        return Orientation.Horizontal if r is _GO else r

    @property
    def Vertical(cls):
        r = _hook("Qt.Orientation.Vertical")
        return Orientation.Vertical if r is _GO else r


class _OrientationAccess(metaclass=_OrientationAccessMeta):
    pass


class _QtMeta(type):
    @property
    def Orientation(cls):
        r = _hook("Qt.Orientation")
        return _OrientationAccess if r is _GO else r


class Qt(metaclass=_QtMeta):
    pass


H = Orientation.Horizontal
V = Orientation.Vertical


# -- status item names --------------------------------------------------------

class QToolButton(QWidget):
    pass


class QPluginWidget:
    """Mixin of the status items; checks its arguments as the host's does."""

    def __init__(self, text="", icon=None, tooltip="", triggered=None, id="", **kwargs):
        r = _hook("QPluginWidget.__init__")
        if r is not _GO:
            return
        super().__init__(**kwargs)
        if triggered is not None and not callable(triggered):
            raise TypeError("triggered must be callable or None")
        if icon is not None and not isinstance(icon, (str, QIcon)):
            raise TypeError("icon must be a QIcon, a str or None")
        for v in (text, tooltip, id):
            if not isinstance(v, str):
                raise TypeError("expected a str")
        self.fk_text = text
        self.fk_tooltip = tooltip
        self.fk_plugin = (text, icon, tooltip, triggered, id)


class QIcon:
    pass


class QSize:
    def __init__(self, w=0, h=0):
        self.size = (w, h)


class QLabel(QWidget):
    pass


class QTimerEvent:
    def __init__(self, tid):
        r = _hook("QTimerEvent")
        if r is not _GO:
            return
        self._tid = _need_int(tid, "QTimerEvent")

    def timerId(self):
        return self._tid


MARGIN_SMALL = 2

NAMES = ("QWidget", "QSplitter", "QHBox", "Qt", "QPluginWidget", "QToolButton", "QIcon",
         "QSize", "QLabel", "MARGIN_SMALL", "QTimerEvent")


def make_melko(omit=()):
    mod = types.ModuleType("Melko", "Stand-in for the Qt binding.")
    for n in NAMES:
        if n not in omit:
            setattr(mod, n, globals()[n])
    return mod


def install(omit=()):
    """Put the stand-in ``Melko`` and a stand-in ``Orvex`` into sys.modules."""
    melko = make_melko(omit)
    orvex_pkg = types.ModuleType("Orvex", "Stand-in framework package.")
    orvex_pkg.__path__ = []
    orvex_mod = types.ModuleType("Orvex.orvex")
    orvex_pkg.orvex = orvex_mod
    sys.modules["Melko"] = melko
    sys.modules["Orvex"] = orvex_pkg
    sys.modules["Orvex.orvex"] = orvex_mod
    return melko


# -- helpers for tests (not binding API) ----------------------------------------

def leaf(name=None):
    w = QWidget()
    if name:
        w.fk_name = name
    return w


def splitter(orientation, children=(), name=None):
    s = QSplitter(orientation)
    if name:
        s.fk_name = name
    for c in children:
        s.addWidget(c)
    return s
