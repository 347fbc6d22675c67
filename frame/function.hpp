// The function type shared by the methods of every module: attributes,
// descriptor protocol, calls, GC and weak references; and the code objects
// that methods carry for introspection.
#pragma once
#include "module.hpp"

namespace frame {

struct FunctionObject {
    PyObject_HEAD
    vectorcallfunc vectorcall;
    MethodState* method;
    PyObject* name;
    PyObject* qualname;
    PyObject* module;
    PyObject* doc;
    PyObject* globals;
    PyObject* code;
    PyObject* defaults;
    PyObject* kwdefaults;
    PyObject* annotations;
    PyObject* classCell;  // the defining class, for the zero-argument super()
    PyObject* dict;
    PyObject* weakrefs;
};

// Finds the function type made by the first module executed in the process,
// or makes it.
void ensureFunctionType();

Ref makeFunction(MethodState& method, PyObject* globals);
void setClassCell(PyObject* function, PyObject* cls);
Ref makeCode(const MethodState& method, PyObject* filename);

// Entry point of every call of a method (binding.cpp).
PyObject* callFunction(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames);

}  // namespace frame
