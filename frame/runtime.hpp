// What method bodies are written with: attribute access, calls, truth and
// instance tests, the zero-argument super() and two-item unpacking. Every
// helper throws PyFailure when Python reports an error.
#pragma once
#include "module.hpp"

#include <initializer_list>
#include <utility>

namespace frame {

// The module body's view while it runs: statements under their lines.
class Exec {
public:
    explicit Exec(Module& m) : module_(m) {}
    void at(int l) noexcept { line = l; }
    void importFrom(const char* moduleName, std::initializer_list<const char*> names);
    void importModule(const char* moduleName);
    void createClass(const ClassInfo& cls);
    int line = 1;

private:
    Module& module_;
};

inline Ref getAttr(PyObject* o, PyObject* name) { return check(PyObject_GetAttr(o, name)); }
inline void setAttr(PyObject* o, PyObject* name, PyObject* value) { check(PyObject_SetAttr(o, name, value)); }
inline bool truth(PyObject* o) { return check(PyObject_IsTrue(o)) != 0; }
// isinstance(o, cls), with the interpreter's answer; skips the call of
// __instancecheck__ (and of o.__class__) where they cannot change it.
bool isInstance(PyObject* o, PyObject* cls);
inline Ref newInt(Py_ssize_t value) { return check(PyLong_FromSsize_t(value)); }

// callable(args...)
template <class... A>
Ref call(PyObject* callable, const A&... args) {
    PyObject* argv[] = {nullptr, static_cast<PyObject*>(args)...};
    return check(PyObject_Vectorcall(callable, argv + 1, sizeof...(A) | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

// self.name(args...), through the method fast path: a function found on the
// type is called with `self` prepended, without a bound method.
template <class... A>
Ref callMethod(PyObject* self, PyObject* name, const A&... args) {
    PyObject* argv[] = {self, static_cast<PyObject*>(args)...};
    return check(PyObject_VectorcallMethod(name, argv, (1 + sizeof...(A)) | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

// self.name(args..., **kw): the last len(kwnames) arguments are the keyword values.
template <class... A>
Ref callMethodKw(PyObject* self, PyObject* name, PyObject* kwnames, const A&... args) {
    PyObject* argv[] = {self, static_cast<PyObject*>(args)...};
    size_t nargs = 1 + sizeof...(A) - static_cast<size_t>(PyTuple_GET_SIZE(kwnames));
    return check(PyObject_VectorcallMethod(name, argv, nargs | PY_VECTORCALL_ARGUMENTS_OFFSET, kwnames));
}

// super().name(...) inside a method: `super` (the builtin bound at
// execution) with the method's defining class and its first argument.
// argv[0] is free for the callee; the arguments follow, keyword values last.
Ref callSuperMethod(const Call& call, PyObject* superBuiltin, PyObject* self, PyObject* name, PyObject** argv,
                    size_t nargs, PyObject* kwnames);

template <class... A>
Ref callSuper(const Call& call, PyObject* superBuiltin, PyObject* self, PyObject* name, PyObject* kwnames,
              const A&... args) {
    PyObject* argv[] = {nullptr, static_cast<PyObject*>(args)...};
    size_t nargs = sizeof...(A) - static_cast<size_t>(kwnames ? PyTuple_GET_SIZE(kwnames) : 0);
    return callSuperMethod(call, superBuiltin, self, name, argv, nargs, kwnames);
}

// The number of positions `range(count)` yields, for a count answered by Qt.
Py_ssize_t rangeLength(PyObject* count);

// `a, b = value`
std::pair<Ref, Ref> unpackPair(Ref value);

// Raises `type(message)`.
[[noreturn]] void raise(PyObject* type, const char* message);

}  // namespace frame
