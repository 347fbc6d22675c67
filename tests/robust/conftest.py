"""tests/robust holds two kinds of tests that cannot share a process: the
compiled modules bind their Qt names once per process, from whichever
``Melko`` is loaded first (the stand-in in fake/, PySide6 in real/).

So ``pytest tests/robust`` runs each subfolder as its own pytest process,
with the same options, and fails if either fails. Naming a subfolder (or a
file in it) runs that one directly.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
KINDS = ("fake", "real")


def _covers_both(path):
    """The argument names this folder itself (not one of its subfolders)."""
    path = os.path.abspath(path.split("::")[0])
    return path == HERE


def pytest_cmdline_main(config):
    args = list(config.invocation_params.args)
    hits = [i for i, a in enumerate(args) if not a.startswith("-") and _covers_both(a)]
    if not hits:
        return None
    rc = 0
    for kind in KINDS:
        sub = list(args)
        for i in hits:
            sub[i] = os.path.join(args[i].split("::")[0], kind)
        print("robust: pytest %s" % " ".join(sub), flush=True)
        # -P: the working directory must not come first on sys.path, where the
        # source folder Orvex_Window/ would hide the built package.
        proc = subprocess.run([sys.executable, "-P", "-m", "pytest"] + sub,
                              cwd=str(config.invocation_params.dir))
        if proc.returncode not in (0, 5):
            rc = rc or proc.returncode
    return rc
