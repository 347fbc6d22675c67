"""Shared by the robustness tests of both kinds (fake and real binding).

* the Hypothesis profile (``ROBUST_SCALE`` multiplies the number of examples,
  ``ROBUST_RANDOM=1`` drops the fixed seed);
* the figures that docs/quality.md quotes (counters, printed at the end of a
  run and written to ``$ROBUST_FIGURES/<kind>.json`` when that is set);
* the table of methods (parameters, defaults, annotated conversions, the line
  of the ``def`` and the lines a traceback entry may carry);
* a reference for argument binding, written from the rules the modules follow,
  that predicts the outcome of any call up to the start of the method body;
* call helpers for both call protocols (keywords in a dict, or as a tuple of
  names after the positional arguments);
* hostile argument values;
* traceback checks.
"""

import json
import os
from decimal import Decimal
from fractions import Fraction

from hypothesis import HealthCheck, settings

from support import fake, source
from support import messages as M
from support.tracebacks import entries as module_entries
from support.tracebacks import frames, raised_by_module, raised_in

# -- Hypothesis profile ----------------------------------------------------------

SCALE = float(os.environ.get("ROBUST_SCALE", "1") or 1)


def scaled(n):
    """Examples for a test that runs ``n`` by default: ``ROBUST_SCALE=10``
    runs ten times as many (a longer, deeper search)."""
    return max(1, int(n * SCALE))


settings.register_profile(
    "robust",
    deadline=None,
    derandomize=os.environ.get("ROBUST_RANDOM", "") != "1",
    database=None,
    print_blob=True,
    suppress_health_check=[HealthCheck.too_slow, HealthCheck.function_scoped_fixture,
                           HealthCheck.data_too_large, HealthCheck.filter_too_much],
)
settings.load_profile("robust")

# -- figures --------------------------------------------------------------------

FIGURES = {
    "calls_fuzzed": 0,
    "sequences_run": 0,
    "sequence_steps": 0,
    "faults_injected": 0,
    "leak_cases": 0,
}
LEAKS = {}  # case -> blocks per call


def count(name, n=1):
    FIGURES[name] = FIGURES.get(name, 0) + n


def write_figures(kind):
    path = os.environ.get("ROBUST_FIGURES")
    if not path:
        return
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, kind + ".json"), "w") as f:
        json.dump({"figures": FIGURES, "leaks": LEAKS}, f, indent=1, sort_keys=True)


def report_figures(terminalreporter, kind):
    """The figures of this run at the end of pytest's report, and in
    ``$ROBUST_FIGURES/<kind>.json`` when that is set."""
    lines = ["%s: %d" % (k, v) for k, v in sorted(FIGURES.items()) if v]
    if LEAKS:
        lines.append("leak check: %d cases, worst growth %.3f blocks or references per call"
                     % (len(LEAKS), max(LEAKS.values())))
    if lines:
        terminalreporter.section("robustness figures (%s binding)" % kind)
        for line in lines:
            terminalreporter.write_line(line)
    write_figures(kind)


# -- the methods -----------------------------------------------------------------

class Method:
    """What the tests know about one method of a compiled module; its lines
    come from support/source.py."""

    def __init__(self, module, cls, name, params, ndefaults, conversions, defaults=()):
        self.module = module          # "panetree" / "infoline" / "panearea"
        self.cls = cls                # class name
        self.name = name
        self.params = tuple(params)   # self first
        self.ndefaults = ndefaults
        self.defaults = tuple(defaults)
        self.conversions = dict(conversions)  # param -> "bool" | "str" | "int"
        self.line = source.line("%s.%s" % (cls, name))  # of the def: binding errors
        self.lines = source.lines("%s.%s" % (cls, name))  # every line an entry may carry
        self.entry = "Orvex_Window.%s.%s.%s" % (module, cls, name)

    def at(self, step):
        """The entry (name, line) of this method at ``step``."""
        return (self.entry, source.line("%s.%s" % (self.cls, self.name), step))

    def __repr__(self):
        return "%s.%s" % (self.cls, self.name)


