"""Builds and loads ``_benchfloor``, the no-op C callables of floor.c.

The extension is compiled on first use (and again whenever floor.c is newer
than the built file) with the system C compiler against the running
interpreter's headers, into build/bench-floor/ at the project root.
"""

import importlib.machinery
import importlib.util
import os
import shlex
import subprocess
import sys
import sysconfig

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "floor.c")
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT_DIR = os.path.join(ROOT, "build", "bench-floor")
TARGET = os.path.join(OUT_DIR, "_benchfloor" + sysconfig.get_config_var("EXT_SUFFIX"))


def build(force=False):
    """Compiles floor.c unless an up-to-date build exists; answers its path."""
    if not force and os.path.exists(TARGET) and os.path.getmtime(TARGET) >= os.path.getmtime(SOURCE):
        return TARGET
    os.makedirs(OUT_DIR, exist_ok=True)
    cc = shlex.split(os.environ.get("CC") or sysconfig.get_config_var("CC") or "cc")
    command = cc + [
        "-O2", "-fPIC", "-shared", "-Wall",
        "-I", sysconfig.get_paths()["include"],
        SOURCE, "-o", TARGET + ".tmp",
    ]
    subprocess.run(command, check=True)
    os.replace(TARGET + ".tmp", TARGET)
    return TARGET


def load():
    """Builds if needed and imports the extension (once per process)."""
    if "_benchfloor" in sys.modules:
        return sys.modules["_benchfloor"]
    path = build()
    loader = importlib.machinery.ExtensionFileLoader("_benchfloor", path)
    spec = importlib.util.spec_from_file_location("_benchfloor", path, loader=loader)
    module = importlib.util.module_from_spec(spec)
    sys.modules["_benchfloor"] = module
    spec.loader.exec_module(module)
    return module
