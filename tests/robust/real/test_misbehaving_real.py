"""A misbehaving binding over real Qt: the binding operations the modules
make go through Python subclasses of the real classes (the module globals
``QSplitter`` and ``QHBox`` are swapped for them), and each operation, one
at a time, raises or answers a wrong value. The same checks as over the
stand-in binding (tests/robust/fake/test_misbehaving_binding.py).

The wrong values leave out what PySide6 itself cannot survive (a str or an
object without len() for setSizes, objects whose __class__ raises): those are
the binding's crashes, not the module's (docs/quality.md). None handed to a
splitter, which PySide6 cannot survive either, is caught by the hooked
splitter and reported instead.
"""

import pytest
import shiboken6

import Melko
import robustlib as R
from Melko import QHBox, QSplitter, Qt, QToolButton, QWidget
from Orvex_Window import infoline, panetree

pytestmark = [pytest.mark.filterwarnings("ignore::RuntimeWarning"), pytest.mark.qt_no_exception_capture]

GO = object()
H, V = Qt.Orientation.Horizontal, Qt.Orientation.Vertical


class Injected(Exception):
    pass


class NoneToSplitter(TypeError):
    pass


NONE_TO_SPLITTER = []


class Hooks:
    def __init__(self):
        self.reset()

    def reset(self):
        self.active = False
        self.count = 0
        self.log = None
        self.at = None
        self.exc = None
        self.value = GO
        self.fired = None

    def enter(self, name):
        if not self.active:
            return GO
        index = self.count
        self.count += 1
        if self.log is not None:
            self.log.append(name)
        if index == self.at:
            self.fired = name
            if self.exc is not None:
                raise self.exc("injected failure of %s" % name)
            return self.value
        return GO


HOOKS = Hooks()


class quiet:
    """The binding's own work inside a hooked operation is not counted."""

    def __enter__(self):
        self.saved, HOOKS.active = HOOKS.active, False

    def __exit__(self, *exc):
        HOOKS.active = self.saved
        return False


def hooked(base, names, prefixes):
    """A subclass of ``base`` whose methods ``names`` pass through HOOKS,
    logged as prefix.name (the names the stand-in binding uses)."""
    cls = type("Hooked" + base.__name__, (base,), {})
    for n in names:
        def method(self, *args, _n=n, _op="%s.%s" % (prefixes.get(n, "QWidget"), n)):
            orig = getattr(super(cls, self), _n)
            if _op in ("QSplitter.insertWidget", "QSplitter.addWidget") and args and args[-1] is None:
                # PySide6 would crash the process: say so instead
                NONE_TO_SPLITTER.append(_op)
                raise NoneToSplitter("None handed to %s" % _op)
            # Qt calls virtual methods (count() of a layout, say) from inside
            # other operations: only the outermost operation is the module's.
            if not HOOKS.active:
                return orig(*args)
            r = HOOKS.enter(_op)
            if r is not GO:
                return r
            with quiet():
                return orig(*args)
        setattr(cls, n, method)
    return cls


WIDGET_OPS = ["setParent", "parentWidget", "window", "isAncestorOf"]
Leaf = hooked(QWidget, WIDGET_OPS, {})
_Splitter = hooked(QSplitter, WIDGET_OPS + ["count", "widget", "sizes", "setSizes", "insertWidget",
                                           "addWidget"],
                   {n: "QSplitter" for n in ("count", "widget", "sizes", "setSizes", "insertWidget",
                                             "addWidget")})


class Splitter(_Splitter):
    def __init__(self, *args):
        r = HOOKS.enter("QSplitter")
        super().__init__(*(args if r is GO else ()))


_Box = hooked(QHBox, ["count", "takeAt", "addWidget"], {"count": "QHBox", "takeAt": "QHBox",
                                                       "addWidget": "QHBox"})


