"""The frame's one boundary: no C++ exception crosses the interpreter's C
frames. A small extension is built from the frame's own header, and its
functions throw what C++ code inside a method body could throw."""

import importlib.util
import os
import shutil
import subprocess
import sysconfig

import pytest

from support.processes import ROOT


SOURCE = r"""
#include "ref.hpp"
#include <stdexcept>
#include <vector>

using frame::boundary;

static PyObject* run(int what) {
    PyObject* result = nullptr;
    boundary([&] {
        switch (what) {
            case 0: result = frame::check(PyLong_FromLong(7)).release(); break;
            case 1: frame::check(PyObject_GetAttrString(Py_None, "missing")); break;
            case 2: { std::vector<char> v; v.reserve(static_cast<size_t>(-1) / 2); break; }
            case 3: throw std::runtime_error("a container broke");
            case 4: throw 42;
        }
    });
    return result;
}

static PyObject* call(PyObject*, PyObject* arg) { return run(static_cast<int>(PyLong_AsLong(arg))); }
static PyMethodDef methods[] = {{"call", call, METH_O, nullptr}, {nullptr, nullptr, 0, nullptr}};
static PyModuleDef def = {PyModuleDef_HEAD_INIT, "boundarycheck", nullptr, -1, methods};
PyMODINIT_FUNC PyInit_boundarycheck(void) { return PyModule_Create(&def); }
"""


@pytest.fixture(scope="module")
def boundarycheck(tmp_path_factory):
    compiler = shutil.which("g++") or shutil.which("c++")
    if compiler is None:
        pytest.skip("no C++ compiler")
    out = tmp_path_factory.mktemp("boundary")
    src = out / "boundarycheck.cpp"
    src.write_text(SOURCE)
    lib = out / ("boundarycheck" + sysconfig.get_config_var("EXT_SUFFIX"))
    subprocess.run([compiler, "-std=c++20", "-shared", "-fPIC", "-O1",
                    "-I" + sysconfig.get_paths()["include"], "-I" + str(ROOT / "frame"),
                    str(src), "-o", str(lib)], check=True)
    spec = importlib.util.spec_from_file_location("boundarycheck", lib)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# AddressSanitizer's operator new aborts on an impossible size instead of
# throwing std::bad_alloc.
UNDER_ASAN = "asan" in os.environ.get("LD_PRELOAD", "")


@pytest.mark.parametrize("what, exc, message", [
    (1, AttributeError, "'NoneType' object has no attribute 'missing'"),  # a Python error stays as it is
    pytest.param(2, MemoryError, "", marks=pytest.mark.skipif(UNDER_ASAN, reason="ASan aborts in operator new")),
    (3, SystemError, "unexpected C++ exception: a container broke"),
    (4, SystemError, "unexpected C++ exception"),
])
def test_every_exception_stops_at_the_boundary(boundarycheck, what, exc, message):
    with pytest.raises(exc) as info:
        boundarycheck.call(what)
    assert type(info.value) is exc and str(info.value) == message


def test_a_body_that_completes_answers(boundarycheck):
    assert boundarycheck.call(0) == 7
