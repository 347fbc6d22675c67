"""The one stand-in for the host application's Qt binding ``Melko`` (and for
the framework package ``Orvex`` and for psutil) that every test without Qt
uses. No Qt is involved.

``install()`` puts a module ``Melko`` made of the classes below into
``sys.modules``, plus ``Orvex`` and ``Orvex.orvex``. Do it before the
compiled modules are first imported: their bodies run once per process and
bind the Qt names then.

The call log
    Every binding call appends one ``Call`` to ``calls()``: a tuple of the
    call's name, the name of the object it was made on and its arguments,
    fake objects replaced by their names, e.g. ``("insertWidget", "R", 1,
    "S1")``. Methods are named as Qt names them (``count``, ``setParent``),
    constructors by their class (``QSplitter``, ``QHBox``, ``QTimerEvent``),
    the base constructors that a tree or an item runs as ``QWidget.__init__``
    and ``QPluginWidget.__init__`` (logged with its positional arguments and
    its keywords: ``(name, item, args, kwargs)``), psutil's as
    ``psutil.Process`` and ``memory_info`` (also with args and kwargs), a
    signal's emission as ``("emit", owner, signal name, *args)``.
    ``Call.qualname`` says where a call is defined: ``QSplitter.count`` or
    ``QHBox.count``. Reads of ``Qt.Orientation`` and of its members are
    binding operations too (``Qt.Orientation``, ``Qt.Orientation.Vertical``)
    when ``STATE.attribute_reads`` is set: the robustness suite attacks them.

    Objects are named ``QWidget(name="A")``, else numbered per prefix: ``W1``
    widgets, ``S1`` splitters, ``L1`` layouts, ``Ev1`` timer events, ``P1``
    processes, other classes after themselves (``PaneTree1``,
    ``MemoryStatus1``). Timer ids count 1, 2, 3 ... from every ``reset()``.
    ``STATE.record = False`` stops the log (long loops); calls are still
    counted and failures still injected.

Failure injection
    ``fail(method, n=1, exc=Injected, returns=..., obj=None)`` makes the n-th
    call of ``method`` (as named in the log, counted from now, only on
    ``obj`` if given) raise ``exc`` (a class or an instance) or answer
    ``returns`` without doing its work (a constructor then does nothing);
    ``fail_at(k, ...)`` does the same for the k-th call from now (0-based)
    of any method. Both answer the rule; ``rule.fired`` names the call it
    fired on. A failing call is still logged. ``quiet()``: calls made
    inside are neither logged, nor counted, nor open to injection (for
    building fixtures).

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
* arguments are checked as the real binding checks them (TypeError,
  OverflowError); ``startTimer`` with a negative interval starts nothing and
  answers 0, as Qt does.

Two things the real binding does badly are made loud instead: ``None``
handed to a splitter's ``insertWidget``/``addWidget`` (the real binding
kills the process) raises ``NoneToSplitter``, and a move that would put a
widget under itself (Qt then loops forever) raises ``ParentCycle``; both are
counted in ``STATE.none_to_splitter`` and ``STATE.parent_cycles``.

Geometry: a widget sits at ``(fk_x, fk_y)`` in its parent (0, 0 unless a
test moves it) and is ``fk_width`` x ``fk_height``; ``rect()`` answers a
``QRect`` and ``mapTo(ancestor, point)`` adds the positions on the way up,
both values that compare and print by value (``QRect(0, 0, 300, 600)``),
and whose ``topLeft``/``x``/``y``/``width``/``height`` are logged too.
``isVisibleTo(ancestor)`` is false when the widget or one of its parents
below ``ancestor`` was hidden. Focus: ``focusWidget()`` answers
``fk_focus`` (None) and ``hasFocus()`` ``fk_has_focus`` (False);
``setFocus()`` sets the latter. ``QEvent(type)`` is an event whose
``type()`` is logged; the base ``eventFilter`` answers False and
``childEvent`` does nothing.

``sizes()`` answers a new copy of a list that tests set freely
(``splitter.fk_sizes = [300, 601]``; zeros, one per child, while unset);
it is not tied to the number of children. Attributes and methods that are
no binding API begin with ``fk_``.

This file imports nothing of its own folder: the benchmarks load it by its
path and strip it (bench/fakebinding.py).
"""

