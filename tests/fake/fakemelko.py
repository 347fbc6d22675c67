"""A recording stand-in for the Qt binding ``Melko`` and the ``Orvex`` package.

``install()`` puts a module ``Melko`` made of the classes below into
``sys.modules`` (plus ``Orvex`` and ``Orvex.orvex``), so that the compiled
``Orvex_Window`` modules find it when their body runs.  No Qt is involved.

Every binding call appends one readable tuple to ``STATE.calls``: the call's
name, the name of the object it was made on and its arguments, with fake
objects replaced by their names, e.g. ``("insertWidget", "R", 1, "S1")``.
Widgets get names (``QWidget(name="A")``, or ``W1``, ``S1``, ``L1``,
``PaneTree1`` ... numbered per prefix) so that expectations stay readable.

The widget hierarchy follows Qt's rules closely enough to assert the shape
of a tree after every operation:

* a widget has at most one parent; a splitter's children are its widgets in
  position order (``count()`` / ``widget(i)``, None past either end);
* ``insertWidget(i, w)`` moves ``w`` from wherever it was to position ``i``
  (``i`` out of range means "at the end"), also inside the same splitter;
  ``addWidget(w)`` is ``insertWidget(count(), w)``;
* ``setParent(p)`` leaves the old parent and, for a splitter ``p``, becomes
  its last child;
* a layout holds widgets; ``setLayout`` makes them children of the widget;
  a layout drops a widget whose parent changes to another widget, and
  ``takeAt`` only takes the item out (the widget keeps its parent);
* a widget without parent is a window (``fk_window = True`` makes one that
  has a parent, like a dialog); ``isAncestorOf`` stops at a window, as Qt's;
* ``None`` handed to ``insertWidget`` / ``addWidget`` raises TypeError (the
  real binding crashes the process on it), and so does a move that would
  make a widget its own ancestor.

``sizes()`` answers a new copy of a list that tests set freely
(``splitter.fk_sizes = [300, 601]``; zeros, one per child, while unset);
``setSizes`` stores a copy.  It is not tied to the number of children.
Constructors can be made to fail but not to answer something else.

Failure injection: ``fail(method, n=1, exc=..., returns=..., obj=None)`` makes
the n-th call of ``method`` (as named in the log; counted from now, only on
``obj`` if given) raise ``exc`` or answer ``returns`` without doing its work;
``fail_at(k, ...)`` does the same for the k-th call (0-based, counted from
now) of any method.  A call that fails is still recorded.
"""

import enum
import sys
import types

_NOTHING = object()


class _Rule:
    def __init__(self, method, n, exc, returns, obj, index):
        self.method = method
        self.n = n
        self.exc = exc
        self.returns = returns
        self.obj = obj
        self.index = index
        self.seen = 0


class _State:
    def __init__(self):
        self.calls = []
        self.record = True
        self.rules = []
        self.ncalls = 0
        self.counters = {}
        self.next_timer_id = 1

    def reset(self):
        self.calls = []
        self.record = True
        self.rules = []
        self.ncalls = 0
        self.counters = {}
        self.next_timer_id = 1

    def new_name(self, prefix):
        n = self.counters.get(prefix, 0) + 1
        self.counters[prefix] = n
        return "%s%d" % (prefix, n)


STATE = _State()


def reset():
    """Forget calls, injection rules and the name counters."""
    STATE.reset()


def calls():
    """The call log (the list itself)."""
    return STATE.calls


class quiet:
    """Context manager: calls made inside are neither recorded nor counted
    for injection (used to build fixtures)."""

    def __enter__(self):
        self._saved = STATE.record, STATE.rules, STATE.ncalls
        STATE.record, STATE.rules = False, []
        return self

    def __exit__(self, *exc):
        STATE.record, STATE.rules, STATE.ncalls = self._saved
        return False


def fail(method, n=1, exc=None, returns=_NOTHING, obj=None):
    """Make the n-th call (1-based, from now) of ``method`` fail or answer
    ``returns``.  ``exc`` is an exception class or instance (default
    RuntimeError)."""
    STATE.rules.append(_Rule(method, n, exc, returns, obj, None))


