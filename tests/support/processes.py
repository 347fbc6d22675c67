"""Processes: one pytest per test folder, and fresh interpreters for tests.

A compiled module's body runs once per process, so every folder of tests/
that holds test modules (``fake``, ``real``, ``robust/fake`` ...) runs in a
pytest process of its own, two or more at a time. ``run_folders`` is the one place that knows this:
tests/conftest.py calls it for every pytest run, and ./dev test and
./dev sanitize are plain pytest runs.
"""

import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor, as_completed
from pathlib import Path

TESTS = Path(__file__).resolve().parents[1]
ROOT = TESTS.parent
# Slower under the sanitizers: ./dev sanitize raises this.
TIME_SCALE = float(os.environ.get("ROBUST_TIME_SCALE", "1") or 1)


def process_folders():
    """The folders that hold test modules, each run in a process of its own."""
    return sorted(folder for folder in TESTS.rglob("*")
                  if folder.is_dir() and folder.name != "support" and "__pycache__" not in folder.parts
                  and any(folder.glob("test_*.py")))


def select(paths):
    """{folder: [arguments]} for the path arguments of a run, or None when
    one of them lies outside every folder (pytest then runs as asked). A path
    inside a folder goes to that folder's run; a path above folders selects
    each of them whole."""
    folders = process_folders()
    selected = {}
    for arg in paths:
        path = Path(arg.split("::")[0]).resolve()
        inside = [f for f in folders if f == path or f in path.parents]
        below = [f for f in folders if path in f.parents]
        if inside:
            selected.setdefault(inside[0], []).append(arg)
        elif below:
            for folder in below:
                selected.setdefault(folder, []).append(str(folder))
        else:
            return None
    return selected


# Folders that take longest go first, so that two at a time end together.
SLOW_FIRST = ("packaging", "robust", "panearea", "demo")


def jobs():
    """How many folders run at once: ORVEX_TEST_JOBS, else the processors
    this process may use."""
    return max(1, int(os.environ.get("ORVEX_TEST_JOBS") or len(os.sched_getaffinity(0))))


def run_folders(config):
    """Runs a pytest that covers several folders as one pytest per folder,
    ``jobs()`` at a time (the folders share nothing but the installed
    package); prints each folder's output whole once it ends, then one
    summary of all. Answers the exit code, or None when the run covers one
    folder only (it then goes on in this process)."""
    invocation = config.invocation_params
    positional = [str(a) for a in config.option.file_or_dir or []]
    # config.args: the positional arguments, or what pytest takes without
    # them (testpaths from the root, else the working directory)
    selected = select([os.path.join(invocation.dir, p) for p in config.args])
    if selected is None or len(selected) <= 1:
        return None
    shared = list(invocation.args)
    for arg in positional:
        shared.remove(arg)
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    started = time.monotonic()

    def runOne(folder):
        # Arguments that name tests of other folders only select nothing here.
        args = selected[folder]
        begin = time.monotonic()
        proc = subprocess.run([sys.executable, "-m", "pytest", *shared, *args], cwd=invocation.dir, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return folder, proc, time.monotonic() - begin

    def slowness(folder):
        parts = folder.relative_to(TESTS).parts
        return next((i for i, name in enumerate(SLOW_FIRST) if name in parts), len(SLOW_FIRST)), str(folder)

    rows = []
    with ThreadPoolExecutor(jobs()) as pool:
        for future in as_completed([pool.submit(runOne, f) for f in sorted(selected, key=slowness)]):
            folder, proc, seconds = future.result()
            label = os.path.relpath(folder, invocation.dir)
            print("tests: pytest %s" % " ".join(shared + [label]), flush=True)
            sys.stdout.write(proc.stdout)
            lines = proc.stdout.strip().splitlines()
            outcome = lines[-1].strip("= ") if lines else "no output"
            # Exit 5 is "no tests collected": options such as -k may leave a
            # folder without tests.
            rows.append((label, proc.returncode, outcome, seconds))
    print("\ntests: %d folders, %d at a time, %.0f s in all" % (len(rows), jobs(), time.monotonic() - started))
    width = max(len(label) for label, *_ in rows)
    for label, rc, outcome, seconds in sorted(rows):
        status = "ok" if rc in (0, 5) else "FAILED (exit %d)" % rc
        print("  %-*s  %6.1f s  %s: %s" % (width, label, seconds, status, outcome))
    failed = [label for label, rc, *_ in sorted(rows) if rc not in (0, 5)]
    print("tests: %s" % ("FAILED: " + ", ".join(failed) if failed else "all passed"), flush=True)
    return 1 if failed else 0


def run_python(code, *options, args=(), paths=(), env=None, cwd=None, timeout=60, expect_crash=False):
    """Runs ``code`` in a fresh interpreter that imports as the tests do
    (tests/ first on its path, for ``support``; then ``paths``), offscreen,
    with faulthandler on; ``options`` go to the interpreter, ``args`` to the
    code (sys.argv[1:]). Answers the CompletedProcess: a crash shows as a
    negative return code or a report on stderr. Under ./dev sanitize, the
    sanitizer reports of a child that is expected to crash go to a folder
    of their own."""
    e = dict(os.environ)
    e.update(env or {})
    e.pop("PYTHONWARNINGS", None)
    expected_logs = e.get("ROBUST_EXPECTED_LOGS")
    if expect_crash and expected_logs:
        for var, prefix in (("ASAN_OPTIONS", "asan"), ("UBSAN_OPTIONS", "ubsan")):
            if var in e:
                e[var] += ":log_path=" + os.path.join(expected_logs, prefix)
    e["PYTHONPATH"] = os.pathsep.join([str(TESTS), *map(str, paths)] +
                                      ([e["PYTHONPATH"]] if e.get("PYTHONPATH") else []))
    e.setdefault("QT_QPA_PLATFORM", "offscreen")
    return subprocess.run([sys.executable, "-X", "faulthandler", *options, "-c", code, *args], env=e,
                          cwd=cwd, capture_output=True, text=True, timeout=timeout * TIME_SCALE)


def crashed(proc):
    return proc.returncode < 0 or "AddressSanitizer" in proc.stderr or \
        "runtime error:" in proc.stderr or "Fatal Python error" in proc.stderr


def describe(proc):
    return "exit %s\n--- stdout\n%s\n--- stderr\n%s" % (proc.returncode, proc.stdout[-4000:],
                                                        proc.stderr[-4000:])
