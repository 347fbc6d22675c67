"""No growth of allocated blocks, nor of references to shared objects, per
call of any method on any path (cases in leakcases.py; the table:
./dev leakcheck)."""

import sys

import pytest

from support import leakcases as L
from support import robustlib as R

pytestmark = pytest.mark.skipif(sys.getallocatedblocks() == 0,
                                reason="the interpreter's own allocator is off (PYTHONMALLOC)")


@pytest.fixture(scope="module", autouse=True)
def _warm():
    L.warm_up()


@pytest.mark.parametrize("name,method,fn", L.CASES, ids=[c[0] for c in L.CASES])
def test_no_growth_per_call(name, method, fn):
    blocks, refs = L.growth(fn, calls=100)
    R.LEAKS[name] = max(abs(blocks), abs(refs))
    R.count("leak_cases")
    assert abs(blocks) < 0.5, "%.2f blocks per call" % blocks
    assert abs(refs) < 0.5, "%.2f references per call" % refs


def test_the_measure_sees_a_leak():
    kept = []
    blocks, _ = L.growth(lambda: kept.append(object()), calls=100, warmup=5)
    assert blocks >= 0.9
    _, refs = L.growth(lambda: kept.append(None), calls=100, warmup=5)
    assert refs >= 0.9