def fail_at(k, exc=None, returns=_NOTHING):
    """The same for the k-th recorded call from now (0-based), whatever its
    method."""
    STATE.rules.append(_Rule(None, None, exc, returns, None, STATE.ncalls + k))


def note(what, *args):
    """Record an entry of the test's own (not a binding call) when recording."""
    if STATE.record:
        STATE.calls.append((what,) + tuple(name_of(a) for a in args))


def name_of(x):
    """Replace fake objects by their names, recursively in containers."""
    if isinstance(x, (QWidget, QHBox, LayoutItem)):
        return x.fk_name
    if isinstance(x, list):
        return [name_of(v) for v in x]
    if isinstance(x, tuple):
        return tuple(name_of(v) for v in x)
    if isinstance(x, dict):
        return {k: name_of(v) for k, v in x.items()}
    return x


def _enter(method, obj, *args):
    """Record one binding call and apply the injection rules.  Answers
    _NOTHING when the call is to do its work, else the value to answer."""
    index = STATE.ncalls
    STATE.ncalls += 1
    if STATE.record:
        STATE.calls.append((method, name_of(obj)) + tuple(name_of(a) for a in args))
    for rule in STATE.rules:
        if rule.index is not None:
            hit = rule.index == index
        else:
            if rule.method != method or (rule.obj is not None and rule.obj is not obj):
                continue
            rule.seen += 1
            hit = rule.seen == rule.n
        if hit:
            STATE.rules.remove(rule)
            if rule.returns is not _NOTHING:
                return rule.returns
            exc = rule.exc if rule.exc is not None else RuntimeError
            if isinstance(exc, type):
                exc = exc("injected failure of %s" % method)
            raise exc.with_traceback(None)
    return _NOTHING


# -- hierarchy ---------------------------------------------------------------

def _reparent(w, parent, index=None):
    """Make ``parent`` the parent of ``w`` (at ``index`` among its children,
    else last).  Leaves the old parent and, when the parent really changes,
    the layout that held ``w``."""
    if parent is not None:
        p = parent
        while p is not None:
            if p is w:
                raise RuntimeError("fake Melko: %s would become its own ancestor" % w.fk_name)
            p = p.fk_parent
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
    if lay is not None and old is not parent and lay.fk_owner is not parent:
        lay.fk_items.remove(w)
        w.fk_in_layout = None


class _QtMeta(type):
    """Stands for the binding's wrapper metaclass."""