import enum
import functools
import sys
import types


class Injected(Exception):
    """Raised by injected failures unless a test asks for another exception."""


class NoneToSplitter(TypeError):
    """None reached QSplitter.insertWidget/addWidget (a crash with real Qt)."""


class ParentCycle(RuntimeError):
    """A widget was to become its own ancestor (a hang with real Qt)."""


GO = object()  # what enter() answers when the call is to do its work
_super = super  # tests replace builtins.super


class Call(tuple):
    """One entry of the log: (name, receiver, *arguments)."""

    qualname = None


class Rule:
    def __init__(self, method, n, exc, returns, obj, index):
        self.method, self.n, self.exc, self.returns, self.obj, self.index = \
            method, n, exc, returns, obj, index
        self.seen = 0
        self.fired = None


class State:
    def __init__(self):
        self.record = True
        self.attribute_reads = False
        self.reset()

    def reset(self):
        """Forget the log, the rules and the counters (the two switches stay)."""
        self.calls = []
        self.rules = []
        self.ncalls = 0
        self.counters = {}
        self.next_timer_id = 1
        self.last_widget = None
        self.none_to_splitter = 0
        self.parent_cycles = 0

    def new_name(self, prefix):
        n = self.counters.get(prefix, 0) + 1
        self.counters[prefix] = n
        return "%s%d" % (prefix, n)


STATE = State()


def reset():
    STATE.reset()


def calls():
    """The call log (the list itself)."""
    return STATE.calls


def last_widget():
    """The widget made last (also when its constructor failed)."""
    return STATE.last_widget


class quiet:
    """Context manager: calls made inside are neither logged, nor counted,
    nor open to injection."""

    def __enter__(self):
        self._saved = STATE.record, STATE.rules, STATE.ncalls
        STATE.record, STATE.rules = False, []
        return self

    def __exit__(self, *exc):
        STATE.record, STATE.rules, STATE.ncalls = self._saved
        return False


class recording:
    """Context manager: a fresh log of the calls made inside, also where the
    log is off (``with recording() as log``)."""

    def __enter__(self):
        self._saved = STATE.record
        STATE.record = True
        STATE.calls = []
        return STATE.calls

    def __exit__(self, *exc):
        STATE.record = self._saved
        return False


def fail(method, n=1, exc=Injected, returns=GO, obj=None):
    """The n-th call (from now) of ``method`` raises ``exc`` or answers
    ``returns``; only calls on ``obj`` count when it is given."""
    rule = Rule(method, n, exc, returns, obj, None)
    STATE.rules.append(rule)
    return rule


def fail_at(k, exc=Injected, returns=GO):
    """The k-th call from now (0-based), whatever its method, raises ``exc``
    or answers ``returns``."""
    rule = Rule(None, None, exc, returns, None, STATE.ncalls + k)
    STATE.rules.append(rule)
    return rule


def note(what, *args):
    """Log an entry of the test's own (not a binding call)."""
    if STATE.record:
        STATE.calls.append(Call((what,) + tuple(name_of(a) for a in args)))


def name_of(x):
    """Fake objects by their names, also inside lists, tuples and dicts.
    Looks at the exact type only: a hostile argument is logged as it is."""
    t = type(x)
    if issubclass(t, _Named):
        return x.fk_name
    if t is list:
        return [name_of(v) for v in x]
    if t is tuple:
        return tuple(name_of(v) for v in x)
    if t is dict:
        return {k: name_of(v) for k, v in x.items()}
    return x


