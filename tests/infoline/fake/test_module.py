"""The module as executed over the fake binding: its namespace, its classes
and their method objects, and a failing import."""

import builtins
import inspect
import sys
import textwrap
import typing

import pytest

import Orvex_Window.infoline as infoline
from support.infolinefake import NAMESPACE_AT_IMPORT, REAL_PSUTIL, InfolineItem, MemoryStatus, TimeInfolineItem
from support import fake
from support.processes import run_python
from support.source import line
from support.tracebacks import source_path

ITEM_ANNOTATIONS = {
    "text": "str",
    "icon": "QIcon | str | None",
    "tooltip": "str",
    "triggered": "Callable[[bool], ...] | None",
    "id": "str",
}
ITEM_PARAMS = ("self", "text", "icon", "tooltip", "triggered", "id")


def test_namespace():
    names = NAMESPACE_AT_IMPORT
    from_melko = ["QPluginWidget", "QToolButton", "QIcon", "QWidget", "QSize", "QLabel", "Qt", "QHBox",
                  "MARGIN_SMALL", "QTimerEvent"]
    assert [k for k in names if not (k.startswith("__") and k.endswith("__"))] == [
        "psutil", "Callable", "orvex", *from_melko, "InfolineItem", "TimeInfolineItem", "MemoryStatus",
    ]
    assert names[-1] == "__test__"
    ns = vars(infoline)
    melko = sys.modules["Melko"]
    for name in from_melko:
        assert ns[name] is getattr(melko, name), name
    assert REAL_PSUTIL is sys.modules["psutil"]
    assert ns["Callable"] is typing.Callable
    assert ns["orvex"] is sys.modules["Orvex"].orvex
    assert ns["__test__"] == {}
    assert ns["__builtins__"] is builtins
    assert ns["__doc__"] is None
    assert ns["__name__"] == "Orvex_Window.infoline"
    assert sys.modules["Orvex_Window.infoline"] is infoline


def test_classes():
    assert InfolineItem.__bases__ == (fake.QPluginWidget, fake.QToolButton)
    assert type(InfolineItem) is fake._QtMeta
    assert TimeInfolineItem.__bases__ == (InfolineItem,)
    assert MemoryStatus.__bases__ == (TimeInfolineItem,)
    assert InfolineItem.__doc__ == (
        "\n    Base class of status bar widgets\n\n"
        "    These widgets consisted by default of an icon, a label and a spinner.\n"
        "    Which are organized from left to right.\n    ")
    assert TimeInfolineItem.__doc__ == (
        "\n    Status bar widget with timer supports, you can reimplement :meth:`timerEvent` to\n"
        "    update the widget displaying content.\n    ")
    assert MemoryStatus.__doc__ == "Memory usage"
    for cls, methods in [
        (InfolineItem, ["__init__"]),
        (TimeInfolineItem, ["__init__", "setInterval"]),
        (MemoryStatus, ["__init__", "timerEvent"]),
    ]:
        assert cls.__module__ == "Orvex_Window.infoline"
        assert cls.__name__ == cls.__qualname__
        own = [k for k in vars(cls) if k not in ("__module__", "__qualname__", "__doc__",
                                                 "__dict__", "__weakref__")]
        assert own == methods
    assert "timerEvent" not in vars(TimeInfolineItem)
    assert TimeInfolineItem.timerEvent is fake.QWidget.timerEvent