class QWidget(metaclass=_QtMeta):
    fk_prefix = "W"

    def __new__(cls, *args, name=None, **kwargs):
        self = object.__new__(cls)  # no zero-argument super(): tests patch builtins
        prefix = cls.__dict__.get("fk_prefix") or cls.__name__
        self.fk_name = name if name is not None else STATE.new_name(prefix)
        self.fk_parent = None
        self.fk_children = []
        self.fk_layout = None
        self.fk_in_layout = None
        self.fk_window = False  # a window although it has a parent (a dialog)
        self.fk_text = None
        self.fk_tooltip = None
        self.fk_timers = set()
        self.fk_visible = False  # isVisible(); tests set it with fk_width / fk_height
        self.fk_width = 0
        self.fk_height = 0
        return self

    def __init__(self, name=None):
        _enter("QWidget.__init__", self)

    def __repr__(self):
        return "<%s %s>" % (type(self).__name__, self.fk_name)

    # Qt API used by the modules
    def setLayout(self, layout):
        r = _enter("setLayout", self, layout)
        if r is not _NOTHING:
            return r
        if self.fk_layout is not None:
            return None  # Qt warns and keeps the first layout
        self.fk_layout = layout
        layout.fk_owner = self
        for w in list(layout.fk_items):
            if w.fk_parent is not self:
                _reparent(w, self)
        return None

    def layout(self):
        r = _enter("layout", self)
        if r is not _NOTHING:
            return r
        return self.fk_layout

    def setParent(self, parent):
        r = _enter("setParent", self, parent)
        if r is not _NOTHING:
            return r
        if parent is not None and not isinstance(parent, QWidget):
            raise TypeError("fake Melko: setParent expects a QWidget or None")
        if parent is not self.fk_parent:
            _reparent(self, parent)
        return None

    def fk_is_window(self):
        return self.fk_window or self.fk_parent is None

    def isAncestorOf(self, child):
        r = _enter("isAncestorOf", self, child)
        if r is not _NOTHING:
            return r
        if not isinstance(child, QWidget):
            raise TypeError("fake Melko: isAncestorOf expects a QWidget")
        while child is not None:  # Qt counts the widget itself, stops at a window
            if child is self:
                return True
            if child.fk_is_window():
                return False
            child = child.fk_parent
        return False

    def window(self):
        r = _enter("window", self)
        if r is not _NOTHING:
            return r
        w = self
        while not w.fk_is_window():
            w = w.fk_parent
        return w

    def parentWidget(self):
        r = _enter("parentWidget", self)
        if r is not _NOTHING:
            return r
        return self.fk_parent

    def isVisible(self):
        r = _enter("isVisible", self)
        if r is not _NOTHING:
            return r
        return self.fk_visible

    def width(self):
        r = _enter("width", self)
        if r is not _NOTHING:
            return r
        return self.fk_width

    def height(self):
        r = _enter("height", self)
        if r is not _NOTHING:
            return r
        return self.fk_height

    # QObject-level API used by the status items
    def startTimer(self, ms):
        r = _enter("startTimer", self, ms)
        if r is not _NOTHING:
            return r
        tid = STATE.next_timer_id
        STATE.next_timer_id += 1
        self.fk_timers.add(tid)
        return tid

    def killTimer(self, tid):
        r = _enter("killTimer", self, tid)
        if r is not _NOTHING:
            return r
        self.fk_timers.discard(tid)
        return None

    def tr(self, text):
        r = _enter("tr", self, text)
        if r is not _NOTHING:
            return r
        return text

    def setToolTip(self, text):
        r = _enter("setToolTip", self, text)
        if r is not _NOTHING:
            return r
        self.fk_tooltip = text
        return None

    def setText(self, text):
        r = _enter("setText", self, text)
        if r is not _NOTHING:
            return r
        self.fk_text = text
        return None

    # helpers for tests (not binding API)
    def fk_shape(self):
        return self.fk_name


class QSplitter(QWidget):
    fk_prefix = "S"

    def __init__(self, orientation=None, name=None):
        self.fk_orientation = orientation
        self.fk_sizes = None  # unset: sizes() answers zeros, like an unshown splitter
        _enter("QSplitter", self, orientation)

    def count(self):
        r = _enter("count", self)
        if r is not _NOTHING:
            return r
        return len(self.fk_children)

    def widget(self, i):
        r = _enter("widget", self, i)
        if r is not _NOTHING:
            return r
        if not 0 <= i < len(self.fk_children):
            return None
        return self.fk_children[i]

    def _fk_insert(self, i, w):
        if not isinstance(w, QWidget):
            raise TypeError("fake Melko: a splitter takes QWidgets only, not %r" % (w,))
        kids = self.fk_children
        if w.fk_parent is self:
            last = len(kids) - 1
            if i < 0 or i > last:
                i = last
            kids.remove(w)
            kids.insert(i, w)
        else:
            last = len(kids)
            if i < 0 or i > last:
                i = last
            _reparent(w, self, i)

    def insertWidget(self, i, w):
        r = _enter("insertWidget", self, i, w)
        if r is not _NOTHING:
            return r
        if not isinstance(i, int):
            raise TypeError("fake Melko: insertWidget index must be an int")
        self._fk_insert(i, w)
        return None

    def addWidget(self, w):
        r = _enter("addWidget", self, w)
        if r is not _NOTHING:
            return r
        self._fk_insert(len(self.fk_children), w)
        return None

    def handleWidth(self):
        r = _enter("handleWidth", self)
        if r is not _NOTHING:
            return r
        return 4

    def sizes(self):
        r = _enter("sizes", self)
        if r is not _NOTHING:
            return r
        if self.fk_sizes is None:
            return [0] * len(self.fk_children)
        return list(self.fk_sizes)

    def setSizes(self, sizes):
        r = _enter("setSizes", self, sizes)
        if r is not _NOTHING:
            return r
        self.fk_sizes = list(sizes)
        return None

    def fk_shape(self):
        return (self.fk_name, [w.fk_shape() for w in self.fk_children])


