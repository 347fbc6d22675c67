"""Instructions per operation, counted by valgrind's callgrind.

    python -m bench count [--binding fake|real] [--size N] [OP ...]
    python -m bench count --profile OP [--impl compiled|pure] [--binding ...]

Wall-clock figures move with whatever else the machine is doing; executed
instructions do not. For each operation and implementation this runs
``python -m bench workload`` twice under ``valgrind --tool=callgrind``, with
0 and with K iterations, and prints (count(K) - count(0)) / K: the
instructions of one operation, set-up excluded. (``perf stat`` would be
quicker, but this machine's perf has no hardware counters.)

With --profile, the two runs' profiles are compared function by function
(callgrind_annotate, self cost): the table shows where the instructions of
one operation go. The compiled modules are then taken from the build tree
(build/<wheel tag>/, unstripped, same build as the installed ones after
`pip install .`) so that their functions have names.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

DEFAULT_OPS = ("noop", "find_leaf", "keywords", "refresh", "set_int", "set_float", "defaults", "count_error",
               "lookup", "pair", "import_panetree", "import_infoline")
ITERATIONS = {"lookup": 200, "pair": 100, "split": 2000, "take": 2000, "tick": 500, "count_error": 20000,
              "import_panetree": 1, "import_infoline": 1}


def unstripped_build():
    build = os.path.join(ROOT, "build")
    for entry in sorted(os.listdir(build)) if os.path.isdir(build) else ():
        folder = os.path.join(build, entry)
        if any(f.startswith("panetree.") and f.endswith(".so") for f in os.listdir(folder)):
            return folder
    return None


def count(binding, impl, op, size, iterations, keep=None, env=None):
    """Instructions of a whole workload run; `keep` names a file to keep the
    callgrind profile in."""
    with tempfile.TemporaryDirectory() as tmp:
        out = keep or os.path.join(tmp, "callgrind.out")
        command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, sys.executable, "-m", "bench",
                   "workload", binding, impl, op, "--size", str(size), "--iterations", str(iterations)]
        # A fixed hash seed: with random ones the start-up alone differs by
        # millions of instructions from run to run.
        env = dict(env if env is not None else os.environ, PYTHONHASHSEED="0")
        done = subprocess.run(command, cwd=ROOT, capture_output=True, text=True, env=env)
        if done.returncode != 0:
            raise RuntimeError("callgrind failed:\n" + done.stderr[-3000:])
        with open(out) as f:
            for line in f:
                if line.startswith(("summary:", "totals:")):
                    return int(line.split()[1])
    raise RuntimeError("no instruction count in " + out)


def self_costs(path):
    """{function: self instructions} from a callgrind profile."""
    done = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", path],
                          capture_output=True, text=True, check=True)
    costs = {}
    for line in done.stdout.splitlines():
        match = re.match(r"\s*([\d,]+)\s+(?:\(\s*[\d.]+%\)\s+)?(\S.*)$", line)
        if not match or "PROGRAM TOTALS" in line:
            continue
        name = match.group(2).split(" [")[0]
        name = re.sub(r"^.*/Python-3\.\d+\.\d+/", "", name)  # shorten the interpreter's build paths
        costs[name] = costs.get(name, 0) + int(match.group(1).replace(",", ""))
    return costs


def profile(binding, impl, op, size):
    env = dict(os.environ)
    build = unstripped_build()
    if build and impl == "compiled" and "BENCH_ORVEX_MODULES" not in env:
        env["BENCH_ORVEX_MODULES"] = build
    k = ITERATIONS.get(op, 50000)
    with tempfile.TemporaryDirectory() as tmp:
        paths = [os.path.join(tmp, "k.out"), os.path.join(tmp, "zero.out")]
        total_k = count(binding, impl, op, size, k, keep=paths[0], env=env)
        total_0 = count(binding, impl, op, size, 0, keep=paths[1], env=env)
        with_k, without = self_costs(paths[0]), self_costs(paths[1])
    print("%s binding, %s %s: %.0f instructions per operation; by function (self cost per operation):" % (
        binding, impl, op, (total_k - total_0) / k))
    rows = sorted(((with_k.get(f, 0) - without.get(f, 0)) / k, f) for f in set(with_k) | set(without))
    for per_op, name in reversed(rows):
        if per_op >= 2:
            print("  %8.0f  %s" % (per_op, name))


def per_operation(binding, impl, op, size, iterations):
    return (count(binding, impl, op, size, iterations) - count(binding, impl, op, size, 0)) / iterations


def main(argv):
    parser = argparse.ArgumentParser(prog="python -m bench count")
    parser.add_argument("ops", nargs="*", default=DEFAULT_OPS)
    parser.add_argument("--binding", default="fake", choices=("fake", "real"))
    parser.add_argument("--size", type=int, default=100)
    parser.add_argument("--profile", action="store_true", help="per-function breakdown of one operation")
    parser.add_argument("--impl", default="compiled", choices=("compiled", "pure"))
    args = parser.parse_args(argv)
    if any(op.startswith("import_") for op in args.ops):
        from bench.runner import compile_pure
        compile_pure(os.path.join(ROOT, "build", "bench-pyc"))
    if args.profile:
        for op in args.ops:
            profile(args.binding, args.impl, op, args.size)
        return
    print("instructions per operation, %s binding (trees of %d panes)" % (args.binding, args.size))
    print("%-12s %12s %12s %8s" % ("operation", "compiled", "pure", "pure/c"))
    for op in args.ops:
        k = ITERATIONS.get(op, 50000)
        c = per_operation(args.binding, "compiled", op, args.size, k)
        p = per_operation(args.binding, "pure", op, args.size, k) if op != "noop" else c
        print("%-12s %12.0f %12.0f %8.2f" % (op, c, p, p / c if c else float("nan")), flush=True)