def enter(name, qualname, obj, args):
    """One binding call: logs it, counts it and applies the injection rules.
    Answers GO when the call is to do its work, else the value to answer.
    The real-binding tests route their hooked Qt calls through here too.
    (Calls are counted only while a rule waits or the log is on: the count
    serves ``fail_at`` and the log alone.)"""
    state = STATE
    index = state.ncalls
    state.ncalls = index + 1
    if state.record:
        call = Call((name, name_of(obj)) + tuple(name_of(a) for a in args))
        call.qualname = qualname
        state.calls.append(call)
    if not state.rules:
        return GO
    for rule in state.rules:
        if rule.index is not None:
            hit = rule.index == index
        else:
            if rule.method != name or (rule.obj is not None and rule.obj is not obj):
                continue
            rule.seen += 1
            hit = rule.seen == rule.n
        if hit:
            state.rules.remove(rule)
            rule.fired = name
            if rule.returns is not GO:
                return rule.returns
            exc = rule.exc(f"injected failure of {name}") if isinstance(rule.exc, type) else rule.exc
            raise exc.with_traceback(None)
    return GO


def binding(name=None, packed=False):
    """Makes a method of a fake class a binding call, logged as ``name``
    (default: the method's name) with its positional arguments, or with
    ``(args, kwargs)`` when ``packed``. An answer injected into a
    constructor makes it do nothing. The plain method stays reachable as
    ``__wrapped__``: bench/fakebinding.py strips the log and the injection."""
    def decorate(fn):
        logged, qualname = name or fn.__name__, fn.__qualname__

        if fn.__name__ == "__init__" or packed:
            is_init = fn.__name__ == "__init__"

            @functools.wraps(fn)
            def call(self, *args, **kwargs):
                if STATE.record or STATE.rules:
                    answer = enter(logged, qualname, self, (args, kwargs) if packed else args)
                    if answer is not GO:
                        return None if is_init else answer
                return fn(self, *args, **kwargs)
        else:
            @functools.wraps(fn)
            def call(self, *args):
                if STATE.record or STATE.rules:
                    answer = enter(logged, qualname, self, args)
                    if answer is not GO:
                        return answer
                return fn(self, *args)
        return call
    return decorate


# -- argument checks, as the real binding makes them ---------------------------------

def need_widget(w, what):
    if not isinstance(w, QWidget):
        raise TypeError("%s: expected a QWidget, got %s" % (what, type(w).__name__))


def need_str(v, what):
    if not isinstance(v, str):
        raise TypeError("%s: expected a str, got %s" % (what, type(v).__name__))


def need_int(v, what):
    if isinstance(v, bool) or not isinstance(v, int):
        if not hasattr(type(v), "__index__"):
            raise TypeError("%s: expected an int, got %s" % (what, type(v).__name__))
        v = v.__index__()
    if not -2**31 <= v < 2**31:
        raise OverflowError("%s: int out of range" % what)
    return v


# -- the hierarchy ------------------------------------------------------------------

def contains(a, w):
    """``a`` is ``w`` or one of its parents, across window boundaries."""
    while w is not None:
        if w is a:
            return True
        w = w.fk_parent
    return False


def reparent(w, parent, index=None):
    """Make ``parent`` the parent of ``w`` (at ``index`` among its children,
    else last). Leaves the old parent and, for a new parent, the layout that
    held ``w``."""
    if parent is not None and contains(w, parent):
        STATE.parent_cycles += 1
        raise ParentCycle("%r would become its own ancestor" % (w,))
    old = w.fk_parent
    if old is not None:
        old.fk_children.remove(w)
        if isinstance(old, QSplitter):
            old.fk_drop_handle(w)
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


class _Named:
    """Fake objects that the log shows by name."""

    fk_name = None


class _QtMeta(type):
    """Stands for the binding's wrapper metaclass."""


