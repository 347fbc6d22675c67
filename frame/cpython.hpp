// The interpreter internals the frame relies on, gathered here: everything
// else is the stable, documented C API. Each of these is 3.11's; building
// for another minor version means checking these four places first.
#pragma once
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

namespace frame::cpython {

// The dict's version tag: changes whenever the dict does. Lets a cached
// module global be reused without a look-up. (3.12 deprecates the field.)
inline uint64_t dictVersion(PyObject* dict) noexcept {
    return reinterpret_cast<PyDictObject*>(dict)->ma_version_tag;
}

// A type's attribute through its MRO and the method cache, borrowed, without
// descriptors being called; assigns the type a version tag.
inline PyObject* typeLookup(PyTypeObject* type, PyObject* name) noexcept { return _PyType_Lookup(type, name); }

// The type's version tag, valid while the type and its bases are unchanged.
inline bool typeVersion(PyTypeObject* type, unsigned int& version) noexcept {
    version = type->tp_version_tag;
    return PyType_HasFeature(type, Py_TPFLAGS_VALID_VERSION_TAG);
}

// getattr(o, name) that answers 0 without an exception when the attribute is
// missing (3.13 names it PyObject_GetOptionalAttr).
inline int lookupAttr(PyObject* o, PyObject* name, PyObject** result) noexcept {
    return _PyObject_LookupAttr(o, name, result);
}

}  // namespace frame::cpython
