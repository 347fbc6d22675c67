"""The module object of Orvex_Window.panetree: namespace, class, imports,
one-interpreter rule, failed imports."""

import builtins
import importlib
import os
import sys
import textwrap
import typing

import pytest

from support import fake, processes
from support import messages as M
from support.source import line
from support.tracebacks import source_path
from support.panetreefake import H, PaneTree, at, make_tree, module_entries, panetree_module, shape

CLASS_DOC = (
    "\n"
    "    Maintain a dynamic splitter-tree layout for QWidget leaves.\n"
    "    Supports:\n"
    "        \u2714 Split Left / Right / Up / Down (在任意 leaf 上)\n"
    "        \u2714 插入时按 1:1 分配新 splitter 内两侧大小\uff08像素级\uff09\n"
    "        \u2714 自动清理单子节点的 splitters\n"
    "        \u2714 UI 刷新\n"
    "    "
)
METHOD_ORDER = ["__init__", "splitRight", "splitLeft", "splitDown", "splitUp", "take",
                "_insertSplitter", "_findParentSplitter", "_cleanupSplitters", "_refresh"]


def test_module_namespace():
    m = panetree_module
    assert m.__doc__ is None
    assert m.__name__ == "Orvex_Window.panetree"
    assert m.__package__ == "Orvex_Window"
    assert not hasattr(m, "__path__")
    assert m.__builtins__ is builtins
    assert m.__spec__.origin == m.__file__ and os.path.basename(m.__file__).startswith("panetree.")
    ns = vars(m)
    assert m.QWidget is fake.QWidget and m.QSplitter is fake.QSplitter
    assert m.QHBox is fake.QHBox and m.Qt is fake.Qt
    assert m.Tuple is typing.Tuple and m.Optional is typing.Optional
    assert m.__test__ == {} and type(m.__test__) is dict
    own = [k for k in ns if not k.startswith("__")]
    assert own == ["QWidget", "QSplitter", "QHBox", "Qt", "Tuple", "Optional", "PaneTree"]
    keys = list(ns)
    assert keys.index("__test__") > keys.index("PaneTree")
    assert sys.modules["Orvex_Window.panetree"] is m


def test_class_object():
    assert PaneTree.__doc__ == CLASS_DOC
    assert PaneTree.__module__ == "Orvex_Window.panetree"
    assert PaneTree.__qualname__ == PaneTree.__name__ == "PaneTree"
    assert PaneTree.__bases__ == (fake.QWidget,)
    assert type(PaneTree) is type(fake.QWidget)  # the base's metaclass
    keys = list(PaneTree.__dict__)
    assert keys[:2] == ["__module__", "__doc__"]
    assert [k for k in keys if not (k.startswith("__") and k.endswith("__"))
            or k == "__init__"] == METHOD_ORDER
    assert "__slots__" not in PaneTree.__dict__
    assert not hasattr(PaneTree, "__orig_bases__")


def test_instance_state():
    tree, ws = make_tree("A")
    assert vars(tree).get("_root") is ws["A"]
    own = [k for k in vars(tree) if not k.startswith("fk_")]
    assert own == ["_root"]
    assert isinstance(tree, fake.QWidget) and tree.fk_parent is None


def test_reimport_and_reload_give_the_same_module():
    m = panetree_module
    cls = m.PaneTree
    del sys.modules["Orvex_Window.panetree"]
    try:
        again = importlib.import_module("Orvex_Window.panetree")
    finally:
        sys.modules["Orvex_Window.panetree"] = m
    assert again is m and again.PaneTree is cls
    # the body does not run again: a replaced global survives a reload
    saved = m.QHBox
    m.QHBox = marker = object()
    try:
        assert importlib.reload(m) is m
        assert m.QHBox is marker and m.PaneTree is cls
    finally:
        m.QHBox = saved


def test_module_globals_are_looked_up_at_each_use(monkeypatch):
    m = panetree_module
    tree, ws = make_tree(("R", H, ["A", "B"]))
    made = []

    class MySplitter(fake.QSplitter):
        def __init__(self, orientation):
            made.append(orientation)
            super().__init__(orientation)

    tree.splitDown(ws["A"], fake.QWidget(name="N"))  # a use before the change
    monkeypatch.setattr(m, "QSplitter", MySplitter)
    tree.splitUp(tree._root, fake.QWidget(name="N2"))
    assert made == [fake.Qt.Orientation.Vertical]
    assert type(tree._root) is MySplitter
    # the isinstance tests use the new class too: plain splitters are leaves now
    assert tree._findParentSplitter(ws["R"], ws["B"]) == (None, None)
    # names found only in the builtins
    monkeypatch.delattr(m, "QSplitter")
    monkeypatch.setattr(builtins, "QSplitter", fake.QSplitter, raising=False)
    assert tree._findParentSplitter(ws["R"], ws["B"]) == (ws["R"], 1)


