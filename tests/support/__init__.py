"""What the test folders share: the one fake binding (``fake``), the
traceback helpers (``tracebacks``), the table of the compiled methods
(``methods``), child processes and the folder-per-process runner
(``processes``), and the robustness suite's helpers."""
