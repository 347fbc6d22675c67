"""The binding calls of one operation: recorded, compared and replayed.

``record(Melko, objects, action)`` runs ``action()`` with every binding method
that the pane tree calls (and the ``QSplitter`` constructor) wrapped, and
answers the calls it made, in order, as ``Call(receiver, name, args,
result)``. Only the outermost calls are kept: a call that the binding makes
from inside one of its own methods (the fake binding's ``addWidget`` calls
``insertWidget``) is part of that call. The wrappers go on the widget
classes that define the methods (for the real binding, PySide6's own
classes) and, for the fake binding, on the instance attributes that stand in
for methods; all of them are removed again before ``record`` returns. A
layout's methods are never wrapped on its class: ``count`` and ``takeAt``
are C++ virtuals that Qt itself calls, and PySide6 would take a wrapper for
an override. ``layout()`` answers a recording stand-in for the layout
instead, for the duration of the action.

``normalised(calls)`` gives a sequence that compares equal for two runs that
made the same calls on trees of the same shape: each object is named by the
order of its first appearance.

``Replay(calls)`` turns a recording into a function that makes exactly those
calls again, one statement per call and nothing in between: objects that
existed before the operation are closure variables, objects that a call
answered are locals. On the real binding this is the floor of an operation:
what its binding calls cost with no logic of the module around them.
"""

import collections
import enum

# Every binding method that the pane tree calls on widgets, and on layouts.
METHODS = ("layout", "setLayout", "count", "widget", "addWidget", "insertWidget", "sizes", "setSizes", "setParent",
           "parentWidget", "window", "isAncestorOf", "isVisible", "width", "height", "handleWidth")
LAYOUT_METHODS = ("count", "takeAt", "addWidget")

Call = collections.namedtuple("Call", "receiver name args result")

_VALUES = (int, float, str, bytes, bool, type(None), tuple, list)


def _bind(attribute, obj):
    get = getattr(type(attribute), "__get__", None)
    return get(attribute, obj, type(obj)) if get is not None else attribute


class _Recorder:
    def __init__(self):
        self.calls = []
        self.depth = 0
        self.undo = []

    def run(self, target, name, receiver, args):
        if self.depth:
            return target(*args)
        self.depth += 1
        try:
            result = target(*args)
        finally:
            self.depth -= 1
        self.calls.append(Call(receiver, name, args, result))
        if name == "layout" and result is not None:
            return _RecordedLayout(self, result)
        return result

    def patch_class(self, cls, name):
        original = cls.__dict__[name]
        recorder = self

        def method(self, *args):
            return recorder.run(_bind(original, self), name, self, args)

        setattr(cls, name, method)
        self.undo.append(lambda: setattr(cls, name, original))

    def patch_instance(self, obj, name):
        original = vars(obj)[name]
        recorder = self

        def method(*args):
            return recorder.run(original, name, obj, args)

        setattr(obj, name, method)
        self.undo.append(lambda: setattr(obj, name, original))

    def patch_instances(self, objects):
        for obj in objects:
            attributes = getattr(obj, "__dict__", None) or {}
            for name in METHODS:
                if name in attributes and callable(attributes[name]):
                    self.patch_instance(obj, name)

    def patch_constructor(self, cls):
        original = cls.__dict__.get("__init__")
        inherited = cls.__init__
        recorder = self

        def __init__(self, *args):
            if recorder.depth:
                return inherited(self, *args)
            recorder.depth += 1
            try:
                inherited(self, *args)
            finally:
                recorder.depth -= 1
            recorder.calls.append(Call(None, cls.__name__, args, self))
            recorder.patch_instances([self])  # the fake binding's splitters: methods in the instance

        cls.__init__ = __init__
        if original is None:
            self.undo.append(lambda: delattr(cls, "__init__"))
        else:
            self.undo.append(lambda: setattr(cls, "__init__", original))

    def restore(self):
        while self.undo:
            self.undo.pop()()


class _RecordedLayout:
    """What layout() answers while recording: the layout's calls, recorded."""

    def __init__(self, recorder, layout):
        for name in LAYOUT_METHODS:
            method = getattr(layout, name)
            setattr(self, name, lambda *args, method=method, name=name: recorder.run(method, name, layout, args))


def record(Melko, objects, action):
    """Runs action(); answers the binding calls it made (see the module doc).
    `objects` are the widgets that exist before the action."""
    recorder = _Recorder()
    widgets = [o for o in objects if isinstance(o, Melko.QWidget)]
    try:
        owners = set()
        for cls in {Melko.QWidget, Melko.QSplitter, *(type(o) for o in widgets)}:
            for name in METHODS:
                owner = next((k for k in cls.__mro__ if name in k.__dict__), None)
                if owner is not None and owner is not object:
                    owners.add((owner, name))
        for owner, name in sorted(owners, key=lambda p: (p[0].__qualname__, p[1])):
            recorder.patch_class(owner, name)
        recorder.patch_instances(widgets)
        recorder.patch_constructor(Melko.QSplitter)
        action()
    finally:
        recorder.restore()
    return recorder.calls


def _is_object(value):
    """Widgets, layouts and the like, told apart by identity; not plain values."""
    return not isinstance(value, _VALUES + (enum.Enum,))


def normalised(calls):
    names = {}

    def name(value):
        if isinstance(value, list):
            return [name(v) for v in value]
        if not _is_object(value):
            return repr(value)
        return names.setdefault(id(value), "o%d" % len(names))

    return [(name(c.receiver) if c.receiver is not None else None, c.name, tuple(name(a) for a in c.args),
             name(c.result)) for c in calls]


def difference(a, b):
    """The first position where two normalised recordings differ, described;
    None when they are equal."""
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "call %d: %r against %r" % (i, x, y)
    if len(a) != len(b):
        return "%d calls against %d" % (len(a), len(b))
    return None


class Replay:
    """The recorded calls as straight-line code; calling the object makes them."""

    def __init__(self, Melko, calls):
        constants = {}
        results = {}
        later = collections.Counter()
        for c in calls:
            for v in (c.receiver,) + tuple(c.args):
                if _is_object(v):
                    later[id(v)] += 1
        lines = []

        def ref(value):
            if _is_object(value) and id(value) in results:
                return results[id(value)]
            if value is None or type(value) in (bool, int):
                return repr(value)
            key = id(value)
            if key not in constants:
                constants[key] = ("k%d" % len(constants), value)
            return constants[key][0]

        for c in calls:
            args = ", ".join(ref(a) for a in c.args)
            if c.receiver is None:
                expression = "%s(%s)" % (ref(getattr(Melko, c.name)), args)
            else:
                expression = "%s.%s(%s)" % (ref(c.receiver), c.name, args)
            for v in (c.receiver,) + tuple(c.args):
                if _is_object(v):
                    later[id(v)] -= 1
            if _is_object(c.result) and id(c.result) not in results and later[id(c.result)] > 0:
                results[id(c.result)] = "r%d" % len(results)
                lines.append("%s = %s" % (results[id(c.result)], expression))
            else:
                lines.append(expression)
        names = [n for n, _ in constants.values()]
        source = "def make(%s):\n def replay():\n  %s\n return replay\n" % (
            ", ".join(names), "\n  ".join(lines or ["pass"]))
        namespace = {}
        exec(compile(source, "<replay>", "exec"), namespace)
        self.calls = len(calls)
        self.source = source
        self.function = namespace["make"](*[v for _, v in constants.values()])

    def __call__(self):
        self.function()
