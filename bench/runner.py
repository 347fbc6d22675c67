"""The `python -m bench` run: workers, import probes, tables, targets, plot.

Each binding gets its own worker process (bench.worker), in which compiled
and pure-Python modules run side by side; import time is sampled in one
fresh process per sample (bench.importprobe). This process only collects,
prints and writes docs/bench/: results.json, results.txt and tree-ops.png.
"""

import argparse
import datetime
import json
import math
import os
import platform
import subprocess
import sys
import time

from bench import floor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "docs", "bench")

# Starts a module of this package in a fresh interpreter (from the project
# root, so that `bench` is found).
BOOT = "import sys, importlib; importlib.import_module(sys.argv[1]).main(sys.argv[2:])"

FLOOR_TARGET = 1.5     # plain compiled call within this factor of the no-op floor
PURE_TARGET = 3.0      # compiled at least this much faster on binding-heavy calls
KEYWORD_TARGET = 0.5   # keyword call: compiled time at most this fraction of pure Python's
RESTORE_TARGET = 1.2   # shown restore: at most this factor of the direct build with the binding alone
IMPORT_TARGET = 2.0e6  # instructions of a first import, binding and psutil already imported
SLOPE_RANGE = (0.85, 1.15)  # log-log slope of lookup cost against panes
FLOOR_ROWS = ("find_leaf",)
HEAVY_ROWS = ("defaults", "set_float")
# Roots that the tree's own operations hand _refresh and that must cost its
# root check one binding call at most (bench.worker.refresh_root_checks).
COMMON_ROOTS = ("leaf held by the layout", "nested split: the tree's splitter", "take: the tree's splitter",
                "take: a promoted pane")
# Instruction counts (callgrind) taken in a full run: (binding, operations).
COUNTS = (("fake", ("import_panetree", "import_infoline", "noop", "find_leaf", "keywords", "refresh",
                    "count_error")),
          ("real", ("import_panetree", "import_infoline", "refresh")))
REAL_ITERATIONS = {"refresh": 2000, "noop": 20000, "find_leaf": 20000, "keywords": 20000, "count_error": 5000}


