// Owning reference handle and the one error path of the frame.
//
// A failing C-API call (NULL or -1 with an exception set) is turned into a
// thrown `PyFailure` by `check`; the method boundary catches it, adds exactly
// one traceback entry at the current line and returns NULL to the caller.
#pragma once
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <exception>
#include <new>
#include <utility>

namespace frame {

// Thrown when a Python exception is pending. Carries nothing: the exception
// itself lives in the thread state.
struct PyFailure {};

[[noreturn]] inline void fail() { throw PyFailure{}; }

// An owned (strong) reference. `steal` adopts a new reference, `borrow`
// takes one of its own. Released when the handle goes out of scope.
class Ref {
public:
    Ref() noexcept = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            PyObject* old = std::exchange(p_, std::exchange(other.p_, nullptr));
            Py_XDECREF(old);
        }
        return *this;
    }
    ~Ref() { Py_XDECREF(p_); }

    static Ref steal(PyObject* p) noexcept { Ref r; r.p_ = p; return r; }
    static Ref borrow(PyObject* p) noexcept { Py_XINCREF(p); return steal(p); }

    PyObject* get() const noexcept { return p_; }
    PyObject* release() noexcept { return std::exchange(p_, nullptr); }
    void reset() noexcept { Py_CLEAR(p_); }
    // For C-API calls that answer a new reference through an out parameter.
    PyObject** out() noexcept { reset(); return &p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    operator PyObject*() const noexcept { return p_; }

private:
    PyObject* p_ = nullptr;
};

// Adopts the result of a C-API call that returns a new reference; throws when
// the call failed.
inline Ref check(PyObject* result) {
    if (!result) fail();
    return Ref::steal(result);
}

// For C-API calls that report failure with a negative int.
inline int check(int status) {
    if (status < 0) fail();
    return status;
}

inline Ref none() noexcept { return Ref::borrow(Py_None); }

// Runs `body` where C frames of the interpreter are above: no C++ exception
// leaves. PyFailure means a Python exception is already set; running out of
// memory becomes MemoryError, anything else SystemError. Answers whether
// `body` completed. Create, exec and call all come through here.
template <class Body>
bool boundary(Body&& body) noexcept {
    try {
        body();
        return true;
    } catch (PyFailure&) {
    } catch (std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (std::exception& e) {
        PyErr_Format(PyExc_SystemError, "unexpected C++ exception: %s", e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected C++ exception");
    }
    return false;
}

}  // namespace frame
