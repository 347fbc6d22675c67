"""PaneArea used as applications use it, in shown windows: random sequences of
several operations per event-loop turn, panes deleted by deleteLater, by
close() with WA_DeleteOnClose and outright, no Python reference held to any
pane (support/areachaos.py). Each sequence runs in a process of its own, so
that a crash fails its test alone; offscreen, and under a real X server
(Xvfb, Qt's xcb platform) where one can be started."""

import pytest

from support import robustlib as R
from support.processes import crashed, describe, run_python

SEEDS = range(R.scaled(12))
TURNS = 30


@pytest.mark.parametrize("platform", ["offscreen", "xcb"])
@pytest.mark.parametrize("seed", SEEDS)
def test_random_turns_in_a_shown_window(request, platform, seed):
    env = {"QT_QPA_PLATFORM": platform}
    if platform == "xcb":
        env["DISPLAY"] = request.getfixturevalue("x_display")
    proc = run_python("from support import areachaos; areachaos.main()", args=(str(seed), str(TURNS)), env=env,
                      timeout=240)
    assert not crashed(proc) and proc.returncode == 0 and "survived" in proc.stdout, describe(proc)
    R.count("area_sequences_run")