_SPLIT = ("self", "target", "sibling")
_ITEM = ("self", "text", "icon", "tooltip", "triggered", "id")
_ITEM_CONV = {"text": "str", "tooltip": "str", "id": "str"}
_ITEM_DEFAULTS = ("", None, "", None, "")

PANETREE_METHODS = [
    Method("panetree", "PaneTree", "__init__", ("self", "root"), 0, {}),
    Method("panetree", "PaneTree", "splitRight", _SPLIT, 0, {}),
    Method("panetree", "PaneTree", "splitLeft", _SPLIT, 0, {}),
    Method("panetree", "PaneTree", "splitDown", _SPLIT, 0, {}),
    Method("panetree", "PaneTree", "splitUp", _SPLIT, 0, {}),
    Method("panetree", "PaneTree", "take", ("self", "target"), 0, {}),
    Method("panetree", "PaneTree", "_insertSplitter", ("self", "orientation", "target", "sibling", "before"), 0,
           {"before": "bool"}),
    Method("panetree", "PaneTree", "_findParentSplitter", ("self", "node", "target"), 0, {}),
    Method("panetree", "PaneTree", "_cleanupSplitters", ("self", "node"), 0, {}),
    Method("panetree", "PaneTree", "_refresh", ("self",), 0, {}),
]

INFOLINE_METHODS = [
    Method("infoline", "InfolineItem", "__init__", _ITEM, 5, _ITEM_CONV, _ITEM_DEFAULTS),
    Method("infoline", "TimeInfolineItem", "__init__", _ITEM, 5, _ITEM_CONV, _ITEM_DEFAULTS),
    Method("infoline", "TimeInfolineItem", "setInterval", ("self", "ms"), 0, {"ms": "int"}),
    Method("infoline", "MemoryStatus", "__init__", ("self", "id"), 1, {"id": "str"}, ("",)),
    Method("infoline", "MemoryStatus", "timerEvent", ("self", "event"), 0, {}),
]

# Intervals that Qt's timers cannot take are refused with the binding errors.
INT_RANGES = {("TimeInfolineItem", "setInterval", "ms"): M.INTERVAL_RANGE}