@pytest.mark.parametrize("func, qualname, doc, defaults, annotations, params, locals_", [
    (InfolineItem.__init__, "InfolineItem.__init__", None, ("", None, "", None, ""),
     ITEM_ANNOTATIONS, ITEM_PARAMS, ()),
    (TimeInfolineItem.__init__, "TimeInfolineItem.__init__", None, ("", None, "", None, ""),
     ITEM_ANNOTATIONS, ITEM_PARAMS, ()),
    (TimeInfolineItem.setInterval, "TimeInfolineItem.setInterval", "\n        :param ms:\n        ",
     None, {"ms": "int"}, ("self", "ms"), ()),
    (MemoryStatus.__init__, "MemoryStatus.__init__", None, ("",), {"id": "str"}, ("self", "id"), ()),
    (MemoryStatus.timerEvent, "MemoryStatus.timerEvent", None, None, {}, ("self", "event"),
     ("megabytes", "text")),
])
def test_method_objects(func, qualname, doc, defaults, annotations, params, locals_):
    first = line(qualname)
    assert type(func) is type(InfolineItem.__init__)
    assert func.__name__ == qualname.split(".")[1]
    assert func.__qualname__ == qualname
    assert func.__module__ == "Orvex_Window.infoline"
    assert func.__doc__ == doc
    assert func.__defaults__ == defaults
    assert func.__kwdefaults__ is None
    assert func.__annotations__ == annotations
    assert list(func.__annotations__) == list(annotations)  # in parameter order
    assert func.__globals__ is vars(infoline)
    code = func.__code__
    assert code.co_argcount == len(params)
    assert code.co_posonlyargcount == 0 and code.co_kwonlyargcount == 0
    assert code.co_varnames == params + locals_
    assert code.co_firstlineno == first
    assert code.co_filename == "build/Orvex_Window/infoline.py"
    assert code.co_name == func.__name__
    assert code.co_flags == 3

    sig = inspect.signature(func)
    assert tuple(sig.parameters) == params
    for p in sig.parameters.values():
        assert p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD
        assert p.annotation == annotations.get(p.name, inspect.Parameter.empty)
    assert tuple(p.default for p in sig.parameters.values() if p.default is not p.empty) == (defaults or ())
    assert sig.return_annotation is inspect.Signature.empty


def test_defaults_used_by_calls_are_fixed():
    func = InfolineItem.__init__
    saved = func.__defaults__
    with pytest.warns(RuntimeWarning):
        func.__defaults__ = ("X", "icon", "Y", "cb", "Z")
    try:
        item = InfolineItem()
        assert item.fk_plugin_args == (("", None, "", None), {"id": ""})
    finally:
        with pytest.warns(RuntimeWarning):
            func.__defaults__ = saved
    assert func.__defaults__ is saved


def test_own_annotation_dicts():
    assert InfolineItem.__init__.__annotations__ is not TimeInfolineItem.__init__.__annotations__


def test_bound_and_unbound():
    item = MemoryStatus()
    func = vars(MemoryStatus)["timerEvent"]
    assert MemoryStatus.timerEvent is func
    bound = item.timerEvent
    assert bound.__func__ is func and bound.__self__ is item


IMPORT_SCRIPT = textwrap.dedent("""
    import sys, traceback
    from support import fake
    fake.install(omit=("QTimerEvent",))
    try:
        import Orvex_Window.infoline
    except ImportError as e:
        last = traceback.extract_tb(e.__traceback__)[-1]
        print(type(e).__name__, str(e), last.name, last.filename, last.lineno, sep="|")
        print("Orvex_Window.infoline" in sys.modules)
    else:
        print("imported")
    sys.modules["Melko"].QTimerEvent = fake.QTimerEvent
    import Orvex_Window.infoline as m
    print(m.QTimerEvent is fake.QTimerEvent, m.MemoryStatus.__module__)
    fake.reset()
    m.TimeInfolineItem()
    print(fake.calls()[-2:])
""")


def test_import_fails_without_timer_event_then_works():
    proc = run_python(IMPORT_SCRIPT, timeout=120)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines() == [
        "ImportError|cannot import name QTimerEvent|init Orvex_Window.infoline|%s|%d" % (
            source_path(infoline), line("infoline", "import Melko")),
        "False",
        "True Orvex_Window.infoline",
        "[('QTimerEvent', 'Ev1', 1), ('timerEvent', 'TimeInfolineItem1', 'Ev1')]",
    ]
