"""A recording stand-in for the Qt binding ``Melko`` (the names the status
items use) and for the framework package ``Orvex``.

``install()`` puts a module ``Melko`` made of the objects below into
``sys.modules``, plus ``Orvex`` and ``Orvex.orvex``, so that
``Orvex_Window.infoline`` finds them when its body runs.  No Qt is involved.

Every binding call appends one tuple to the log: the call's name, the name of
the object it was made on and its arguments, fake objects replaced by their
names, e.g. ``("startTimer", "TimeInfolineItem1", 2000)``.  Items are named
after their class and numbered per class (``MemoryStatus1``), timer events
``Ev1``, ``Ev2`` ...  Timer ids count 1, 2, 3 ... from every ``reset()``.

``QPluginWidget.__init__`` is logged as
``("QPluginWidget.__init__", item, args, kwargs)`` and keeps text and tool
tip without logging anything else.  The base ``timerEvent`` (what a plain
``TimeInfolineItem`` inherits) is logged as ``("timerEvent", item, event)``.

``make_psutil(rss)`` gives a stand-in for the psutil package whose process
answers ``rss`` as resident size; it logs ``("psutil.Process", None, args,
kwargs)`` and ``("memory_info", proc, args, kwargs)`` (processes are ``P1``,
``P2`` ...).

Failure injection: ``fail(method, n=1, exc=None, returns=...)`` makes the
n-th call (counted from now) of ``method`` (as named in the log) raise
``exc`` (an instance or class, default ``Injected``) or answer ``returns``
without doing its work.  The failing call is still logged.
"""

import sys
import types

_NOTHING = object()


class Injected(Exception):
    """Raised by injected failures."""


class _Rule:
    def __init__(self, method, n, exc, returns):
        self.method = method
        self.n = n
        self.exc = exc
        self.returns = returns
        self.seen = 0


class _State:
    def __init__(self):
        self.reset()

    def reset(self):
        self.calls = []
        self.record = True
        self.rules = []
        self.counters = {}
        self.next_timer_id = 1
        self.last_item = None

    def new_name(self, prefix):
        n = self.counters.get(prefix, 0) + 1
        self.counters[prefix] = n
        return "%s%d" % (prefix, n)


STATE = _State()


def reset():
    """Forget the log, the injection rules, the name and timer counters."""
    STATE.reset()


def calls():
    """The call log (the list itself)."""
    return STATE.calls


def last_item():
    """The item made last (also when its constructor failed)."""
    return STATE.last_item


class quiet:
    """Context manager: calls made inside are not logged, and no failure is
    injected into them (for building fixtures and for long loops)."""

    def __enter__(self):
        self._saved = STATE.record, STATE.rules
        STATE.record, STATE.rules = False, []
        return self

    def __exit__(self, *exc):
        STATE.record, STATE.rules = self._saved
        return False


def fail(method, n=1, exc=None, returns=_NOTHING):
    STATE.rules.append(_Rule(method, n, exc, returns))


def name_of(x):
    name = getattr(type(x), "fk_named", False) and getattr(x, "fk_name", None)
    if name:
        return name
    if isinstance(x, tuple):
        return tuple(name_of(v) for v in x)
    if isinstance(x, dict):
        return {k: name_of(v) for k, v in x.items()}
    return x


def _enter(method, obj, *args):
    """Log one call and apply the injection rules.  Answers _NOTHING when the
    call is to do its work, else the value to answer."""
    if STATE.record:
        STATE.calls.append((method, name_of(obj)) + tuple(name_of(a) for a in args))
    for rule in STATE.rules:
        if rule.method != method:
            continue
        rule.seen += 1
        if rule.seen == rule.n:
            STATE.rules.remove(rule)
            if rule.returns is not _NOTHING:
                return rule.returns
            exc = rule.exc if rule.exc is not None else Injected
            if isinstance(exc, type):
                exc = exc("injected failure of %s" % method)
            raise exc.with_traceback(None)
    return _NOTHING


class _QtMeta(type):
    """Stands for the binding's wrapper metaclass."""


class QWidget(metaclass=_QtMeta):
    fk_named = True

    def __new__(cls, *args, **kwargs):
        self = super().__new__(cls)
        self.fk_name = STATE.new_name(cls.__name__)
        self.fk_text = None
        self.fk_tooltip = None
        self.fk_timers = {}  # timer id -> interval of the running timers
        STATE.last_item = self
        return self

    def __init__(self, *args, **kwargs):
        _enter("QWidget.__init__", self, args, kwargs)

    def __repr__(self):
        return "<%s %s>" % (type(self).__name__, self.fk_name)

    def startTimer(self, ms):
        r = _enter("startTimer", self, ms)
        if r is not _NOTHING:
            return r
        tid = STATE.next_timer_id
        STATE.next_timer_id += 1
        self.fk_timers[tid] = ms
        return tid

    def killTimer(self, tid):
        r = _enter("killTimer", self, tid)
        if r is not _NOTHING:
            return r
        self.fk_timers.pop(tid, None)
        return None

    def timerEvent(self, event):
        r = _enter("timerEvent", self, event)
        if r is not _NOTHING:
            return r
        return None

    def tr(self, text):
        r = _enter("tr", self, text)
        if r is not _NOTHING:
            return r
        return "tr:" + text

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


class QToolButton(QWidget):
    pass


class QPluginWidget:
    """Mixin of the status items; logs the arguments of its constructor."""

    def __init__(self, *args, **kwargs):
        r = _enter("QPluginWidget.__init__", self, args, kwargs)
        if r is not _NOTHING:
            return
        self.fk_plugin_args = (args, kwargs)
        if args:
            self.fk_text = args[0]
        if len(args) > 2:
            self.fk_tooltip = args[2]


class QTimerEvent:
    fk_named = True

    def __init__(self, tid):
        self.fk_name = STATE.new_name("Ev")
        self.fk_tid = tid
        _enter("QTimerEvent", self, tid)

    def timerId(self):
        return self.fk_tid


class QIcon:
    pass


class QSize:
    pass


class QLabel(QWidget):
    pass


class QHBox:
    pass


class Qt:
    pass


MARGIN_SMALL = 2

MELKO_NAMES = (
    "QPluginWidget", "QToolButton", "QIcon", "QWidget", "QSize", "QLabel",
    "Qt", "QHBox", "MARGIN_SMALL", "QTimerEvent",
)


# -- psutil ------------------------------------------------------------------

class _MemoryInfo:
    def __init__(self, rss):
        self.rss = rss


class _Process:
    fk_named = True

    def __init__(self, rss):
        self.fk_name = STATE.new_name("P")
        self._rss = rss

    def memory_info(self, *args, **kwargs):
        r = _enter("memory_info", self, args, kwargs)
        if r is not _NOTHING:
            return r
        return _MemoryInfo(self._rss)


def make_psutil(rss):
    """A psutil stand-in; set ``.rss`` on it to change the figure."""
    mod = types.ModuleType("psutil", "psutil stand-in")
    mod.rss = rss

    def Process(*args, **kwargs):
        r = _enter("psutil.Process", None, args, kwargs)
        if r is not _NOTHING:
            return r
        return _Process(mod.rss)

    mod.Process = Process
    return mod


# -- installation --------------------------------------------------------------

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
    orvex_pkg.orvex = orvex_mod
    sys.modules["Melko"] = melko
    sys.modules["Orvex"] = orvex_pkg
    sys.modules["Orvex.orvex"] = orvex_mod
    return melko
