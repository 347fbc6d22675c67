"""Drags of panes in a PaneArea with chrome: the cost of one hover update
(a mouse move while a title bar is dragged: the place under the cursor, its
zone, the overlay moved) at 10, 100 and 1,000 panes, shown offscreen.

python -m bench drag [--quick]; ./dev bench runs it too. The target: a
hover update at 100 panes within HOVER_TARGET_MS, a small part of a 60 Hz
frame, and its growth from 100 to 1,000 panes well below linear (it walks
up from the widget under the cursor, as deep as the tree is).
"""

import argparse
import gc
import json
import math
import os
import sys
import time

SIZES = (10, 100, 1000)
QUICK_SIZES = (10, 100)
MOVES = 200
HOVER_TARGET_MS = 2.0
SLOPE_LIMIT = 0.5


def qtest(Melko):
    if Melko.QT_API == "pyqt6":
        from PyQt6.QtTest import QTest
    else:
        from PySide6.QtTest import QTest
    return QTest


def grid_state(n):
    """A balanced layout of n panes, "p0".."p{n-1}"."""
    def node(lo, hi, depth):
        if hi - lo == 1:
            return {"pane": "p%d" % lo}
        mid = (lo + hi) // 2
        return {"orientation": "horizontal" if depth % 2 == 0 else "vertical", "sizes": [5000, 5000],
                "children": [node(lo, mid, depth + 1), node(mid, hi, depth + 1)]}
    return {"version": 3, "tree": node(0, n, 0), "current": None, "maximized": None}


def hover(Melko, app, n, moves):
    from Melko import QtCore, QtWidgets
    from Orvex_Window.panearea import PaneArea

    def make(key):
        w = QtWidgets.QLabel(key)
        w.setObjectName(key)
        return w

    QTest = qtest(Melko)
    area = PaneArea(QtWidgets.QWidget())
    area.resize(1600, 1200)
    area.show()
    area.restoreState(grid_state(n), factory=make)
    for _ in range(3):
        app.processEvents()
    frame = area.panes()[0].parentWidget()
    left, none = QtCore.Qt.MouseButton.LeftButton, QtCore.Qt.KeyboardModifier.NoModifier
    QTest.mousePress(frame, left, none, QtCore.QPoint(20, frame._header.height() // 2))
    QTest.mouseMove(frame, frame.mapFrom(area, QtCore.QPoint(800, 600)))  # the drag starts
    # A path across the area: every move lands on some place, in some zone.
    points = [frame.mapFrom(area, QtCore.QPoint(int(40 + (1520 * i / moves)), int(60 + 1080 * ((i * 7) % moves) / moves)))
              for i in range(moves)]
    gc.disable()
    try:
        start = time.perf_counter_ns()
        for p in points:
            QTest.mouseMove(frame, p)
        elapsed = time.perf_counter_ns() - start
    finally:
        gc.enable()
    QTest.keyClick(frame, QtCore.Qt.Key.Key_Escape)
    QTest.mouseRelease(frame, left, none, points[-1])
    area.close()
    area.deleteLater()
    app.processEvents()
    return elapsed / moves


def worker_main(argv):
    parser = argparse.ArgumentParser(prog="python -m bench drag")
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args(argv)
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    from bench import worker
    worker.WORKER_KIND = "real"
    Melko, modules, app = worker.load("real")
    out = {}
    for n in (QUICK_SIZES if args.quick else SIZES):
        samples = sorted(hover(Melko, app, n, MOVES // (2 if args.quick else 1)) for _ in range(3))
        out[str(n)] = samples[1]
        print("bench: drag hover, %d panes: %.0f ns" % (n, samples[1]), file=sys.stderr, flush=True)
    json.dump(out, sys.stdout)
    sys.stdout.flush()


def report(rep, drag):
    rep("Drag hover updates in a PaneArea with chrome (PySide6, shown offscreen, 1600x1200; one mouse move")
    rep("  while a title bar is dragged: the place under the cursor, its zone, the overlay)")
    rep("  " + " | ".join("%d panes: %.0f us" % (int(n), v / 1e3) for n, v in sorted(drag.items(), key=lambda x: int(x[0]))))
    rep()


def evaluate(line, drag):
    if "100" in drag:
        line(drag["100"] <= HOVER_TARGET_MS * 1e6, "a drag hover update at 100 panes within %.1f ms: %.0f us" % (
            HOVER_TARGET_MS, drag["100"] / 1e3))
    if "100" in drag and "1000" in drag:
        s = math.log(drag["1000"] / drag["100"]) / math.log(10)
        line(s <= SLOPE_LIMIT, "drag hover grows well below linearly from 100 to 1,000 panes: log-log slope %.2f "
             "(at most %.1f)" % (s, SLOPE_LIMIT))


def main(argv):
    import subprocess

    from bench.runner import BOOT, ROOT, Report
    if argv[:1] == ["--worker"]:
        return worker_main(argv[1:])
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    done = subprocess.run([sys.executable, "-c", BOOT, "bench.areadrag", "--worker", *argv], cwd=ROOT, env=env,
                          stdout=subprocess.PIPE, text=True)
    if done.returncode:
        raise SystemExit("bench: the drag worker failed (exit %d)" % done.returncode)
    drag = json.loads(done.stdout)
    rep = Report()
    report(rep, drag)
    evaluate(lambda ok, text: rep("  %s  %s" % ("PASS" if ok else "MISS", text)), drag)
    return 0