class QWidget(_Named, metaclass=_QtMeta):
    fk_prefix = "W"

    def __new__(cls, *args, name=None, **kwargs):
        self = object.__new__(cls)  # not super(): tests replace builtins.super
        prefix = cls.__dict__.get("fk_prefix") or cls.__name__
        self.fk_name = name if name is not None else STATE.new_name(prefix)
        self.fk_parent = None
        self.fk_children = []
        self.fk_layout = None
        self.fk_in_layout = None
        self.fk_window = False  # a window although it has a parent (a dialog)
        self.fk_text = None
        self.fk_tooltip = None
        self.fk_timers = {}  # timer id -> interval, of the running timers
        self.fk_hidden = False  # hide() / show()
        self.fk_visible = False  # isVisible(); tests set it with fk_width / fk_height
        self.fk_width = 0
        self.fk_height = 0
        self.fk_x = 0  # position in the parent
        self.fk_y = 0
        self.fk_focus = None  # what focusWidget() answers
        self.fk_has_focus = False
        STATE.last_widget = self
        return self

    @binding("QWidget.__init__")
    def __init__(self, *args, name=None, **kwargs):
        if args or kwargs:
            raise TypeError("QWidget.__init__: unexpected arguments")

    def __repr__(self):
        return "<%s %s>" % (type(self).__name__, self.fk_name)

    @binding()
    def setLayout(self, layout):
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
                reparent(w, self)
        return None

    @binding()
    def layout(self):
        return self.fk_layout

    @binding()
    def setParent(self, parent):
        if parent is not None:
            need_widget(parent, "setParent")
        if parent is not self.fk_parent:
            reparent(self, parent)
        return None

    def fk_is_window(self):
        return self.fk_window or self.fk_parent is None

    @binding()
    def isAncestorOf(self, child):
        need_widget(child, "isAncestorOf")
        while child is not None:  # Qt counts the widget itself, stops at a window
            if child is self:
                return True
            if child.fk_is_window():
                return False
            child = child.fk_parent
        return False

    @binding()
    def window(self):
        w = self
        while not w.fk_is_window():
            w = w.fk_parent
        return w

    @binding()
    def parentWidget(self):
        return self.fk_parent

    @binding()
    def parent(self):
        return self.fk_parent

    @binding()
    def isVisible(self):
        return self.fk_visible

    @binding()
    def isHidden(self):
        return self.fk_hidden

    @binding()
    def hide(self):
        self.fk_hidden = True

    @binding()
    def show(self):
        self.fk_hidden = False

    @binding()
    def objectName(self):
        return self.fk_name

    @binding()
    def setObjectName(self, name):
        need_str(name, "setObjectName")
        self.fk_name = name

    @binding()
    def installEventFilter(self, watcher):
        return None

    @binding()
    def focusWidget(self):
        return self.fk_focus  # None: nothing has the focus

    @binding()
    def hasFocus(self):
        return self.fk_has_focus

    @binding()
    def setFocus(self):
        self.fk_has_focus = True
        return None

    @binding()
    def isVisibleTo(self, ancestor):
        need_widget(ancestor, "isVisibleTo")
        w = self  # as Qt: hidden on the way up to the ancestor, or to a window
        while not w.fk_hidden and not w.fk_is_window() and w.fk_parent is not ancestor:
            w = w.fk_parent
        return not w.fk_hidden

    @binding()
    def rect(self):
        return QRect(0, 0, self.fk_width, self.fk_height)

    @binding()
    def mapTo(self, ancestor, point):
        need_widget(ancestor, "mapTo")
        if not isinstance(point, QPoint):
            raise TypeError("mapTo: expected a QPoint")
        x, y, w = point.fk_x, point.fk_y, self
        while w is not None and w is not ancestor:
            x, y, w = x + w.fk_x, y + w.fk_y, w.fk_parent
        return QPoint(x, y)

    @binding()
    def eventFilter(self, watched, event):
        return False

    @binding()
    def childEvent(self, event):
        return None

    @binding()
    def width(self):
        return self.fk_width

    @binding()
    def height(self):
        return self.fk_height

    # QObject and button level, used by the status items
    @binding()
    def startTimer(self, ms):
        ms = need_int(ms, "startTimer")
        if ms < 0:
            return 0  # Qt warns and starts nothing
        tid = STATE.next_timer_id
        STATE.next_timer_id += 1
        self.fk_timers[tid] = ms
        return tid

    @binding()
    def killTimer(self, tid):
        self.fk_timers.pop(need_int(tid, "killTimer"), None)
        return None

    @binding()
    def timerEvent(self, event):
        if not isinstance(event, QTimerEvent):
            raise TypeError("timerEvent: expected a QTimerEvent")
        return None

    @binding()
    def tr(self, text):
        need_str(text, "tr")
        return "tr:" + text  # shows that the translation is what gets used

    @binding()
    def setToolTip(self, text):
        need_str(text, "setToolTip")
        self.fk_tooltip = text
        return None

    @binding()
    def setText(self, text):
        need_str(text, "setText")
        self.fk_text = text
        return None

    # helpers for tests (not binding API)
    def fk_shape(self):
        return self.fk_name