class Box(_Box):
    def __init__(self, widget):
        r = HOOKS.enter("QHBox")
        with quiet():
            super().__init__(widget)
            if r is not GO:
                self.removeWidget(widget)


Tree = hooked(panetree.PaneTree, WIDGET_OPS + ["layout", "setLayout"], {})

ITEM_OPS = {"startTimer": "QObject", "killTimer": "QObject", "timerEvent": "QObject", "tr": "QObject",
            "setToolTip": "QWidget", "setText": "QAbstractButton"}


class Item(infoline.InfolineItem):
    pass


TimeItem = hooked(infoline.TimeInfolineItem, [n for n in ITEM_OPS if n != "setText"], ITEM_OPS)
MemItem = hooked(infoline.MemoryStatus, [n for n in ITEM_OPS if n != "timerEvent"], ITEM_OPS)


@pytest.fixture(autouse=True)
def hooked_binding(monkeypatch):
    """The modules make their splitters, layouts and timer events with the
    hooked classes; the base item constructor passes through the hooks."""
    monkeypatch.setattr(panetree, "QSplitter", Splitter)
    monkeypatch.setattr(panetree, "QHBox", Box)
    base_init = Melko.QPluginWidget.__init__

    def plugin_init(self, *args, **kwargs):
        r = HOOKS.enter("QPluginWidget.__init__")
        with quiet():
            if r is not GO:
                return QToolButton.__init__(self)
            return base_init(self, *args, **kwargs)

    monkeypatch.setattr(Melko.QPluginWidget, "__init__", plugin_init)
    event_class = infoline.QTimerEvent

    def timer_event(tid):
        r = HOOKS.enter("QTimerEvent")
        return event_class(tid if r is GO else 0)

    monkeypatch.setattr(infoline, "QTimerEvent", timer_event)
    HOOKS.reset()
    yield
    HOOKS.reset()


def leaf():
    return Leaf()


def splitter(orientation, children):
    s = Splitter(orientation)
    for c in children:
        s.addWidget(c)
    return s


# -- scenarios (see the stand-in version) --------------------------------------------------

def s_init():
    a = leaf()
    return lambda: Tree(a)


def s_refresh():
    t = Tree(splitter(H, [leaf(), leaf()]))
    return t._refresh


def s_split(op, root_case):
    def make():
        a, b, n = leaf(), leaf(), leaf()
        if root_case:
            t = Tree(a)
            return lambda: getattr(t, op)(a, n)
        t = Tree(splitter(H, [a, b]))
        return lambda: getattr(t, op)(b, n)
    return make


def s_take(kind):
    def make():
        a, b, c = leaf(), leaf(), leaf()
        if kind == "nested":
            t = Tree(splitter(H, [splitter(V, [a, b]), c]))
            return lambda: t.take(b)
        if kind == "root":
            t = Tree(splitter(H, [a, b]))
            return lambda: t.take(a)
        t = Tree(splitter(H, [splitter(V, [a]), c]))
        return lambda: t.take(a)
    return make


def s_cleanup():
    a, x = leaf(), leaf()
    r = splitter(H, [splitter(V, [splitter(H, [a])]), x])
    t = Tree(r)
    return lambda: t._cleanupSplitters(r)


def s_item(cls):
    return lambda: (lambda: cls("text", None, "tip", None, "id"))


def s_memory():
    return lambda: MemItem("mem")


def s_set_interval():
    item = TimeItem()
    return lambda: item.setInterval(250)


def s_timer_event():
    item = MemItem()
    return lambda: item.timerEvent(None)


