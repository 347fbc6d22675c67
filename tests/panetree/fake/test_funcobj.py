"""The method objects of PaneTree: attributes, code objects, signatures."""

import gc
import inspect
import pickle
import re
import types
import warnings
import weakref

import pytest

from support import fake
from support import messages as M
from support.panetreefake import PaneTree, at, make_tree, module_entries, panetree_module
from support.source import line

FPS_DOC = ("\n        Traverse node (which may be root QSplitter or QWidget) and find the QSplitter"
           "\n        that has `target` as a direct child. Returns (parent_splitter, index)"
           " or (None, None).\n        ")
QW = "QWidget"
SPLIT_ANN = {"target": QW, "sibling": QW}

# name, parameters, annotations (None: none stored), doc, other locals (the first line: support/source.py)
METHODS = [
    ("__init__", ("self", "root"), {"root": QW}, None, ()),
    ("splitRight", ("self", "target", "sibling"), SPLIT_ANN, None, ()),
    ("splitLeft", ("self", "target", "sibling"), SPLIT_ANN, None, ()),
    ("splitDown", ("self", "target", "sibling"), SPLIT_ANN, None, ()),
    ("splitUp", ("self", "target", "sibling"), SPLIT_ANN, None, ()),
    ("take", ("self", "target"), {"target": QW}, "Remove a widget and simplify layout.",
     ("parentSplitter", "index", "sibIndex", "sibling", "grandParent", "gpIndex")),
    ("_insertSplitter", ("self", "orientation", "target", "sibling", "before"),
     {"orientation": "Qt.Orientation", "target": QW, "sibling": QW, "before": "bool"}, None,
     ("parentSplitter", "index", "parentSizes", "targetPixelSize", "s", "newSplitter", "half1",
      "half2", "new_parent_sizes")),
    ("_findParentSplitter", ("self", "node", "target"),
     {"return": "Tuple[Optional[QSplitter], Optional[int]]"}, FPS_DOC,
     ("i", "w", "res_parent", "res_index")),
    ("_cleanupSplitters", ("self", "node"), None,
     "Remove splitters that ended up with only one child (promote the child).",
     ("i", "w", "children", "only", "parent", "idx", "i")),
    ("_refresh", ("self",), None, None, ("layout",)),
]
NAMES = [m[0] for m in METHODS]

SIGNATURES = {
    "__init__": "(self, root: 'QWidget')",
    "splitRight": "(self, target: 'QWidget', sibling: 'QWidget')",
    "splitLeft": "(self, target: 'QWidget', sibling: 'QWidget')",
    "splitDown": "(self, target: 'QWidget', sibling: 'QWidget')",
    "splitUp": "(self, target: 'QWidget', sibling: 'QWidget')",
    "take": "(self, target: 'QWidget')",
    "_insertSplitter": ("(self, orientation: 'Qt.Orientation', target: 'QWidget', "
                        "sibling: 'QWidget', before: 'bool')"),
    "_findParentSplitter": "(self, node, target) -> 'Tuple[Optional[QSplitter], Optional[int]]'",
    "_cleanupSplitters": "(self, node)",
    "_refresh": "(self)",
}


def func(name):
    return PaneTree.__dict__[name]


@pytest.mark.parametrize("m", METHODS, ids=NAMES)
def test_plain_attributes(m):
    name, params, ann, doc, _ = m
    first = line("PaneTree." + name)
    f = func(name)
    assert getattr(PaneTree, name) is f  # read through the class: the function
    assert f.__name__ == f.func_name == name
    assert f.__qualname__ == "PaneTree." + name
    assert f.__module__ == "Orvex_Window.panetree"
    assert f.__doc__ == f.func_doc == doc
    assert f.__globals__ is f.func_globals is vars(panetree_module)
    assert f.__closure__ is None and f.func_closure is None
    assert f.__defaults__ is None and f.func_defaults is None
    assert f.__kwdefaults__ is None
    assert f._is_coroutine is False
    assert f.__reduce__() == "PaneTree." + name
    assert isinstance(f.__dict__, dict) and f.__dict__ is f.func_dict
    if ann is not None:
        assert f.__annotations__ == ann
        assert list(f.__annotations__) == list(ann)
        assert all(type(v) is str for v in f.__annotations__.values())