def run_module(module, *args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    command = [sys.executable, "-c", BOOT, module, *args]
    done = subprocess.run(command, cwd=ROOT, env=env, stdout=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise SystemExit("bench: %s %s failed (exit %d)" % (module, " ".join(args), done.returncode))
    return json.loads(done.stdout)


def compile_pure(pyc_dir):
    """Bytecode of the pure-Python modules, for the import probes."""
    import py_compile

    from bench import importprobe
    os.makedirs(pyc_dir, exist_ok=True)
    for name in importprobe.PURE:
        source = os.path.join(ROOT, *name.split(".")) + ".py"
        py_compile.compile(source, cfile=importprobe.pyc_path(pyc_dir, name), doraise=True)


def import_times(binding, samples, pyc_dir):
    runs = [run_module("bench.importprobe", binding, "pure-first" if i % 2 else "compiled-first", pyc_dir)
            for i in range(samples)]
    out = {}
    for name in runs[0]:
        out[name] = {part: sorted(r[name][part] for r in runs)[len(runs) // 2] for part in ("load", "body")}
        out[name]["total"] = sorted(r[name]["load"] + r[name]["body"] for r in runs)[len(runs) // 2]
    return out


def build_identity():
    """What was measured: the installed compiled modules and the commit."""
    import hashlib
    import importlib.util
    ident = {}
    spec = importlib.util.find_spec("Orvex_Window")
    folder = os.path.dirname(spec.origin) if spec and spec.origin else None
    for short in ("panetree", "infoline", "panearea"):
        files = [f for f in os.listdir(folder) if f.startswith(short + ".") and f.endswith(".so")] if folder else []
        if files:
            path = os.path.join(folder, files[0])
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()[:12]
            stamp = datetime.datetime.fromtimestamp(os.path.getmtime(path)).strftime("%Y-%m-%d %H:%M:%S")
            ident[short] = "%s (sha256 %s, installed %s)" % (files[0], digest, stamp)
    try:
        head = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%h %s"], capture_output=True, text=True)
        dirty = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--", "frame", "panetree", "infoline",
                                "panearea"],
                               capture_output=True, text=True)
        ident["commit"] = head.stdout.strip() + (" (C++ sources modified)" if dirty.stdout.strip() else "")
    except OSError:
        pass
    return ident


# --- report -------------------------------------------------------------------------

class Report:
    def __init__(self):
        self.lines = []

    def __call__(self, text=""):
        print(text, flush=True)
        self.lines.append(text)


def fmt_ns(ns):
    if ns is None:
        return "-"
    if abs(ns) >= 1e6:
        return "%.2f ms" % (ns / 1e6)
    if abs(ns) >= 1e4:
        return "%.1f us" % (ns / 1e3)
    return "%.1f ns" % ns


def ratio(a, b):
    return a / b if b and b > 0 else float("nan")


def net_rows(calls):
    """Per row and implementation: ns per call minus the empty-loop cost
    (sampled with the row, or measured once for older result files)."""
    out = {}
    for key, row in calls["rows"].items():
        loop = row.get("loop", calls["loop_ns"])
        out[key] = {k: (v - loop if k not in ("label", "loop") else v) for k, v in row.items()}
    return out


def slope(points):
    """Least-squares slope of log(cost) against log(panes)."""
    xs = [math.log(n) for n, _ in points]
    ys = [math.log(max(v, 1e-9)) for _, v in points]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    den = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / den if den else float("nan")


def print_calls(rep, binding, calls):
    net = net_rows(calls)
    loops = [row.get("loop", calls["loop_ns"]) for row in calls["rows"].values()]
    rep("Call overhead, %s binding: net ns per call (the empty timeit loop, %.1f-%.1f ns, subtracted)" % (
        binding, min(loops), max(loops)))
    rep("  %-38s %9s %9s %9s %9s %8s %8s %8s" % (
        "call", "compiled", "pure", "floor", "vc-floor", "c/floor", "c/vc", "pure/c"))
    for key, row in net.items():
        rep("  %-38s %9.1f %9.1f %9.1f %9.1f %8.2f %8.2f %8.2f" % (
            row["label"], row["compiled"], row["pure"], row["floor"], row["vfloor"],
            ratio(row["compiled"], row["floor"]), ratio(row["compiled"], row["vfloor"]),
            ratio(row["pure"], row["compiled"])))
    rep("  floor: %s (METH_FASTCALL|METH_KEYWORDS, bench/floor/floor.c), same arguments;" % calls["floor_kind"])
    rep("         for the count-error row Base.refuse, which raises TypeError with a formatted message.")
    rep("  vc-floor: VectorcallNoop in a subclass of the compiled class: the compiled methods' own call")
    rep("         path (vectorcall + method-descriptor binding) with nothing behind it.")
    rep()


def print_trees(rep, binding, trees):
    ops = trees["ops"]
    sizes = sorted(int(n) for n in ops["lookup"]["compiled"])
    rep("Tree operations, %s binding: per operation, target = last pane in search order" % binding)
    rep("  %6s %5s | %10s %10s %6s | %10s %10s %6s | %10s %10s %6s" % (
        "panes", "depth", "split c", "split py", "py/c", "take c", "take py", "py/c", "lookup c", "lookup py",
        "py/c"))
    for n in sizes:
        cells = []
        for op in ("split", "take", "lookup"):
            c, p = ops[op]["compiled"][str(n)], ops[op]["pure"][str(n)]
            cells.append("%10s %10s %6.2f" % (fmt_ns(c), fmt_ns(p), ratio(p, c)))
        rep("  %6d %5d | %s" % (n, trees["depths"][str(n)], " | ".join(cells)))
    if "floor" in ops["lookup"]:
        floor_sizes = sorted(int(n) for n in ops["lookup"]["floor"])
        rep("  against the floor: the operation's binding calls replayed from a recording, nothing in between")
        rep("  %6s | %-28s | %-28s | %-28s" % ("panes", "split: calls, floor, c/f py/f", "take", "lookup"))
        for n in floor_sizes:
            cells = []
            for op in ("split", "take", "lookup"):
                f = ops[op]["floor"][str(n)]
                cells.append("%5d %10s %5.2f %5.2f" % (
                    trees["floor_calls"][op][str(n)], fmt_ns(f), ratio(ops[op]["compiled"][str(n)], f),
                    ratio(ops[op]["pure"][str(n)], f)))
            rep("  %6d | %s" % (n, " | ".join(cells)))
    big = [n for n in sizes if n >= 100]
    if len(big) >= 2:
        for impl in ("compiled", "pure"):
            points = [(n, ops["lookup"][impl][str(n)]) for n in big]
            per_pane = ", ".join("%s/pane at %d" % (fmt_ns(v / n), n) for n, v in points)
            rep("  lookup %-8s slope %.2f (log-log, %d..%d panes); %s" % (
                impl, slope(points), big[0], big[-1], per_pane))
    rep()


def print_states(rep, results):
    bindings = [b for b in ("fake", "real") if "states" in results.get(b, {})]
    if not bindings:
        return
    rep("Saved layouts (PaneArea, compiled only): balanced tree; restore into the same area (every pane re-used)")
    rep("and into a fresh one (every pane from the factory); shown: offscreen, Qt's layout passes included,")
    rep("beside the direct build of the same tree with the binding alone")
    rep("  %-7s %6s | %12s %12s %12s | %12s %12s %12s %7s" % (
        "binding", "panes", "saveState", "restore", "fresh", "shown", "shown fresh", "direct", "/direct"))
    for binding in bindings:
        states = results[binding]["states"]
        for n in sorted(int(k) for k in states["save"]):
            get = lambda op: states.get(op, {}).get(str(n))  # noqa: E731
            worst = max(get("shown") or 0, get("shown-fresh") or 0)
            rep("  %-7s %6d | %12s %12s %12s | %12s %12s %12s %7s" % (
                binding, n, fmt_ns(get("save")), fmt_ns(get("restore")), fmt_ns(get("fresh")), fmt_ns(get("shown")),
                fmt_ns(get("shown-fresh")), fmt_ns(get("direct")),
                "%.2fx" % ratio(worst, get("direct")) if get("direct") else "-"))
    rep()


def evaluate(rep, results, counts):
    rep("Targets")
    verdicts = []

    def line(ok, text):
        verdicts.append(ok)
        rep("  %s  %s" % ("PASS" if ok else "MISS", text))

    for binding in ("fake", "real"):
        for op in ("import_panetree", "import_infoline"):
            row = counts.get(binding, {}).get(op)
            if row:
                line(row["compiled"] <= IMPORT_TARGET, "first import at most %.1fM instructions (%s binding): %s "
                     "%.2fM (pure Python %.2fM)" % (IMPORT_TARGET / 1e6, binding, op[len("import_"):],
                                                     row["compiled"] / 1e6, row["pure"] / 1e6))
    for binding in ("fake", "real"):
        checks = results.get(binding, {}).get("root_checks", {}).get("compiled")
        if checks:
            worst = max(checks[k] for k in COMMON_ROOTS)
            line(worst <= 1, "root check of _refresh at most one binding call for the tree's own roots (%s "
                 "binding): %s" % (binding, ", ".join("%s %d" % (k, v) for k, v in checks.items())))
    if "real" in results:
        row = net_rows(results["real"]["calls"])["refresh"]
        r = ratio(row["compiled"], row["pure"])
        extra = ""
        refresh = counts.get("real", {}).get("refresh")
        if refresh:
            extra = "; instructions %d vs %d, %.2f" % (refresh["compiled"], refresh["pure"],
                                                       ratio(refresh["compiled"], refresh["pure"]))
        line(r <= 1.0, "_refresh no slower than pure Python (real binding): compiled/pure %.2f (%.0f vs %.0f ns%s)" % (
            r, row["compiled"], row["pure"], extra))
    fake = results["fake"]
    net = net_rows(fake["calls"])
    row = net["keywords"]
    r = ratio(row["compiled"], row["pure"])
    line(r <= KEYWORD_TARGET, "keyword call within %.1fx of pure Python: %s  %.2fx  (%.1f vs %.1f ns)" % (
        KEYWORD_TARGET, row["label"], r, row["compiled"], row["pure"]))
    for key in FLOOR_ROWS:
        row = net[key]
        r = ratio(row["compiled"], row["floor"])
        line(r <= FLOOR_TARGET, "plain call within %.1fx of the no-op floor: %s  %.2fx  (%.1f vs %.1f ns; "
             "vc-floor %.2fx)" % (FLOOR_TARGET, row["label"], r, row["compiled"], row["floor"],
                                  ratio(row["compiled"], row["vfloor"])))
    for binding in ("fake", "real"):
        if binding in results:
            row = net_rows(results[binding]["calls"])["count_error"]
            r = ratio(row["compiled"], row["pure"])
            line(r <= 1.0, "count error no slower than pure Python (%s binding): compiled/pure %.2f (%.0f vs %.0f ns)" % (
                binding, r, row["compiled"], row["pure"]))
    for key in HEAVY_ROWS:
        row = net[key]
        r = ratio(row["pure"], row["compiled"])
        line(r >= PURE_TARGET, "at least %.0fx faster than pure Python: %s  %.2fx  (%.1f vs %.1f ns)" % (
            PURE_TARGET, row["label"], r, row["compiled"], row["pure"]))
    ops = fake["trees"]["ops"]
    for op in ("split", "take", "lookup"):
        worst = max((ratio(ops[op]["compiled"][n], ops[op]["pure"][n]), int(n)) for n in ops[op]["compiled"])
        line(worst[0] <= 1.0, "%s no slower than pure Python at every size (fake binding): worst compiled/pure "
             "%.2f at %d panes" % (op, worst[0], worst[1]))
    for binding in ("fake", "real"):
        if binding not in results:
            continue
        lookups = results[binding]["trees"]["ops"]["lookup"]["compiled"]
        points = [(int(n), v) for n, v in lookups.items() if int(n) >= 100]
        if len(points) < 2:
            continue
        s = slope(points)
        line(SLOPE_RANGE[0] <= s <= SLOPE_RANGE[1], "lookup grows linearly with tree size (%s binding): "
             "log-log slope %.2f over %d..%d panes (accepted %.2f..%.2f)" % (
                 binding, s, min(n for n, _ in points), max(n for n, _ in points), *SLOPE_RANGE))
    states = results.get("real", {}).get("states", {})
    for n in ("1000", "5000"):
        direct = states.get("direct", {}).get(n)
        if direct:
            worst = max(states["shown"][n], states["shown-fresh"][n])
            line(worst <= RESTORE_TARGET * direct, "shown restore within %.1fx of the direct build at %s panes: "
                 "%.2fx (%s vs %s)" % (RESTORE_TARGET, n, ratio(worst, direct), fmt_ns(worst), fmt_ns(direct)))
    if "area" in results.get("real", {}):
        from bench import areaops
        areaops.evaluate(line, results["real"]["area"])
    if "drag" in results.get("real", {}):
        from bench import areadrag
        areadrag.evaluate(line, results["real"]["drag"])
    rep("  %d of %d targets met" % (sum(verdicts), len(verdicts)))
    return verdicts


def instruction_counts(bindings):
    """{binding: {op: {"compiled": n, "pure": n}}}: instructions per operation
    counted by callgrind (bench.instructions); empty without valgrind."""
    import shutil

    from bench import instructions
    if not shutil.which("valgrind"):
        print("bench: valgrind is not installed: no instruction counts", file=sys.stderr)
        return {}
    compile_pure(os.path.join(ROOT, "build", "bench-pyc"))
    out = {}
    for binding, ops in COUNTS:
        if binding not in bindings:
            continue
        out[binding] = {}
        for op in ops:
            k = instructions.ITERATIONS.get(op, 50000)
            if binding == "real":
                k = REAL_ITERATIONS.get(op, k)
            print("bench: instructions, %s binding, %s ..." % (binding, op), file=sys.stderr, flush=True)
            row = {impl: instructions.per_operation(binding, impl, op, 100, k) for impl in ("compiled", "pure")}
            if op == "noop":
                row = {"compiled": row["compiled"], "pure": row["compiled"]}
            out[binding][op] = row
    return out


def print_counts(rep, counts):
    if not counts:
        return
    rep("Instructions per operation (callgrind; the loop included, about 100 per iteration)")
    rep("  %-8s %-16s %12s %12s %8s" % ("binding", "operation", "compiled", "pure", "c/pure"))
    for binding, ops in counts.items():
        for op, row in ops.items():
            rep("  %-8s %-16s %12.0f %12.0f %8.2f" % (binding, op, row["compiled"], row["pure"],
                                                      ratio(row["compiled"], row["pure"])))
    rep("  import_*: the first import of the module, binding, psutil and typing already imported (one run")
    rep("  with the import minus one without; pure = the module's bytecode run, as for the import times).")
    rep()


def print_root_checks(rep, results):
    rep("Root check of _refresh: binding calls it makes, for the roots the tree's operations hand it")
    for binding, res in results.items():
        checks = res.get("root_checks")
        if checks:
            rep("  %s binding: %s" % (binding, ", ".join(
                "%s %d (pure %d)" % (k, v, checks["pure"][k]) for k, v in checks["compiled"].items())))
    rep()


def print_imports(rep, imports, samples):
    rep("Module import, binding already imported: median of %d fresh processes per binding" % samples)
    rep("  %-17s | %10s %10s %10s | %10s %10s %10s | %9s" % (
        "module", "c load", "c body", "c total", "py load", "py body", "py total", "body py/c"))
    for binding, times in imports.items():
        for short in ("panetree", "infoline"):
            c = times["Orvex_Window." + short]
            p = times["bench.pure." + short]
            rep("  %-17s | %10s %10s %10s | %10s %10s %10s | %9.2f" % (
                "%s, %s" % (short, binding), fmt_ns(c["load"]), fmt_ns(c["body"]), fmt_ns(c["total"]),
                fmt_ns(p["load"]), fmt_ns(p["body"]), fmt_ns(p["total"]), ratio(p["body"], c["body"])))
    rep("  load: compiled = dlopen + PyInit + create slot; pure = module object + unmarshalling its bytecode.")
    rep("  body: the module body (exec slot / executing the bytecode): imports found in sys.modules, classes.")
    rep("  With the real binding PySide6 replaces builtins.__import__: each import statement that Python code")
    rep("  runs makes it read the importing module's source (inspect.getsource) to look for PySide6 features;")
    rep("  the pure modules' bodies pay that, the compiled ones (C-level imports) do not.")
    rep()


def plot(results, path):
    try:
        import matplotlib
    except ImportError:
        print("bench: matplotlib is not installed: no plot (pip install matplotlib)", file=sys.stderr)
        return False
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    bindings = [b for b in ("fake", "real") if b in results]
    floored = [b for b in bindings if "floor" in results[b]["trees"]["ops"]["lookup"]]
    panels = len(bindings) + 1 + len(floored)
    columns = 2 if panels > 2 else panels
    rows = (panels + columns - 1) // columns
    fig, axes = plt.subplots(rows, columns, figsize=(6.0 * columns, 4.8 * rows), squeeze=False)
    axes = [ax for row in axes for ax in row]
    for ax in axes[panels:]:
        ax.axis("off")
    colours = {"split": "tab:blue", "take": "tab:red", "lookup": "tab:green"}
    for ax, binding in zip(axes, bindings):
        ops = results[binding]["trees"]["ops"]
        for op in ("split", "take", "lookup"):
            for impl, style, marker in (("compiled", "-", "o"), ("pure", "--", "s"), ("floor", ":", "x")):
                if impl not in ops[op]:
                    continue
                points = sorted((int(n), v / 1e3) for n, v in ops[op][impl].items())
                label = {"compiled": "compiled", "pure": "pure Python", "floor": "floor (replayed calls)"}[impl]
                ax.plot([n for n, _ in points], [v for _, v in points], style, marker=marker, markersize=4,
                        color=colours[op], label="%s, %s" % (op, label))
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_xlabel("panes in the tree")
        ax.set_ylabel("microseconds per operation")
        ax.set_title("%s binding" % ("cheap fake" if binding == "fake" else "real PySide6"))
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=7)
    ax = axes[len(bindings)]
    for binding, style in zip(bindings, ("-", ":")):
        ops = results[binding]["trees"]["ops"]
        for op in ("split", "take", "lookup"):
            points = sorted((int(n), ops[op]["pure"][n] / ops[op]["compiled"][n]) for n in ops[op]["compiled"])
            ax.plot([n for n, _ in points], [v for _, v in points], style, marker="o", markersize=4,
                    color=colours[op], label="%s, %s binding" % (op, binding))
    ax.axhline(1.0, color="black", linewidth=0.8)
    ax.set_xscale("log")
    ax.set_xlabel("panes in the tree")
    ax.set_ylabel("pure Python time / compiled time")
    ax.set_title("speed-up of the compiled module (above 1: faster)")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(fontsize=7)
    for ax, binding in zip(axes[len(bindings) + 1:], floored):
        ops = results[binding]["trees"]["ops"]
        for op in ("split", "take", "lookup"):
            for impl, style in (("compiled", "-"), ("pure", "--")):
                points = sorted((int(n), ops[op][impl][n] / ops[op]["floor"][n]) for n in ops[op]["floor"])
                ax.plot([n for n, _ in points], [v for _, v in points], style, marker="o", markersize=4,
                        color=colours[op], label="%s, %s" % (op, "compiled" if impl == "compiled" else "pure Python"))
        ax.axhline(1.0, color="black", linewidth=0.8)
        ax.set_xscale("log")
        ax.set_xlabel("panes in the tree")
        ax.set_ylabel("time / floor")
        ax.set_title("against the floor, %s binding (1 = the binding calls alone)" % binding)
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=7)
    fig.suptitle("PaneTree operations: compiled vs pure Python (median per operation)")
    fig.tight_layout()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fig.savefig(path, dpi=110)
    plt.close(fig)
    return True


def main(argv):
    parser = argparse.ArgumentParser(prog="python -m bench")
    parser.add_argument("--quick", action="store_true", help="fewer samples and sizes: a smoke run (~30 s)")
    parser.add_argument("--no-plot", action="store_true")
    parser.add_argument("--only", choices=("fake", "real"), help="run one binding only")
    parser.add_argument("--no-count", action="store_true", help="skip the instruction counts (callgrind)")
    parser.add_argument("--out", default=OUT_DIR, help="folder for results.json, results.txt, tree-ops.png")
    args = parser.parse_args(argv)

    started = time.time()
    floor.build()
    identity = build_identity()
    extra = ["--quick"] if args.quick else []
    results = {}
    for binding in ("fake", "real"):
        if args.only and binding != args.only:
            continue
        print("bench: %s binding ..." % binding, file=sys.stderr, flush=True)
        results[binding] = run_module("bench.worker", binding, *extra)
    if "real" in results:
        # PaneArea on large trees: a worker of its own (its trees are big).
        print("bench: PaneArea operations on large trees ...", file=sys.stderr, flush=True)
        results["real"]["area"] = run_module("bench.areaops", "--worker", *(["--quick"] if args.quick else []))
        print("bench: drags of panes ...", file=sys.stderr, flush=True)
        results["real"]["drag"] = run_module("bench.areadrag", "--worker", *(["--quick"] if args.quick else []))
    samples = 5 if args.quick else 21
    pyc_dir = os.path.join(ROOT, "build", "bench-pyc")
    compile_pure(pyc_dir)
    imports = {}
    for binding in results:
        print("bench: import time, %s binding, %d processes ..." % (binding, samples), file=sys.stderr, flush=True)
        imports[binding] = import_times(binding, samples, pyc_dir)
    counts = {} if args.quick or args.no_count else instruction_counts(results)
    after = build_identity()
    if any(after.get(k) != identity.get(k) for k in ("panetree", "infoline", "panearea")):
        identity["WARNING"] = "the installed compiled modules changed during the run: run it again"

    rep = Report()
    rep("Orvex_Window benchmarks: compiled modules vs the pure-Python equivalent (bench/pure)")
    rep("Python %s on %s, %d CPUs; %s%s" % (
        platform.python_version(), platform.machine(), os.cpu_count() or 0,
        datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), ", QUICK run" if args.quick else ""))
    for key, value in identity.items():
        rep("%-9s %s" % (key + ":", value))
    rep("All figures are medians of interleaved samples (compiled, pure, floor taken in turn).")
    rep()
    for binding, res in results.items():
        print_calls(rep, binding, res["calls"])
    rep("MemoryStatus tick (timerEvent called directly; psutil dominates):")
    for binding, res in results.items():
        t = res["calls"]["tick"]
        rep("  %s binding: compiled %s, pure %s, pure/c %.2f" % (
            binding, fmt_ns(t["compiled"]), fmt_ns(t["pure"]), ratio(t["pure"], t["compiled"])))
    rep()
    for binding, res in results.items():
        print_trees(rep, binding, res["trees"])
    print_states(rep, results)
    if "area" in results.get("real", {}):
        from bench import areaops
        areaops.report(rep, results["real"]["area"])
    if "drag" in results.get("real", {}):
        from bench import areadrag
        areadrag.report(rep, results["real"]["drag"])
    print_imports(rep, imports, samples)
    print_root_checks(rep, results)
    print_counts(rep, counts)
    verdicts = evaluate(rep, results, counts) if "fake" in results else []
    rep()
    rep("Run took %.0f s." % (time.time() - started))

    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "results.json"), "w") as f:
        json.dump({"results": results, "imports": imports, "counts": counts, "identity": identity,
                   "quick": args.quick}, f, indent=1)
    with open(os.path.join(args.out, "results.txt"), "w") as f:
        f.write("\n".join(rep.lines) + "\n")
    if not args.no_plot and plot(results, os.path.join(args.out, "tree-ops.png")):
        print("bench: wrote %s" % os.path.join(os.path.relpath(args.out, ROOT), "tree-ops.png"), file=sys.stderr)
    return 0