@pytest.mark.parametrize("name,act,entries", [
    ("QWidget", lambda ws: PaneTree(ws["A"]), [at("__init__", "check root")]),
    ("QHBox", lambda ws: PaneTree(ws["A"]), [at("__init__", "layout")]),
    ("Qt", lambda ws: ws["tree"].splitRight(ws["A"], ws["N"]), [at("splitRight", "insert")]),
    ("Qt", lambda ws: ws["tree"].splitLeft(ws["A"], ws["N"]), [at("splitLeft", "insert")]),
    ("Qt", lambda ws: ws["tree"].splitDown(ws["A"], ws["N"]), [at("splitDown", "insert")]),
    ("Qt", lambda ws: ws["tree"].splitUp(ws["A"], ws["N"]), [at("splitUp", "insert")]),
    ("QSplitter", lambda ws: ws["tree"].splitUp(ws["A"], ws["N"]),
     [at("splitUp", "insert"), at("_insertSplitter", "lookup"), at("_findParentSplitter", "is splitter")]),
    ("QWidget", lambda ws: ws["tree"].splitRight(ws["A"], ws["N"]),
     [at("splitRight", "insert"), at("_insertSplitter", "refuse")]),
    ("QSplitter", lambda ws: ws["tree"]._cleanupSplitters(ws["R"]), [at("_cleanupSplitters", "is splitter")]),
])
def test_missing_module_global(monkeypatch, name, act, entries):
    tree, ws = make_tree(("R", H, ["A", "B"]))
    ws["N"] = fake.QWidget(name="N")
    monkeypatch.delattr(panetree_module, name)
    fake.reset()
    with pytest.raises(NameError) as ei:
        act(ws)
    assert str(ei.value) == M.not_defined(name)
    assert module_entries(ei.value) == entries


def test_missing_qsplitter_at_the_construction_step(monkeypatch):
    # the lookup is overridden, so the first use of QSplitter is the test
    # whether the sibling sits in a splitter
    class T(PaneTree):
        def _findParentSplitter(self, node, target):
            return (None, None)

    tree, ws = make_tree("A", cls=T)
    monkeypatch.delattr(panetree_module, "QSplitter")
    with pytest.raises(NameError) as ei:
        tree.splitRight(ws["A"], fake.QWidget(name="N"))
    assert str(ei.value) == M.not_defined("QSplitter")
    assert module_entries(ei.value) == [at("splitRight", "insert"), at("_insertSplitter", "sibling parent")]


def test_missing_orientation_attribute(monkeypatch):
    class Flat:
        class Orientation:
            Horizontal = fake.Qt.Orientation.Horizontal

    tree, ws = make_tree("A")
    monkeypatch.setattr(panetree_module, "Qt", Flat)
    tree.splitRight(ws["A"], fake.QWidget(name="N"))  # Horizontal is there
    with pytest.raises(AttributeError) as ei:
        tree.splitUp(ws["A"], fake.QWidget(name="N2"))
    assert module_entries(ei.value) == [at("splitUp", "insert")]
    monkeypatch.setattr(panetree_module, "Qt", object())
    with pytest.raises(AttributeError) as ei:
        tree.splitLeft(ws["A"], fake.QWidget(name="N3"))
    assert module_entries(ei.value) == [at("splitLeft", "insert")]


def test_super_and_sum_are_bound_at_execution(monkeypatch):
    def broken(*a, **k):
        raise AssertionError("looked up at use")

    tree, ws = make_tree(("R", H, ["A", "B", "T"]), sizes={"R": [300, 601]})
    N = fake.QWidget(name="N")
    monkeypatch.setattr(builtins, "super", broken)
    monkeypatch.setattr(builtins, "sum", broken)
    try:
        with fake.quiet():
            PaneTree(fake.QWidget(name="Z"))
        tree.splitRight(ws["T"], N)  # fallback: sum of the sizes
    finally:
        monkeypatch.undo()  # before pytest needs them again
    assert shape(ws["R"]) == ("R", ["A", "B", ("S1", ["T", "N"])])
    assert ws["R"].fk_children[2].fk_sizes == [225, 225]