@pytest.mark.parametrize("m", METHODS, ids=NAMES)
def test_code_object(m):
    name, params, _, _, others = m
    first = line("PaneTree." + name)
    co = func(name).__code__
    assert func(name).func_code is co
    assert isinstance(co, types.CodeType)
    assert co.co_argcount == len(params)
    assert co.co_posonlyargcount == 0 and co.co_kwonlyargcount == 0
    assert co.co_varnames == params + others
    assert co.co_nlocals == len(params) + len(others)
    assert co.co_flags == 3
    assert co.co_filename == "build/Orvex_Window/panetree.py"
    assert co.co_name == name and co.co_qualname == name
    assert co.co_firstlineno == first
    assert co.co_consts == () and co.co_names == ()
    assert co.co_freevars == () and co.co_cellvars == ()
    assert list(co.co_lines())[0][2] == first


@pytest.mark.parametrize("m", METHODS, ids=NAMES)
def test_running_the_code_object_raises(m):
    # The body is C++; the code object only describes it. Run anyway, it
    # raises where a zero instruction string would crash the interpreter.
    name, params, _, _, _ = m
    first = line("PaneTree." + name)
    run = types.FunctionType(func(name).__code__, {})
    with pytest.raises(AssertionError) as info:
        run(*[None] * len(params))
    tb = info.value.__traceback__
    while tb.tb_next is not None:
        tb = tb.tb_next
    assert tb.tb_frame.f_code.co_name == name and tb.tb_lineno == first


@pytest.mark.parametrize("name", NAMES)
def test_signature(name):
    sig = inspect.signature(func(name))
    assert str(sig) == SIGNATURES[name]
    assert all(p.kind is p.POSITIONAL_OR_KEYWORD for p in sig.parameters.values())


def test_signature_of_bound_method():
    tree, ws = make_tree("A")
    assert str(inspect.signature(tree.take)) == "(target: 'QWidget')"
    assert str(inspect.signature(tree._refresh)) == "()"


def test_bound_method_and_descriptor():
    tree, ws = make_tree("A")
    f = PaneTree.take
    m = tree.take
    assert isinstance(m, types.MethodType)
    assert m.__func__ is f and m.__self__ is tree
    assert f.__get__(tree, PaneTree).__func__ is f
    assert f.__get__(None, PaneTree) is f
    assert m(ws["A"]) is None


def test_one_function_type_for_all_methods():
    kinds = {type(func(n)) for n in NAMES}
    assert len(kinds) == 1
    ftype = kinds.pop()
    assert ftype is not types.FunctionType
    try:
        import Orvex_Window.infoline as infoline
    except ImportError:
        return
    assert type(infoline.InfolineItem.__init__) is ftype


def test_repr_pickle_weakref_gc():
    f = PaneTree.take
    m = re.fullmatch(r"<(\w+) PaneTree\.take at (0x[0-9a-fA-F]+)>", repr(f))
    assert m, repr(f)
    assert int(m.group(2), 16) == id(f)
    for proto in range(pickle.HIGHEST_PROTOCOL + 1):
        assert pickle.loads(pickle.dumps(f, proto)) is f
    r = weakref.ref(f)
    assert r() is f
    assert gc.is_tracked(f)


@pytest.fixture
def restore():
    """Put back every attribute a test rewrites on the shared methods."""
    saved = []

    def save(f, attr):
        saved.append((f, attr, getattr(f, attr)))
    yield save
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for f, attr, value in reversed(saved):
            setattr(f, attr, value)


@pytest.mark.parametrize("attr", ["__name__", "__qualname__"])
def test_name_writes(restore, attr):
    f = PaneTree.splitUp
    restore(f, attr)
    f.__setattr__(attr, "other")
    assert getattr(f, attr) == "other"

    class S(str):
        pass

    f.__setattr__(attr, S("sub"))
    assert getattr(f, attr) == "sub"
    msg = "%s must be set to a string object" % attr
    for bad in (5, None, b"x"):
        with pytest.raises(TypeError) as ei:
            setattr(f, attr, bad)
        assert str(ei.value) == msg
    with pytest.raises(TypeError) as ei:
        delattr(f, attr)
    assert str(ei.value) == msg
    assert getattr(f, attr) == "sub"


