"""The tests here check the package as it is installed: the stubs and
py.typed beside the compiled modules, and the wheel. A run against a build
put first on PYTHONPATH (./dev sanitize) has none of that to check, so
they stand aside then."""

import importlib.util
import sysconfig
from pathlib import Path

_found = Path(importlib.util.find_spec("Orvex_Window").origin).resolve()
_installed = {Path(sysconfig.get_paths()[key]).resolve() for key in ("purelib", "platlib")}

if not any(folder in _found.parents for folder in _installed):
    collect_ignore_glob = ["test_*.py"]
