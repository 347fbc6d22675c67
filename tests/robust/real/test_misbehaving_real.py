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

import Melko
from support import fake
from support import robustlib as R
from Melko import QHBox, QSplitter, Qt, QToolButton, QWidget
from Orvex_Window import infoline, panetree

pytestmark = [pytest.mark.filterwarnings("ignore::RuntimeWarning"), pytest.mark.qt_no_exception_capture]

H, V = Qt.Orientation.Horizontal, Qt.Orientation.Vertical
Injected = fake.Injected
GO = fake.GO
# The log is on only while a scenario is recorded (fake.recording()).
fake.STATE.record = False


def hook(name, qualname, obj, args):
    """A hooked Qt operation as a call of the fake binding's log: logged,
    counted and open to injection under the names the fake binding gives
    it (while the log is on or a failure waits). Answers GO or the value
    injected."""
    if not (fake.STATE.record or fake.STATE.rules):
        return GO
    return fake.enter(name, qualname, obj, args)


def hooked(base, names, owners):
    """A subclass of ``base`` whose methods ``names`` pass through the hook,
    defined (for Call.qualname) in the class that ``owners`` gives, else in
    QWidget."""
    cls = type("Hooked" + base.__name__, (base,), {})
    for n in names:
        def method(self, *args, _n=n, _qualname="%s.%s" % (owners.get(n, "QWidget"), n)):
            if _qualname in ("QSplitter.insertWidget", "QSplitter.addWidget") and args and args[-1] is None:
                # PySide6 would crash the process: say so instead
                fake.STATE.none_to_splitter += 1
                raise fake.NoneToSplitter("None handed to %s" % _qualname)
            answer = hook(_n, _qualname, self, args)
            if answer is not GO:
                return answer
            # Qt calls virtual methods (count() of a layout, say) from inside
            # other operations: only the outermost operation is the module's.
            with fake.quiet():
                return getattr(super(cls, self), _n)(*args)
        setattr(cls, n, method)
    return cls


WIDGET_OPS = ["setParent", "parentWidget", "window", "isAncestorOf"]
SPLITTER_OPS = ["count", "widget", "sizes", "setSizes", "insertWidget", "addWidget"]
Leaf = hooked(QWidget, WIDGET_OPS, {})
_Splitter = hooked(QSplitter, WIDGET_OPS + SPLITTER_OPS, {n: "QSplitter" for n in SPLITTER_OPS})


class Splitter(_Splitter):
    def __init__(self, *args):
        answer = hook("QSplitter", "QSplitter.__init__", self, args)
        super().__init__(*(args if answer is GO else ()))


_Box = hooked(QHBox, ["count", "takeAt", "addWidget"], {n: "QHBox" for n in ("count", "takeAt", "addWidget")})


class Box(_Box):
    def __init__(self, widget):
        answer = hook("QHBox", "QHBox.__init__", self, (widget,))
        with fake.quiet():
            super().__init__(widget)
            if answer is not GO:
                self.removeWidget(widget)


Tree = hooked(panetree.PaneTree, WIDGET_OPS + ["layout", "setLayout"], {})

ITEM_OPS = ["startTimer", "killTimer", "timerEvent", "tr", "setToolTip", "setText"]


class Item(infoline.InfolineItem):
    pass


TimeItem = hooked(infoline.TimeInfolineItem, [n for n in ITEM_OPS if n != "setText"], {})
MemItem = hooked(infoline.MemoryStatus, [n for n in ITEM_OPS if n != "timerEvent"], {})


@pytest.fixture(autouse=True)
def hooked_binding(monkeypatch):
    """The modules make their splitters, layouts and timer events with the
    hooked classes; the base item constructor passes through the hooks."""
    monkeypatch.setattr(panetree, "QSplitter", Splitter)
    monkeypatch.setattr(panetree, "QHBox", Box)
    base_init = Melko.QPluginWidget.__init__

    def plugin_init(self, *args, **kwargs):
        answer = hook("QPluginWidget.__init__", "QPluginWidget.__init__", self, (args, kwargs))
        with fake.quiet():
            if answer is not GO:
                return QToolButton.__init__(self)
            return base_init(self, *args, **kwargs)

    monkeypatch.setattr(Melko.QPluginWidget, "__init__", plugin_init)
    event_class = infoline.QTimerEvent

    def timer_event(tid):
        answer = hook("QTimerEvent", "QTimerEvent.__init__", None, (tid,))
        return event_class(tid if answer is GO else 0)

    monkeypatch.setattr(infoline, "QTimerEvent", timer_event)
    fake.reset()
    yield
    fake.reset()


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


def wrong_values():
    return [None, "text", 7, -1, 0, 2**70, 1.5, object(), [], [1], (1, 2, 3), leaf(),
            splitter(H, [leaf()]), R.BoolRaises(), R.IndexRaises(), True, H]


@pytest.mark.parametrize("name,called,make", SCENARIOS, ids=[s[0] for s in SCENARIOS])
def test_each_binding_operation_raises(name, called, make):
    R.each_operation_raises(called, make)


@pytest.mark.parametrize("name,called,make", SCENARIOS, ids=[s[0] for s in SCENARIOS])
def test_each_binding_operation_answers_wrong(name, called, make):
    R.each_operation_answers_wrong(called, make, wrong_values)


def test_widgets_stay_valid_after_injected_failures():
    """No injected failure makes the module destroy a widget."""
    for name, called, make in SCENARIOS[:10]:
        log = R.record(make)
        for k in range(len(log)):
            a, b, n = leaf(), leaf(), leaf()
            t = Tree(splitter(H, [splitter(V, [a, b]), n]))
            fake.fail_at(k, exc=Injected)
            R.run_call(lambda: t.take(b))
            fake.reset()
            for w in (a, b, n, t):
                assert Melko.isValid(w)
