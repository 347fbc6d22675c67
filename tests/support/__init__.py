"""What the test folders share: the one fake binding (``fake``) and the
fixtures of every folder (``fixtures``, a pytest plugin); the helpers of the
fake-binding tests of each module (``panetreefake``, ``infolinefake``,
``paneareafake``) and of the real-binding ones (``realqt``); the exact
messages the tests expect (``messages``); the source lines of the compiled
methods (``source``); traceback helpers (``tracebacks``); child processes
and the folder-per-process runner (``processes``); the robustness suite's
helpers (``robustlib``, ``fuzzcalls``, ``treemodel``, ``leakcases``,
``areachaos``)."""