class LayoutItem:
    def __init__(self, widget):
        self.fk_widget = widget
        self.fk_name = "item(%s)" % widget.fk_name

    def widget(self):
        return self.fk_widget


class QHBox:
    """The binding's box layout around one widget: ``QHBox(widget)``."""

    def __init__(self, *widgets):
        self.fk_name = STATE.new_name("L")
        self.fk_owner = None
        self.fk_items = []
        _enter("QHBox", self, *widgets)
        for w in widgets:
            self._fk_add(w)

    def __repr__(self):
        return "<QHBox %s>" % self.fk_name

    def _fk_add(self, w):
        if not isinstance(w, QWidget):
            raise TypeError("fake Melko: a layout takes QWidgets only, not %r" % (w,))
        if w.fk_in_layout is not None:
            w.fk_in_layout.fk_items.remove(w)
            w.fk_in_layout = None
        if self.fk_owner is not None and w.fk_parent is not self.fk_owner:
            _reparent(w, self.fk_owner)
        self.fk_items.append(w)
        w.fk_in_layout = self

    def count(self):
        r = _enter("count", self)
        if r is not _NOTHING:
            return r
        return len(self.fk_items)

    def takeAt(self, i):
        r = _enter("takeAt", self, i)
        if r is not _NOTHING:
            return r
        if not 0 <= i < len(self.fk_items):
            return None
        w = self.fk_items.pop(i)
        w.fk_in_layout = None
        return LayoutItem(w)

    def addWidget(self, w):
        r = _enter("addWidget", self, w)
        if r is not _NOTHING:
            return r
        self._fk_add(w)
        return None


class Qt:
    class Orientation(enum.Enum):
        Horizontal = 1
        Vertical = 2


# -- status item names --------------------------------------------------------

class QToolButton(QWidget):
    fk_prefix = None  # named after the concrete class


class QPluginWidget:
    """Mixin of the status items: ``__init__(text, icon, tooltip, triggered,
    id=...)`` is recorded with its positional and keyword arguments."""

    def __init__(self, *args, **kwargs):
        _enter("QPluginWidget.__init__", self, args, kwargs)
        self.fk_plugin_args = (args, kwargs)


class QIcon:
    def __init__(self, *args):
        self.fk_args = args


class QSize:
    def __init__(self, w=0, h=0):
        self.fk_size = (w, h)


class QLabel(QWidget):
    fk_prefix = "Label"


class QTimerEvent:
    def __init__(self, tid):
        self._tid = tid

    def timerId(self):
        return self._tid


MARGIN_SMALL = 2

MELKO_NAMES = (
    "QWidget", "QSplitter", "QHBox", "Qt",
    "QPluginWidget", "QToolButton", "QIcon", "QSize", "QLabel",
    "MARGIN_SMALL", "QTimerEvent",
)


def make_melko(omit=()):
    mod = types.ModuleType("Melko", "Recording stand-in for the Qt binding.")
    for n in MELKO_NAMES:
        if n not in omit:
            setattr(mod, n, globals()[n])
    return mod


def install(omit=()):
    """Put the fake ``Melko``, ``Orvex`` and ``Orvex.orvex`` into
    ``sys.modules``; ``omit`` leaves names out of ``Melko``."""
    melko = make_melko(omit)
    orvex_pkg = types.ModuleType("Orvex", "Stand-in framework package.")
    orvex_pkg.__path__ = []
    orvex_mod = types.ModuleType("Orvex.orvex", "Stand-in framework core module.")
    orvex_mod.version = "0.0-fake"
    orvex_pkg.orvex = orvex_mod
    sys.modules["Melko"] = melko
    sys.modules["Orvex"] = orvex_pkg
    sys.modules["Orvex.orvex"] = orvex_mod
    return melko
