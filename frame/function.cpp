/*
 * Defines the heap type whose instances stand for compiled methods, and builds those instances
 * together with the code objects they carry. ensureFunctionType has to succeed first, because
 * makeFunction allocates from the functionType pointer it leaves behind. makeFunction takes
 * references out of a MethodState and points the object's vectorcall field at callFunction, which
 * binds arguments from the MethodState and not from the object's attributes. setClassCell adds the
 * class afterwards; that can close a reference cycle, which traverse and clear let the collector
 * find and break.
 */
#include "function.hpp"

#include <structmember.h>

#include <string>

namespace frame {

namespace {

PyTypeObject* functionType = nullptr;  // borrowed from the interpreter's dict

// Every module finds the one type under this key. The layout size is part of
// it, so that two builds with different layouts never share a type.
std::string registryKey() {
    // On a usual 64-bit build the object header takes 16 bytes and the 14 pointer-sized fields
    // 112, so the key ends in "/128". One more pointer field makes it "/136", and modules built
    // that way get a type of their own.
    return "Orvex_Window.compiled_function/" + std::to_string(sizeof(FunctionObject));
}

FunctionObject* self(PyObject* o) { return reinterpret_cast<FunctionObject*>(o); }

// Visits the type as well, since an instance of a heap type owns a reference to it. A new owned
// field in FunctionObject needs a line here and one in clear or dealloc. The method pointer is not
// a Python object and the weakrefs list is not owned, so neither is visited.
int traverse(PyObject* o, visitproc visit, void* arg) {
    FunctionObject* f = self(o);
    Py_VISIT(Py_TYPE(o));
    Py_VISIT(f->name);
    Py_VISIT(f->qualname);
    Py_VISIT(f->module);
    Py_VISIT(f->doc);
    Py_VISIT(f->globals);
    Py_VISIT(f->code);
    Py_VISIT(f->defaults);
    Py_VISIT(f->kwdefaults);
    Py_VISIT(f->annotations);
    Py_VISIT(f->classCell);
    Py_VISIT(f->dict);
    return 0;
}

// Name, qualified name and code are never NULL, so that a function that the
// collector has cleared can still be shown and introspected; they cannot be
// part of a reference cycle. Everything else may be cleared.
int clear(PyObject* o) {
    // Py_CLEAR sets a field to NULL before dropping the reference, because the drop can run code
    // that reaches this object again. Readers of these fields must therefore accept NULL.
    FunctionObject* f = self(o);
    Py_CLEAR(f->module);
    Py_CLEAR(f->doc);
    Py_CLEAR(f->globals);
    Py_CLEAR(f->defaults);
    Py_CLEAR(f->kwdefaults);
    Py_CLEAR(f->annotations);
    Py_CLEAR(f->classCell);
    Py_CLEAR(f->dict);
    return 0;
}

void dealloc(PyObject* o) {
    PyTypeObject* type = Py_TYPE(o);
    // Untracking comes first, so that a collection started by one of the drops below can't
    // traverse a half-emptied object. Weak references go next, while the fields are still intact
    // for their callbacks.
    PyObject_GC_UnTrack(o);
    if (self(o)->weakrefs) PyObject_ClearWeakRefs(o);
    clear(o);
    // These three are the references clear leaves in place; here the object is going away, so they
    // are dropped too.
    Py_CLEAR(self(o)->name);
    Py_CLEAR(self(o)->qualname);
    Py_CLEAR(self(o)->code);
    PyObject_GC_Del(o);
    // The type was read into a local at the top because the object's memory is gone by now. This
    // gives back the reference each instance holds on its heap type.
    Py_DECREF(type);
}

PyObject* repr(PyObject* o) {
    return PyUnicode_FromFormat("<compiled_function %U at %p>", self(o)->qualname, o);
}

// Access through an instance gives a bound method that passes obj as the first argument. Access
// through the class arrives with obj NULL and gives the function itself.
PyObject* descrGet(PyObject* func, PyObject* obj, PyObject*) {
    if (obj == nullptr || obj == Py_None) return Py_NewRef(func);
    return PyMethod_New(func, obj);
}

// A string answered from __reduce__ tells pickle to store the object by reference, as a global of
// that name, and tells copy to hand back the same object.
PyObject* reduce(PyObject* o, PyObject*) { return Py_NewRef(self(o)->qualname); }

// --- attributes -----------------------------------------------------------

int setString(PyObject*& field, PyObject* value, const char* message) {
    // A NULL value means the attribute is being deleted. Refusing it keeps name and qualname
    // non-NULL, which repr and the getters rely on.
    if (value == nullptr || !PyUnicode_Check(value)) {
        PyErr_SetString(PyExc_TypeError, message);
        return -1;
    }
    Py_XSETREF(field, Py_NewRef(value));
    return 0;
}

PyObject* getName(PyObject* o, void*) { return Py_NewRef(self(o)->name); }
int setName(PyObject* o, PyObject* v, void*) {
    return setString(self(o)->name, v, "__name__ must be set to a string object");
}
PyObject* getQualname(PyObject* o, void*) { return Py_NewRef(self(o)->qualname); }
int setQualname(PyObject* o, PyObject* v, void*) {
    return setString(self(o)->qualname, v, "__qualname__ must be set to a string object");
}

PyObject* getDoc(PyObject* o, void*) { return Py_NewRef(self(o)->doc ? self(o)->doc : Py_None); }
int setDoc(PyObject* o, PyObject* v, void*) {
    // Deleting the docstring stores None, so a later read answers None and doesn't fail.
    Py_XSETREF(self(o)->doc, Py_NewRef(v ? v : Py_None));
    return 0;
}

PyObject* getGlobals(PyObject* o, void*) { return Py_NewRef(self(o)->globals ? self(o)->globals : Py_None); }
PyObject* getClosure(PyObject*, void*) { Py_RETURN_NONE; }
PyObject* getCode(PyObject* o, void*) { return Py_NewRef(self(o)->code); }
PyObject* getIsCoroutine(PyObject*, void*) { Py_RETURN_FALSE; }

// Calls always use the defaults fixed when the module was executed; writes to
// these attributes are kept for introspection only, and say so.
int warnDefaultsIgnored(const char* attribute) {
    // The result is negative when the warning filters turn the warning into an exception; the
    // setters then return before touching the field.
    return PyErr_WarnFormat(PyExc_RuntimeWarning, 1,
                            "changes to %s of a compiled method do not affect the values used in calls",
                            attribute);
}

PyObject* getDefaults(PyObject* o, void*) {
    return Py_NewRef(self(o)->defaults ? self(o)->defaults : Py_None);
}
int setDefaults(PyObject* o, PyObject* v, void*) {
    // None and deletion both end up as NULL, which the getter shows as None again. The type check
    // below then only has to deal with real values.
    if (v == Py_None) v = nullptr;
    if (v && !PyTuple_Check(v)) {
        PyErr_SetString(PyExc_TypeError, "__defaults__ must be set to a tuple object");
        return -1;
    }
    if (warnDefaultsIgnored("__defaults__") < 0) return -1;
    Py_XSETREF(self(o)->defaults, Py_XNewRef(v));
    return 0;
}

PyObject* getKwdefaults(PyObject* o, void*) {
    return Py_NewRef(self(o)->kwdefaults ? self(o)->kwdefaults : Py_None);
}
int setKwdefaults(PyObject* o, PyObject* v, void*) {
    if (v == Py_None) v = nullptr;
    if (v && !PyDict_Check(v)) {
        PyErr_SetString(PyExc_TypeError, "__kwdefaults__ must be set to a dict object");
        return -1;
    }
    if (warnDefaultsIgnored("__kwdefaults__") < 0) return -1;
    Py_XSETREF(self(o)->kwdefaults, Py_XNewRef(v));
    return 0;
}

PyObject* getAnnotations(PyObject* o, void*) {
    FunctionObject* f = self(o);
    // The dict is made on the first read and kept, so that changes a caller makes to the returned
    // dict are still there on the next read.
    if (!f->annotations && !(f->annotations = PyDict_New())) return nullptr;
    return Py_NewRef(f->annotations);
}
int setAnnotations(PyObject* o, PyObject* v, void*) {
    if (v == Py_None) v = nullptr;
    if (v && !PyDict_Check(v)) {
        PyErr_SetString(PyExc_TypeError, "__annotations__ must be set to a dict object");
        return -1;
    }
    // After None or a deletion the field is NULL, and the next read starts with a fresh empty
    // dict.
    Py_XSETREF(self(o)->annotations, Py_XNewRef(v));
    return 0;
}

// The func_* names are deliberate aliases of the dunder attributes beside them.
PyGetSetDef getset[] = {
    {"__name__", getName, setName, nullptr, nullptr},
    {"func_name", getName, setName, nullptr, nullptr},
    {"__qualname__", getQualname, setQualname, nullptr, nullptr},
    {"__doc__", getDoc, setDoc, nullptr, nullptr},
    {"func_doc", getDoc, setDoc, nullptr, nullptr},
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {"func_dict", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {"__globals__", getGlobals, nullptr, nullptr, nullptr},
    {"func_globals", getGlobals, nullptr, nullptr, nullptr},
    {"__closure__", getClosure, nullptr, nullptr, nullptr},
    {"func_closure", getClosure, nullptr, nullptr, nullptr},
    {"__code__", getCode, nullptr, nullptr, nullptr},
    {"func_code", getCode, nullptr, nullptr, nullptr},
    {"__defaults__", getDefaults, setDefaults, nullptr, nullptr},
    {"func_defaults", getDefaults, setDefaults, nullptr, nullptr},
    {"__kwdefaults__", getKwdefaults, setKwdefaults, nullptr, nullptr},
    {"__annotations__", getAnnotations, setAnnotations, nullptr, nullptr},
    {"_is_coroutine", getIsCoroutine, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// PyType_FromSpec takes the type's vectorcall, dict and weak reference offsets from the three
// specially named entries; the vectorcall flag, __dict__ and weak references depend on them.
PyMemberDef members[] = {
    {"__module__", T_OBJECT, offsetof(FunctionObject, module), 0, nullptr},
    {"__vectorcalloffset__", T_PYSSIZET, offsetof(FunctionObject, vectorcall), READONLY, nullptr},
    {"__dictoffset__", T_PYSSIZET, offsetof(FunctionObject, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(FunctionObject, weakrefs), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyMethodDef methods[] = {
    {"__reduce__", reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(clear)},
    {Py_tp_repr, reinterpret_cast<void*>(repr)},
    {Py_tp_call, reinterpret_cast<void*>(PyVectorcall_Call)},
    {Py_tp_descr_get, reinterpret_cast<void*>(descrGet)},
    {Py_tp_getset, getset},
    {Py_tp_members, members},
    {Py_tp_methods, methods},
    {0, nullptr},
};

// METHOD_DESCRIPTOR lets the interpreter call obj.method() without creating a bound method first.
// DISALLOW_INSTANTIATION leaves makeFunction as the place where instances are made, so the fields
// are always set up. Without BASETYPE the type can't be subclassed.
PyType_Spec typeDescription = {
    "Orvex_Window.compiled_function",
    sizeof(FunctionObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_METHOD_DESCRIPTOR | Py_TPFLAGS_HAVE_VECTORCALL |
        Py_TPFLAGS_IMMUTABLETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    slots,
};

}  // namespace

void ensureFunctionType() {
    if (functionType) return;
    PyObject* shared = PyInterpreterState_GetDict(PyInterpreterState_Get());  // borrowed
    if (!shared) {
        PyErr_SetString(PyExc_RuntimeError, "no interpreter state dict for the function type");
        fail();
    }
    Ref key = check(PyUnicode_FromString(registryKey().c_str()));
    PyObject* found = PyDict_GetItemWithError(shared, key);  // borrowed
    if (found) {
        if (!PyType_Check(found) || reinterpret_cast<PyTypeObject*>(found)->tp_basicsize !=
                                        static_cast<Py_ssize_t>(sizeof(FunctionObject))) {
            PyErr_SetString(PyExc_TypeError, "the shared compiled_function type is not compatible");
            fail();
        }
        functionType = reinterpret_cast<PyTypeObject*>(found);
        return;
    }
    // The look-up answers NULL both for a missing key and for an error; only the missing key may
    // go on to create the type.
    if (PyErr_Occurred()) fail();
    Ref type = check(PyType_FromSpec(&typeDescription));
    check(PyDict_SetItem(shared, key, type));  // the dict keeps it for the process
    functionType = reinterpret_cast<PyTypeObject*>(type.get());
}

Ref makeFunction(MethodState& m, PyObject* globals) {
    // PyObject_GC_New doesn't zero the fields, so each one must be assigned before the object is
    // handed to a Ref or tracked: from then on dealloc or traverse may read it.
    FunctionObject* f = PyObject_GC_New(FunctionObject, functionType);
    if (!f) fail();
    f->vectorcall = callFunction;
    f->method = &m;
    f->name = Py_NewRef(m.name.get());
    f->qualname = Py_NewRef(m.qualname.get());
    f->module = Py_NewRef(m.module->dottedName());
    f->doc = Py_XNewRef(m.doc.get());
    f->globals = Py_NewRef(globals);
    f->code = Py_NewRef(m.code.get());
    f->defaults = Py_XNewRef(m.defaults.get());
    f->kwdefaults = nullptr;
    f->annotations = nullptr;
    f->classCell = nullptr;
    f->dict = nullptr;
    f->weakrefs = nullptr;
    Ref function = Ref::steal(reinterpret_cast<PyObject*>(f));
    PyObject_GC_Track(function.get());
    // In parameter order, the return annotation last, as a def stores them.
    Ref annotations = check(PyDict_New());
    for (const Param& p : filled(m.info->params)) {
        if (!p.annotation) continue;
        Ref text = check(PyUnicode_FromString(p.annotation));
        // filled gives a view into the table entry's own array, so the pointer difference is the
        // parameter's index: the third parameter gives 2 and picks m.params[2], even if earlier
        // ones had no annotation.
        check(PyDict_SetItem(annotations, m.params[&p - m.info->params], text));
    }
    if (m.info->returns) {
        Ref text = check(PyUnicode_FromString(m.info->returns));
        check(PyDict_SetItemString(annotations, "return", text));
    }
    // With nothing annotated the field stays NULL, and getAnnotations makes the dict when someone
    // asks.
    if (PyDict_GET_SIZE(annotations.get())) f->annotations = annotations.release();
    return function;
}

void setClassCell(PyObject* function, PyObject* cls) {
    Py_XSETREF(self(function)->classCell, Py_NewRef(cls));
}

Ref makeCode(const MethodState& m, PyObject* filename) {
    const MethodInfo& info = *m.info;
    auto locals = filled(info.locals);
    // With 2 parameters and 3 further locals, varnames has 5 entries while the argument count
    // passed below stays 2; introspection takes the first 2 names as the parameters.
    Py_ssize_t nlocals = m.nparams + static_cast<Py_ssize_t>(locals.size());
    Ref varnames = check(PyTuple_New(nlocals));
    Py_ssize_t i = 0;
    for (; i < m.nparams; ++i) PyTuple_SET_ITEM(varnames.get(), i, Py_NewRef(m.params[i]));
    // PyTuple_SET_ITEM takes over the reference, hence the release. The index carries on from the
    // parameter loop, so the locals follow directly.
    for (const char* name : locals) PyTuple_SET_ITEM(varnames.get(), i++, check(PyUnicode_InternFromString(name)).release());
    Ref empty = check(PyTuple_New(0));
    // The code object only describes the method; the C++ body runs instead.
    // Should someone run it anyway (types.FunctionType(f.__code__, {})), it
    // raises AssertionError, as `assert False` would: with no constants and
    // no names, that is the one exception it can raise. All three
    // instructions map to the def line.
    static const unsigned char raiseAssertion[] = {151, 0,   // RESUME 0
                                                   74,  0,   // LOAD_ASSERTION_ERROR
                                                   130, 1};  // RAISE_VARARGS 1
    static const unsigned char lineTable[] = {0x80 | (13 << 3) | 2, 0};  // 3 units, no columns, line +0
    Ref instructions = check(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(raiseAssertion),
                                                       sizeof raiseAssertion));
    Ref lines = check(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(lineTable), sizeof lineTable));
    Ref noBytes = check(PyBytes_FromStringAndSize(nullptr, 0));
    // A stack size of 1 is enough, as the exception class is the only value pushed. info.line
    // becomes the first line, so the line table's offset of 0 lands on the def.
    PyCodeObject* code = PyCode_New(static_cast<int>(m.nparams), 0, static_cast<int>(nlocals), 1,
                                    CO_OPTIMIZED | CO_NEWLOCALS, instructions, empty, empty, varnames, empty,
                                    empty, filename, m.name, m.name, info.line, lines, noBytes);
    return check(reinterpret_cast<PyObject*>(code));
}

}  // namespace frame
