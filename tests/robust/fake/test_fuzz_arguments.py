"""Argument fuzzing of every method of panetree and infoline.

Each call is made through the class (``self`` is just another argument),
through an instance (a bound method) or, for ``__init__``, by calling the
class; keywords come in a dict (the ordinary call protocol) or as a tuple of
names (the fast call protocol, which allows repeated and non-str names). The
outcome is checked against a reference of the binding rules: binding errors
with their exact message and the method's entry at its ``def`` line, the
exact-str refusal without an entry, conversions that raise with the entry.
When the body runs, any exception must carry the called method's entry
first, with known lines only, and never be a SystemError.
"""

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from support import fake
from support import fuzzcalls as F
from support import robustlib as R
from Orvex_Window import infoline, panetree

CLASSES = F.classes()


class EvilWidget(fake.QWidget):
    """A widget whose truth test and comparisons raise."""

    __bool__ = R._raise
    __eq__ = R._raise
    __hash__ = object.__hash__


class World:
    """Fresh objects for one example: valid widgets, trees, items and the
    hostile values, all in one pool that arguments are drawn from."""

    def __init__(self):
        a, b, c = fake.leaf("A"), fake.leaf("B"), fake.leaf("C")
        self.tree = panetree.PaneTree(a)
        self.tree.splitRight(a, b)
        self.tree.splitDown(b, c)
        holder = fake.leaf("holder")
        self.tree.setParent(holder)
        other = panetree.PaneTree(fake.leaf("O"))
        single = fake.splitter(fake.H, [fake.leaf("S1")])
        item = infoline.InfolineItem()
        titem = infoline.TimeInfolineItem.__new__(infoline.TimeInfolineItem)
        fake.QToolButton.__init__(titem)
        titem._interval, titem._timerId = 2000, 0
        mem = infoline.MemoryStatus()
        self.instances = {
            "PaneTree": [self.tree, other],
            "InfolineItem": [item, mem],
            "TimeInfolineItem": [titem, mem],
            "MemoryStatus": [mem],
        }
        self.pool = [
            self.tree, other, a, b, c, self.tree._root, b.fk_parent, holder, fake.leaf(),
            fake.splitter(fake.V), single, EvilWidget(), item, titem, mem, fake.H, fake.V,
            fake.QTimerEvent(1), len,
        ] + R.hostile_values()


def perform(world, m, style, protocol, pos, kws, inst):
    """Make one call; answer (prediction, outcome, protocol was a dict)."""
    f, args, names, values, expect, via_dict = F.prepare(
        CLASSES, world.pool, world.instances[m.cls], m, style, protocol, pos, kws, inst)
    return expect, F.make(f, args, names, values, via_dict), via_dict


def check(world, m, style, protocol, pos, kws, inst):
    fake.reset()
    expect, outcome, via_dict = perform(world, m, style, protocol, pos, kws, inst)
    R.count("calls_fuzzed")
    tolerate = R.known_fault_dict_keywords(expect, via_dict)
    R.check_outcome(expect, outcome, m, allow_missing_entry=tolerate)
    check_events()


def check_events():
    assert fake.STATE.none_to_splitter == 0, "the module handed None to a splitter"
    assert fake.STATE.parent_cycles == 0, "the module made a widget its own ancestor"


@settings(max_examples=R.scaled(2000))
@given(F.calls(R.PANETREE_METHODS))
def test_fuzz_panetree_methods(c):
    check(World(), *c)


@settings(max_examples=R.scaled(1200))
@given(F.calls(R.INFOLINE_METHODS))
def test_fuzz_infoline_methods(c):
    check(World(), *c)


@pytest.mark.parametrize("m", R.ALL_METHODS, ids=repr)
def test_every_hostile_value_in_every_parameter(m):
    """Each hostile value in each parameter after self, by position and by
    keyword, through an instance; the other parameters get valid values."""
    for j in range(len(m.params) - 1):
        for value in R.hostile_values() + [EvilWidget()]:
            for by_keyword in (False, True):
                world = World()  # the call before may have changed or broken the instance
                valid = F.valid_arguments(world.tree, fake.leaf, fake.H, fake.QTimerEvent(1))
                fake.reset()
                F.call_with(CLASSES, world.instances[m.cls][0], m, valid, j, value, by_keyword)
                check_events()


