"""Helpers of the tests on the real binding (Melko over PySide6 or PyQt6):
a splitter tree read back as data, Qt's posted layout passes run, and a
PaneArea's signals recorded. Imported by test modules, after the folder's
conftest: it imports the binding.
"""

from Melko import QSplitter, Qt, QtWidgets

H = Qt.Orientation.Horizontal
V = Qt.Orientation.Vertical


def pane(name):
    """A leaf, known by its object name (the default key of saveState)."""
    widget = QtWidgets.QLabel(name)
    widget.setObjectName(name)
    widget.setMinimumSize(10, 10)
    return widget


def pages(frame):
    """The panes of a pane frame, in tab order."""
    return [frame._stack.widget(i) for i in range(frame._stack.count())]


def shape(node):
    """The tree below ``node`` as nested ("H"|"V", [children]) and pane names;
    a pane frame shows as its pane, a group of tabs as ("T", [names])."""
    if isinstance(node, QSplitter):
        kind = "H" if node.orientation() == H else "V"
        return (kind, [shape(node.widget(i)) for i in range(node.count())])
    if type(node).__name__ == "PaneFrame":
        names = [p.objectName() for p in pages(node)]
        return names[0] if len(names) == 1 else ("T", names)
    return node.objectName()


def splitters(node):
    """Every splitter below and at ``node``, parents first."""
    if not isinstance(node, QSplitter):
        return []
    return [node] + [s for i in range(node.count()) for s in splitters(node.widget(i))]


def sizes(node):
    """The sizes of every splitter, in the order of ``splitters``."""
    return [s.sizes() for s in splitters(node)]


def layout_widgets(layout):
    """The widgets of ``layout``, in its order, read without its items.

    PySide6 keeps the wrapper of every item that ``itemAt`` answered for as
    long as the layout lives, also after Qt deleted the item (its widget
    deleted, or moved elsewhere by ``setParent``). An object that Qt later
    makes at that address is then taken for the item, and its destruction
    corrupts the heap. So the tests never ask a layout for its items."""
    found = [w for w in layout.parentWidget().children() if isinstance(w, QtWidgets.QWidget) and layout.indexOf(w) >= 0]
    return sorted(found, key=layout.indexOf)


def names(widgets):
    return [w.objectName() if w is not None else None for w in widgets]


def settle():
    """Let Qt run the layout passes it has posted."""
    for _ in range(3):
        QtWidgets.QApplication.processEvents()


def assert_sizes_close(actual, expected, tolerance=1):
    assert len(actual) == len(expected)
    for got, want in zip(actual, expected):
        assert len(got) == len(want) and all(abs(g - w) <= tolerance for g, w in zip(got, want)), (actual, expected)


class Signals:
    """Every emission of an area's three signals, in order, with the name
    that each pane had when it was announced."""

    def __init__(self, area):
        self.events = []
        area.paneAdded.connect(lambda p: self.events.append(("added", p, names([p])[0])))
        area.paneRemoved.connect(lambda p: self.events.append(("removed", p, names([p])[0])))
        area.layoutChanged.connect(lambda: self.events.append(("layout",)))

    def named(self):
        return [(e[0], e[2]) if len(e) > 1 else e for e in self.events]

    def clear(self):
        self.events.clear()
