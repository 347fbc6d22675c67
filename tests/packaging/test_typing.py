"""The stubs shipped with the package (``panetree.pyi``, ``infoline.pyi``,
``panearea.pyi``, ``py.typed``) against the compiled modules, and what mypy
and pyright make of application code with them, told that Melko runs on
PySide6 or on PyQt6.

Everything runs against the installed package, in child processes: stubtest
imports the modules itself, and mypy finds the stubs where a user's mypy
would, next to the installed modules.
"""

import ast
import importlib.util
import json
import os
import re
import subprocess
import sys
from importlib import resources
from pathlib import Path

import pytest

# Each check chooses its binding (MELKO_QT_API of its child process).
pytestmark = pytest.mark.any_binding

HERE = Path(__file__).resolve().parent
STUBBED = ("panetree", "infoline", "panearea")
APIS = ("pyside6", "pyqt6")
MARK = re.compile(r"#\s*error(?:\[(\w+)\])?:\s*([\w-]+)\s*$")
MYPY_REPORT = re.compile(r"^[^:]+:(\d+): error: .*\[([\w-]+)\]$")
PYRIGHT_REPORT = re.compile(r"^\s*\S+\.py:(\d+):\d+ - error: ", re.MULTILINE)
# A None result assigned is valid Python: only mypy calls it a mistake.
MYPY_ONLY = {"func-returns-value"}


def run(*args, cwd=HERE, api="pyside6"):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", MELKO_QT_API=api)
    return subprocess.run([sys.executable, *args], cwd=cwd, env=env, capture_output=True, text=True, timeout=300)


@pytest.fixture(scope="session")
def mypy(tmp_path_factory):
    """mypy --strict on a file, told which binding Melko runs on as an
    application's configuration would tell it."""
    caches = {api: tmp_path_factory.mktemp(f"mypy-cache-{api}") for api in APIS}

    def check(path, api):
        told = ["--always-true=MELKO_PYQT6"] if api == "pyqt6" else ["--always-false=MELKO_PYQT6"]
        return run("-m", "mypy", "--strict", "--no-color-output", *told, "--cache-dir", str(caches[api]), path.name,
                   cwd=path.parent)

    return check


@pytest.fixture(scope="session")
def pyright(tmp_path_factory):
    """pyright in strict mode on a file, told which binding Melko runs on
    through defineConstant; None when pyright is not installed."""
    if importlib.util.find_spec("pyright") is None:
        pytest.skip("pyright is not installed (the test extra has it)")
    folder = tmp_path_factory.mktemp("pyright")

    def check(path, api):
        config = folder / f"{api}.json"
        config.write_text(json.dumps({"defineConstant": {"MELKO_PYQT6": api == "pyqt6"}, "typeCheckingMode": "strict",
                                      "pythonVersion": "3.11"}))
        return run("-m", "pyright", "--project", str(config), "--pythonpath", sys.executable, str(path))

    return check


def planted(api):
    """{(line, code)} of the mistakes in sample_mistakes.py that a checker
    told ``api`` must report."""
    lines = (HERE / "sample_mistakes.py").read_text().splitlines()
    return {(number, match.group(2)) for number, line in enumerate(lines, start=1)
            if (match := MARK.search(line)) and match.group(1) in (None, api)}


def test_stubs_ship_with_the_installed_package():
    package = resources.files("Orvex_Window")
    assert package.joinpath("py.typed").is_file()
    for name in STUBBED:
        assert package.joinpath(f"{name}.pyi").is_file()


@pytest.mark.parametrize("api", APIS)
def test_stubtest_finds_no_difference(tmp_path, api):
    # Fails on any difference outside the allow-list, and on an allow-list
    # entry that no longer matches anything. Each binding's branches of the
    # stubs against the modules running on it.
    config = tmp_path / "mypy.ini"
    config.write_text(f"[mypy]\nalways_{'true' if api == 'pyqt6' else 'false'} = MELKO_PYQT6\n")
    allowlists = [HERE / name for name in ("stubtest-allowlist.txt", f"stubtest-allowlist-{api}.txt")]
    result = run("-m", "mypy.stubtest", "Orvex_Window", "--mypy-config-file", str(config),
                 *(arg for path in allowlists if path.exists() for arg in ("--allowlist", str(path))), cwd=tmp_path,
                 api=api)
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


SAMPLES = [(sample, api) for api in APIS for sample in ("sample_ok.py", f"sample_{api}.py")]


@pytest.mark.parametrize("sample, api", SAMPLES)
def test_typed_sample_passes_mypy(mypy, sample, api):
    # sample_ok uses the Qt classes through Melko, sample_<api> its binding
    # directly, as an application of its own does.
    result = mypy(HERE / sample, api)
    assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.parametrize("sample, api", SAMPLES)
def test_typed_sample_passes_pyright(pyright, sample, api):
    result = pyright(HERE / sample, api)
    assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.parametrize("api", APIS)
def test_application_of_the_other_binding_is_refused(mypy, api):
    # Told the wrong binding, the checker must see widgets of the other one.
    other = next(a for a in APIS if a != api)
    result = mypy(HERE / f"sample_{other}.py", api)
    assert result.returncode == 1 and "[arg-type]" in result.stdout, result.stdout


@pytest.mark.parametrize("api", APIS)
def test_planted_mistakes_are_reported_where_planted_by_mypy(mypy, api):
    expected = planted(api)
    assert len(expected) >= 15
    result = mypy(HERE / "sample_mistakes.py", api)
    reported = {(int(m.group(1)), m.group(2)) for m in map(MYPY_REPORT.match, result.stdout.splitlines()) if m}
    assert result.returncode == 1
    assert reported == expected, result.stdout


@pytest.mark.parametrize("api", APIS)
def test_planted_mistakes_are_reported_where_planted_by_pyright(pyright, api):
    expected = {line for line, code in planted(api) if code not in MYPY_ONLY}
    result = pyright(HERE / "sample_mistakes.py", api)
    reported = {int(line) for line in PYRIGHT_REPORT.findall(result.stdout)}
    assert reported == expected, result.stdout
