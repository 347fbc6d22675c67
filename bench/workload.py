"""A single operation in a loop, for profilers.

    python -m bench workload BINDING IMPL OP [--size N] [--iterations K]

BINDING is fake or real, IMPL compiled or pure, OP one of
find_leaf, refresh, set_int, set_float, keywords, defaults, count_error,
tick, noop (the floor), lookup, pair (a split and the take that undoes it),
split and take (each also runs the other, untimed, to restore the tree;
the time printed is that of the named operation only), import_panetree and
import_infoline (the first import of the module, with the binding and
everything else it imports already imported; K is 0 or 1; the pure module's
bytecode comes from build/bench-pyc, as for the import probes). Everything is set up first; then the
operation runs K times and nothing else happens, so that under
``perf stat`` or ``valgrind --tool=callgrind`` the set-up is a constant that
a run with ``--iterations 0`` measures. Prints the wall time per operation.
"""

import argparse
import gc
import sys
import time


def main(argv):
    parser = argparse.ArgumentParser(prog="python -m bench workload")
    parser.add_argument("binding", choices=("fake", "real"))
    parser.add_argument("impl", choices=("compiled", "pure"))
    parser.add_argument("op")
    parser.add_argument("--size", type=int, default=100)
    parser.add_argument("--iterations", type=int, default=100000)
    args = parser.parse_args(argv)

    if args.op.startswith("import_"):
        return import_once(args)

    from bench import worker
    worker.WORKER_KIND = args.binding
    sys.setrecursionlimit(max(sys.getrecursionlimit(), 5000))
    Melko, modules, app = worker.load(args.binding)
    panetree, infoline = modules[args.impl]
    k = args.iterations

    if args.op in ("split", "take", "lookup", "pair"):
        case = worker.TreeCase(Melko, panetree, args.size, 0)
        if args.op == "pair":
            tree, target, sibling = case.tree, case.target, case.sibling

            def run():
                for _ in range(k):
                    tree.splitRight(target, sibling)
                    tree.take(sibling)
        else:
            timed = getattr(case, args.op)
            run = lambda: timed(k) if k else 0  # noqa: E731
    else:
        tree = panetree.PaneTree(Melko.QWidget())
        item = infoline.TimeInfolineItem()
        base = infoline.InfolineItem()
        memory = infoline.MemoryStatus()
        leaf, x = Melko.QWidget(), Melko.QWidget()
        floor_object = worker.floor_classes(Melko, modules)[0]
        body = {
            "find_leaf": "for _ in r: tree._findParentSplitter(leaf, x)",
            "refresh": "for _ in r: tree._refresh()",
            "set_int": "for _ in r: item.setInterval(250)",
            "set_float": "for _ in r: item.setInterval(250.9)",
            "keywords": "for _ in r: tree._findParentSplitter(node=leaf, target=x)",
            "defaults": "for _ in r: base.__init__()",
            "count_error": "for _ in r:\n try: tree._refresh(x)\n except TypeError: pass",
            "tick": "for _ in r: memory.timerEvent(None)",
            "noop": "for _ in r: fo.noop(leaf, x)",
        }[args.op]
        code = compile("def run(r, tree, item, base, memory, leaf, x, fo):\n %s\n" % body.replace("\n", "\n "),
                       "<workload>", "exec")
        ns = {}
        exec(code, ns)
        loop = ns["run"]
        run = lambda: loop(range(k), tree, item, base, memory, leaf, x, floor_object)  # noqa: E731

    t0 = time.perf_counter()
    result = run()
    elapsed = time.perf_counter() - t0
    if args.op in ("split", "take", "lookup") and k:
        per_op = result  # the named operation alone, as TreeCase timed it
    else:
        per_op = elapsed / k * 1e9 if k else 0.0
    # Printed with 0 iterations too, so that both runs of `bench count` do
    # the same work apart from the loop.
    print("%s %s %s: %.1f ns per operation" % (args.binding, args.impl, args.op, per_op))
    del app


def import_once(args):
    """Imports one widget module (or, with 0 iterations, only what it needs)."""
    import os

    from bench import importprobe
    importprobe.prepare(args.binding)
    name = ("Orvex_Window." if args.impl == "compiled" else "bench.pure.") + args.op[len("import_"):]
    modules_dir = os.environ.get("BENCH_ORVEX_MODULES")
    if modules_dir:
        import Orvex_Window
        Orvex_Window.__path__.insert(0, os.path.abspath(modules_dir))
    pyc_dir = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build", "bench-pyc")
    # Both runs start the import with no garbage pending, and neither pays
    # for finalising what the other did not import.
    gc.collect()
    t0 = time.perf_counter()
    if args.iterations:
        importprobe.import_module(name, pyc_dir)
    elapsed = time.perf_counter() - t0
    print("%s %s %s: %.1f ns" % (args.binding, args.impl, args.op, elapsed * 1e9), flush=True)
    os._exit(0)