_PANE = ("self", "pane")
PANEAREA_METHODS = [
    Method("panearea", "PaneArea", "__init__", ("self", "root", "chrome"), 1, {"chrome": "bool"}, (True,)),
    Method("panearea", "PaneArea", "panes", ("self",), 0, {}),
    Method("panearea", "PaneArea", "neighbour", ("self", "pane", "direction"), 0, {"direction": "str"}),
    Method("panearea", "PaneArea", "saveState", ("self", "key"), 1, {}, (None,)),
    Method("panearea", "PaneArea", "restoreState", ("self", "state", "factory", "key", "repair"), 3,
           {"repair": "bool"}, (None, None, False)),
    Method("panearea", "PaneArea", "equalize", _PANE, 1, {}, (None,)),
    Method("panearea", "PaneArea", "setMaximized", _PANE, 0, {}),
    Method("panearea", "PaneArea", "maximizedPane", ("self",), 0, {}),
    Method("panearea", "PaneArea", "take", ("self", "target"), 0, {}),
    Method("panearea", "PaneArea", "_insertSplitter", ("self", "orientation", "target", "sibling", "before"), 0,
           {"before": "bool"}),
    Method("panearea", "PaneArea", "_refresh", ("self",), 0, {}),
    Method("panearea", "PaneArea", "eventFilter", ("self", "watched", "event"), 0, {}),
    Method("panearea", "PaneArea", "_findParentSplitter", ("self", "node", "target"), 0, {}),
    Method("panearea", "PaneArea", "_cleanupSplitters", ("self", "node"), 0, {}),
    Method("panearea", "PaneArea", "_collapseDue", ("area",), 0, {}),
    Method("panearea", "PaneArea", "childEvent", ("self", "event"), 0, {}),
    Method("panearea", "PaneArea", "movePane", ("self", "pane", "direction"), 0, {"direction": "str"}),
    Method("panearea", "PaneArea", "swapPanes", ("self", "first", "second"), 0, {}),
    Method("panearea", "PaneArea", "resizePane", ("self", "pane", "direction", "pixels"), 0,
           {"direction": "str", "pixels": "int"}),
    Method("panearea", "PaneArea", "currentPane", ("self",), 0, {}),
    Method("panearea", "PaneArea", "setSplitSizing", ("self", "policy"), 0, {"policy": "str"}),
    Method("panearea", "PaneArea", "splitSizing", ("self",), 0, {}),
    Method("panearea", "PaneArea", "_focusMoved", ("old", "now"), 0, {}),
    Method("panearea", "PaneArea", "_focusChanged", ("self", "old", "now"), 0, {}),
    Method("panearea", "PaneArea", "showEvent", ("self", "event"), 0, {}),
    Method("panearea", "PaneArea", "undo", ("self",), 0, {}),
    Method("panearea", "PaneArea", "redo", ("self",), 0, {}),
    Method("panearea", "PaneArea", "canUndo", ("self",), 0, {}),
    Method("panearea", "PaneArea", "canRedo", ("self",), 0, {}),
    Method("panearea", "PaneArea", "setUndoLimit", ("self", "limit"), 0, {"limit": "int"}),
    Method("panearea", "PaneArea", "undoLimit", ("self",), 0, {}),
    Method("panearea", "PaneArea", "actions", ("self", "factory"), 1, {}, (None,)),
    Method("panearea", "PaneArea", "_runAction", ("area", "name", "checked"), 1, {}, (None,)),
    Method("panearea", "PaneArea", "fillPlaceholder", ("self", "key", "widget"), 0, {"key": "str"}),
    Method("panearea", "PaneArea", "placeholders", ("self",), 0, {}),
    Method("panearea", "PaneArea", "addTab", ("self", "pane", "beside"), 0, {}),
]
# The frames of an area with chrome need Qt's widgets, which the fake binding
# lacks: their entries are known, their methods fuzzed with real Qt only.
PANEFRAME_METHODS = [
    Method("panearea", "PaneFrame", "__init__", ("self",), 0, {}),
    Method("panearea", "PaneFrame", "childEvent", ("self", "event"), 0, {}),
    Method("panearea", "PaneFrame", "mousePressEvent", ("self", "event"), 0, {}),
    Method("panearea", "PaneFrame", "mouseDoubleClickEvent", ("self", "event"), 0, {}),
    Method("panearea", "PaneFrame", "_clicked", ("frame", "name", "checked"), 1, {}, (None,)),
    Method("panearea", "PaneFrame", "_retitle", ("frame", "value"), 1, {}, (None,)),
    Method("panearea", "PaneFrame", "_tabEvent", ("frame", "name", "first", "second"), 2, {}, (None, None)),
    Method("panearea", "PaneFrame", "eventFilter", ("self", "watched", "event"), 0, {}),
    Method("panearea", "PaneFrame", "mouseMoveEvent", ("self", "event"), 0, {}),
    Method("panearea", "PaneFrame", "mouseReleaseEvent", ("self", "event"), 0, {}),
    Method("panearea", "PaneFrame", "keyPressEvent", ("self", "event"), 0, {}),
]

ALL_METHODS = PANETREE_METHODS + INFOLINE_METHODS
# PaneArea's methods are fuzzed by suites of their own (tests/robust/fake/
# test_area_*.py); its entries are known to every check.
BY_ENTRY = {m.entry: m for m in ALL_METHODS + PANEAREA_METHODS + PANEFRAME_METHODS}


def method(cls, name):
    for m in ALL_METHODS + PANEAREA_METHODS + PANEFRAME_METHODS:
        if m.cls == cls and m.name == name:
            return m
    raise KeyError((cls, name))