class QSplitter(QWidget):
    fk_prefix = "S"
    fk_orientation = None
    fk_sizes = None  # unset: sizes() answers zeros, like a splitter never shown

    @binding("QSplitter")
    def __init__(self, orientation=None, *args, name=None):
        if args:
            raise TypeError("QSplitter: too many arguments")
        if orientation is None or isinstance(orientation, QWidget):
            # QSplitter(parent=None): horizontal, a child of the given widget
            self.fk_orientation = Orientation.Horizontal
            if orientation is not None:
                reparent(self, orientation)
        elif isinstance(orientation, Orientation):
            self.fk_orientation = orientation
        else:
            raise TypeError("QSplitter: expected a Qt.Orientation or a parent widget")

    @binding()
    def count(self):
        return len(self.fk_children)

    @binding()
    def widget(self, i):
        i = need_int(i, "widget")
        kids = self.fk_children
        return kids[i] if 0 <= i < len(kids) else None

    def fk_insert(self, i, w):
        if w is None:
            STATE.none_to_splitter += 1
            raise NoneToSplitter("None handed to a splitter")
        need_widget(w, "insertWidget")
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
            reparent(w, self, i)

    @binding()
    def insertWidget(self, i, w):
        self.fk_insert(need_int(i, "insertWidget"), w)
        return None

    @binding()
    def addWidget(self, w):
        self.fk_insert(len(self.fk_children), w)
        return None

    @binding()
    def indexOf(self, w):
        kids = self.fk_children
        return next((i for i, k in enumerate(kids) if k is w), -1)

    @binding()
    def handle(self, i):
        i = need_int(i, "handle")
        kids = self.fk_children
        if not 0 <= i < len(kids):
            return None
        handles = self.__dict__.setdefault("fk_handles", {})
        if id(kids[i]) not in handles:
            handles[id(kids[i])] = QSplitterHandle(self, kids[i])
        return handles[id(kids[i])]

    def fk_drop_handle(self, w):
        """The handle of a child that leaves goes, and says so."""
        handle = self.__dict__.get("fk_handles", {}).pop(id(w), None)
        if handle is not None:
            handle.destroyed.fk_fire()

    @binding()
    def handleWidth(self):
        return 4

    @binding()
    def orientation(self):
        return self.fk_orientation

    @binding()
    def setChildrenCollapsible(self, on):
        return None

    @binding()
    def sizes(self):
        if self.fk_sizes is None:
            return [0] * len(self.fk_children)
        return list(self.fk_sizes)

    @binding()
    def setSizes(self, sizes):
        if not isinstance(sizes, list):
            raise TypeError("setSizes: expected a list")
        self.fk_sizes = [need_int(v, "setSizes") for v in sizes]
        return None

    def fk_shape(self):
        return (self.fk_name, [w.fk_shape() for w in self.fk_children])


class LayoutItem(_Named):
    def __init__(self, widget):
        self.fk_widget = widget
        self.fk_name = "item(%s)" % widget.fk_name

    def widget(self):
        return self.fk_widget


class QHBox(_Named):
    """The binding's box layout around one widget: ``QHBox(widget)``."""

    def __new__(cls, *args):
        self = object.__new__(cls)
        self.fk_name = STATE.new_name("L")
        self.fk_owner = None
        self.fk_items = []
        return self

    @binding("QHBox")
    def __init__(self, *widgets):
        if len(widgets) != 1:
            raise TypeError("QHBox: expected one widget")
        self.fk_add(widgets[0])

    def __repr__(self):
        return "<QHBox %s>" % self.fk_name

    def fk_add(self, w):
        need_widget(w, "QHBox.addWidget")
        owner = self.fk_owner
        if w is owner:
            return  # "QLayout: Cannot add parent widget ... to its child layout"
        if owner is not None and w.fk_parent is not owner:
            reparent(w, owner)
        if w.fk_in_layout is not None:
            w.fk_in_layout.fk_items.remove(w)
        self.fk_items.append(w)
        w.fk_in_layout = self

    @binding()
    def count(self):
        return len(self.fk_items)

    @binding()
    def takeAt(self, i):
        i = need_int(i, "takeAt")
        if not 0 <= i < len(self.fk_items):
            return None
        w = self.fk_items.pop(i)
        w.fk_in_layout = None
        return LayoutItem(w)

    @binding()
    def addWidget(self, w):
        self.fk_add(w)
        return None


