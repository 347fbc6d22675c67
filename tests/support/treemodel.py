"""Random operation sequences on a PaneTree, checked after every step.

``Runner`` applies a list of drawn operations to a real ``PaneTree`` through
an adapter (fake or real binding) and to a small Python model of the
expected shape, written from what the operations mean (a split puts a new
two-pane splitter where the target stood, a sibling already in the tree is
taken out first, a take promotes the sibling, splitters left with one child
collapse), not from the Qt calls the module makes. After every step:

* the layout holds exactly ``_root`` (after an operation that refreshes);
* no widget was destroyed;
* while only fresh widgets or panes of the tree were split in, every
  splitter holds two children;
* every pane given to the tree is in it or detached (not below the PaneTree);
* the tree equals the model (sequences without outside reparenting); each
  splitter keeps its identity from the step that made it; the PaneTree has
  no child but ``_root``: a dissolved splitter does not stay behind.

Sequences with outside reparenting ("chaos") drop the model and keep the
other checks; the only exceptions an operation may raise are the refusals of
a split (a None pane, a sibling that holds the target, a target outside the
tree).
"""

from hypothesis import strategies as st

from support import robustlib as R
from support import messages as M

SPLITS = {
    "splitRight": ("H", False),
    "splitLeft": ("H", True),
    "splitDown": ("V", False),
    "splitUp": ("V", True),
}

OPS = list(SPLITS) + ["take", "_refresh", "_cleanupSplitters"]
CHAOS_OPS = ["detach", "move_into", "to_holder"]


class Refused(Exception):
    def __init__(self, message):
        super().__init__(message)
        self.message = message


class MNode:
    def __init__(self, w=None, orient=None):
        self.w = w            # the widget (None for a splitter not yet seen)
        self.orient = orient  # "H"/"V" for a splitter, None for a leaf
        self.children = []
        self.parent = None

    @property
    def is_split(self):
        return self.orient is not None

    def __repr__(self):
        if not self.is_split:
            return "L(%r)" % (self.w,)
        return "%s%r" % (self.orient, self.children)