# -- where each binding operation is made ------------------------------------------

ITEM_CLASSES = ("InfolineItem", "TimeInfolineItem", "MemoryStatus")


def sites(where, *steps):
    """(entry, line) of the given statements of the method ``where``."""
    module = "infoline" if where.split(".")[0] in ITEM_CLASSES else "panetree"
    return {("Orvex_Window.%s.%s" % (module, where), source.line(where, step)) for step in steps}


_INSERT = "PaneTree._insertSplitter"
_SPLITS = set().union(*(sites("PaneTree." + n, "insert") for n in ("splitRight", "splitLeft", "splitDown", "splitUp")))

# binding operation (Call.qualname: where it is defined) -> (entry, line) of the
# statements that make it
CALL_SITES = {
    "QWidget.__init__": sites("PaneTree.__init__", "super") | sites("InfolineItem.__init__", "base"),
    "QHBox.__init__": sites("PaneTree.__init__", "layout"),
    "QWidget.setLayout": sites("PaneTree.__init__", "layout"),
    "QWidget.layout": sites("PaneTree._refresh", "layout"),
    "QHBox.count": sites("PaneTree._refresh", "count"),
    "QHBox.takeAt": sites("PaneTree._refresh", "takeAt"),
    "QHBox.addWidget": sites("PaneTree._refresh", "add root"),
    "QWidget.isAncestorOf": sites(_INSERT, "refuse", "root splitter") | sites("PaneTree._refresh", "add root"),
    "QWidget.window": sites(_INSERT, "refuse", "root splitter") | sites("PaneTree._refresh", "add root"),
    "QWidget.parentWidget": sites(_INSERT, "refuse", "sibling parent", "root splitter")
    | sites("PaneTree._refresh", "add root"),
    "QWidget.isVisible": sites(_INSERT, "extent"),
    "QWidget.width": sites(_INSERT, "extent"),
    "QWidget.height": sites(_INSERT, "extent"),
    "QSplitter.handleWidth": sites(_INSERT, "extent"),
    "QSplitter.sizes": sites(_INSERT, "sizes") | sites("PaneTree.take", "grandparent sizes"),
    "QSplitter.__init__": sites(_INSERT, "new splitter"),
    "QSplitter.addWidget": sites(_INSERT, "root sibling first", "root target second", "root target first",
                                 "root sibling second", "sibling first", "target second", "target first",
                                 "sibling second"),
    "QSplitter.insertWidget": sites(_INSERT, "insert splitter") | sites("PaneTree.take", "promote")
    | sites("PaneTree._cleanupSplitters", "promote"),
    "QWidget.setParent": sites(_INSERT, "root splitter", "detach target")
    | sites("PaneTree.take", "detach target", "detach splitter", "detach root splitter")
    | sites("PaneTree._cleanupSplitters", "reparent only", "detach"),
    "QSplitter.setSizes": sites(_INSERT, "root set sizes", "set sizes one to one", "set sizes", "set parent sizes")
    | sites("PaneTree.take", "restore sizes"),
    "QSplitter.count": sites("PaneTree._findParentSplitter", "count")
    | sites("PaneTree._cleanupSplitters", "count", "list children")
    | sites("PaneTree.take", "count", "detach root splitter"),
    "QSplitter.widget": sites("PaneTree._findParentSplitter", "widget") | sites("PaneTree.take", "sibling")
    | sites("PaneTree._cleanupSplitters", "widget", "list children"),
    "Qt.Orientation": _SPLITS,
    "QPluginWidget.__init__": sites("InfolineItem.__init__", "base"),
    "QWidget.startTimer": sites("TimeInfolineItem.__init__", "start timer")
    | sites("TimeInfolineItem.setInterval", "start timer"),
    "QWidget.killTimer": sites("TimeInfolineItem.setInterval", "kill timer"),
    "QTimerEvent.__init__": sites("TimeInfolineItem.__init__", "first tick"),
    "QWidget.timerEvent": sites("TimeInfolineItem.__init__", "first tick"),
    "QWidget.tr": sites("MemoryStatus.__init__", "tool tip"),
    "QWidget.setToolTip": sites("MemoryStatus.__init__", "tool tip"),
    "QWidget.setText": sites("MemoryStatus.timerEvent", "set text"),
}
CALL_SITES["Qt.Orientation.Horizontal"] = CALL_SITES["Qt.Orientation"]
CALL_SITES["Qt.Orientation.Vertical"] = CALL_SITES["Qt.Orientation"]


