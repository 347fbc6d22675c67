"""python -m bench [--quick] [--no-plot]
python -m bench workload ...   (one operation in a loop, for profilers)
python -m bench count ...      (instructions per operation, by perf stat)
python -m bench area [--quick] (PaneArea's operations on large trees against their floor)
python -m bench drag [--quick] (hover updates of a drag of a pane, with chrome)

Runs the benchmarks (see docs/benchmarks.md) and prints the tables and the
PASS/MISS lines of the targets.
"""

import os
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

if len(sys.argv) > 1 and sys.argv[1] == "workload":
    from bench.workload import main as workload_main
    workload_main(sys.argv[2:])
elif len(sys.argv) > 1 and sys.argv[1] == "area":
    from bench.areaops import main as area_main
    sys.exit(area_main(sys.argv[2:]))
elif len(sys.argv) > 1 and sys.argv[1] == "drag":
    from bench.areadrag import main as drag_main
    sys.exit(drag_main(sys.argv[2:]))
elif len(sys.argv) > 1 and sys.argv[1] == "count":
    from bench.instructions import main as count_main
    count_main(sys.argv[2:])
else:
    from bench.runner import main as runner_main
    sys.exit(runner_main(sys.argv[1:]))
