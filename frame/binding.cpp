// Argument binding of every method call, the conversions and type tests of
// the "bool", "str" and "int" annotations, and the call boundary where a
// failure gets its traceback entry.
#include "function.hpp"

#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace frame {

namespace {

const char* const kSubclassNote =
    "Subclasses of built-in types are rejected here, more strictly than PEP 484 asks; "
    "accepting them is a matter of how the module is built.";

// The interpreter's recursion limit counts calls, not bytes; a generous
// limit could still run the C stack out. Refuse a call that would start with
// less than a reserve left: a quarter of the thread's stack, at most 256 KiB.
// Scaled, so that a thread with a small stack still runs shallow calls.
constexpr uintptr_t kMaxStackReserve = 256 * 1024;

// The lowest usable stack address of this thread, found once per thread.
// Initial-exec TLS: a plain load, no TLS look-up call on every method call.
thread_local uintptr_t stackLow __attribute__((tls_model("initial-exec"))) = 0;

uintptr_t findStackLow() {
    uintptr_t low = 1;  // unknown: no check
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0)
            low = reinterpret_cast<uintptr_t>(addr) + std::min<uintptr_t>(size / 4, kMaxStackReserve);
        pthread_attr_destroy(&attr);
    }
    return low;
}

bool stackExhausted() {
    if (!stackLow) stackLow = findStackLow();
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < stackLow;
}

// Appends `text`, at most `limit` bytes of it, to the message being built.
char* append(char* out, const char* text, size_t limit = SIZE_MAX) {
    while (*text && limit--) *out++ = *text++;
    return out;
}

char* append(char* out, Py_ssize_t number) { return std::to_chars(out, out + 24, number).ptr; }

// TypeError "%.200s() takes %.8s %zd positional argument%.1s (%zd given)".
// Built by hand: the interpreter's formatter parses the format and goes
// through sprintf for every number, which costs more than the whole call
// that failed.
void countError(const MethodState& m, Py_ssize_t given) {
    Py_ssize_t P = m.nparams, R = m.nrequired;
    const char* kind = R == P ? "exactly" : given < R ? "at least" : "at most";
    Py_ssize_t expected = given < R ? R : P;
    char message[200 + 100];
    char* end = append(message, m.info->name, 200);
    end = append(end, "() takes ");
    end = append(end, kind, 8);
    end = append(end, " ");
    end = append(end, expected);
    end = append(end, expected == 1 ? " positional argument (" : " positional arguments (");
    end = append(end, given);
    end = append(end, " given)");
    PyObject* text = PyUnicode_DecodeUTF8(message, end - message, "replace");
    if (!text) return;
    PyErr_SetObject(PyExc_TypeError, text);
    Py_DECREF(text);
}

bool sameName(PyObject* a, PyObject* b) {
    return a == b || PyUnicode_Compare(a, b) == 0;
}

enum class Bound { Ok, Failed, FailedWithoutEntry };

// The bits of every parameter of `m`, as `bind` marks them.
inline uint32_t allParameters(const MethodState& m) { return (uint32_t{1} << m.nparams) - 1; }

// A keyword that is not one of the remaining parameter names by identity:
// compared by text, or refused. Answers the position it binds, or -1 with
// the error set.
Py_ssize_t matchKeyword(const MethodState& m, PyObject* key, Py_ssize_t n, uint32_t bound) {
    const Py_ssize_t P = m.nparams;
    if (!PyUnicode_Check(key)) {
        PyErr_Format(PyExc_TypeError, "%.200s() keywords must be strings", m.info->name);
        return -1;
    }
    Py_ssize_t j = n;
    while (j < P && !sameName(m.params[j], key)) ++j;
    bool repeated = j < P && (bound >> j & 1);  // only a hand-made keyword tuple can repeat a name
    if (j < P && !repeated) return j;
    bool positional = repeated;
    for (Py_ssize_t i = 0; i < n && !positional; ++i) positional = sameName(m.params[i], key);
    PyErr_Format(PyExc_TypeError,
                 positional ? "%s() got multiple values for keyword argument '%U'"
                            : "%s() got an unexpected keyword argument '%U'",
                 m.info->name, key);
    return -1;
}

