"""Timing helpers: timeit-style repeat loops, interleaved, with medians.

Every figure is a median over `repeat` samples. The samples of the
implementations that a row compares are taken in turn (compiled, pure, floor,
compiled, pure, floor, ...), so that a slow drift of the machine touches all
of them alike instead of whichever happened to run last.
"""

import gc
import statistics
import time
import timeit

perf_ns = time.perf_counter_ns


def median(values):
    return statistics.median(values)


class Stopwatch:
    """Runs timeit loops of statements in a shared namespace."""

    def __init__(self, namespace, target_s=0.01):
        # The names become locals of timeit's inner function (LOAD_FAST), so
        # that a statement costs its call and not the look-up of its operands.
        self.globals = {"_ns_" + name: value for name, value in namespace.items()}
        self.setup = "\n".join("%s = _ns_%s" % (name, name) for name in namespace)
        self.target_s = target_s
        self._loop = None

    def timer(self, stmt):
        return timeit.Timer(stmt, setup=self.setup, globals=self.globals)

    def calibrate(self, stmt):
        """The loop count that makes one sample last about target_s."""
        t = self.timer(stmt)
        number = 1
        while True:
            elapsed = t.timeit(number)
            if elapsed >= self.target_s / 5 or number >= 1 << 26:
                break
            number *= 4
        return max(1, int(number * self.target_s / max(elapsed, 1e-9)))

    def loop_cost_ns(self, repeat):
        """What one iteration of an empty timeit loop costs."""
        if self._loop is None:
            t = self.timer("pass")
            number = self.calibrate("pass")
            self._loop = median([t.timeit(number) / number * 1e9 for _ in range(repeat)])
        return self._loop

    def compare(self, stmts, repeat):
        """Times each statement of {key: stmt}, interleaved; answers
        {key: median ns per execution, loop cost not subtracted}."""
        timers = {k: self.timer(s) for k, s in stmts.items()}
        numbers = {k: self.calibrate(s) for k, s in stmts.items()}
        samples = {k: [] for k in stmts}
        gc_was = gc.isenabled()
        gc.disable()
        try:
            for _ in range(repeat):
                for k, t in timers.items():
                    samples[k].append(t.timeit(numbers[k]) / numbers[k] * 1e9)
        finally:
            if gc_was:
                gc.enable()
        return {k: median(v) for k, v in samples.items()}


def clock_overhead_ns(repeat=2001):
    """Median cost of reading the clock twice in a row (subtracted from
    single-operation timings)."""
    values = []
    for _ in range(repeat):
        t0 = perf_ns()
        t1 = perf_ns()
        values.append(t1 - t0)
    return median(values)
