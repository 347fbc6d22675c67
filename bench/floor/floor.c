/* No-op callables that set the floor for the call-overhead benchmarks.
 *
 * Nothing here does any work: each callable answers None (or refuses its
 * arguments), so that timing a call of one of them measures the cost of the
 * call itself as the interpreter makes it.
 *
 *   Base.noop(...)     a method of a C type, METH_FASTCALL | METH_KEYWORDS:
 *                      the cheapest way CPython 3.11 calls a C method, with
 *                      the interpreter's own specialised call instructions.
 *   Base.refuse(...)   the same, but raises TypeError with a formatted
 *                      count message when it gets any argument.
 *   noop(...)          a module-level METH_FASTCALL | METH_KEYWORDS function.
 *   VectorcallNoop(n)  an object of a type that, like a compiled method, is
 *                      called through its own vectorcall entry and binds to
 *                      instances as a method (Py_TPFLAGS_METHOD_DESCRIPTOR);
 *                      it accepts at most n positional arguments and raises
 *                      the count error beyond that.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <stddef.h>

static PyObject *
base_noop(PyObject *self, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    (void)self; (void)args; (void)nargs; (void)kwnames;
    Py_RETURN_NONE;
}

static PyObject *
base_refuse(PyObject *self, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    (void)self; (void)args; (void)kwnames;
    if (nargs > 0) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes %.8s %zd positional argument%.1s (%zd given)",
                     "refuse", "exactly", (Py_ssize_t)1, "", nargs + 1);
        return NULL;
    }
    Py_RETURN_NONE;
}

static PyMethodDef base_methods[] = {
    {"noop", (PyCFunction)(void (*)(void))base_noop, METH_FASTCALL | METH_KEYWORDS, NULL},
    {"refuse", (PyCFunction)(void (*)(void))base_refuse, METH_FASTCALL | METH_KEYWORDS, NULL},
    {NULL, NULL, 0, NULL},
};

static PyTypeObject BaseType = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "_benchfloor.Base",
    .tp_basicsize = sizeof(PyObject),
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    .tp_methods = base_methods,
    .tp_new = PyType_GenericNew,
};

typedef struct {
    PyObject_HEAD
    vectorcallfunc vectorcall;
    Py_ssize_t maxargs;
} VectorcallNoop;

static PyObject *
vnoop_call(PyObject *callable, PyObject *const *args, size_t nargsf, PyObject *kwnames)
{
    (void)args; (void)kwnames;
    Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    Py_ssize_t maxargs = ((VectorcallNoop *)callable)->maxargs;
    if (nargs > maxargs) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes %.8s %zd positional argument%.1s (%zd given)",
                     "noop", "exactly", maxargs, maxargs == 1 ? "" : "s", nargs);
        return NULL;
    }
    Py_RETURN_NONE;
}

static PyObject *
vnoop_new(PyTypeObject *type, PyObject *args, PyObject *kwds)
{
    Py_ssize_t maxargs = PY_SSIZE_T_MAX;
    if (!PyArg_ParseTuple(args, "|n:VectorcallNoop", &maxargs)) return NULL;
    (void)kwds;
    VectorcallNoop *self = (VectorcallNoop *)type->tp_alloc(type, 0);
    if (!self) return NULL;
    self->vectorcall = vnoop_call;
    self->maxargs = maxargs;
    return (PyObject *)self;
}

static PyObject *
vnoop_get(PyObject *func, PyObject *obj, PyObject *type)
{
    (void)type;
    if (obj == NULL || obj == Py_None) return Py_NewRef(func);
    return PyMethod_New(func, obj);
}

static PyTypeObject VectorcallNoopType = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "_benchfloor.VectorcallNoop",
    .tp_basicsize = sizeof(VectorcallNoop),
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VECTORCALL | Py_TPFLAGS_METHOD_DESCRIPTOR,
    .tp_vectorcall_offset = offsetof(VectorcallNoop, vectorcall),
    .tp_call = PyVectorcall_Call,
    .tp_descr_get = vnoop_get,
    .tp_new = vnoop_new,
};

static PyMethodDef module_methods[] = {
    {"noop", (PyCFunction)(void (*)(void))base_noop, METH_FASTCALL | METH_KEYWORDS, NULL},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef floor_module = {
    PyModuleDef_HEAD_INIT, "_benchfloor", "No-op callables for call-overhead benchmarks.", -1,
    module_methods, NULL, NULL, NULL, NULL,
};

PyMODINIT_FUNC
PyInit__benchfloor(void)
{
    if (PyType_Ready(&BaseType) < 0 || PyType_Ready(&VectorcallNoopType) < 0) return NULL;
    PyObject *m = PyModule_Create(&floor_module);
    if (!m) return NULL;
    if (PyModule_AddObjectRef(m, "Base", (PyObject *)&BaseType) < 0 ||
        PyModule_AddObjectRef(m, "VectorcallNoop", (PyObject *)&VectorcallNoopType) < 0) {
        Py_DECREF(m);
        return NULL;
    }
    return m;
}