# -- reference argument binding ------------------------------------------------------

STR_NOTE_MARK = ". "


class Expect:
    """Predicted outcome of binding: ``kind`` is "ok" (the body runs with
    ``bound``), "error" (``exc``/``message``, traceback entry at the ``def``),
    "error-no-entry" (the exact-str refusal) or "error-user" (a conversion
    raised: the exception comes from user code, entry at the ``def``)."""

    def __init__(self, kind, exc=None, message=None, bound=None):
        self.kind, self.exc, self.message, self.bound = kind, exc, message, bound

    def __repr__(self):
        return "Expect(%s, %s, %r)" % (self.kind, getattr(self.exc, "__name__", None), self.message)


def _count_error(m, given):
    P = len(m.params)
    R = P - m.ndefaults
    kind = "exactly" if R == P else ("at least" if given < R else "at most")
    expected = R if given < R else P
    return Expect("error", TypeError, M.positional_count(m.name, kind, expected, given))


def _number_check(v):
    t = type(v)
    return (issubclass(t, complex) or any(getattr(t, s, None) is not None
                                          for s in ("__index__", "__int__", "__float__")))


def tp_name(t):
    """The name a type object records (its tp_name): a class written in Python
    records its __name__, a type made in C (static or heap) its
    dotted name. Read from the type object itself."""
    import ctypes

    # PyTypeObject starts with PyObject_VAR_HEAD: refcount, type, size.
    return ctypes.c_char_p.from_address(id(t) + 3 * ctypes.sizeof(ctypes.c_ssize_t)).value.decode()


def _same(param, key):
    """String equality as the binding compares names: no __eq__ of a subclass."""
    return str.__eq__(param, key) is True


def expect_binding(m, args, kwnames, kwvalues, via_dict):
    """The outcome of calling method ``m`` with positional ``args`` (self
    included) and keywords ``kwnames``/``kwvalues`` in call order."""
    P = len(m.params)
    R = P - m.ndefaults
    n = len(args)
    if via_dict and any(not issubclass(type(k), str) for k in kwnames):
        return Expect("error", TypeError, M.KEYWORDS_NOT_STRINGS)
    if n > P:
        return _count_error(m, n)
    bound = list(args) + [None] * (P - n)
    have = [True] * n + [False] * (P - n)
    for k, v in zip(kwnames, kwvalues):
        if not issubclass(type(k), str):
            return Expect("error", TypeError, M.keywords_not_strings(m.name))
        j = next((j for j in range(n, P) if _same(m.params[j], k)), None)
        if j is not None and not have[j]:
            bound[j], have[j] = v, True
            continue
        if j is not None or any(_same(p, k) for p in m.params[:n]):
            return Expect("error", TypeError,
                          M.multiple_values(m.name, str.__str__(k)))
        return Expect("error", TypeError,
                      M.unexpected_keyword(m.name, str.__str__(k)))
    for j in range(n, P):
        if not have[j]:
            if j < R:
                return _count_error(m, j)
            bound[j] = m.defaults[j - R]
    for j, p in enumerate(m.params):
        conv = m.conversions.get(p)
        v = bound[j]
        if conv == "bool":
            if v is True or v is False:
                continue
            if v is None:
                bound[j] = False
                continue
            try:
                bound[j] = bool(v)
            except Exception as e:
                return Expect("error-user", type(e))
        elif conv == "str":
            if type(v) is str:
                continue
            msg = M.incorrect_type(p, "str", tp_name(type(v)))
            return Expect("error-no-entry", TypeError,
                          msg + (STR_NOTE_MARK if issubclass(type(v), str) else ""))
        elif conv == "int":
            if type(v) is int:
                continue
            if not _number_check(v):
                return Expect("error", TypeError,
                              M.incorrect_type(p, "int", tp_name(type(v))))
            try:
                bound[j] = int(v)
            except Exception as e:
                return Expect("error-user", type(e))
    for j, p in enumerate(m.params):
        low_high = INT_RANGES.get((m.cls, m.name, p))
        if low_high and not low_high[0] <= bound[j] <= low_high[1]:
            return Expect("error", ValueError,
                          M.INTERVAL_REFUSED)
    return Expect("ok", bound=bound)