// Binds positional arguments and keywords (names in `kwnames`, values after
// the positionals) to `out`, then applies the annotation rules, keeping any
// converted value in `owned`.
Bound bind(MethodState& m, PyObject* const* args, Py_ssize_t n, PyObject* kwnames, PyObject** out, Ref* owned) {
    const Py_ssize_t P = m.nparams;
    if (n > P) {
        countError(m, n);
        return Bound::Failed;
    }
    for (Py_ssize_t i = 0; i < n; ++i) out[i] = args[i];
    uint32_t bound = (uint32_t{1} << n) - 1;  // bit j: parameter j has a value

    if (kwnames) {
        Py_ssize_t nk = PyTuple_GET_SIZE(kwnames);
        KeywordLayout& last = m.lastKeywords;
        if (kwnames == last.names && n == last.nargs) {
            for (Py_ssize_t k = 0; k < nk; ++k) out[last.slots[k]] = args[n + k];
            bound = last.bound;
        } else {
            // Keyword names from call sites are the interned parameter
            // names, so identity settles almost every one of them.
            uint8_t slots[kMaxParams];
            for (Py_ssize_t k = 0; k < nk; ++k) {
                PyObject* key = PyTuple_GET_ITEM(kwnames, k);
                Py_ssize_t j = n;
                while (j < P && m.params[j] != key) ++j;
                if (j == P || (bound >> j & 1)) {
                    j = matchKeyword(m, key, n, bound);
                    if (j < 0) return Bound::Failed;
                }
                bound |= uint32_t{1} << j;
                out[j] = args[n + k];
                slots[k] = static_cast<uint8_t>(j);  // nk <= P - n here: every keyword bound a parameter
            }
            Py_XSETREF(last.names, Py_NewRef(kwnames));
            last.nargs = n;
            last.bound = bound;
            last.inOrder = true;
            for (Py_ssize_t k = 0; k < nk; ++k) {
                last.slots[k] = slots[k];
                last.inOrder = last.inOrder && slots[k] == n + k;
            }
        }
    }

    if (bound != allParameters(m)) {
        for (Py_ssize_t j = n; j < P; ++j) {
            if (bound >> j & 1) continue;
            if (j < m.nrequired) {
                countError(m, j);
                return Bound::Failed;
            }
            out[j] = PyTuple_GET_ITEM(m.defaults.get(), j - m.nrequired);
        }
    }

    if (!m.converts) return Bound::Ok;
    for (Py_ssize_t j = 0; j < P; ++j) {
        PyObject* v = out[j];
        switch (m.conversions[j]) {
            case Conversion::None:
                break;
            case Conversion::Bool: {
                if (v == Py_True || v == Py_False) break;
                int truth = v == Py_None ? 0 : PyObject_IsTrue(v);
                if (truth < 0) return Bound::Failed;
                out[j] = truth ? Py_True : Py_False;
                break;
            }
            case Conversion::Str:
                if (PyUnicode_CheckExact(v)) break;
                // Deliberately without a traceback entry of the method: the caller's entries only.
                PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)%s%s",
                             PyUnicode_AsUTF8(m.params[j]), "str", Py_TYPE(v)->tp_name,
                             PyUnicode_Check(v) ? ". " : "", PyUnicode_Check(v) ? kSubclassNote : "");
                return Bound::FailedWithoutEntry;
            case Conversion::Int:
                if (PyLong_CheckExact(v)) break;
                if (!PyNumber_Check(v)) {
                    PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)",
                                 PyUnicode_AsUTF8(m.params[j]), "int", Py_TYPE(v)->tp_name);
                    return Bound::Failed;
                }
                owned[j] = Ref::steal(PyNumber_Long(v));
                if (!owned[j]) return Bound::Failed;
                out[j] = owned[j].get();
                break;
        }
    }
    return Bound::Ok;
}

}  // namespace

PyObject* callFunction(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
    FunctionObject* f = reinterpret_cast<FunctionObject*>(callable);
    MethodState& m = *f->method;
    Call call{m, f->classCell, m.info->line};
    auto addEntry = [&] { m.module->addTracebackEntry(f->globals, m.entryName, call.line); };

    if (stackExhausted()) {
        PyErr_SetString(PyExc_RecursionError, "maximum recursion depth exceeded (C stack nearly exhausted)");
        addEntry();
        return nullptr;
    }
    if (Py_EnterRecursiveCall(" while calling a Python object")) {
        addEntry();
        return nullptr;
    }

    PyObject* result = nullptr;
    auto run = [&](PyObject* const* bound) {
        if (m.module->info().widgetThreadOnly && !m.module->onWidgetThread()) {
            PyErr_Format(PyExc_RuntimeError,
                         "%U() was called from another thread: Qt widgets may only be used from the thread that "
                         "runs them (the GUI thread)",
                         m.qualname.get());
            addEntry();
            return;
        }
        if (!boundary([&] { result = m.info->body(call, bound).release(); })) addEntry();
    };
    auto bindAndRun = [&](Ref* converted) {
        PyObject* bound[kMaxParams];
        switch (bind(m, args, PyVectorcall_NARGS(nargsf), kwnames, bound, converted)) {
            case Bound::Ok:
                run(bound);
                break;
            case Bound::Failed:
                addEntry();
                break;
            case Bound::FailedWithoutEntry:
                break;
        }
    };
    const Py_ssize_t n = PyVectorcall_NARGS(nargsf);
    const KeywordLayout& known = m.lastKeywords;
    if (m.converts) {
        Ref converted[kMaxParams];
        bindAndRun(converted);
    } else if (!kwnames && n == m.nparams) {
        run(args);  // exactly the positional arguments, nothing to convert
    } else if (kwnames && kwnames == known.names && n == known.nargs && known.bound == allParameters(m)) {
        // The keywords of a call site seen before, every parameter given:
        // in the parameters' own order, the arguments are already bound.
        if (known.inOrder) {
            run(args);
        } else {
            PyObject* bound[kMaxParams];
            for (Py_ssize_t i = 0; i < n; ++i) bound[i] = args[i];
            for (Py_ssize_t k = n; k < m.nparams; ++k) bound[known.slots[k - n]] = args[k];
            run(bound);
        }
    } else {
        bindAndRun(nullptr);  // nothing is converted, nothing to own
    }
    Py_LeaveRecursiveCall();
    return result;
}

}  // namespace frame
