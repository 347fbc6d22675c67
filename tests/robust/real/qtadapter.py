"""The operations of support/treemodel.py's Runner over real Qt widgets."""

from Melko import QSplitter, Qt, QWidget, isValid
from Orvex_Window import panetree
from support import treemodel as T
from support.realqt import layout_widgets


class QtAdapter(T.Adapter):
    PaneTree = panetree.PaneTree
    QSplitter = QSplitter
    ORIENT = {"H": Qt.Orientation.Horizontal, "V": Qt.Orientation.Vertical}

    def leaf(self, name):
        w = QWidget()
        w.setObjectName(name)
        return w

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
        return layout_widgets(tree.layout())

    def valid(self, w):
        return isValid(w)