# -- in a fresh process -----------------------------------------------------------

PRELUDE = textwrap.dedent("""\
    import sys, traceback
    from support import fake
""")


def run_python(code, *options):
    proc = processes.run_python(PRELUDE + textwrap.dedent(code), *options, timeout=120)
    assert proc.returncode == 0, proc.stdout + proc.stderr
    return proc.stdout


def test_second_interpreter_is_refused():
    out = run_python("""
        import _xxsubinterpreters as interpreters
        fake.install()
        import Orvex_Window.panetree
        interp = interpreters.create()
        code = "\\n".join([
            "try:",
            "    import Orvex_Window.panetree",
            "except ImportError as e:",
            "    print('refused:', e, flush=True)",
            "else:",
            "    print('imported', flush=True)",
        ])
        interpreters.run_string(interp, code)
        interpreters.destroy(interp)
        # the main interpreter keeps its module
        print("main:", sys.modules["Orvex_Window.panetree"].PaneTree.__name__)
    """)
    assert out.splitlines() == [
        "refused: Interpreter change detected - this module can only be loaded into one "
        "interpreter per process.",
        "main: PaneTree",
    ]


def test_failed_import_is_forgotten_and_retried():
    out = run_python("""
        melko = fake.install(omit=("QHBox",))
        try:
            import Orvex_Window.panetree
        except ImportError as e:
            print("error:", e)
            last = traceback.extract_tb(e.__traceback__)[-1]
            print("entry:", last.name, last.lineno, last.filename)
        print("registered:", "Orvex_Window.panetree" in sys.modules)
        melko.QHBox = fake.QHBox
        import Orvex_Window.panetree as m
        w = fake.QWidget(name="A")
        t = m.PaneTree(w)
        print("ok:", t._root is w, m.QHBox is fake.QHBox, m.QWidget is fake.QWidget)
    """, "-W", "error")
    assert out.splitlines() == [
        "error: cannot import name QHBox",  # %S: the str of the name
        "entry: init Orvex_Window.panetree %d %s" % (line("panetree", "import Melko"), source_path(panetree_module)),
        "registered: False",
        "ok: True True True",
    ]


def test_loaded_under_another_name_keeps_its_dotted_name():
    out = run_python("""
        import importlib.util
        fake.install()
        import Orvex_Window
        path = %r
        other = object()
        sys.modules["Orvex_Window.panetree"] = other
        spec = importlib.util.spec_from_file_location("alias.panetree", path)
        m = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(m)
        print(m.__name__, m.PaneTree.__module__, m.PaneTree.take.__module__)
        print("entry kept:", sys.modules["Orvex_Window.panetree"] is other)
        print("file:", m.__file__ == path, "no path:", not hasattr(m, "__path__"))
    """ % panetree_module.__file__)
    assert out.splitlines() == [
        "alias.panetree Orvex_Window.panetree Orvex_Window.panetree",
        "entry kept: True",
        "file: True no path: True",
    ]


# The class statement builds PaneTree from whatever the binding calls QWidget:
# an object with __mro_entries__, a class with its own metaclass and
# __prepare__, or a base whose metaclass conflicts.
CLASS_CREATION = {
    "mro-entries": ("""
        class Entry:
            def __mro_entries__(self, bases):
                print("mro_entries", bases == (self,))
                return (fake.QWidget,)
        melko.QWidget = Entry()
    """, """
        P = m.PaneTree
        print(P.__bases__ == (fake.QWidget,), P.__orig_bases__ == (melko.QWidget,))
    """, ["mro_entries True", "True True"]),
    "mro-entries-not-a-tuple": ("""
        class Entry:
            def __mro_entries__(self, bases):
                return [fake.QWidget]
        melko.QWidget = Entry()
    """, None, ["TypeError: __mro_entries__ must return a tuple",
                "entry: init Orvex_Window.panetree %d" % line("panetree", "class PaneTree")]),
    "prepare": ("""
        class Meta(type(fake.QWidget)):
            @classmethod
            def __prepare__(mcs, name, bases):
                print("prepare", name, bases == (melko.QWidget,))
                return {"marker": 1}
            def __new__(mcs, name, bases, ns, **kw):
                if name == "PaneTree": print("keys", list(ns)[:4], len(kw))
                return super().__new__(mcs, name, bases, ns)
        melko.QWidget = Meta("QWidget", (fake.QWidget,), {})
    """, """
        print(type(m.PaneTree).__name__, m.PaneTree.marker, "__orig_bases__" in vars(m.PaneTree))
    """, ["prepare PaneTree True", "keys ['marker', '__module__', '__qualname__', '__doc__'] 0",
          "Meta 1 False"]),
    "metaclass-conflict": ("""
        class M1(type): pass
        class M2(type): pass
        A = M1("A", (), {})
        B = M2("B", (), {})
        class Entry:
            def __mro_entries__(self, bases):
                return (A, B)
        melko.QWidget = Entry()
    """, None, ["TypeError: metaclass conflict: the metaclass of a derived class must be a "
                "(non-strict) subclass of the metaclasses of all its bases",
                "entry: init Orvex_Window.panetree %d" % line("panetree", "class PaneTree")]),
}


