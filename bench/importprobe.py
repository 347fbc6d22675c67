"""One sample of module import time, in a fresh process.

    importprobe BINDING ORDER PYC_DIR

Run by the runner as a subprocess per sample. The binding (``real``: the
host's Melko over PySide6; ``fake``: bench.fakebinding) and every other
module that the widget modules import are imported first; then each widget
module is imported once, compiled and pure-Python (ORDER says which kind
goes first), and two parts are timed:

* load: for the compiled module, opening the shared library, PyInit and the
  create slot; for the pure one, making the module object and reading its
  bytecode from PYC_DIR (compiled there by the runner, so that the figure
  does not depend on PYTHONDONTWRITEBYTECODE or on a stale __pycache__);
* body: running the module body (the exec slot, or the bytecode).

Prints one JSON object {module: {"load": ns, "body": ns}}.
"""

import importlib.util
import json
import marshal
import os
import sys
import time

COMPILED = ("Orvex_Window.panetree", "Orvex_Window.infoline")
PURE = ("bench.pure.panetree", "bench.pure.infoline")


def pyc_path(pyc_dir, name):
    return os.path.join(pyc_dir, name + ".pyc")


def prepare(binding):
    """Imports the binding and everything the widget modules import."""
    if binding == "fake":
        from bench import fakebinding
        fakebinding.install()
    else:
        os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    import typing  # noqa: F401

    import psutil  # noqa: F401
    import Melko  # noqa: F401
    from Orvex import orvex  # noqa: F401

    import Orvex_Window  # noqa: F401
    import bench.pure  # noqa: F401


def import_module(name, pyc_dir, clock=time.perf_counter_ns):
    """Imports one widget module; answers (t0, t1, t2): start, loaded, body run."""
    spec = importlib.util.find_spec(name)
    if name in COMPILED:
        t0 = clock()
        module = importlib.util.module_from_spec(spec)  # dlopen, PyInit, create slot
        t1 = clock()
        sys.modules[name] = module
        spec.loader.exec_module(module)  # exec slot: the module body
        t2 = clock()
    else:
        t0 = clock()
        module = importlib.util.module_from_spec(spec)
        with open(pyc_path(pyc_dir, name), "rb") as f:
            code = marshal.loads(f.read()[16:])  # past the .pyc header
        t1 = clock()
        sys.modules[name] = module
        exec(code, module.__dict__)
        t2 = clock()
    return t0, t1, t2


def sample(binding, pure_first, pyc_dir):
    prepare(binding)
    order = list(PURE + COMPILED) if pure_first else list(COMPILED + PURE)
    out = {}
    for name in order:
        t0, t1, t2 = import_module(name, pyc_dir)
        out[name] = {"load": t1 - t0, "body": t2 - t1}
    return out


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    binding, order, pyc_dir = argv
    json.dump(sample(binding, order == "pure-first", pyc_dir), sys.stdout)


if __name__ == "__main__":
    main()
