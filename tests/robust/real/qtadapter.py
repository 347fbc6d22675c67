"""The operations of treemodel.Runner over real Qt widgets."""

import shiboken6

from Melko import QSplitter, Qt, QWidget
from Orvex_Window import panetree

ORIENT = {"H": Qt.Orientation.Horizontal, "V": Qt.Orientation.Vertical}


class QtAdapter:
    PaneTree = panetree.PaneTree

    def leaf(self, name):
        w = QWidget()
        w.setObjectName(name)
        return w

    def splitter(self, orient, children):
        s = QSplitter(ORIENT[orient])
        for c in children:
            s.addWidget(c)
        return s

    def set_parent(self, w, p):
        w.setParent(p)

    def insert(self, dest, i, w):
        dest.insertWidget(i, w)

    def split(self, tree, op, t, s):
        getattr(tree, op)(t, s)

    def take(self, tree, t):
        tree.take(t)

    def is_splitter(self, w):
        return isinstance(w, QSplitter)

    def children(self, w):
        return [w.widget(i) for i in range(w.count())]

    def child_widgets(self, w):
        return [c for c in w.children() if isinstance(c, QWidget)]

    def parent(self, w):
        return w.parentWidget()

    def orientation(self, w):
        return "H" if w.orientation() == Qt.Orientation.Horizontal else "V"

    def layout_widgets(self, tree):
        lay = tree.layout()
        return [lay.itemAt(i).widget() for i in range(lay.count())]

    def valid(self, w):
        return shiboken6.isValid(w)

    def contains(self, a, w):
        while w is not None:
            if w is a:
                return True
            w = w.parentWidget()
        return False

    def all_below(self, w):
        out = [w]
        if self.is_splitter(w):
            for c in self.children(w):
                out.extend(self.all_below(c))
        return out