# -- Qt.Orientation: its reads are binding operations when STATE.attribute_reads is set

class Orientation(enum.Enum):
    Horizontal = 1
    Vertical = 2


H = Orientation.Horizontal
V = Orientation.Vertical


def _read(name, value):
    if STATE.attribute_reads:
        answer = enter(name, name, None, ())
        if answer is not GO:
            return answer
    return value


class _OrientationReads(type):
    @property
    def Horizontal(cls):
        return _read("Qt.Orientation.Horizontal", H)

    @property
    def Vertical(cls):
        return _read("Qt.Orientation.Vertical", V)


class _Orientations(metaclass=_OrientationReads):
    pass


class _QtReads(type):
    @property
    def Orientation(cls):
        return _read("Qt.Orientation", _Orientations)


class ConnectionType(enum.Enum):
    AutoConnection = 0
    UniqueConnection = 0x80


class Qt(metaclass=_QtReads):
    ConnectionType = ConnectionType


# -- the status items' names ----------------------------------------------------------

class QToolButton(QWidget):
    fk_prefix = None  # named after the concrete class


class QPluginWidget:
    """Mixin of the status items: keeps the arguments it was given
    (``fk_plugin_args``), goes on to the next constructor, the button's, and
    checks its arguments as the host's does."""

    @binding("QPluginWidget.__init__", packed=True)
    def __init__(self, *args, **kwargs):
        self.fk_plugin_args = (args, kwargs)
        self.fk_plugin_init(*args, **kwargs)

    def fk_plugin_init(self, text="", icon=None, tooltip="", triggered=None, id="", **kwargs):
        _super(QPluginWidget, self).__init__(**kwargs)
        if triggered is not None and not callable(triggered):
            raise TypeError("triggered must be callable or None")
        if icon is not None and not isinstance(icon, (str, QIcon)):
            raise TypeError("icon must be a QIcon, a str or None")
        for v in (text, tooltip, id):
            need_str(v, "QPluginWidget")
        self.fk_text = text
        self.fk_tooltip = tooltip


class QIcon:
    pass


class QSize:
    def __init__(self, w=0, h=0):
        self.fk_size = (w, h)


class QLabel(QWidget):
    fk_prefix = "Label"


class QTimerEvent(_Named):
    def __new__(cls, *args):
        self = object.__new__(cls)
        self.fk_name = STATE.new_name("Ev")
        return self

    @binding("QTimerEvent")
    def __init__(self, tid):
        self.fk_tid = need_int(tid, "QTimerEvent")

    def timerId(self):
        return self.fk_tid


class QEvent(_Named):
    """``QEvent(QEvent.Type.ChildRemoved)``: an event of that type, named
    ``QEvent1``...; its ``type()`` is logged."""

    class Type(enum.Enum):
        ChildRemoved = 71
        DeferredDelete = 52
        MetaCall = 43
        Close = 19

    def __init__(self, kind):
        self.fk_name = STATE.new_name("QEvent")
        self.fk_type = kind

    def __repr__(self):
        return "<QEvent %s>" % self.fk_name

    @binding()
    def type(self):
        return self.fk_type


class _Value:
    """A value type of the binding: equal and printed by its fields."""

    fk_fields = ()

    def __eq__(self, other):
        return type(other) is type(self) and other.fk_values() == self.fk_values()

    __hash__ = None

    def fk_values(self):
        return tuple(getattr(self, "fk_" + f) for f in self.fk_fields)

    def __repr__(self):
        return "%s(%s)" % (type(self).__name__, ", ".join(repr(v) for v in self.fk_values()))


