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
        if not isinstance(root, QWidget) or root is self:
            raise TypeError("Root must be `QWidget`") if root is not self else ValueError(_ROOT_CYCLE)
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
        if target is self._root: return  # the root is never taken out

        # Where the target stands; a widget outside the tree is left alone.
        parentSplitter, index = self._findParentSplitter(self._root, target)
        if parentSplitter is None: return

        # The splitter's other child is the sibling (None when the target
        # stood alone).
        sibIndex = 0 if index == 1 else 1
        sibling = parentSplitter.widget(sibIndex)

        # parentSplitter now holds the sibling alone (or nothing at all).
        target.setParent(None)
        dissolve = not parentSplitter.count() > 1  # one that still holds several panes stays
        # Where parentSplitter stands, searched on the tree without the target.
        if dissolve: grandParent, gpIndex = self._findParentSplitter(self._root, parentSplitter)
        rootDissolved = dissolve and grandParent is None
        if rootDissolved and sibling is not None: self._root = sibling
        moved = dissolve and not rootDissolved  # the sibling takes over the splitter's share of the space
        if moved: gpSizes = grandParent.sizes()
        if moved and sibling is not None: grandParent.insertWidget(gpIndex, sibling)
        if moved: parentSplitter.setParent(None)
        if moved: grandParent.setSizes(gpSizes)
        self._cleanupSplitters(self._root)
        self._refresh()
        if rootDissolved and sibling is not None and not parentSplitter.count(): parentSplitter.setParent(None)

    # -- internals --------------------------------------------------------
    def _insertSplitter(self, orientation: "Qt.Orientation", target: "QWidget", sibling: "QWidget", before: "bool"):
        if target is None or sibling is None or not isinstance(target, QWidget) or not isinstance(sibling, QWidget) or sibling is target or _containsWidget(sibling, target): raise _paneRefusal(target, sibling)
        before = bool(before); parentSplitter, index = self._findParentSplitter(root := self._root, target)  # the compiled module reduces `before` while binding the call
        if parentSplitter is None and target is not root: raise ValueError("Target is not in this PaneTree")
        sibParent, sibIndex = self._findParentSplitter(self._root, sibling) if isinstance(sibling.parentWidget(), QSplitter) else (None, None); newTarget = sibParent.widget(0 if sibIndex == 1 else 1) if sibParent is target and sibParent.count() == 2 else None
        if sibParent is not None: self.take(sibling); target = target if newTarget is None else newTarget  # a pane of this tree moves
        if sibParent is not None: parentSplitter, index = self._findParentSplitter(root := self._root, target); _mustHold(parentSplitter, target, root)
        parentSizes = targetPixelSize = None
        if parentSplitter is not None: parentSizes = parentSplitter.sizes()  # measure before anything moves
        if parentSplitter is not None and index is not None and index < len(parentSizes):
            targetPixelSize = parentSizes[index]
        elif parentSplitter is not None:
            # No entry at the target's position: the average pane size.
            s = sum(parentSizes) if parentSizes else 0
            targetPixelSize = int(s / max(1, len(parentSizes))) if parentSizes else 100

        newSplitter = QSplitter(orientation) if not isinstance(orientation, QWidget) else _raise(TypeError("Orientation must not be a widget"))
        extent = ((target.height() if orientation == Qt.Orientation.Vertical else target.width()) - newSplitter.handleWidth()) if self.isVisible() else None; extent = extent if extent is None or extent > 1 else None

        if parentSplitter is None:  # splitting the root: the new splitter, the PaneTree's child, becomes the root
            newSplitter.setParent(self) if target is not self and (self.isAncestorOf(target) or not (_containsWidget(target, self) or _containsWidget(sibling, self))) else _raise(ValueError(_ROOT_CYCLE))
            if before: newSplitter.addWidget(sibling)
            if before: newSplitter.addWidget(target)

            if not before: newSplitter.addWidget(target)
            if not before: newSplitter.addWidget(sibling)

            # [1, 1] only while nothing is laid out.
            sizes = _halves(extent) if extent is not None else [1, 1]
            newSplitter.setSizes(sizes)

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

        # The target's pixels one to one, the odd pixel to position 1; once
        # the tree is shown, its real extent along the new axis.
        if extent is None and targetPixelSize is None:
            newSplitter.setSizes([1, 1])
        elif extent is None:
            half1 = targetPixelSize // 2
            half2 = targetPixelSize - half1
            # never hand Qt an empty pane
            if half1 <= 0:
                half1 = 1
            if half2 <= 0:
                half2 = 1
        if extent is not None or targetPixelSize is not None: newSplitter.setSizes(_halves(extent) if extent is not None else [half1, half2])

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
        if (only := children[0]) is None: return  # a second answer of None: nothing to promote
        parent, idx = self._findParentSplitter(self._root, node)
        if parent is None:
            self._root = only
            only.setParent(self)  # out of the splitter before it is let go
        else: parent.insertWidget(idx, only)
        node.setParent(None)
        # start over from the root: the collapse may have left another splitter alone
        self._cleanupSplitters(self._root)


    # -- layout -----------------------------------------------------------
    def _refresh(self):
        layout = self.layout()
        while layout.count():
            layout.takeAt(0)
        if (root := self._root) is self or (isinstance(root, QWidget) and not self.isAncestorOf(root) and _containsWidget(root, self)): raise ValueError(_ROOT_CYCLE)
        layout.addWidget(root)


__test__ = {}

_ROOT_CYCLE = "The root must not be the PaneTree or contain it"


def _containsWidget(outer, inner):
    # Whether `outer` is `inner` or one of its ancestors. Qt's isAncestorOf
    # stops at the first window, so the walk goes on from the parent of each
    # window.
    w = inner
    while w is not None:
        if outer.isAncestorOf(w):
            return True
        w = w.window().parentWidget()
    return False


def _paneRefusal(target, sibling):
    if target is None or sibling is None:
        return TypeError("Target and sibling must not be None")
    if not isinstance(target, QWidget) or not isinstance(sibling, QWidget):
        return TypeError("Target and sibling must be `QWidget`")
    return ValueError("Sibling must not be the target or contain it")


def _mustHold(parentSplitter, target, root):
    if parentSplitter is None and target is not root:
        raise ValueError("Target is not in this PaneTree")


def _halves(size):
    # [size // 2, size - size // 2], each at least 1: the odd pixel goes to the second pane.
    half1 = size // 2
    return [half1 if half1 > 0 else 1, size - half1 if size - half1 > 0 else 1]


def _raise(error):
    raise error