@pytest.mark.skipif(not R.HAVE_TUPLE_PATH, reason="no way to make a fast call with keyword names")
@pytest.mark.parametrize("m", R.ALL_METHODS, ids=repr)
def test_tuple_keywords_repeated_and_not_str(m):
    """Keyword names that only the fast call protocol can carry: repeated
    names, a non-str name after a valid one, a str subclass."""
    world = World()
    instance = world.instances[m.cls][0]
    last = m.params[-1]
    cases = [
        [last, last],
        [last, 5],
        [5, last],
        [R.StrSub(last), last],
        [R.StrSubEvil(last)],
        ["self"],
        [None],
    ]
    for names in cases:
        args = [instance] + [world.tree._root] * (len(m.params) - 2)
        args = args[:max(0, len(m.params) - 1)]
        values = [world.pool[3]] * len(names)
        f = CLASSES[m.cls].__dict__[m.name]
        expect = R.expect_binding(m, args, names, values, False)
        outcome = R.run_call(lambda: R.call_tuple(f, args, names, values))
        R.count("calls_fuzzed")
        R.check_outcome(expect, outcome, m)


FUNCTION_ATTRS = ["__name__", "func_name", "__qualname__", "__doc__", "func_doc", "__module__",
                  "__dict__", "func_dict", "__defaults__", "func_defaults", "__kwdefaults__",
                  "__annotations__", "__globals__", "__closure__", "__code__", "_is_coroutine",
                  "some_attribute"]


def all_functions():
    return [cls.__dict__[m.name] for m in R.ALL_METHODS for cls in [CLASSES[m.cls]]]


def utf8(text):
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        return False
    return True


def introspect(f):
    import copy
    import inspect
    import pickle

    for name in FUNCTION_ATTRS:
        getattr(f, name, None)
    repr(f)
    f.__reduce__()
    fns = [inspect.signature, copy.copy, copy.deepcopy, dir, vars, hash, inspect.getdoc, inspect.unwrap]
    if utf8(f.__qualname__):
        # pickle looks the qualified name up in every module of sys.modules
        # when __module__ is unusable, and PySide6 aborts the process on an
        # attribute name that UTF-8 cannot encode (a lone surrogate).
        fns.append(pickle.dumps)
    for fn in fns:
        try:
            fn(f)
        except Exception as e:  # noqa: BLE001 - only a crash or a SystemError is a fault
            R.check_no_system_error(e)


@pytest.mark.filterwarnings("ignore::RuntimeWarning")
@settings(max_examples=R.scaled(500))
@given(st.lists(st.tuples(st.integers(0, 100), st.sampled_from(FUNCTION_ATTRS),
                          st.sampled_from(["set", "del"]), st.integers(0, 10**6)), max_size=8))
def test_fuzz_method_object_attributes(writes):
    """Writes and deletes of any attribute of any method object, with any
    value; then every introspection still works or raises cleanly, and a
    call through the class behaves as before. Everything is put back."""
    functions = all_functions()
    saved = {id(f): {n: getattr(f, n) for n in ("__name__", "__qualname__", "__doc__", "__module__",
                                                  "__defaults__", "__kwdefaults__", "__annotations__")}
             for f in functions}
    saved_dicts = {id(f): dict(f.__dict__) for f in functions}
    world = World()
    try:
        for fi, attr, how, vi in writes:
            f = functions[fi % len(functions)]
            value = world.pool[vi % len(world.pool)]
            try:
                if how == "set":
                    setattr(f, attr, value)
                else:
                    delattr(f, attr)
            except (TypeError, AttributeError) as e:
                R.check_no_system_error(e)
            R.count("calls_fuzzed")
            introspect(f)
        tree = panetree.PaneTree(fake.leaf())
        a = tree._root
        panetree.PaneTree.splitRight(tree, a, fake.leaf())
        assert isinstance(tree._root, fake.QSplitter)
    finally:
        import warnings
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            for f in functions:
                for n, v in saved[id(f)].items():
                    setattr(f, n, v)
                f.__dict__.clear()
                f.__dict__.update(saved_dicts[id(f)])