class QPoint(_Value):
    fk_fields = ("x", "y")

    def __init__(self, x=0, y=0):
        self.fk_x, self.fk_y = x, y

    @binding()
    def x(self):
        return self.fk_x

    @binding()
    def y(self):
        return self.fk_y


class QRect(_Value):
    fk_fields = ("x", "y", "width", "height")

    def __init__(self, x=0, y=0, width=0, height=0):
        self.fk_x, self.fk_y, self.fk_width, self.fk_height = x, y, width, height

    @binding()
    def topLeft(self):
        return QPoint(self.fk_x, self.fk_y)

    @binding()
    def width(self):
        return self.fk_width

    @binding()
    def height(self):
        return self.fk_height


class QCoreApplication:
    @staticmethod
    def instance():
        """Logged as ("instance", None); there is no application: None."""
        answer = enter("instance", "QCoreApplication.instance", None, ())
        return None if answer is GO else answer

    @staticmethod
    def sendPostedEvents(receiver=None, event_type=0):
        """Logged as ("sendPostedEvents", receiver, event type); delivers nothing."""
        enter("sendPostedEvents", "QCoreApplication.sendPostedEvents", receiver, (event_type,))


def slot_name(slot):
    """A slot as the log shows it: "T1.start" for a method of a fake object."""
    owner = getattr(slot, "__self__", None)
    if isinstance(owner, _Named):
        return "%s.%s" % (owner.fk_name, slot.__name__)
    if isinstance(slot, functools.partial):
        return "partial(%s)" % getattr(slot.func, "__name__", slot.func)
    return slot


class _Connectable:
    """A signal of a fake Qt object: ``connect(slot, type)`` is a binding
    call (("connect", owner, signal name, slot, type)); a unique connection
    made twice raises TypeError, as PyQt6 does. ``fk_fire()`` runs the slots
    as Qt would: a fake timer's ``start`` directly, without a log entry (Qt
    connects it to Qt), any other slot called."""

    def __init__(self, owner, name):
        self.owner, self.name, self.fk_slots = owner, name, []

    def connect(self, slot, kind=None):
        answer = enter("connect", "Signal.connect", self.owner, (self.name, slot_name(slot), kind))
        if answer is not GO:
            return answer
        if not callable(slot):
            raise TypeError("connect: the slot is not callable")
        if kind is ConnectionType.UniqueConnection and any(s == slot for s in self.fk_slots):
            raise TypeError("connection is not unique")
        self.fk_slots.append(slot)
        return True

    def fk_fire(self):
        for slot in list(self.fk_slots):
            owner = getattr(slot, "__self__", None)
            if isinstance(owner, QTimer) and slot.__name__ == "start":
                owner.fk_active = True
            else:
                slot()


class QSplitterHandle(QWidget):
    """A splitter's handle of one child: made with the child's place (by Qt:
    no binding call), gone (``destroyed``) when the child leaves the
    splitter."""

    def __new__(cls, splitter, child):
        made = STATE.last_widget
        self = QWidget.__new__(cls, name="%s|%s" % (splitter.fk_name, child.fk_name))  # named after its place
        STATE.last_widget = made
        return self

    def __init__(self, splitter, child):
        self.destroyed = _Connectable(self, "destroyed")


class QTimer(_Named):
    """``QTimer(parent)``: a timer that tests run out with ``fk_fire()``."""

    def __new__(cls, *args):
        self = object.__new__(cls)
        self.fk_name = STATE.new_name("T")
        self.fk_parent = None
        self.fk_active = False
        self.fk_single = False
        self.fk_interval = None
        self.timeout = _Connectable(self, "timeout")
        return self

    @binding("QTimer")
    def __init__(self, parent=None):
        if parent is not None:
            need_widget(parent, "QTimer")
        self.fk_parent = parent

    @binding()
    def setSingleShot(self, on):
        self.fk_single = bool(on)

    @binding()
    def setInterval(self, ms):
        self.fk_interval = need_int(ms, "setInterval")

    @binding()
    def start(self):
        self.fk_active = True

    @binding()
    def stop(self):
        self.fk_active = False

    @binding()
    def isActive(self):
        return self.fk_active

    def fk_fire(self):
        """The timer runs out (a single shot stops first)."""
        if self.fk_single:
            self.fk_active = False
        self.timeout.fk_fire()


