"""The repaired manylinux wheel, installed as a user would install it.

The wheel comes from ORVEX_WHEEL when that is set (`.ci/run` builds it once
per run with `./dev wheel`), else from `./dev wheel` into a temporary folder.
It is installed into a fresh venv whose PATH holds nothing but the venv
and a shell, so no compiler and no CMake can be reached, and the real-binding
tests (tests/host, tests/{panetree,infoline,panearea}/real) run there against
it, under this process's MELKO_QT_API. An application on each binding runs
from the wheel in a venv that has that binding only, with no MELKO_QT_API.
"""

import importlib.metadata
import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
TAG = re.compile(r"-cp311-cp311-(manylinux_2_\d+_x86_64)\.whl$")
BUILD_TOOLS = ("cc", "c++", "gcc", "g++", "clang", "clang++", "cmake", "ninja", "make")
API_NAMES = {"pyside6": "PySide6", "pyqt6": "PyQt6"}


@pytest.fixture(scope="session")
def wheel(tmp_path_factory):
    given = os.environ.get("ORVEX_WHEEL")
    if given:
        return Path(given)
    out = tmp_path_factory.mktemp("dist")
    result = subprocess.run([str(ROOT / "dev"), "wheel", str(out)], capture_output=True, text=True, timeout=1200)
    assert result.returncode == 0, result.stderr
    return Path(result.stdout.strip().splitlines()[-1])


@pytest.mark.any_binding
def test_wheel_is_manylinux_and_holds_the_package(wheel):
    match = TAG.search(wheel.name)
    assert match, wheel.name
    shown = subprocess.run(
        [sys.executable, "-m", "auditwheel", "show", str(wheel)], capture_output=True, text=True, timeout=120
    )
    assert shown.returncode == 0, shown.stderr
    # auditwheel wraps its text at word boundaries.
    assert f'consistent with the following platform tag: "{match.group(1)}"' in " ".join(shown.stdout.split())

    with zipfile.ZipFile(wheel) as archive:
        names = {n for n in archive.namelist() if not n.endswith("/")}
        metadata = archive.read(next(n for n in names if n.endswith(".dist-info/METADATA"))).decode()
    package = sorted(re.sub(r"\.cpython-311-x86_64-linux-gnu\.so$", ".so", n) for n in names if "dist-info" not in n)
    assert package == [
        "Orvex_Window/__init__.py",
        "Orvex_Window/infoline.pyi",
        "Orvex_Window/infoline.so",
        "Orvex_Window/layout-state.schema.json",
        "Orvex_Window/panearea.pyi",
        "Orvex_Window/panearea.so",
        "Orvex_Window/panetree.pyi",
        "Orvex_Window/panetree.so",
        "Orvex_Window/py.typed",
    ]
    # Nothing to bundle: the modules need only the C and C++ runtimes.
    assert not any(".libs/" in n for n in names)
    assert "Requires-Dist: psutil" in metadata and "Requires-Python: ==3.11.*" in metadata


@pytest.fixture(scope="session")
def oldest_binding_tag():
    """The oldest manylinux tag of the binding wheels installed here: the
    wheel must install wherever they do."""
    tags = []
    for dist in importlib.metadata.distributions():
        if dist.metadata["Name"].lower() in ("pyside6-essentials", "shiboken6", "pyqt6", "pyqt6-qt6"):
            wheel_file = dist.read_text("WHEEL") or ""
            tags += [tuple(map(int, m)) for m in re.findall(r"-manylinux_(\d+)_(\d+)_x86_64", wheel_file)]
    assert tags, "no binding wheel installed"
    return min(tags)


@pytest.mark.any_binding
def test_wheel_is_no_newer_than_the_bindings(wheel, oldest_binding_tag):
    glibc = tuple(map(int, re.search(r"manylinux_(\d+)_(\d+)_", wheel.name).groups()))
    assert glibc <= oldest_binding_tag


def freshVenv(path, tools):
    """A venv at ``path`` and the environment to run it in: PATH holds the
    venv and ``tools`` (a shell), nothing else."""
    python = path / "bin" / "python"
    base = shutil.which("python3.11") or sys._base_executable
    subprocess.run([base, "-m", "venv", str(path)], check=True, timeout=300)
    env = {k: v for k, v in os.environ.items() if k not in ("VIRTUAL_ENV", "PYTHONPATH", "PYTHONHOME", "MELKO_QT_API")}
    env.update(PATH=f"{path / 'bin'}:{tools}", PYTHONNOUSERSITE="1", QT_QPA_PLATFORM="offscreen")

    def pip(*args):
        result = subprocess.run(
            [str(python), "-m", "pip", "install", "-q", "--disable-pip-version-check", *args],
            env=env, cwd=path.parent, capture_output=True, text=True, timeout=1200,
        )
        assert result.returncode == 0, result.stdout + result.stderr

    return python, env, pip