def test_doc_module_dict_writes(restore):
    f = PaneTree.splitDown
    restore(f, "__doc__")
    restore(f, "__module__")
    marker = object()
    f.__doc__ = marker
    assert f.__doc__ is marker and f.func_doc is marker
    del f.__doc__
    assert f.__doc__ is None
    f.__module__ = 5
    assert f.__module__ == 5
    f.extra = 1
    assert f.__dict__["extra"] == 1
    d = {"x": 2}
    f.__dict__ = d
    assert f.__dict__ is d and f.x == 2 and not hasattr(f, "extra")
    f.__dict__ = {}


@pytest.mark.parametrize("attr", ["__globals__", "func_globals", "__closure__", "func_closure",
                                  "__code__", "func_code", "_is_coroutine"])
def test_read_only_attributes(attr):
    f = PaneTree.take
    before = getattr(f, attr)
    with pytest.raises(AttributeError):
        setattr(f, attr, None)
    assert getattr(f, attr) is before


def test_defaults_writes_warn_and_change_nothing(restore):
    f = PaneTree.take
    restore(f, "__defaults__")
    restore(f, "__kwdefaults__")
    tree, ws = make_tree("A")
    with pytest.warns(RuntimeWarning):
        f.__defaults__ = (ws["A"],)
    assert f.__defaults__ == (ws["A"],)
    with pytest.raises(TypeError) as ei:
        tree.take()  # the defaults used in calls stay none
    assert str(ei.value) == M.positional_count("take", "exactly", 2, 1)
    with pytest.raises(TypeError) as ei:
        f.__defaults__ = [1]
    assert str(ei.value) == "__defaults__ must be set to a tuple object"
    with pytest.warns(RuntimeWarning):
        del f.__defaults__
    assert f.__defaults__ is None
    with pytest.warns(RuntimeWarning):
        f.__defaults__ = None
    with pytest.warns(RuntimeWarning):
        f.__kwdefaults__ = {"target": 1}
    with pytest.raises(TypeError) as ei:
        tree.take()
    with pytest.raises(TypeError) as ei:
        f.__kwdefaults__ = (1,)
    assert str(ei.value) == "__kwdefaults__ must be set to a dict object"
    with pytest.warns(RuntimeWarning):
        f.__kwdefaults__ = None
    assert f.__kwdefaults__ is None


def test_annotations_rules(restore):
    f = PaneTree._refresh  # has none stored
    first = f.__annotations__
    assert first == {} and type(first) is dict
    assert f.__annotations__ is first  # made once, then kept
    with pytest.raises(TypeError) as ei:
        f.__annotations__ = []
    assert str(ei.value) == "__annotations__ must be set to a dict object"
    f.__annotations__ = None
    again = f.__annotations__
    assert again == {} and again is not first

    class D(dict):
        pass

    g = PaneTree._cleanupSplitters
    d = D(node="x")
    g.__annotations__ = d
    assert g.__annotations__ is d
    del g.__annotations__
    assert g.__annotations__ == {}

    h = PaneTree.take
    restore(h, "__annotations__")
    assert h.__annotations__ == {"target": "QWidget"}
    assert h.__annotations__ is h.__annotations__


def test_attributes_set_on_a_method_do_not_disturb_calls():
    f = PaneTree._findParentSplitter
    f.note = "x"
    try:
        tree, ws = make_tree("A")
        assert tree._findParentSplitter(ws["A"], ws["A"]) == (None, None)
    finally:
        del f.note
    assert "note" not in f.__dict__


def test_binding_error_entry_uses_the_def_line_even_after_renaming(restore):
    # the traceback entry is the method's own, whatever __name__ says now
    f = PaneTree.take
    restore(f, "__name__")
    f.__name__ = "renamed"
    tree, ws = make_tree("A")
    with pytest.raises(TypeError) as ei:
        tree.take()
    assert module_entries(ei.value) == [at("take")]
    assert fake.calls() == []