class Model:
    """The expected shape. Nodes outside the tree keep their subtrees."""

    def __init__(self, root):
        self.root = root
        self.layout = [root]    # what the layout should hold
        self.pure = True        # only fresh widgets or panes of the tree were split in

    def in_tree(self, n):
        while n.parent is not None:
            n = n.parent
        return n is self.root

    @staticmethod
    def contains(a, n):
        while n is not None:
            if n is a:
                return True
            n = n.parent
        return False

    @staticmethod
    def detach(n):
        if n.parent is not None:
            n.parent.children.remove(n)
            n.parent = None

    def nodes(self, n=None):
        n = self.root if n is None else n
        out = [n]
        for c in n.children:
            out.extend(self.nodes(c))
        return out

    def split(self, orient, before, t, s, s_is_tree):
        """t and s are model nodes; s_is_tree stands for the PaneTree itself
        (which contains every node of the tree)."""
        if t.w is None or (s is not None and s.w is None):
            raise Refused(M.TARGET_OR_SIBLING_NONE)
        if s_is_tree:
            if t is self.root or self.in_tree(t):
                raise Refused(M.SIBLING_CONTAINS_TARGET)
            raise Refused(M.TARGET_NOT_IN_TREE)
        if s is t or self.contains(s, t):
            raise Refused(M.SIBLING_CONTAINS_TARGET)
        if t is not self.root and not self.in_tree(t):
            raise Refused(M.TARGET_NOT_IN_TREE)
        if s is not self.root and self.in_tree(s):
            # a pane of the tree moves; a target that holds it beside one
            # other pane dissolves, and that pane stands in for it
            if s.parent is t and len(t.children) == 2:
                t = t.children[1 - t.children.index(s)]
            self.take(s)
        elif any(x.is_split and len(x.children) != 2 for x in self.nodes(s)):
            self.pure = False
        inside = t is not self.root
        new = MNode(orient=orient)
        if not inside:
            self.detach(s)
            self.root = new
        else:
            p = t.parent
            p.children[p.children.index(t)] = new
            new.parent = p
            t.parent = None
            self.detach(s)
        for c in ([s, t] if before else [t, s]):
            c.parent = new
            new.children.append(c)
        self.layout = [self.root]

    def take(self, t):
        if t is None or t is self.root or not self.in_tree(t):
            return
        p = t.parent
        idx = p.children.index(t)
        sib_i = 0 if idx == 1 else 1
        sib = p.children[sib_i] if sib_i < len(p.children) else None
        self.detach(t)
        gp = p.parent
        if len(p.children) > 1:
            pass  # a splitter that still holds several panes stays
        elif gp is None:
            if sib is not None:
                self.detach(sib)
                self.root = sib
        else:
            if sib is not None:
                self.detach(sib)
                gp.children[gp.children.index(p)] = sib
                sib.parent = gp
            else:
                gp.children.remove(p)
            p.parent = None
        self.collapse_all()
        self.layout = [self.root]

    def collapse_all(self):
        """Replace every splitter of the tree that holds one child by it.
        Answers whether the root splitter collapsed."""
        root_collapsed = False
        while True:
            single = next((n for n in self.nodes() if n.is_split and len(n.children) == 1), None)
            if single is None:
                return root_collapsed
            only = single.children[0]
            if single is self.root:
                only.parent = None
                single.children = []
                self.root = only
                root_collapsed = True
            else:
                p = single.parent
                p.children[p.children.index(single)] = only
                only.parent = p
                single.children = []
                single.parent = None

    def cleanup(self, n):
        """A direct _cleanupSplitters(n) for n in the tree (or the root)."""
        if not (n is self.root or self.in_tree(n)):
            return
        if any(m.is_split and len(m.children) == 1 for m in self.nodes(n)):
            old_root = self.root
            if self.collapse_all() and old_root in self.layout:
                # the old root splitter was detached, so it left the layout; it
                # holds the new root until the next refresh
                self.layout = []


class Adapter:
    """What the Runner does to widgets, through the binding's API. A
    binding's adapter adds how to make and read widgets: ``PaneTree``,
    ``QSplitter``, ``ORIENT`` ("H"/"V" to the binding's orientations),
    ``leaf``, ``is_splitter``, ``children``, ``child_widgets``, ``parent``,
    ``orientation``, ``layout_widgets`` and ``valid``."""

    def splitter(self, orient, children):
        s = self.QSplitter(self.ORIENT[orient])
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

    def contains(self, a, w):
        while w is not None:
            if w is a:
                return True
            w = self.parent(w)
        return False

    def all_below(self, w):
        out = [w]
        if self.is_splitter(w):
            for c in self.children(w):
                out.extend(self.all_below(c))
        return out


def steps(ops, n):
    """Drawn sequences of up to n steps: (operation, four picks)."""
    return st.lists(st.tuples(st.sampled_from(ops), st.integers(0, 7), st.integers(0, 50),
                              st.integers(0, 7), st.integers(0, 50)), min_size=5, max_size=n)


def run(adapter, seq, chaos):
    """Runs one drawn sequence, counting it in the figures."""
    runner = Runner(adapter, chaos=chaos)
    try:
        runner.run(seq)
    finally:
        R.count("sequences_run")
        R.count("sequence_steps", runner.steps)