M = R.method
SCENARIOS = [
    ("PaneTree()", M("PaneTree", "__init__"), s_init),
    ("_refresh", M("PaneTree", "_refresh"), s_refresh),
    ("splitRight nested", M("PaneTree", "splitRight"), s_split("splitRight", False)),
    ("splitUp nested", M("PaneTree", "splitUp"), s_split("splitUp", False)),
    ("splitDown root", M("PaneTree", "splitDown"), s_split("splitDown", True)),
    ("splitLeft root", M("PaneTree", "splitLeft"), s_split("splitLeft", True)),
    ("take nested", M("PaneTree", "take"), s_take("nested")),
    ("take root", M("PaneTree", "take"), s_take("root")),
    ("take lonely", M("PaneTree", "take"), s_take("lonely")),
    ("_cleanupSplitters chain", M("PaneTree", "_cleanupSplitters"), s_cleanup),
    ("InfolineItem()", M("InfolineItem", "__init__"), s_item(Item)),
    ("TimeInfolineItem()", M("TimeInfolineItem", "__init__"), s_item(TimeItem)),
    ("MemoryStatus()", M("MemoryStatus", "__init__"), s_memory),
    ("setInterval", M("TimeInfolineItem", "setInterval"), s_set_interval),
    ("timerEvent", M("MemoryStatus", "timerEvent"), s_timer_event),
]
CONSTRUCTORS = {"QHBox", "QSplitter", "QPluginWidget.__init__", "QTimerEvent"}


def wrong_values():
    return [None, "text", 7, -1, 0, 2**70, 1.5, object(), [], [1], (1, 2, 3), leaf(),
            splitter(H, [leaf()]), R.BoolRaises(), R.IndexRaises(), True, H]


def record(make):
    call = make()
    HOOKS.reset()
    HOOKS.active = True
    HOOKS.log = []
    try:
        outcome = R.run_call(call)
    finally:
        log = HOOKS.log
        HOOKS.reset()
    assert outcome is None, outcome
    return log


def inject(make, k, exc=None, value=GO):
    call = make()
    HOOKS.reset()
    HOOKS.active, HOOKS.at, HOOKS.exc, HOOKS.value = True, k, exc, value
    try:
        outcome = R.run_call(call)
    finally:
        fired = HOOKS.fired
        HOOKS.reset()
    return call, outcome, fired


def follow_up(call):
    outcome = R.run_call(call)
    if outcome is not None:
        R.check_no_system_error(outcome)


@pytest.mark.parametrize("name,called,make", SCENARIOS, ids=[s[0] for s in SCENARIOS])
def test_each_binding_operation_raises(name, called, make):
    log = record(make)
    assert log
    for k, op in enumerate(log):
        call, outcome, fired = inject(make, k, exc=Injected)
        R.count("faults_injected")
        assert fired == op
        assert isinstance(outcome, Injected), outcome
        ents = R.check_entries(outcome, called)
        assert ents[-1] in R.CALL_SITES[op], (op, ents[-1])
        follow_up(call)


@pytest.mark.parametrize("name,called,make", SCENARIOS, ids=[s[0] for s in SCENARIOS])
def test_each_binding_operation_answers_wrong(name, called, make):
    log = record(make)
    for k, op in enumerate(log):
        for value in ([GO] if op in CONSTRUCTORS else wrong_values()):
            if value is GO:
                value = None  # a constructor that does nothing
            del NONE_TO_SPLITTER[:]
            call, outcome, fired = inject(make, k, value=value)
            R.count("faults_injected")
            if outcome is not None:
                R.check_no_system_error(outcome)
                R.check_entries(outcome, called)
            assert not NONE_TO_SPLITTER, "%s answering %r: None handed to a splitter" % (op, value)
            follow_up(call)


def test_widgets_stay_valid_after_injected_failures():
    """No injected failure makes the module destroy a widget."""
    for name, called, make in SCENARIOS[:10]:
        log = record(make)
        for k in range(len(log)):
            a, b, n = leaf(), leaf(), leaf()
            t = Tree(splitter(H, [splitter(V, [a, b]), n]))
            HOOKS.reset()
            HOOKS.active, HOOKS.at, HOOKS.exc = True, k, Injected
            R.run_call(lambda: t.take(b))
            HOOKS.reset()
            for w in (a, b, n, t):
                assert shiboken6.isValid(w)
