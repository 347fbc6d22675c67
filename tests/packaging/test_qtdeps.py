"""scripts/qtdeps: which system packages Qt still needs, installed as root or
named in one apt-get command otherwise.

dpkg, apt-cache, apt-get and id are stand-ins on a PATH of their own, so the
script meets a machine that lacks packages, and nothing is installed.
"""

import os
import shutil
import subprocess
from pathlib import Path

import pytest

pytestmark = pytest.mark.any_binding

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "qtdeps"

XCB = ("libxcb-cursor0 libxcb-icccm4 libxcb-keysyms1 libxcb-image0 libxcb-render-util0 libxcb-shape0 libxcb-xkb1 "
       "libxkbcommon-x11-0 libxcb-randr0 libxcb-xinerama0 libxcb-xfixes0 libxcb-shm0 libxcb-sync1 libxcb-render0 "
       "libxcb-glx0").split()
OFFSCREEN = ("libgl1 libegl1 libx11-6 libxkbcommon0 libfontconfig1 libfreetype6 libglib2.0-0 libdbus-1-3 libzstd1 "
             "zlib1g").split()

FAKES = {
    # dpkg -s NAME: installed when NAME is in $INSTALLED
    "dpkg": 'case " $INSTALLED " in *" $2 "*) exit 0 ;; esac; exit 1',
    # apt-cache show NAME: known when NAME is in $KNOWN
    "apt-cache": 'case " $KNOWN " in *" $2 "*) exit 0 ;; esac; exit 100',
    "apt-get": 'echo "$*" >>"$APT_LOG"',
    "id": 'echo "$FAKE_UID"',
}


@pytest.fixture
def machine(tmp_path):
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    for name, body in FAKES.items():
        path = bin_dir / name
        path.write_text("#!/bin/sh\n" + body + "\n")
        path.chmod(0o755)
    for tool in ("bash", "sed"):
        (bin_dir / tool).symlink_to(shutil.which(tool))
    log = tmp_path / "apt.log"

    def run(*args, installed=(), known=(), uid=1000, dpkg=True):
        if not dpkg:
            (bin_dir / "dpkg").unlink(missing_ok=True)
        env = dict(PATH=str(bin_dir), INSTALLED=" ".join(installed), KNOWN=" ".join(known), FAKE_UID=str(uid),
                   APT_LOG=str(log))
        result = subprocess.run([str(SCRIPT), *args], env=env, capture_output=True, text=True, timeout=60)
        apt = log.read_text().splitlines() if log.exists() else []
        return result, apt

    return run


def test_nothing_missing_says_nothing(machine):
    result, apt = machine("--install", "offscreen", "xcb", installed=OFFSCREEN + XCB, uid=0)
    assert (result.returncode, result.stdout, result.stderr, apt) == (0, "", "", [])


@pytest.mark.parametrize("args, uid", [(["--install", "xcb"], 1000), (["xcb"], 0)], ids=["user", "root-no-install"])
def test_missing_packages_give_the_one_apt_command(machine, args, uid):
    result, apt = machine(*args, installed=XCB[2:], known=XCB, uid=uid)
    assert result.returncode == 1 and apt == []
    assert result.stderr.splitlines()[-1] == (
        "  sudo apt-get install -y --no-install-recommends libxcb-cursor0 libxcb-icccm4"
    )


def test_root_installs_what_is_missing(machine):
    result, apt = machine("--install", "offscreen", "xcb", installed=OFFSCREEN[1:] + XCB[:-1], known=OFFSCREEN + XCB,
                          uid=0)
    assert result.returncode == 0, result.stderr
    assert apt == ["update -qq", "install -y -qq --no-install-recommends libgl1 libxcb-glx0"]


def test_renamed_t64_packages(machine):
    # Installed under the new name counts; a name apt knows only with the
    # suffix is asked for with it.
    installed = [p + "t64" if p == "libglib2.0-0" else p for p in OFFSCREEN if p != "libdbus-1-3"]
    result, _ = machine("offscreen", installed=installed, known=["libdbus-1-3t64"])
    assert result.returncode == 1
    assert result.stderr.splitlines()[-1].endswith("--no-install-recommends libdbus-1-3t64")


def test_without_dpkg_it_cannot_tell(machine):
    result, apt = machine("--install", "xcb", dpkg=False, uid=0)
    assert (result.returncode, apt) == (0, [])


def test_unknown_set_shows_usage(machine):
    result, _ = machine("wayland")
    assert result.returncode == 2 and "offscreen" in result.stderr
