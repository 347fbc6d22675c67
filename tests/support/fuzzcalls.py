"""Drawing and making fuzzed calls, for either binding.

A call is (method, style, protocol, positional picks, keyword picks,
instance pick): the picks index a pool of objects that each test builds
afresh, so that Hypothesis shrinks over small ints.
"""

from hypothesis import strategies as st

from support import robustlib as R

KW_NAMES = ["self", "root", "target", "sibling", "node", "orientation", "before", "text", "icon",
            "tooltip", "triggered", "id", "ms", "event", "parent", "Target", "", "x" * 300,
            "pane", "direction", "key", "state", "factory", "watched", "first", "second", "pixels", "policy",
            "old", "now", "limit", "name", "checked",
            "\ud800", R.StrSub("target"), R.StrSub("text"), R.StrSub("self"), R.StrSubEvil("id"),
            1, None, b"target", ("target",)]


@st.composite
def calls(draw, methods, tuple_path=True, reinit=True):
    """reinit=False: ``__init__`` only through the class call, never again on
    an existing object."""
    m = draw(st.sampled_from(methods))
    if m.name == "__init__":
        styles = (["class", "instance"] if reinit else []) + ["construct"]
    else:
        styles = ["class", "instance"]
    style = draw(st.sampled_from(styles))
    protocols = ["dict"]
    if tuple_path and R.HAVE_TUPLE_PATH and style != "construct":
        protocols.append("tuple")
    protocol = draw(st.sampled_from(protocols))
    P = len(m.params)
    npos = draw(st.integers(0, P + 1))
    pos = draw(st.lists(st.integers(0, 10**6), min_size=npos, max_size=npos))
    kws = draw(st.lists(st.tuples(st.sampled_from(range(len(KW_NAMES))), st.integers(0, 10**6)),
                        max_size=4))
    inst = draw(st.integers(0, 10))
    return m, style, protocol, pos, kws, inst


def classes():
    """The classes of the compiled modules by name (imported when asked: the
    binding must be in place first)."""
    from Orvex_Window import infoline, panearea, panetree
    return {"PaneTree": panetree.PaneTree, "InfolineItem": infoline.InfolineItem,
            "TimeInfolineItem": infoline.TimeInfolineItem, "MemoryStatus": infoline.MemoryStatus,
            "PaneArea": panearea.PaneArea}


def valid_arguments(tree, leaf, orientation, event):
    """A valid value for every parameter of every method, around ``tree``."""
    return {"root": leaf("r"), "target": tree._root, "sibling": leaf("s"), "node": tree._root,
            "orientation": orientation, "before": True, "text": "t", "icon": None, "tooltip": "",
            "triggered": None, "id": "i", "ms": 10, "event": event}


def area_valid_arguments(area, leaf, orientation, event):
    """A valid value for every parameter of PaneArea's methods, around
    ``area`` (its state is the area's own layout)."""
    pane = area.panes()[-1]
    return {"root": leaf("r"), "pane": pane, "direction": "left", "key": None, "state": area.saveState(),
            "factory": None, "target": pane, "sibling": leaf("s"), "orientation": orientation, "before": False,
            "watched": pane, "event": event, "first": area.panes()[0], "second": pane, "pixels": 5,
            "policy": "split", "old": None, "now": pane, "limit": 3, "name": "equalize", "checked": False,
            "repair": False, "widget": leaf("w"), "node": area._root, "chrome": False, "beside": area.panes()[0]}


def call_with(classes, instance, m, valid, j, value, by_keyword):
    """Calls ``m`` through ``instance`` with ``value`` for the j-th parameter
    after self, by position or by keyword, and ``valid`` values for the
    others; checks the outcome against the binding reference. Answers the
    prediction."""
    params = m.params[1:]
    values = [valid[q] for q in params]
    values[j] = value
    if by_keyword:
        args, names, kwvalues = values[:j], list(params[j:]), values[j:]
    else:
        args, names, kwvalues = values, [], []
    f = bound(classes, instance, m)
    expect = R.expect_binding(m, [instance] + args, names, kwvalues, True)
    outcome = R.run_call(lambda: R.call_dict(f, args, names, kwvalues))
    R.count("calls_fuzzed")
    R.check_outcome(expect, outcome, m)
    return expect


def bound(classes, obj, m):
    """m's function bound to obj: read through the instance when its class
    resolves the name to m (a subclass may override it), else by __get__."""
    fn = classes[m.cls].__dict__[m.name]
    if getattr(type(obj), m.name, None) is fn:
        return getattr(obj, m.name)
    return fn.__get__(obj, type(obj))


def prepare(classes, pool, instances, m, style, protocol, pos, kws, inst):
    """Answers (callable, args, names, values, prediction, via_dict)."""
    cls = classes[m.cls]
    args = [pool[i % len(pool)] for i in pos]
    names = [KW_NAMES[k] for k, _ in kws]
    values = [pool[v % len(pool)] for _, v in kws]
    via_dict = protocol == "dict"
    if via_dict:
        try:
            d = dict(zip(names, values))
        except R.Boom:  # a name whose hash raises cannot be a dict key
            d = {}
        names, values = list(d.keys()), list(d.values())
    if style == "class":
        f = getattr(cls, m.name)
        full = args
    elif style == "instance":
        obj = instances[inst % len(instances)]
        f = bound(classes, obj, m)
        full = [obj] + args
    else:
        f = cls
        full = [object()] + args  # stands for the new instance
    expect = R.expect_binding(m, full, names, values, via_dict)
    return f, args, names, values, expect, via_dict


def make(f, args, names, values, via_dict):
    call = R.call_dict if via_dict else R.call_tuple
    return R.run_call(lambda: call(f, args, names, values))
