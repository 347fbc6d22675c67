"""PaneArea's operations on large random trees, against their floor.

    python -m bench area [--quick] [--sizes 100,1000] [--no-floor] [--out FILE]

Real binding (PySide6), offscreen, shown windows. For every size, one random
tree (seeded: every pane split in turn at a random pane and orientation, as
an application's splits leave it) is built twice through the binding: once
as a PaneArea in a window, once as the same splitters in a plain widget in a
window of the same size, which the floors use and which the resize step is
compared against.

Operations, each on the last pane of the tree (pre-order):

* ``split`` / ``take``: splitRight(target, sibling), then take(sibling): each
  the other's undo, timed separately;
* ``neighbour``: neighbour(target, "left");
* ``maximise``: setMaximized(target) then setMaximized(None);
* ``equalize pane``: equalize(target); ``equalize``: equalize();
* ``resize``: one step of resizing the window (resize, then the event loop
  runs until it is idle), the area's window against the plain one.

The floor of an operation is the fewest binding calls that do what it does
on that tree, written out as straight Python on the plain tree (anything
that can be known beforehand, such as the even sizes, computed outside the
timed region); every floor makes the calls that the area's watch on its
splitters needs too (a new handle's ``destroyed`` connected). A floor is
checked once: it must leave the plain tree as the area's operation leaves
the area's. Targets: each operation within 1.5x of its floor, and its growth
from 1,000 to 5,000 panes (log-log slope) no steeper than the floor's.
"""

import argparse
import gc
import json
import math
import os
import random
import sys
import time

SIZES = (10, 100, 1000, 5000)
QUICK_SIZES = (10, 100, 1000)
OPS = ("split", "take", "neighbour", "maximise", "equalize pane", "equalize", "resize")
RATIO_TARGET = 1.5
WINDOW = ((1600, 1000), (1500, 940))

perf_ns = time.perf_counter_ns


def log(*parts):
    print("  [area]", *parts, file=sys.stderr, flush=True)


# --- trees ------------------------------------------------------------------------------

def random_plan(n, seed):
    """A tree of n panes as splits leave it: ("H"|"V", [a, b]) or an int."""
    rng = random.Random(seed)
    root = [0]  # a pane: [id]; a splitter: [kind, first, second]
    leaves = [root]
    for k in range(1, n):
        leaf = leaves[rng.randrange(len(leaves))]
        old = [leaf[0]]
        new = [k]
        leaf[:] = ["H" if rng.random() < 0.5 else "V", old, new]
        leaves.remove(leaf)
        leaves += [old, new]

    def freeze(node):
        stack, out = [(node, None)], {}
        # iterative post-order, the trees are deep
        order = []
        while stack:
            item, _ = stack.pop()
            order.append(item)
            if len(item) == 3:
                stack.append((item[1], None))
                stack.append((item[2], None))
        for item in reversed(order):
            out[id(item)] = item[0] if len(item) == 1 else (item[0], [out[id(item[1])], out[id(item[2])]])
        return out[id(node)]

    return freeze(root)


def build(Melko, plan):
    """The widgets of a plan: answers (root, panes in pre-order)."""
    from Melko import QtWidgets
    H, V = Melko.Qt.Orientation.Horizontal, Melko.Qt.Orientation.Vertical
    panes = []

    def make(node):
        if isinstance(node, int):
            w = QtWidgets.QLabel("p%d" % node)
            w.setObjectName("p%d" % node)
            return w
        s = Melko.QSplitter(H if node[0] == "H" else V)
        s.setChildrenCollapsible(False)
        return s

    root = make(plan)
    stack = [(plan, root)]
    while stack:
        node, widget = stack.pop()
        if isinstance(node, int):
            panes.append((node, widget))
            continue
        for child in node[1]:
            w = make(child)
            widget.addWidget(w)
            stack.append((child, w))
    panes.sort(key=lambda p: p[0])
    ordered = []
    # pre-order of the widgets
    stack = [root]
    while stack:
        w = stack.pop()
        if isinstance(w, Melko.QSplitter):
            stack.extend(w.widget(i) for i in reversed(range(w.count())))
        else:
            ordered.append(w)
    return root, ordered


def depth_of(Melko, w, top):
    d = 0
    while w is not top:
        w = w.parentWidget()
        d += 1
    return d