# -- call protocols ---------------------------------------------------------------

def call_dict(f, args, kwnames, kwvalues):
    """``f(*args, **kw)``: keywords in a dict (the ordinary call protocol)."""
    return f(*args, **dict(zip(kwnames, kwvalues)))


try:
    import _testcapi
except ImportError:  # pragma: no cover - a Python built without the test module
    _testcapi = None

_ctypes_vectorcall = None
if _testcapi is None or not hasattr(_testcapi, "pyobject_vectorcall"):
    try:
        import ctypes

        _ctypes_vectorcall = ctypes.pythonapi.PyObject_Vectorcall
        _ctypes_vectorcall.restype = ctypes.py_object
        _ctypes_vectorcall.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.py_object),
                                       ctypes.c_size_t, ctypes.c_void_p]
    except (ImportError, AttributeError):
        _ctypes_vectorcall = None

HAVE_TUPLE_PATH = (_testcapi is not None and hasattr(_testcapi, "pyobject_vectorcall")) \
    or _ctypes_vectorcall is not None


def call_tuple(f, args, kwnames, kwvalues):
    """The fast call protocol with a tuple of keyword names: names may repeat
    and need not be str, which no Python syntax can produce."""
    kwnames = tuple(kwnames)
    stack = tuple(args) + tuple(kwvalues)
    if _testcapi is not None and hasattr(_testcapi, "pyobject_vectorcall"):
        return _testcapi.pyobject_vectorcall(f, stack, kwnames or None)
    import ctypes
    arr = (ctypes.py_object * max(1, len(stack)))(*stack)
    names = kwnames if kwnames else None
    return _ctypes_vectorcall(f, arr, len(args), id(names) if names is not None else None)


# -- hostile values -----------------------------------------------------------------

class Boom(Exception):
    """Raised by the hostile objects below."""


def _raise(*_a, **_k):
    raise Boom("hostile")


class BoolRaises:
    __bool__ = _raise


class BoolWrong:
    def __bool__(self):
        return "yes"


class IndexRaises:
    __index__ = _raise


class IndexWrong:
    def __index__(self):
        return "seven"


class IntRaises:
    __int__ = _raise


class IntWrong:
    def __int__(self):
        return 1.5


class IntHuge:
    def __int__(self):
        return 2**100


class FloatRaises:
    __float__ = _raise


class FloatWrong:
    def __float__(self):
        return "1.0"


class FloatOnly:
    def __float__(self):
        return 12.75


class EqRaises:
    __eq__ = _raise
    __ne__ = _raise
    __lt__ = _raise
    __le__ = _raise
    __gt__ = _raise
    __ge__ = _raise
    __hash__ = object.__hash__


class HashRaises:
    __hash__ = _raise


class ClassRaises:
    @property
    def __class__(self):
        raise Boom("hostile __class__")


class LenRaises:
    __len__ = _raise
    __iter__ = _raise
    __getitem__ = _raise


class GetattrRaises:
    def __getattr__(self, name):
        raise Boom("hostile getattr " + name)


class StrSub(str):
    pass


