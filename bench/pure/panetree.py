# Pure-Python model of Orvex_Window.panetree. Each statement sits on the
# source line that the compiled module reports in its traceback entries.

from Melko import QWidget, QSplitter, QHBox, Qt
from typing import Tuple, Optional



class PaneTree(QWidget):
    """
    Maintain a dynamic splitter-tree layout for QWidget leaves.
    Supports:
        ✔ Split Left / Right / Up / Down (在任意 leaf 上)
        ✔ 插入时按 1:1 分配新 splitter 内两侧大小（像素级）
        ✔ 自动清理单子节点的 splitters
        ✔ UI 刷新
    """

    def __init__(self, root: "QWidget"):
        if not isinstance(root, QWidget):
            raise TypeError("Root must be `QWidget`")
        super().__init__()
        # The layout is built around the root directly, without _refresh.
        self._root = root
        self.setLayout(QHBox(self._root))

    # -- splitting: a new two-pane splitter takes the target's place ----



    def splitRight(self, target: "QWidget", sibling: "QWidget"):
        self._insertSplitter(Qt.Orientation.Horizontal, target, sibling, before=False)

    def splitLeft(self, target: "QWidget", sibling: "QWidget"):
        self._insertSplitter(Qt.Orientation.Horizontal, target, sibling, before=True)

    def splitDown(self, target: "QWidget", sibling: "QWidget"):
        self._insertSplitter(Qt.Orientation.Vertical, target, sibling, before=False)

    def splitUp(self, target: "QWidget", sibling: "QWidget"):
        self._insertSplitter(Qt.Orientation.Vertical, target, sibling, before=True)

    def take(self, target: "QWidget"):
        """Remove a widget and simplify layout."""
        if target is self._root:
            return  # the root is never taken out

        parentSplitter, index = self._findParentSplitter(self._root, target)
        if parentSplitter is None:
            return  # not in this tree

        # Splitters of this tree hold two children; the other one is the sibling.
        sibIndex = 0 if index == 1 else 1
        sibling = parentSplitter.widget(sibIndex)

        # parentSplitter now holds the sibling alone (or nothing at all).
        target.setParent(None)

        # Where does parentSplitter stand? (searched on the tree without target)
        grandParent, gpIndex = self._findParentSplitter(self._root, parentSplitter)
        if grandParent is None:
            if sibling is not None: self._root = sibling
        else:
            if sibling is not None:
                grandParent.insertWidget(gpIndex, sibling)
            parentSplitter.setParent(None)

        self._cleanupSplitters(self._root)
        self._refresh()

    # -- internals --------------------------------------------------------

    def _insertSplitter(self, orientation: "Qt.Orientation", target: "QWidget", sibling: "QWidget", before: "bool"):
        if target is None or sibling is None or sibling is target or (isinstance(sibling, QWidget) and isinstance(target, QWidget) and _containsWidget(sibling, target)): raise TypeError("Target and sibling must not be None") if target is None or sibling is None else ValueError("Sibling must not be the target or contain it")
        parentSplitter, index = self._findParentSplitter(root := self._root, target)
        if parentSplitter is None and target is not root: raise ValueError("Target is not in this PaneTree")
        before = bool(before)  # the compiled module reduces `before` while binding the call
        parentSizes = None
        targetPixelSize = None
        if parentSplitter is not None:  # measure before anything moves
            parentSizes = parentSplitter.sizes()
            if index is not None and index < len(parentSizes):
                targetPixelSize = parentSizes[index]
            else:
                # No entry at the target's position: the average pane size.
                s = sum(parentSizes) if parentSizes else 0
                targetPixelSize = int(s / max(1, len(parentSizes))) if parentSizes else 100

        newSplitter = QSplitter(orientation)

        if parentSplitter is None:
            # Splitting the root: the new splitter becomes the root.
            if before:
                newSplitter.addWidget(sibling)
                newSplitter.addWidget(target)
            else:
                newSplitter.addWidget(target)
                newSplitter.addWidget(sibling)

            # Two equal halves; the target's pixel size plays no part here.

            newSplitter.setSizes([1, 1])

            self._root = newSplitter
            self._refresh()
            return

        # Nested: insertWidget puts the new splitter at the target's position
        # and moves the target one place back; detaching the target then
        # leaves the parent with its former number of children.


        parentSplitter.insertWidget(index, newSplitter)


        target.setParent(None)

        if before:
            newSplitter.addWidget(sibling)
            newSplitter.addWidget(target)
        else:
            newSplitter.addWidget(target)
            newSplitter.addWidget(sibling)

        # Split the target's pixels one to one, the odd pixel to position 1.
        if targetPixelSize is None:

            newSplitter.setSizes([1, 1])
        else:
            half1 = targetPixelSize // 2
            half2 = targetPixelSize - half1
            # never hand Qt an empty pane
            if half1 <= 0:
                half1 = 1
            if half2 <= 0:
                half2 = 1
            newSplitter.setSizes([half1, half2])

        # The parent keeps exactly the division it had before the split.
        if parentSizes is not None and index < len(parentSizes):
            new_parent_sizes = list(parentSizes)
            # the new splitter takes over the entry that was read for the
            # target, so the list is the one read above
            new_parent_sizes[index] = targetPixelSize
            parentSplitter.setSizes(new_parent_sizes)

        self._refresh()



    def _findParentSplitter(self, node, target) -> "Tuple[Optional[QSplitter], Optional[int]]":
        """
        Traverse node (which may be root QSplitter or QWidget) and find the QSplitter
        that has `target` as a direct child. Returns (parent_splitter, index) or (None, None).
        """
        if not isinstance(node, QSplitter): return None, None
        for i in range(node.count()):
            w = node.widget(i)
            if w is target:
                return node, i
            res_parent, res_index = self._findParentSplitter(w, target)
            if res_parent is not None:
                return res_parent, res_index
        return None, None

    def _cleanupSplitters(self, node):
        """Remove splitters that ended up with only one child (promote the child)."""
        if not isinstance(node, QSplitter):
            return
        for i in range(node.count()):
            w = node.widget(i)
            if w:
                self._cleanupSplitters(w)

        # children as they stand once everything below is clean
        children = [node.widget(i) for i in range(node.count()) if node.widget(i) is not None]
        if len(children) != 1: return
        only = children[0]
        parent, idx = self._findParentSplitter(self._root, node)
        if parent is None:
            self._root = only
        else:
            parent.insertWidget(idx, only)
        node.setParent(None)
        # start over from the root: the collapse may have left another splitter alone
        self._cleanupSplitters(self._root)


    # -- layout -----------------------------------------------------------
    def _refresh(self):
        layout = self.layout()
        while layout.count():
            layout.takeAt(0)
        if (root := self._root) is self or (isinstance(root, QWidget) and _containsWidget(root, self)): raise ValueError("The root must not be the PaneTree or contain it")
        layout.addWidget(root)


__test__ = {}


def _containsWidget(outer, inner):
    # Whether `outer` is an ancestor of `inner`. Qt's isAncestorOf stops at the
    # first window, so the walk goes on from the parent of each window.
    w = inner
    while w is not None:
        if outer.isAncestorOf(w):
            return True
        w = w.window().parentWidget()
    return False