def shape(Melko, node):
    if isinstance(node, Melko.QSplitter):
        return ("H" if node.orientation() == Melko.Qt.Orientation.Horizontal else "V",
                [shape(Melko, node.widget(i)) for i in range(node.count())])
    return node.objectName()


def all_sizes(Melko, node):
    out = []
    stack = [node]
    while stack:
        w = stack.pop()
        if isinstance(w, Melko.QSplitter):
            out.append(w.sizes())
            stack.extend(w.widget(i) for i in range(w.count()))
    return out


# --- the floors ---------------------------------------------------------------------------

class Plain:
    """The same splitters without the area: a plain widget in a window, a
    zero-time single-shot timer that the splitters' handles are watched
    with, and signals to announce with."""

    def __init__(self, Melko, root):
        from Melko import QtCore, QtWidgets, Signal

        class Announcer(QtCore.QObject):
            paneAdded = Signal(QtWidgets.QWidget)
            paneRemoved = Signal(QtWidgets.QWidget)
            layoutChanged = Signal()

        self.Melko = Melko
        self.window = QtWidgets.QWidget()
        self.holder = QtWidgets.QWidget(self.window)
        box = QtWidgets.QHBoxLayout(self.window)
        box.setContentsMargins(0, 0, 0, 0)
        box.addWidget(self.holder)
        inner = Melko.QHBox(root)
        self.holder.setLayout(inner)
        self.root = root
        self.timer = QtCore.QTimer(self.holder)
        self.timer.setSingleShot(True)
        self.timer.setInterval(0)
        self.signals = Announcer()
        self.unique = Melko.Qt.ConnectionType.UniqueConnection


