"""Random splits, moves and takes in a shown window, checked after every step
as a person would see them: every pane ever added is alive, the tree is the
independent model's, no splitter stays behind outside the tree, every pane
has a size, and each split divides the pane into even halves.

Only the panes are kept referenced here: a splitter that the tree lets go of
while it still holds a pane would take the pane with it.
"""

import os
import random
import subprocess
import sys

import pytest

from Melko import QSplitter, Qt, QWidget, isValid
from Orvex_Window.panetree import PaneTree
from support import robustlib as R
from support import treemodel as T

AXIS = {"H": "width", "V": "height"}
ORIENT = {"H": Qt.Orientation.Horizontal, "V": Qt.Orientation.Vertical}
MIN_EXTENT = 40  # only panes this large along the axis are split


def children(w):
    return [w.widget(i) for i in range(w.count())]


def reachable(root):
    out, stack = [], [root]
    while stack:
        w = stack.pop()
        out.append(w)
        if isinstance(w, QSplitter):
            stack.extend(children(w))
    return out


class Shown:
    def __init__(self, qtbot, seed):
        self.qtbot = qtbot
        self.rng = random.Random(seed)
        first = self.pane()
        self.panes = [first]
        self.tree = PaneTree(first)
        qtbot.addWidget(self.tree)
        self.tree.resize(1600, 1200)
        self.tree.show()
        qtbot.waitExposed(self.tree)
        self.model = T.Model(T.MNode(first))
        self.mnodes = {id(first): self.model.root}
        self.serial = 0

    def pane(self):
        w = QWidget()
        w.setObjectName("P%d" % len(getattr(self, "panes", ())))
        return w

    def mnode(self, w):
        n = self.mnodes.get(id(w))
        if n is None:
            n = self.mnodes[id(w)] = T.MNode(w)
        return n

    def settle(self):
        for _ in range(3):
            self.qtbot.wait(1)

    def in_tree(self):
        return reachable(self.tree._root)

    def step(self):
        rng, tree = self.rng, self.tree
        op = rng.choice(["split", "split", "move", "take"])
        nodes = self.in_tree()
        if op == "take":
            t = rng.choice(nodes)
            self.model.take(self.node_of(t))
            tree.take(t)
            return op, None
        direction = rng.choice(list(T.SPLITS))
        orient, before = T.SPLITS[direction]
        targets = [w for w in nodes if getattr(w, AXIS[orient])() >= MIN_EXTENT]
        if not targets:
            return "none", None
        t = rng.choice(targets)
        if op == "move":
            leaves = [w for w in nodes if not isinstance(w, QSplitter) and w is not t
                      and not self.contains(w, t) and w is not tree._root]
            if not leaves:
                return "none", None
            s = rng.choice(leaves)
        else:
            s = self.pane()
            self.panes.append(s)
        self.model.split(orient, before, self.node_of(t), self.mnode(s), False)
        getattr(tree, direction)(t, s)
        return op, s

    def node_of(self, w):
        if isinstance(w, QSplitter):  # known to the model since the last compare
            return next(n for n in self.model.nodes() if n.w is w)
        return self.mnode(w)

    @staticmethod
    def contains(a, w):
        while w is not None:
            if w is a:
                return True
            w = w.parentWidget()
        return False

    def check(self, op, sibling):
        tree = self.tree
        for p in self.panes:
            assert isValid(p), "a pane was destroyed"
        nodes = self.in_tree()
        strays = [s for s in tree.findChildren(QSplitter) if s not in nodes]
        assert strays == [], "splitters outside the tree: %r" % strays
        self.compare(self.model.root, tree._root)
        lay = tree.layout()
        assert lay.count() == 1 and lay.indexOf(tree._root) == 0
        self.settle()
        for w in nodes:
            if not isinstance(w, QSplitter):
                assert w.isVisible() and w.width() > 0 and w.height() > 0, (w.objectName(), w.size())
        if sibling is not None:
            new = sibling.parentWidget()
            first, second = new.sizes()
            assert abs(first - second) <= 1, (op, new.sizes(), [c.objectName() for c in children(new)], new.orientation(), getattr(new.parentWidget(), "sizes", lambda: None)())

    def compare(self, n, w):
        if not n.is_split:
            assert w is n.w
            return
        assert isinstance(w, QSplitter) and w.orientation() == ORIENT[n.orient]
        if n.w is None:
            n.w = w
        assert w is n.w, "a splitter was replaced"
        kids = children(w)
        assert len(kids) == len(n.children) == 2
        for cn, cw in zip(n.children, kids):
            self.compare(cn, cw)


@pytest.mark.parametrize("seed", range(R.scaled(30)))
def test_random_sequences_in_a_shown_window(qtbot, seed):
    shown = Shown(qtbot, seed)
    for _ in range(12):
        op, sibling = shown.step()
        shown.check(op, sibling)
        R.count("sequence_steps")
    R.count("sequences_run")


def test_the_same_sequences_under_a_real_x_server(tmp_path, x_display):
    """The offscreen platform lays out like a screen, but a real X server is
    what users have: the sequences again, on Xvfb with Qt's xcb platform."""
    env = dict(os.environ, DISPLAY=x_display, QT_QPA_PLATFORM="xcb")
    run = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider",
                          __file__, "-k", "random_sequences"],
                         env=env, capture_output=True, text=True, timeout=600)
    assert run.returncode == 0, run.stdout[-3000:] + run.stderr[-3000:]
