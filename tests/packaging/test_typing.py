"""The stubs shipped with the package (``panetree.pyi``, ``infoline.pyi``,
``py.typed``) against the compiled modules, and what a type checker makes of
application code with them.

Everything runs against the installed package, in child processes: stubtest
imports the modules itself, and mypy finds the stubs where a user's mypy
would, next to the installed modules.
"""

import ast
import os
import re
import subprocess
import sys
from importlib import resources
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
STUBBED = ("panetree", "infoline", "panearea")
MARK = re.compile(r"#\s*error:\s*([\w-]+)\s*$")
REPORT = re.compile(r"^[^:]+:(\d+): error: .*\[([\w-]+)\]$")


def run(*args, cwd=HERE):
    # The stubs describe the default binding (PySide6): the stubs of the
    # binding's own classes that they build on are PySide6's.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", MELKO_QT_API="pyside6")
    return subprocess.run([sys.executable, *args], cwd=cwd, env=env, capture_output=True, text=True, timeout=300)


@pytest.fixture(scope="session")
def mypy(tmp_path_factory):
    cache = tmp_path_factory.mktemp("mypy-cache")

    def check(path):
        return run("-m", "mypy", "--strict", "--no-color-output", "--cache-dir", str(cache), path.name, cwd=path.parent)

    return check


def test_stubs_ship_with_the_installed_package():
    package = resources.files("Orvex_Window")
    assert package.joinpath("py.typed").is_file()
    for name in STUBBED:
        assert package.joinpath(f"{name}.pyi").is_file()


def test_stubtest_finds_no_difference(tmp_path):
    # Fails on any difference outside the allow-list, and on an allow-list
    # entry that no longer matches anything.
    result = run("-m", "mypy.stubtest", "Orvex_Window", "--allowlist", str(HERE / "stubtest-allowlist.txt"),
                 cwd=tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.parametrize("name", STUBBED)
def test_every_class_and_method_has_a_docstring(name):
    tree = ast.parse(resources.files("Orvex_Window").joinpath(f"{name}.pyi").read_text())
    assert ast.get_docstring(tree)
    undocumented = [
        node.name
        for node in ast.walk(tree)
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)) and not ast.get_docstring(node)
    ]
    assert undocumented == []


def test_typed_sample_passes(mypy):
    result = mypy(HERE / "sample_ok.py")
    assert result.returncode == 0, result.stdout + result.stderr


def test_planted_mistakes_are_reported_where_planted(mypy):
    path = HERE / "sample_mistakes.py"
    planted = {
        (number, match.group(1))
        for number, line in enumerate(path.read_text().splitlines(), start=1)
        if (match := MARK.search(line))
    }
    assert len(planted) >= 15

    result = mypy(path)
    reported = {(int(m.group(1)), m.group(2)) for m in map(REPORT.match, result.stdout.splitlines()) if m}
    assert result.returncode == 1
    assert reported == planted, result.stdout