def floor_split(plain, target, sibling, horizontal):
    """splitRight(target, sibling) of a pane inside a splitter."""
    Melko = plain.Melko
    p = target.parentWidget()
    i = p.indexOf(target)
    sizes = p.sizes()
    s = Melko.QSplitter(horizontal)
    extent = target.width() - s.handleWidth()
    p.insertWidget(i, s)
    s.addWidget(target)
    s.addWidget(sibling)
    s.setSizes([extent // 2, extent - extent // 2])
    p.setSizes(sizes)
    s.setChildrenCollapsible(False)
    start, unique = plain.timer.start, plain.unique
    s.handle(0).destroyed.connect(start, unique)
    s.handle(1).destroyed.connect(start, unique)
    p.handle(i).destroyed.connect(start, unique)
    plain.signals.paneAdded.emit(sibling)
    plain.signals.layoutChanged.emit()


def floor_take(plain, sibling):
    """take(sibling) of a pane that shares a splitter of two with another."""
    s = sibling.parentWidget()
    j = s.indexOf(sibling)
    other = s.widget(1 - j)
    p = s.parentWidget()
    i = p.indexOf(s)
    sizes = p.sizes()
    sibling.setParent(None)
    p.insertWidget(i, other)
    s.setParent(None)
    p.setSizes(sizes)
    p.handle(i).destroyed.connect(plain.timer.start, plain.unique)
    plain.signals.paneRemoved.emit(sibling)
    plain.signals.layoutChanged.emit()


# --- one size -----------------------------------------------------------------------------------

class Case:
    def __init__(self, Melko, app, n, seed):
        from Melko import QtWidgets
        from Orvex_Window.panearea import PaneArea

        self.Melko, self.app, self.n = Melko, app, n
        plan = random_plan(n, seed)
        root, panes = build(Melko, plan)
        self.area = PaneArea(root, chrome=False)  # the tree's algorithms, against bare splitters
        self.window = QtWidgets.QWidget()
        box = QtWidgets.QHBoxLayout(self.window)
        box.setContentsMargins(0, 0, 0, 0)
        box.addWidget(self.area)
        proot, ppanes = build(Melko, plan)
        self.plain = Plain(Melko, proot)
        for win in (self.window, self.plain.window):
            win.resize(*WINDOW[0])
            win.show()
        self.settle()
        self.target = panes[-1]
        self.ptarget = ppanes[-1]
        self.sibling = QtWidgets.QLabel("sibling")
        self.sibling.setObjectName("sibling")
        self.psibling = QtWidgets.QLabel("sibling")
        self.psibling.setObjectName("sibling")
        self.depth = depth_of(Melko, self.target, root)

    def settle(self):
        for _ in range(2):
            self.app.sendPostedEvents()
            self.app.processEvents()

    # -- timed operations: each answers ns per operation ------------------------------------

    def split_take(self):
        H = self.Melko.Qt.Orientation.Horizontal
        area, target, sibling = self.area, self.target, self.sibling
        t0 = perf_ns()
        area.splitRight(target, sibling)
        t1 = perf_ns()
        area.take(sibling)
        t2 = perf_ns()
        return t1 - t0, t2 - t1

    def split_take_floor(self):
        H = self.Melko.Qt.Orientation.Horizontal
        plain, target, sibling = self.plain, self.ptarget, self.psibling
        t0 = perf_ns()
        floor_split(plain, target, sibling, H)
        t1 = perf_ns()
        floor_take(plain, sibling)
        t2 = perf_ns()
        return t1 - t0, t2 - t1

    def timed(self, fn):
        t0 = perf_ns()
        fn()
        return perf_ns() - t0

    def neighbour(self):
        area, target = self.area, self.target
        return self.timed(lambda: area.neighbour(target, "left"))

    def maximise(self):
        area, target = self.area, self.target

        def run():
            area.setMaximized(target)
            area.setMaximized(None)
        return self.timed(run)

    def equalize_pane(self):
        area, target = self.area, self.target
        return self.timed(lambda: area.equalize(target))

    def equalize(self):
        area = self.area
        return self.timed(lambda: area.equalize())

    def resize_step(self, window):
        """From the first size to the second, timed; back, untimed. The
        window is the active one (Qt paints an active window's focus)."""
        window.activateWindow()
        self.settle()
        app = self.app
        t0 = perf_ns()
        window.resize(*WINDOW[1])
        app.sendPostedEvents()
        app.processEvents()
        t1 = perf_ns()
        window.resize(*WINDOW[0])
        self.settle()
        return t1 - t0


def slope(a, b, na, nb):
    return math.log(max(b, 1e-9) / max(a, 1e-9)) / math.log(nb / na)


def run(Melko, app, sizes, samples, with_floor, seed=7):
    floors = {}
    if with_floor:
        from bench import areafloor
        floors = areafloor.FLOORS
    results = {op: {"compiled": {}, "floor": {}} for op in OPS}
    depths = {}
    for n in sizes:
        gc.collect()
        case = Case(Melko, app, n, seed)
        depths[n] = case.depth
        big = n >= 5000
        k = max(3, samples // (3 if big else 1))
        log("n=%d depth of the target %d, %d samples" % (n, case.depth, k))
        got = {op: [] for op in OPS}
        fl = {op: [] for op in OPS}
        check = with_floor and floors
        if check:
            areafloor.check(case)
        gc.disable()
        try:
            for r in range(k):
                s, t = case.split_take()
                got["split"].append(s)
                got["take"].append(t)
                got["neighbour"].append(case.neighbour())
                got["maximise"].append(case.maximise())
                got["equalize pane"].append(case.equalize_pane())
                if not big or r < 3:
                    got["equalize"].append(case.equalize())
                if floors:
                    s, t = case.split_take_floor()
                    fl["split"].append(s)
                    fl["take"].append(t)
                    for op in ("neighbour", "maximise", "equalize pane", "equalize"):
                        if op == "equalize" and big and r >= 3:
                            continue
                        fl[op].append(floors[op](case))
                # The second window resized in a round pays for what the
                # first left behind: the two take turns.
                windows = [("area", case.window), ("plain", case.plain.window)]
                for which, window in (windows if r % 2 else windows[::-1]):
                    (got if which == "area" else fl)["resize"].append(case.resize_step(window))
                case.settle()
        finally:
            gc.enable()
        for op in OPS:
            results[op]["compiled"][n] = sorted(got[op])[len(got[op]) // 2]
            if fl[op]:
                results[op]["floor"][n] = sorted(fl[op])[len(fl[op]) // 2]
            log("%-14s n=%-5d %12.0f ns%s" % (op, n, results[op]["compiled"][n], "   floor %12.0f ns" % (
                results[op]["floor"][n]) if n in results[op]["floor"] else ""))
        case.window.close()
        case.plain.window.close()
        del case
        gc.collect()
    return {"ops": results, "depths": depths}


def fmt(ns):
    if ns is None:
        return "-"
    if ns >= 1e6:
        return "%.2f ms" % (ns / 1e6)
    return "%.1f us" % (ns / 1e3)


def report(rep, area):
    ops, depths = area["ops"], area["depths"]
    sizes = sorted(int(n) for n in depths)
    rep("PaneArea operations on random trees (PySide6, shown offscreen), against their floor")
    rep("  the floor: the fewest binding calls that do the same, as straight Python (resize: the same")
    rep("  splitters without the area); target: within %.1fx of the floor, and growth from 1,000 to 5,000" %
        RATIO_TARGET)
    rep("  panes no steeper than the floor's")
    rep("  %-14s %s" % ("panes (depth)", " | ".join("%22s" % ("%d (%d)" % (n, depths[str(n)])) for n in sizes)))
    for op in OPS:
        cells = []
        for n in sizes:
            c = ops[op]["compiled"].get(str(n))
            f = ops[op]["floor"].get(str(n))
            cells.append("%10s %5s %5s" % (fmt(c), "%.2f" % (c / f) if f else "", ""))
        rep("  %-14s %s" % (op, " | ".join("%22s" % c for c in cells)))
    if "1000" in ops["split"]["compiled"] and "5000" in ops["split"]["compiled"]:
        rep("  growth 1,000 -> 5,000 (log-log slope): compiled / floor")
        for op in OPS:
            c, f = ops[op]["compiled"], ops[op]["floor"]
            cs = slope(c["1000"], c["5000"], 1000, 5000)
            fs = slope(f["1000"], f["5000"], 1000, 5000) if "1000" in f and "5000" in f else float("nan")
            rep("  %-14s %6.2f / %6.2f" % (op, cs, fs))
    rep()


def evaluate(line, area):
    ops = area["ops"]
    for op in OPS:
        f = ops[op]["floor"]
        c = ops[op]["compiled"]
        if not f:
            continue
        worst = max((c[n] / f[n], int(n)) for n in f)
        line(worst[0] <= RATIO_TARGET, "PaneArea %s within %.1fx of its floor at every size: worst %.2f at %d "
             "panes" % (op, RATIO_TARGET, worst[0], worst[1]))
        if "1000" in f and "5000" in f:
            cs = slope(c["1000"], c["5000"], 1000, 5000)
            fs = slope(f["1000"], f["5000"], 1000, 5000)
            line(cs <= fs + 0.1, "PaneArea %s grows no steeper than its floor from 1,000 to 5,000 panes: slope %.2f "
                 "(floor %.2f)" % (op, cs, fs))


def worker_main(argv):
    parser = argparse.ArgumentParser(prog="python -m bench area")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--sizes")
    parser.add_argument("--samples", type=int)
    parser.add_argument("--no-floor", action="store_true")
    args = parser.parse_args(argv)
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    from bench import worker
    worker.WORKER_KIND = "real"
    sys.setrecursionlimit(max(sys.getrecursionlimit(), 20000))
    Melko, modules, app = worker.load("real")
    sizes = tuple(int(s) for s in args.sizes.split(",")) if args.sizes else (QUICK_SIZES if args.quick else SIZES)
    samples = args.samples or (3 if args.quick else 9)
    out = run(Melko, app, sizes, samples, not args.no_floor)
    json.dump(out, sys.stdout)
    sys.stdout.flush()


def main(argv):
    """python -m bench area: runs the worker in a process of its own and prints the table."""
    import subprocess

    from bench.runner import BOOT, ROOT, Report
    if argv[:1] == ["--worker"]:
        return worker_main(argv[1:])
    parser = argparse.ArgumentParser(prog="python -m bench area")
    parser.add_argument("--out")
    known, rest = parser.parse_known_args(argv)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    done = subprocess.run([sys.executable, "-c", BOOT, "bench.areaops", "--worker", *rest], cwd=ROOT, env=env,
                          stdout=subprocess.PIPE, text=True)
    if done.returncode:
        raise SystemExit("bench: the area worker failed (exit %d)" % done.returncode)
    area = json.loads(done.stdout)
    if known.out:
        with open(known.out, "w") as f:
            json.dump(area, f, indent=1)
    rep = Report()
    report(rep, area)
    verdicts = []

    def line(ok, text):
        verdicts.append(ok)
        rep("  %s  %s" % ("PASS" if ok else "MISS", text))

    evaluate(line, area)
    return 0


