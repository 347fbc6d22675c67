"""One benchmark process per binding.

The widget modules bind their Qt names from ``Melko`` once per process, when
their module body runs, so each binding gets a process of its own: ``fake``
(bench.fakebinding, installed before anything imports ``Melko``) or ``real``
(the host's ``Melko`` over PySide6, offscreen). Inside that process the
compiled modules and the pure-Python ones (bench.pure) run side by side on
the same binding, and their samples are interleaved.

Run by ``python -m bench``; prints one JSON document on stdout.
"""

import gc
import json
import os
import sys

from bench import floor
from bench.harness import Stopwatch, clock_overhead_ns, median, perf_ns

IMPLS = ("compiled", "pure")
SIZES = (1, 10, 100, 1000, 2000)


def log(*parts):
    print("  [%s]" % WORKER_KIND, *parts, file=sys.stderr, flush=True)


WORKER_KIND = "?"


# --- bindings and modules -----------------------------------------------------

def load(kind):
    """Installs the binding, then imports both implementations."""
    app = None
    if kind == "fake":
        from bench import fakebinding
        fakebinding.install()
    else:
        os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
        from PySide6.QtWidgets import QApplication
        app = QApplication.instance() or QApplication(["bench"])
    import Melko
    import Orvex_Window
    modules_dir = os.environ.get("BENCH_ORVEX_MODULES")
    if modules_dir:
        # Compiled modules from another folder, e.g. the unstripped ones of the
        # build tree (build/<wheel tag>/) for a profiler that wants symbols.
        Orvex_Window.__path__.insert(0, os.path.abspath(modules_dir))
    import Orvex_Window.infoline as compiled_infoline
    import Orvex_Window.panetree as compiled_panetree
    import bench.pure.infoline as pure_infoline
    import bench.pure.panetree as pure_panetree
    if kind == "real" and getattr(Melko, "__bench_fake__", False):
        raise RuntimeError("the real binding was asked for, but Melko is the fake one")
    modules = {
        "compiled": (compiled_panetree, compiled_infoline),
        "pure": (pure_panetree, pure_infoline),
    }
    return Melko, modules, app


# --- call overhead --------------------------------------------------------------

COUNT_ERROR = "try:\n    {call}\nexcept TypeError:\n    pass"

# key, label, statement (with {T}, {I} and {B} for an implementation's
# PaneTree, TimeInfolineItem and InfolineItem), floor statement,
# vectorcall-floor statement.
CALL_ROWS = [
    ("find_leaf", "_findParentSplitter(leaf, x)",
     "{T}._findParentSplitter(leaf, x)", "fo.noop(leaf, x)", "ft.vnoop(leaf, x)"),
    ("refresh", "_refresh(), one-item layout",
     "{T}._refresh()", "fo.noop()", "ft.vnoop()"),
    ("set_int", "setInterval(250)",
     "{I}.setInterval(250)", "fo.noop(250)", "fi.vnoop(250)"),
    ("set_float", "setInterval(250.9)",
     "{I}.setInterval(250.9)", "fo.noop(250.9)", "fi.vnoop(250.9)"),
    ("keywords", "_findParentSplitter(node=, target=)",
     "{T}._findParentSplitter(node=leaf, target=x)", "fo.noop(node=leaf, target=x)",
     "ft.vnoop(node=leaf, target=x)"),
    ("defaults", "InfolineItem.__init__(), 5 defaults",
     "{B}.__init__()", "fo.noop()", "fb.vnoop()"),
    ("count_error", "_refresh(x) -> count error",
     COUNT_ERROR.format(call="{T}._refresh(x)"), COUNT_ERROR.format(call="fo.refuse(x)"),
     COUNT_ERROR.format(call="ft.vnoop1(x)")),
]


