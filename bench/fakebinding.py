"""The benchmarks' stand-in for the Qt binding ``Melko``: the tests' fake
binding (tests/support/fake.py), loaded afresh and stripped, so that a
benchmark on it shows the widget modules' own work rather than the
binding's.

``install()`` puts it into ``sys.modules`` as ``Melko``; it must run before
the widget modules are imported, since their module bodies bind the Qt
names once per process. Stripping the loaded copy:

* every binding method is the fake's own body again (``__wrapped__``),
  without the call log and the failure injection: the tree keeps the fake's
  semantics, so a split followed by a ``take`` gives back the tree it
  started from;
* the calls that tree walks and refreshes make most answer from C: a
  splitter's ``count()`` and ``widget(i)`` are bound methods of its list of
  children and of a dict that mirrors it, a layout's ``count()``,
  ``takeAt(0)`` and ``addWidget`` those of its list of items, a widget's
  ``layout()`` after ``setLayout`` a C iterator's ``__next__``;
  ``Qt.Orientation`` is a plain class attribute;
* calls whose effect no benchmark reads (``setText``, ``startTimer``,
  ``setSizes``, event filters, signal emissions, the item base
  constructor ...) are C no-ops. A built-in
  function does not bind to instances, so ``item.startTimer(ms)`` calls
  ``abs(ms)``: the interval doubles as a (true) timer id.
"""

import importlib.util
import itertools
import os
import sys

from bench import floor

SOURCE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "support", "fake.py")


class _Children(list):
    """A splitter's children with a dict {position: child} beside them, so
    that ``widget(i)`` is ``dict.get``: a C call, None past either end. The
    fake moves children with append, insert and remove only."""

    def __init__(self):
        super().__init__()
        self.at = {}

    def _sync(self):
        self.at.clear()
        self.at.update(enumerate(self))

    def append(self, w):
        super().append(w)
        self._sync()

    def insert(self, i, w):
        super().insert(i, w)
        self._sync()

    def remove(self, w):
        super().remove(w)
        self._sync()


def _strip(fake):
    """The loaded copy of the fake binding, stripped in place."""
    noop = floor.load().noop  # accepts anything, answers None
    for name in fake.MELKO_NAMES:
        cls = getattr(fake, name)
        for attr, value in list(vars(cls).items()) if isinstance(cls, type) else ():
            if hasattr(value, "__wrapped__"):
                setattr(cls, attr, value.__wrapped__)

    QWidget, QSplitter, QHBox = fake.QWidget, fake.QSplitter, fake.QHBox
    splitter_init, box_init, set_layout = QSplitter.__init__, QHBox.__init__, QWidget.setLayout
    reparent = fake.reparent

    def init_splitter(self, *args, **kwargs):
        self.fk_children = children = _Children()
        self.count, self.widget = children.__len__, children.at.get
        splitter_init(self, *args, **kwargs)

    def init_box(self, *args):
        items = self.fk_items
        self.count, self.takeAt, self.addWidget = items.__len__, items.pop, items.append
        box_init(self, *args)

    # A widget's fk_in_layout is not kept up to date by the C calls above:
    # it is checked against the layout's items when the widget moves.
    def reparent_checked(w, parent, index=None):
        if w.fk_in_layout is not None and w not in w.fk_in_layout.fk_items:
            w.fk_in_layout = None
        reparent(w, parent, index)

    def setLayout(self, layout):
        set_layout(self, layout)
        self.layout = itertools.repeat(self.fk_layout).__next__

    QSplitter.__init__, QHBox.__init__, QWidget.setLayout = init_splitter, init_box, setLayout
    fake.reparent = reparent_checked
    QWidget.setText = QWidget.setToolTip = QWidget.timerEvent = noop
    QWidget.installEventFilter = QWidget.focusWidget = QSplitter.setChildrenCollapsible = noop
    fake._BoundSignal.emit = noop
    QWidget.tr = str
    QWidget.startTimer = QWidget.killTimer = abs
    QSplitter.setSizes = noop
    # A C no-op that binds like a method: the item's base constructor costs a
    # C call and nothing else.
    fake.QPluginWidget.__init__ = floor.load().VectorcallNoop()
    fake.Qt = type("Qt", (), {"Orientation": fake.Orientation, "ConnectionType": fake.ConnectionType})
    return fake


def install():
    """Puts the stripped fake binding into sys.modules as ``Melko`` (once);
    answers it."""
    existing = sys.modules.get("Melko")
    if existing is not None and getattr(existing, "__bench_fake__", False):
        return existing
    spec = importlib.util.spec_from_file_location("bench_fake_source", SOURCE)
    fake = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(fake)
    fake.STATE.record = False
    melko = _strip(fake).make_melko()
    melko.__bench_fake__ = True
    sys.modules["Melko"] = melko
    return melko