class Runner:
    """Applies drawn steps to a PaneTree and the model, checking after each."""

    def __init__(self, ad, chaos=False):
        self.ad = ad
        self.chaos = chaos
        self.holder = ad.leaf("holder")
        first = ad.leaf("P0")
        self.tree = ad.PaneTree(first)
        ad.set_parent(self.tree, self.holder)
        self.other = ad.PaneTree(ad.leaf("Q0"))
        self.ad.split(self.other, "splitRight", self.other._root, ad.leaf("Q1"))
        self.model = Model(MNode(first))
        self.nodes = {id(first): self.model.root}  # widget id -> model node
        self.keep = []  # every widget seen, kept alive
        self.kept = set()
        for w in (first, self.tree, self.other, self.holder):
            self.hold(w)
        self.given = [first]  # panes handed to the tree
        self.serial = 1
        self.steps = 0

    # -- pools ------------------------------------------------------------------------

    def hold(self, w):
        if id(w) not in self.kept:
            self.kept.add(id(w))
            self.keep.append(w)

    def fresh(self):
        self.serial += 1
        w = self.ad.leaf("P%d" % self.serial)
        self.hold(w)
        return w

    def tree_widgets(self):
        out = []
        stack = [self.tree._root]
        while stack:
            w = stack.pop()
            out.append(w)
            if self.ad.is_splitter(w):
                stack.extend(reversed(self.ad.children(w)))
        return out

    def detached(self):
        """Widgets known to the model that stand outside the tree, parentless."""
        intree = {id(w) for w in self.tree_widgets()}
        out = []
        for w in self.keep:
            if id(w) in intree or w is self.tree or w is self.other or w is self.holder:
                continue
            if self.ad.valid(w) and self.ad.parent(w) is None:
                out.append(w)
        return out

    def foreign(self):
        return [w for w in self.ad.all_below(self.other._root) if not self.ad.is_splitter(w)]

    def pick(self, cat, i, role):
        """A widget for a role. Targets: categories 0-5 a node of the tree,
        6 a detached, foreign or fresh widget, 7 None. Siblings: 0-1 a node
        of the tree (the target among them), 2-5 a fresh widget, 6 a detached
        or foreign widget, 7 the PaneTree itself (a fresh widget in chaos)."""
        tree_cats = range(6) if role == "target" else range(2)
        if cat in tree_cats:
            ws = self.tree_widgets()
            return ws[i % len(ws)]
        if cat == 6:
            ws = [self.detached, self.foreign, lambda: []][i % 3]()
            return ws[i % len(ws)] if ws else self.fresh()
        if cat < 6:
            return self.fresh()
        if role == "target":
            return None
        return self.tree if not self.chaos else self.fresh()

    def mnode(self, w):
        """The model node of a widget, made for widgets new to the model."""
        if w is None:
            return None
        n = self.nodes.get(id(w))
        if n is None:
            n = MNode(w)
            if self.ad.is_splitter(w):
                n.orient = self.ad.orientation(w)
                for c in self.ad.children(w):
                    cn = self.mnode(c)
                    cn.parent = n
                    n.children.append(cn)
            self.nodes[id(w)] = n
            self.hold(w)
        return n

    # -- steps ------------------------------------------------------------------------

    def run(self, steps):
        for step in steps:
            self.step(*step)
            self.steps += 1
            self.check()

    def step(self, op, tcat, ti, scat, si):
        ad, tree = self.ad, self.tree
        if op in SPLITS:
            orient, before = SPLITS[op]
            t = self.pick(tcat, ti, "target")
            s = self.pick(scat, si, "sibling")
            expected = None
            if self.model is not None:
                tn = self.mnode(t) if t is not None else MNode(None)
                sn = None if s is tree else self.mnode(s)
                try:
                    self.model.split(orient, before, tn, sn, s is tree)
                except Refused as r:
                    expected = r.message
            got = None
            try:
                ad.split(tree, op, t, s)
            except ValueError as e:
                got = str(e)
                assert got in (M.SIBLING_CONTAINS_TARGET, M.TARGET_NOT_IN_TREE), got
            except TypeError as e:
                got = str(e)
                assert got == M.TARGET_OR_SIBLING_NONE, got
            if self.model is not None:
                assert got == expected, (op, t, s, got, expected)
            if got is None and s is not tree:
                self.given.append(s)
        elif op == "take":
            t = self.pick(tcat, ti, "target")
            if self.model is not None:
                self.model.take(self.nodes.get(id(t)) if t is not None else None)
            before_root = tree._root
            ad.take(tree, t)
            if t is not None and t is not before_root:
                assert all(w is not t for w in self.tree_widgets()), "taken pane still in the tree"
        elif op == "_refresh":
            tree._refresh()
            if self.model is not None:
                self.model.layout = [self.model.root]
        elif op == "_cleanupSplitters":
            if tcat <= 5:
                ws = self.tree_widgets()
                n = ws[ti % len(ws)]
            elif tcat == 6:
                n = self.fresh()
            elif self.chaos:
                # a splitter from outside with one child: that child becomes
                # _root, which the model does not follow
                n = ad.splitter("V", [self.fresh()])
                self.hold(n)
                self.model = None
            else:
                n = ad.splitter("H", [])
                self.hold(n)
            tree._cleanupSplitters(n)
            if self.model is not None:
                # the model follows each clean-up with a refresh, so that the old
                # root splitter never holds the new root between steps
                self.model.cleanup(self.nodes.get(id(n), MNode(n)))
                self.compare(self.model.root, tree._root)
                assert ad.layout_widgets(tree) == [x.w for x in self.model.layout]
                tree._refresh()
                self.model.layout = [self.model.root]
        elif op == "detach":
            ws = self.tree_widgets()
            ad.set_parent(ws[ti % len(ws)], None)
            self.model = None
        elif op == "move_into":
            cands = [w for w in self.tree_widgets() + self.detached() if ad.is_splitter(w)]
            if not cands:
                return
            dest = cands[ti % len(cands)]
            pool = [w for w in self.tree_widgets() + self.detached() + [self.fresh()]
                    if not ad.contains(w, dest)]
            w = pool[si % len(pool)]
            ad.insert(dest, scat - 2, w)
            self.model = None
        elif op == "to_holder":
            ws = self.tree_widgets()
            ad.set_parent(ws[ti % len(ws)], self.other)
            self.model = None
        else:
            raise AssertionError(op)

    # -- checks -----------------------------------------------------------------------

    def check(self):
        ad, tree = self.ad, self.tree
        for w in self.keep:
            assert ad.valid(w), "a widget was destroyed: %r" % (w,)
        for w in self.tree_widgets():
            self.hold(w)
        # every pane given to the tree is in it or detached
        intree = {id(w) for w in self.tree_widgets()}
        strays = [c for c in ad.child_widgets(tree) if c is not tree._root]
        for p in self.given:
            if id(p) in intree:
                continue
            assert ad.valid(p)
            top = p
            while ad.parent(top) is not None and ad.parent(top) is not tree:
                top = ad.parent(top)
            if ad.parent(top) is tree:
                # only outside code can leave a widget below the PaneTree
                assert top in strays and self.model is None, \
                    "pane %r is below the PaneTree but not in the tree" % (p,)
        if self.model is None:
            return
        assert strays == [], "children of the PaneTree outside the tree: %r" % (strays,)
        m = self.model
        self.compare(m.root, tree._root)
        assert ad.layout_widgets(tree) == [n.w for n in m.layout], \
            (ad.layout_widgets(tree), m.layout)
        if m.pure:
            for w in self.tree_widgets():
                if ad.is_splitter(w):
                    assert len(ad.children(w)) == 2, "splitter %r holds %d" % (w, len(ad.children(w)))
        for n in self.nodes.values():
            if n.parent is None and n is not m.root and n.w is not None:
                if any(n.w is f for f in self.foreign()):
                    continue
                assert ad.parent(n.w) is None, "%r should be detached, parent %r" % (n.w, ad.parent(n.w))

    def compare(self, n, w):
        ad = self.ad
        if not n.is_split:
            assert w is n.w, (w, n)
            return
        assert ad.is_splitter(w), (w, n)
        assert ad.orientation(w) == n.orient, (w, n)
        if n.w is None:
            assert id(w) not in self.nodes, "a splitter came back as another one: %r" % (w,)
            n.w = w
            self.nodes[id(w)] = n
        else:
            assert w is n.w, "splitter replaced: %r is not %r" % (w, n.w)
        kids = ad.children(w)
        assert len(kids) == len(n.children), (w, kids, n)
        for cn, cw in zip(n.children, kids):
            self.compare(cn, cw)