class StrSubEvil(str):
    __eq__ = _raise
    __ne__ = _raise
    __hash__ = _raise


class IntSub(int):
    pass


class IntSubEvil(int):
    __index__ = _raise
    __int__ = _raise
    __eq__ = _raise
    __hash__ = int.__hash__


class BoolSub:
    """An int-like object whose truth value is false."""

    def __index__(self):
        return 0

    def __bool__(self):
        return False


def hostile_values():
    """Objects that break the protocols a method might use on an argument."""
    return [
        None, True, False, 0, 1, -1, 2, 7, 2**31, 2**63, -2**63 - 1, 2**200, -2**200,
        0.0, 1.5, -0.5, 250.9, float("nan"), float("inf"), float("-inf"),
        complex(1, 2), Decimal("12.9"), Decimal("NaN"), Fraction(7, 2),
        "", "x", "target", "\ud800", "a" * 5000, b"target", bytearray(b"x"),
        StrSub("text"), StrSubEvil("id"), IntSub(5), IntSubEvil(3),
        (), (1, 2), (None, None), [], [1, 2], {}, {"a": 1}, set(), object(), type, len,
        BoolRaises(), BoolWrong(), IndexRaises(), IndexWrong(), IntRaises(), IntWrong(),
        IntHuge(), FloatRaises(), FloatWrong(), FloatOnly(), EqRaises(), HashRaises(),
        ClassRaises(), LenRaises(), GetattrRaises(), BoolSub(), NotImplemented, Ellipsis,
    ]


# -- traceback checks ----------------------------------------------------------------

def check_entries(exc, called):
    """The traceback of an exception that left ``called`` (a Method) holds its
    entry first among the module frames, and every module frame names a known
    method at one of that method's lines. Answers the list of entries."""
    ents = module_entries(exc)
    assert ents, "no traceback entry of the module: %r" % (exc,)
    assert ents[0][0] == called.entry, (ents, called)
    for name, line in ents:
        m = BY_ENTRY.get(name)
        assert m is not None, "unknown entry %r" % name
        assert line in m.lines, "entry %s at line %d" % (name, line)
    return ents


def check_no_system_error(exc):
    assert not isinstance(exc, SystemError), "SystemError: %r" % (exc,)
    ctx = exc.__context__
    while ctx is not None:
        assert not isinstance(ctx, SystemError), "SystemError in the context: %r" % (ctx,)
        ctx = ctx.__context__


def check_outcome(expect, outcome, called, allow_missing_entry=False):
    """Compare the result of a call (None, or the exception it raised) with the
    binding prediction. Answers True when the method body ran."""
    if outcome is not None:
        check_no_system_error(outcome)
    if expect.kind == "ok":
        if outcome is None:
            return True
        ents = check_entries(outcome, called)
        # A binding error of the called method itself would carry the def line.
        if not isinstance(outcome, RecursionError):
            assert ents[0][1] != called.line, (ents, outcome, expect)
        return True
    assert outcome is not None, "expected %r, the call succeeded" % (expect,)
    if expect.kind == "error-user":
        assert isinstance(outcome, expect.exc), (outcome, expect)
        ents = check_entries(outcome, called)
        assert ents[0][1] == called.line, ents
        return False
    assert type(outcome) is expect.exc, (outcome, expect)
    msg = str(outcome)
    if expect.message.endswith(STR_NOTE_MARK):
        assert msg.startswith(expect.message) and len(msg) > len(expect.message) + 10, msg
    else:
        assert msg == expect.message, (msg, expect.message)
    ents = module_entries(outcome)
    if expect.kind == "error-no-entry":
        assert ents == [], ents
        return False
    if allow_missing_entry and not ents:
        return False
    assert ents == [(called.entry, called.line)], (ents, expect)
    # raised by the binding itself: nothing follows the entry
    assert raised_by_module(outcome), frames(outcome)[-1]
    return False