@pytest.fixture
def tools(tmp_path):
    folder = tmp_path / "tools"
    folder.mkdir()
    for tool in ("bash", "sh"):
        (folder / tool).symlink_to(shutil.which(tool))
    return folder


@pytest.mark.any_binding
@pytest.mark.parametrize("api", ["pyside6", "pyqt6"])
def test_application_on_one_binding(wheel, tmp_path, tools, api):
    # The binding comes with the host's extra; the other one is not there,
    # and nothing says which to use but the application's own import.
    python, env, pip = freshVenv(tmp_path / "venv", tools)
    pip("--only-binary", ":all:", str(wheel))
    pip("--only-binary", ":all:", f"{ROOT / 'host'}[{api}]")
    other = next(name for key, name in API_NAMES.items() if key != api)
    result = subprocess.run([str(python), "-P", str(Path(__file__).with_name("editor_app.py")), API_NAMES[api]],
                            env=env, cwd=tmp_path, capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        f"{api} {API_NAMES[api]}",
        "2 ['memory', 'clock', 'Save']",
        "True True",
    ]
    found = subprocess.run([str(python), "-c", f"import importlib.util; print(importlib.util.find_spec({other!r}))"],
                           env=env, capture_output=True, text=True, check=True)
    assert found.stdout.strip() == "None"


def test_fresh_venv_without_compiler_runs_the_real_binding_tests(wheel, tmp_path):
    import Melko

    venv = tmp_path / "venv"
    python = venv / "bin" / "python"
    base = shutil.which("python3.11") or sys._base_executable
    subprocess.run([base, "-m", "venv", str(venv)], check=True, timeout=300)

    # PATH: the venv, and a shell for the tests that start one; nothing else.
    tools = tmp_path / "tools"
    tools.mkdir()
    for tool in ("bash", "sh"):
        (tools / tool).symlink_to(shutil.which(tool))
    env = {k: v for k, v in os.environ.items() if k not in ("VIRTUAL_ENV", "PYTHONPATH", "PYTHONHOME")}
    env.update(PATH=f"{venv / 'bin'}:{tools}", PYTHONNOUSERSITE="1", QT_QPA_PLATFORM="offscreen",
               MELKO_QT_API=Melko.QT_API)
    where = subprocess.run(
        [str(python), "-c", f"import shutil; print([t for t in {BUILD_TOOLS!r} if shutil.which(t)])"],
        env=env, capture_output=True, text=True, check=True,
    )
    assert where.stdout.strip() == "[]"

    def pip(*args):
        result = subprocess.run(
            [str(python), "-m", "pip", "install", "-q", "--disable-pip-version-check", *args],
            env=env, cwd=tmp_path, capture_output=True, text=True, timeout=1200,
        )
        assert result.returncode == 0, result.stdout + result.stderr

    # Binary packages only: a source build would need the tools it cannot
    # reach. The wheel's "test" extra brings the test tools, the host's
    # extra the one binding.
    pip("--only-binary", ":all:", f"{wheel}[test]", f"{ROOT / 'host'}[{Melko.QT_API}]")

    found = subprocess.run(
        [str(python), "-P", "-c", "import Orvex_Window.panetree as p, Orvex_Window.infoline as i, "
         "Orvex_Window.panearea as a; print(p.__file__, i.__file__, a.__file__)"],
        env=env, cwd=tmp_path, capture_output=True, text=True, check=True,
    )
    site = str(venv / "lib" / "python3.11" / "site-packages" / "Orvex_Window")
    assert all(path.startswith(site) for path in found.stdout.split()), found.stdout

    for folder in ("host", "panetree/real", "infoline/real", "panearea/real"):  # one process each: a module body runs once per process
        tests = subprocess.run(
            [str(python), "-P", "-m", "pytest", "-p", "no:cacheprovider", str(ROOT / "tests" / folder)],
            env=env, cwd=tmp_path, capture_output=True, text=True, timeout=1200,
        )
        assert tests.returncode == 0, tests.stdout[-6000:] + tests.stderr[-3000:]
        assert re.search(r"\d+ passed", tests.stdout)
        # pytest-qt's header names the binding it runs on: the one Melko chose.
        assert re.search(rf"^{API_NAMES[Melko.QT_API]} \d", tests.stdout, re.MULTILINE), tests.stdout[:2000]