QtCore = types.SimpleNamespace(QCoreApplication=QCoreApplication, QEvent=QEvent, QTimer=QTimer)

QtGui = types.SimpleNamespace()


def isValid(obj):
    """Logged as ("isValid", obj); False once a test marked the object
    deleted (``fk_deleted = True``)."""
    answer = enter("isValid", "Melko.isValid", obj, ())
    return not getattr(obj, "fk_deleted", False) if answer is GO else answer


class _BoundSignal:
    def __init__(self, owner, name):
        self.owner, self.name = owner, name

    def emit(self, *args):
        """Logged as ("emit", owner, signal name, *args)."""
        enter("emit", "Signal.emit", self.owner, (self.name,) + args)


class Signal:
    """A class attribute; read through an instance it can be emitted."""

    def __init__(self, *types):
        self.types = types

    def __set_name__(self, cls, name):
        self.name = name

    def __get__(self, instance, cls=None):
        return self if instance is None else _BoundSignal(instance, self.name)


MARGIN_SMALL = 2

MELKO_NAMES = ("QWidget", "QSplitter", "QHBox", "Qt", "QPluginWidget", "QToolButton", "QIcon",
               "QSize", "QLabel", "MARGIN_SMALL", "QTimerEvent", "QEvent", "Signal", "QtCore", "QtGui", "isValid")


# -- psutil ----------------------------------------------------------------------------

class _MemoryInfo:
    def __init__(self, rss):
        self.rss = rss


class _Process(_Named):
    def __init__(self, rss):
        self.fk_name = STATE.new_name("P")
        self.fk_rss = rss

    @binding(packed=True)
    def memory_info(self, *args, **kwargs):
        return _MemoryInfo(self.fk_rss)


def make_psutil(rss):
    """A psutil stand-in whose processes answer ``rss`` as resident size; set
    ``.rss`` on it to change the figure."""
    mod = types.ModuleType("psutil", "psutil stand-in")
    mod.rss = rss

    def Process(*args, **kwargs):
        answer = enter("psutil.Process", "psutil.Process", None, (args, kwargs))
        if answer is not GO:
            return answer
        return _Process(mod.rss)

    mod.Process = Process
    return mod


# -- installation -------------------------------------------------------------------------

def make_melko(omit=()):
    mod = types.ModuleType("Melko", "Recording stand-in for the Qt binding.")
    for n in MELKO_NAMES:
        if n not in omit:
            setattr(mod, n, globals()[n])
    return mod


def install(omit=(), record=True, attribute_reads=False):
    """Put the fake ``Melko``, ``Orvex`` and ``Orvex.orvex`` into
    ``sys.modules``; ``omit`` leaves names out of ``Melko``. Sets the two
    switches of the log (see above). Answers Melko."""
    STATE.record, STATE.attribute_reads = record, attribute_reads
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


# -- building fixtures (quietly) ------------------------------------------------------------

def leaf(name=None):
    with quiet():
        return QWidget(name=name)


def splitter(orientation, children=(), name=None):
    with quiet():
        s = QSplitter(orientation, name=name)
        for c in children:
            s.addWidget(c)
    return s


def build(plan, sizes=None):
    """Widgets built quietly from a nested plan: a str is a leaf QWidget of
    that name; (name, orientation, [children]) a QSplitter. Answers (top
    widget, {name: widget}); ``sizes`` gives splitters their sizes."""
    made = {}

    def make(p):
        if isinstance(p, str):
            w = leaf(p)
        else:
            name, orientation, kids = p
            w = splitter(orientation, [make(k) for k in kids], name=name)
        made[w.fk_name] = w
        return w

    top = make(plan)
    for n, sz in (sizes or {}).items():
        made[n].fk_sizes = list(sz)
    return top, made