def floor_classes(Melko, modules):
    """The floor objects, each of the same kind as the object it stands for."""
    fl = floor.load()
    panetree, infoline = modules["compiled"]
    try:
        # Same kind of instance as the widgets: the binding's QWidget machinery
        # (attribute look-up included) plus a C method that does nothing.
        FloorObject = type("FloorObject", (fl.Base, Melko.QWidget), {})
        fo = FloorObject()
        kind = "Base.noop on a %s subclass" % Melko.QWidget.__name__
    except TypeError:
        FloorObject = type("FloorObject", (fl.Base,), {})
        fo = FloorObject()
        kind = "Base.noop on a plain subclass of Base"
    extra = {"vnoop": fl.VectorcallNoop(), "vnoop1": fl.VectorcallNoop(1)}
    FloorTree = type("FloorTree", (panetree.PaneTree,), dict(extra))
    FloorItem = type("FloorItem", (infoline.TimeInfolineItem,), dict(extra))
    FloorBase = type("FloorBase", (infoline.InfolineItem,), dict(extra))
    return fo, FloorTree, FloorItem, FloorBase, kind


def run_calls(Melko, modules, kind, repeat, target_s):
    objects = {}
    for impl in IMPLS:
        panetree, infoline = modules[impl]
        objects[impl] = {
            "T": panetree.PaneTree(Melko.QWidget()),
            "I": infoline.TimeInfolineItem(),
            "B": infoline.InfolineItem(),
            "M": infoline.MemoryStatus(),
        }
    fo, FloorTree, FloorItem, FloorBase, floor_kind = floor_classes(Melko, modules)
    ns = {
        "leaf": Melko.QWidget(),
        "x": Melko.QWidget(),
        "fo": fo,
        "ft": FloorTree(Melko.QWidget()),
        "fi": FloorItem(),
        "fb": FloorBase(),
    }
    for impl in IMPLS:
        for letter, obj in objects[impl].items():
            ns[impl[0] + letter] = obj
    sw = Stopwatch(ns, target_s)
    results = {"loop_ns": sw.loop_cost_ns(repeat), "floor_kind": floor_kind, "rows": {}}

    for key, label, stmt, floor_stmt, vfloor_stmt in CALL_ROWS:
        if key == "defaults" and kind == "real":
            # PySide6 refuses to run a widget's constructor twice ("You can't
            # initialize ... twice"): the row is fake-only.
            continue
        stmts = {impl: stmt.format(T=impl[0] + "T", I=impl[0] + "I", B=impl[0] + "B") for impl in IMPLS}
        stmts["floor"] = floor_stmt
        stmts["vfloor"] = vfloor_stmt
        stmts["loop"] = "pass"  # the loop's own cost, sampled in the same rounds
        results["rows"][key] = dict(sw.compare(stmts, repeat), label=label)
        log("calls: %-38s %s" % (label, "  ".join(
            "%s %.0f" % (k, v) for k, v in results["rows"][key].items() if k != "label")))

    stmts = {impl: "%sM.timerEvent(None)" % impl[0] for impl in IMPLS}
    results["tick"] = sw.compare(stmts, max(5, repeat // 2))
    log("MemoryStatus tick: %s" % results["tick"])
    return results


# --- tree operations --------------------------------------------------------------

def build_tree(Melko, n, depth=0):
    """A balanced tree of n panes, every splitter holding two children, as
    splits would leave it (made directly through the binding: cheaper)."""
    if n == 1:
        return Melko.QWidget()
    orientation = Melko.Qt.Orientation.Horizontal if depth % 2 == 0 else Melko.Qt.Orientation.Vertical
    splitter = Melko.QSplitter(orientation)
    half = n // 2
    splitter.addWidget(build_tree(Melko, half, depth + 1))
    splitter.addWidget(build_tree(Melko, n - half, depth + 1))
    return splitter


def shape(Melko, node):
    if isinstance(node, Melko.QSplitter):
        return tuple(shape(Melko, node.widget(i)) for i in range(node.count()))
    return id(node)


def last_leaf(Melko, node):
    while isinstance(node, Melko.QSplitter):
        node = node.widget(node.count() - 1)
    return node


def depth_of(Melko, node):
    if isinstance(node, Melko.QSplitter):
        return 1 + max(depth_of(Melko, node.widget(i)) for i in range(node.count()))
    return 0


class TreeCase:
    """One PaneTree of n panes and the timed operations on it.

    The target is the last pane in the lookup's search order, so every
    lookup from the root searches the whole tree. `split` times
    splitRight(target, sibling) and then undoes it through the binding
    alone; `take` redoes that split through the binding alone and times
    take(sibling). Every timed operation thus sees the same tree of n panes,
    and only the module's own operation is inside the timed region.
    """

    def __init__(self, Melko, panetree, n, clock_ns):
        self.Melko = Melko
        self.tree = panetree.PaneTree(build_tree(Melko, n))
        self.target = last_leaf(Melko, self.tree._root)
        self.sibling = Melko.QWidget()
        # One splitter for every redone split: the take that is timed, and
        # its replay, meet the same objects every time.
        self._splitter = Melko.QSplitter(Melko.Qt.Orientation.Horizontal)
        self.clock_ns = clock_ns
        self.depth = depth_of(Melko, self.tree._root)
        self.parent, self.index = self._locate(self.tree._root)
        # Check once that the undo and redo leave the trees they should.
        before = shape(Melko, self.tree._root)
        self.tree.splitRight(self.target, self.sibling)
        split = shape(Melko, self.tree._root)
        self._unsplit()
        if split == before or shape(Melko, self.tree._root) != before:
            raise AssertionError("split and its undo did not restore a tree of %d panes" % n)
        self._resplit()
        if shape(Melko, self.tree._root) != split:
            raise AssertionError("the redone split differs from the module's split (%d panes)" % n)
        self.tree.take(self.sibling)
        self._tidy()
        if shape(Melko, self.tree._root) != before:
            raise AssertionError("take did not restore a tree of %d panes" % n)
        parent, index = self.tree._findParentSplitter(self.tree._root, self.target)
        if (parent, index) != (self.parent, self.index):
            raise AssertionError("lookup did not find the target in a tree of %d panes" % n)

    def _locate(self, node):
        """(splitter holding the target, position), found through the binding."""
        if isinstance(node, self.Melko.QSplitter):
            for i in range(node.count()):
                w = node.widget(i)
                if w is self.target:
                    return node, i
                found = self._locate(w)
                if found[0] is not None:
                    return found
        return None, None

    def _set_root(self, widget):
        self.tree._root = widget
        layout = self.tree.layout()
        while layout.count():
            layout.takeAt(0)
        layout.addWidget(widget)

    def _unsplit(self):
        """Undoes splitRight(target, sibling) with binding calls only."""
        splitter = self.target.parentWidget()
        if self.parent is None:
            self._set_root(self.target)
        else:
            self.parent.insertWidget(self.index, self.target)
        self.sibling.setParent(None)
        splitter.setParent(None)

    def _resplit(self):
        """Does what splitRight(target, sibling) does to the tree, with
        binding calls only (sizes aside)."""
        splitter = self._splitter
        if self.parent is None:
            splitter.addWidget(self.target)
            splitter.addWidget(self.sibling)
            self._set_root(splitter)
        else:
            self.parent.insertWidget(self.index, splitter)
            splitter.addWidget(self.target)
            splitter.addWidget(self.sibling)

    def _tidy(self):
        """After take: a dissolved root splitter stays a child of the
        PaneTree; detach it so that samples do not pile them up. (A replayed
        take makes the calls of a take but sets no _root: set it here.)"""
        if self.parent is None:
            self._splitter.setParent(None)
            self.tree._root = self.target

    def split(self, m, run=None):
        split, target, sibling, undo = self.tree.splitRight, self.target, self.sibling, self._unsplit
        total = 0
        for _ in range(m):
            if run is None:
                t0 = perf_ns()
                split(target, sibling)
                t1 = perf_ns()
            else:
                t0 = perf_ns()
                run()
                t1 = perf_ns()
            total += t1 - t0
            undo()
        return total / m - self.clock_ns

    def take(self, m, run=None):
        take, sibling, redo, tidy = self.tree.take, self.sibling, self._resplit, self._tidy
        total = 0
        for _ in range(m):
            redo()
            if run is None:
                t0 = perf_ns()
                take(sibling)
                t1 = perf_ns()
            else:
                t0 = perf_ns()
                run()
                t1 = perf_ns()
            total += t1 - t0
            tidy()
        return total / m - self.clock_ns

    def lookup(self, m, run=None):
        if run is not None:
            rng = range(m)
            t0 = perf_ns()
            for _ in rng:
                run()
            t1 = perf_ns()
            return (t1 - t0) / m
        find, root, target = self.tree._findParentSplitter, self.tree._root, self.target
        rng = range(m)
        t0 = perf_ns()
        for _ in rng:
            find(root, target)
        t1 = perf_ns()
        return (t1 - t0) / m

    # -- the binding calls of each operation ---------------------------------

    def objects(self):
        """Every widget and layout that an operation can meet."""
        found = [self.tree, self.tree.layout(), self.sibling, self._splitter]
        stack = [self.tree._root]
        while stack:
            node = stack.pop()
            found.append(node)
            if isinstance(node, self.Melko.QSplitter):
                stack.extend(node.widget(i) for i in range(node.count()))
        return found

    def record(self, op):
        """The binding calls that one `op` makes; the tree is left as before."""
        from bench import recording
        tree, target, sibling = self.tree, self.target, self.sibling
        if op == "split":
            calls = recording.record(self.Melko, self.objects(), lambda: tree.splitRight(target, sibling))
            self._unsplit()
        elif op == "take":
            self._resplit()
            calls = recording.record(self.Melko, self.objects(), lambda: tree.take(sibling))
            self._tidy()
        else:
            root = tree._root
            calls = recording.record(self.Melko, self.objects(), lambda: tree._findParentSplitter(root, target))
        return calls

    def replay(self, op):
        """The floor of `op`: its recorded binding calls, made again with
        nothing in between (to be passed as `run` to split, take or lookup).
        Checked once: a replay makes the very calls it was made from."""
        from bench import recording
        calls = self.record(op)
        replay = recording.Replay(self.Melko, calls)
        before = shape(self.Melko, self.tree._root)
        if op == "take":
            self._resplit()
        again = recording.record(self.Melko, self.objects(), replay)
        if op == "split":
            self._unsplit()
        elif op == "take":
            self._tidy()
        problem = recording.difference(recording.normalised(calls), recording.normalised(again))
        if problem or shape(self.Melko, self.tree._root) != before:
            raise AssertionError("the replay of %s differs from the operation: %s" % (op, problem or "tree"))
        return replay


OPS = ("split", "take", "lookup")
FLOOR_SIZES = (10, 100, 1000)


def refresh_root_checks(Melko, panetree):
    """How many binding calls the root check of _refresh makes, for the roots
    that the tree's own operations hand it: {situation: calls}."""
    from bench import recording
    seen = []

    class Probe(panetree.PaneTree):
        def _refresh(self):
            parent = super()._refresh
            calls = recording.record(Melko, [self, self.layout(), self._root], parent)
            seen.append(sum(1 for c in calls if c.name in ("isAncestorOf", "window", "parentWidget")))

    leaf, a, b = Melko.QWidget(), Melko.QWidget(), Melko.QWidget()
    tree = Probe(leaf)
    out = {}
    tree._refresh()
    out["leaf held by the layout"] = seen[-1]
    tree.splitRight(leaf, a)
    out["root split: a new splitter"] = seen[-1]
    tree.splitDown(a, b)
    out["nested split: the tree's splitter"] = seen[-1]
    tree.take(b)
    out["take: the tree's splitter"] = seen[-1]
    tree.take(a)
    out["take: a promoted pane"] = seen[-1]
    return out


def check_same_calls(cases, sizes):
    """The compiled and the pure module make the same binding calls, in the
    same order, for every operation at every size: their times compare the
    same work."""
    from bench import recording
    for n in sizes:
        for op in OPS:
            calls = {impl: recording.normalised(cases[n][impl].record(op)) for impl in IMPLS}
            problem = recording.difference(calls["compiled"], calls["pure"])
            if problem:
                raise AssertionError("%s at %d panes: compiled and pure make different binding calls: %s" % (
                    op, n, problem))
            log("calls: %-6s n=%-5d %d binding calls, the same in both modules" % (op, n, len(calls["compiled"])))


def run_trees(Melko, modules, repeat, target_s, sizes, app=None, floor_sizes=()):
    """Times every operation at every size. All trees are built first, and
    the samples are taken in rounds over sizes and implementations (the
    order of the two alternating from round to round), so that a change in
    the machine's load during the run touches every size alike and does not
    bend the growth curves. With floor_sizes, the replayed binding calls of
    the compiled module's operation are timed as a third implementation,
    "floor", at those sizes."""
    clock = clock_overhead_ns()
    cases = {n: {impl: TreeCase(Melko, modules[impl][0], n, clock) for impl in IMPLS} for n in sizes}
    check_same_calls(cases, sizes)
    floor_sizes = [n for n in floor_sizes if n in sizes]
    impls = IMPLS + (("floor",) if floor_sizes else ())
    results = {op: {impl: {} for impl in impls} for op in OPS}
    calls = {op: {} for op in OPS}
    depths = {n: cases[n]["compiled"].depth for n in sizes}
    for op in OPS:
        samplers = {(n, impl): getattr(cases[n][impl], op) for n in sizes for impl in IMPLS}
        for n in floor_sizes:
            case = cases[n]["compiled"]
            replay = case.replay(op)
            calls[op][n] = replay.calls
            samplers[n, "floor"] = (lambda m, case=case, replay=replay: getattr(case, op)(m, replay))
        counts = {}
        for n in sizes:
            # Enough operations per sample to last about target_s.
            probe = min(min(samplers[n, impl](1) for _ in range(3)) for impl in IMPLS)
            counts[n] = int(max(1, min(20000, target_s * 1e9 / max(probe, 1.0))))
        samples = {key: [] for key in samplers}
        gc.collect()
        gc.disable()
        try:
            for round_ in range(repeat):
                order = impls if round_ % 2 == 0 else impls[::-1]
                for n in sizes:
                    for impl in order:
                        if (n, impl) in samplers:
                            samples[n, impl].append(samplers[n, impl](counts[n]))
                if app is not None:
                    # What an event loop would have done between operations.
                    app.sendPostedEvents()
        finally:
            gc.enable()
        for (n, impl), values in samples.items():
            results[op][impl][n] = median(values)
        for n in sizes:
            log("trees: %-6s n=%-5d compiled %10.0f ns  pure %10.0f ns%s  (x%d per sample)" % (
                op, n, results[op]["compiled"][n], results[op]["pure"][n],
                "  floor %10.0f ns" % results[op]["floor"][n] if n in results[op].get("floor", {}) else "",
                counts[n]))
    del cases
    gc.collect()
    return {"ops": results, "depths": depths, "clock_ns": clock, "floor_calls": calls}


# --- saved layouts ---------------------------------------------------------------

STATE_SIZES = (100, 1000, 5000)


def named_tree(Melko, n, names, depth=0):
    """build_tree with its panes named p0, p1, ... (their keys in a state)."""
    if n == 1:
        pane = Melko.QWidget()
        pane.setObjectName("p%d" % next(names))
        return pane
    orientation = Melko.Qt.Orientation.Horizontal if depth % 2 == 0 else Melko.Qt.Orientation.Vertical
    splitter = Melko.QSplitter(orientation)
    half = n // 2
    splitter.addWidget(named_tree(Melko, half, names, depth + 1))
    splitter.addWidget(named_tree(Melko, n - half, names, depth + 1))
    return splitter


def named_pane(Melko):
    def make(key):
        pane = Melko.QWidget()
        pane.setObjectName(key)
        return pane
    return make


def direct_build(Melko, state, holder):
    """The reference for a shown restore: the same tree made with the binding
    alone, the fastest way known: top-down in a hidden splitter of the
    holder's, each splitter given its children while still empty and its
    sizes right then, swapped into the holder's layout and shown once."""
    horizontal, vertical = Melko.Qt.Orientation.Horizontal, Melko.Qt.Orientation.Vertical
    make = named_pane(Melko)

    def node(d):
        if "pane" in d:
            return make(d["pane"])
        return Melko.QSplitter(horizontal if d["orientation"] == "horizontal" else vertical)

    tree = state["tree"]
    root = node(tree)
    root.setParent(holder)
    stack = [(tree, root)]
    while stack:
        d, widget = stack.pop()
        if "pane" in d:
            continue
        kids = []
        for child in d["children"]:
            made = node(child)
            widget.addWidget(made)
            kids.append((child, made))
        widget.setSizes(d["sizes"])
        stack.extend(reversed(kids))
    layout = holder.layout()
    old = layout.takeAt(0)
    layout.addWidget(root)
    if old is not None and old.widget() is not None:
        old.widget().setParent(None)


def run_states(Melko, repeat, target_s, sizes, app=None):
    """PaneArea.saveState of a balanced tree of n panes, and restoreState of
    that state: into the same area (every pane re-used) and into a fresh area
    (every pane made by the factory). With the real binding also shown
    (offscreen, Qt's layout passes run after each restore; the fresh one
    into a new area of one pane each time), beside the direct build with the
    binding alone that a restore is measured against.
    Compiled only: there is no pure-Python PaneArea. A restore that leaves
    another state is an error."""
    import itertools

    from Orvex_Window.panearea import PaneArea

    clock = clock_overhead_ns()
    results = {"save": {}, "restore": {}, "fresh": {}}
    if app is not None:
        results.update({"shown": {}, "shown-fresh": {}, "direct": {}})
    settle = (lambda: [app.processEvents() for _ in range(3)]) if app is not None else (lambda: None)
    for n in sizes:
        area = PaneArea(named_tree(Melko, n, itertools.count()), chrome=False)
        state = area.saveState()
        area.restoreState(state)
        if area.saveState() != state:
            raise AssertionError("restoreState did not give back the state of %d panes" % n)
        fresh = PaneArea(Melko.QWidget(), chrome=False)
        ops = [("save", area.saveState), ("restore", lambda: area.restoreState(state)),
               ("fresh", lambda: fresh.restoreState(state, factory=named_pane(Melko)))]
        shown = []
        if app is not None:
            shown = [PaneArea(Melko.QWidget(), chrome=False), PaneArea(Melko.QWidget(), chrome=False), Melko.QWidget()]
            shown[1].restoreState(state, factory=named_pane(Melko))
            Melko.QHBoxLayout(shown[2]).addWidget(Melko.QWidget())
            shown[2].layout().setContentsMargins(0, 0, 0, 0)
            for widget in shown:
                widget.resize(1600, 1200)
                widget.show()
            settle()
            def into_new_area():
                # As at the start of an application: a new area of one pane,
                # shown, takes the state; the one before goes, as the old
                # tree of the direct build does.
                shown[0].close()
                shown[0] = PaneArea(Melko.QWidget(), chrome=False)
                shown[0].resize(1600, 1200)
                shown[0].show()
                shown[0].restoreState(state, factory=named_pane(Melko))
                settle()

            ops += [("shown", lambda: (shown[1].restoreState(state), settle())),
                    ("shown-fresh", into_new_area),
                    ("direct", lambda: (direct_build(Melko, state, shown[2]), settle()))]
        for op, run in ops:
            t0 = perf_ns()
            run()
            probe = perf_ns() - t0
            count = int(max(1, min(1000, target_s * 1e9 / max(probe, 1))))
            samples = []
            gc.collect()
            gc.disable()
            try:
                runs = repeat if probe < 2e8 else max(3, repeat // 4) if probe < 2e9 else 1
                for _ in range(runs):
                    t0 = perf_ns()
                    for _ in range(count):
                        run()
                    samples.append((perf_ns() - t0) / count - clock)
            finally:
                gc.enable()
            results[op][n] = median(samples)
            log("states: %-11s n=%-5d %12.0f ns  (x%d per sample, %d samples)" % (
                op, n, results[op][n], count, len(samples)))
        for widget in shown:
            widget.close()
        del area, fresh, shown
        gc.collect()
    return results


def main(argv=None):
    global WORKER_KIND
    argv = sys.argv[1:] if argv is None else argv
    kind = argv[0]
    quick = "--quick" in argv
    WORKER_KIND = kind
    sys.setrecursionlimit(max(sys.getrecursionlimit(), 5000))
    Melko, modules, app = load(kind)
    repeat_calls = 7 if quick else 41
    repeat_trees = 5 if quick else 21
    sizes = (1, 10, 100) if quick else SIZES
    out = {"binding": kind}
    out["calls"] = run_calls(Melko, modules, kind, repeat_calls, 0.004 if quick else 0.02)
    out["root_checks"] = {impl: refresh_root_checks(Melko, modules[impl][0]) for impl in IMPLS}
    log("root check of _refresh, binding calls: %s" % out["root_checks"])
    out["trees"] = run_trees(Melko, modules, repeat_trees, 0.002 if quick else 0.015, sizes, app,
                             FLOOR_SIZES if kind == "real" else ())
    out["states"] = run_states(Melko, 5 if quick else 11, 0.01 if quick else 0.05,
                               STATE_SIZES[:1] if quick else STATE_SIZES, app if kind == "real" else None)
    json.dump(out, sys.stdout)
    sys.stdout.flush()
    del app


if __name__ == "__main__":
    main()