def known_fault_dict_keywords(expect, via_dict):
    """A non-str keyword in a dict is refused by the interpreter before the
    method starts, so the refusal lacks the method's entry (see
    test_known_faults.py); the fuzz tolerates exactly that."""
    return via_dict and expect.kind == "error" and expect.message == M.KEYWORDS_NOT_STRINGS


def run_call(fn):
    """Run fn(); answer None or the exception it raised (never swallowing
    KeyboardInterrupt/SystemExit)."""
    try:
        fn()
    except Exception as e:  # noqa: BLE001 - every failure is checked by the caller
        return e
    return None


# -- child processes -----------------------------------------------------------------

FAKE_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "robust", "fake")


# -- one binding operation at a time ---------------------------------------------------
# A scenario is ``make()``, which builds a fresh fixture and answers the call to
# attack; its binding operations are those of the fake binding's log, whether
# the fake binding or hooked real Qt classes make them.

# Operations that construct: an answer injected into one makes it do nothing.
CONSTRUCTORS = {"QWidget.__init__", "QHBox", "QSplitter", "QPluginWidget.__init__", "QTimerEvent"}


def record(make):
    """The binding operations of one successful call of a fresh scenario."""
    call = make()
    with fake.recording() as log:
        outcome = run_call(call)
    assert outcome is None, outcome
    return log


def inject(make, k, exc=fake.Injected, value=fake.GO):
    """Runs a fresh scenario whose k-th binding operation raises ``exc`` or
    answers ``value``; answers the call, its outcome, the operation that
    failed and how often the module handed None to a splitter meanwhile."""
    call = make()
    rule = fake.fail_at(k, exc=exc, returns=value)
    outcome = run_call(call)
    fired, nones = rule.fired, fake.STATE.none_to_splitter
    fake.reset()
    count("faults_injected")
    return call, outcome, fired, nones


def follow_up(call):
    """Whatever state a failure left, using the objects again must not
    crash or raise SystemError."""
    outcome = run_call(call)
    if outcome is not None:
        check_no_system_error(outcome)


def each_operation_raises(called, make, raised_where=None):
    """Each binding operation of the scenario, in turn, raises: the injected
    exception leaves the called method unchanged, with its entry first and,
    last among the module's entries, the statement that made the operation;
    with ``raised_where`` (a fake binding module), only its frames follow."""
    log = record(make)
    assert log, "the scenario makes no binding call"
    for k, op in enumerate(log):
        call, outcome, fired, _ = inject(make, k)
        assert fired == op[0], (k, fired, op)
        assert isinstance(outcome, fake.Injected), "the injected exception was replaced: %r" % (outcome,)
        ents = check_entries(outcome, called)
        assert ents[-1] in CALL_SITES[op.qualname], "%s failed; last entry %r" % (op, ents[-1])
        if raised_where is not None:
            assert raised_in(outcome, raised_where), frames(outcome)
        follow_up(call)


def wrong_fake_answers():
    """What a misbehaving fake binding answers instead of the right thing:
    every kind of wrong value, fresh for each call."""
    return [None, "text", 7, -1, 0, 2**70, 1.5, float("nan"), object(), [], [1], [None], (1, 2, 3),
            (None,), fake.leaf(), fake.splitter(fake.H, [fake.leaf()]), BoolRaises(), IndexRaises(),
            LenRaises(), EqRaises(), ClassRaises(), True, fake.H]


def each_operation_answers_wrong(called, make, wrong_values):
    """Each binding operation of the scenario, in turn, answers each wrong
    value (a constructor does nothing): success or an exception with proper
    entries, never a SystemError, and never None handed to a splitter."""
    log = record(make)
    for k, op in enumerate(log):
        for value in [None] if op[0] in CONSTRUCTORS else wrong_values():
            call, outcome, _, nones = inject(make, k, value=value)
            if outcome is not None:
                check_no_system_error(outcome)
                check_entries(outcome, called)
            assert nones == 0, "%s answering %r made the module hand None to a splitter" % (op, value)
            follow_up(call)