@pytest.mark.parametrize("setup,check,expected", CLASS_CREATION.values(), ids=CLASS_CREATION.keys())
def test_class_creation_from_the_binding(setup, check, expected):
    out = run_python(textwrap.dedent(setup).join(["melko = fake.install()\n", """
try:
    import Orvex_Window.panetree as m
except TypeError as e:
    print("TypeError:", e)
    last = traceback.extract_tb(e.__traceback__)[-1]
    print("entry:", last.name, last.lineno)
"""]) + textwrap.dedent(check or ""))
    assert out.splitlines() == expected


def test_a_second_module_object_is_not_initialised():
    # Two module objects made before the first is executed: only the first
    # ever runs the body.
    out = run_python("""
        import importlib.util
        fake.install()
        import Orvex_Window
        spec = importlib.util.spec_from_file_location("Orvex_Window.panetree", %r)
        first = importlib.util.module_from_spec(spec)
        second = importlib.util.module_from_spec(spec)
        print("distinct:", first is not second)
        spec.loader.exec_module(first)
        spec.loader.exec_module(first)  # the same module again: nothing happens
        try:
            spec.loader.exec_module(second)
        except RuntimeError as e:
            print("RuntimeError:", e)
        print("second untouched:", not hasattr(second, "PaneTree"))
        print("handed out:", importlib.util.module_from_spec(spec) is first)
    """ % panetree_module.__file__)
    assert out.splitlines() == [
        "distinct: True",
        "RuntimeError: Module 'panetree' has already been imported. Re-initialisation is not supported.",
        "second untouched: True",
        "handed out: True",
    ]


# -- zero-argument super() in __init__ ----------------------------------------------

class _Recorder(fake.QWidget):
    seen = []

    def __init__(self, *args):
        _Recorder.seen.append(("Recorder", type(self).__name__, args))
        super().__init__()


class _Init:
    """An __init__ in a class dict that is not a function: a plain descriptor."""
    def __get__(self, obj, owner):
        return lambda *args: _Recorder.seen.append(("descriptor", type(obj).__name__, args))


def test_super_follows_the_mro_of_the_instance():
    class Sub(PaneTree, _Recorder):
        pass

    _Recorder.seen.clear()
    w = fake.QWidget(name="A")
    t = Sub(w)
    assert _Recorder.seen == [("Recorder", "Sub", ())]
    assert t._root is w


def test_super_uses_what_the_descriptor_gives():
    class Odd(fake.QWidget):
        __init__ = _Init()

    class Sub(PaneTree, Odd):
        pass

    _Recorder.seen.clear()
    Sub(fake.QWidget(name="A"))
    assert _Recorder.seen == [("descriptor", "Sub", ())]


@pytest.mark.parametrize("self_", [object(), fake.QWidget, PaneTree])
def test_super_refuses_self_outside_the_class(self_):
    with pytest.raises(TypeError) as ei:
        PaneTree.__init__(self_, fake.QWidget(name="A"))
    assert "super(type, obj): obj must be an instance or subtype of type" in str(ei.value) \
        or self_ is PaneTree
    assert module_entries(ei.value)[-1] == at("__init__", "super")


def test_super_bound_before_import_is_the_one_called():
    out = run_python("""
        import builtins, typing, Orvex_Window  # their classes need the real zero-argument super
        real = builtins.super
        calls = []
        class Spy:
            def __call__(self, *args):
                calls.append(len(args))
                return real(*args)
        builtins.super = Spy()
        fake.install()
        import Orvex_Window.panetree as m
        builtins.super = real
        m.PaneTree(fake.QWidget(name="A"))
        print(calls)
    """)
    assert out.splitlines() == ["[2]"]
