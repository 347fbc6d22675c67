"""Benchmarks of the compiled Orvex_Window modules against their pure-Python
equivalent (bench.pure) and against a no-op C call (bench.floor).

Run ``python -m bench`` from the project root (see docs/benchmarks.md).
"""
