"""Plain-Python versions of the Orvex_Window widget classes.

`bench.pure.panetree` and `bench.pure.infoline` follow the compiled modules
step by step (same Qt calls in the same order, same messages, statements on
the same source lines), so benchmarks can compare against them and readers
can follow the algorithms in Python. They are not part of the product.
"""
