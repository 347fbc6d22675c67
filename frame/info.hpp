// Declarative descriptions of what a module contains. A module file fills
// these tables once; code objects, signatures, function objects and the
// argument binding are all derived from them by the frame.
#pragma once
#include "ref.hpp"

#include <cstddef>
#include <span>

namespace frame {

struct Call;
struct MethodState;

// A method body: receives the bound (and converted) arguments, `self` first,
// and answers a new reference. It throws PyFailure on error.
using Body = Ref (*)(Call&, PyObject* const* args);

constexpr int kMaxParams = 8;
constexpr int kMaxLocals = 16;

// A parameter's default: none (required), None, the empty str, False or True.
enum class Default : unsigned char { Required, None, EmptyStr, False, True };

// One parameter, all its facts together.
struct Param {
    const char* name = nullptr;
    const char* annotation = nullptr;  // source text; "bool", "str" and "int" convert
    Default value = Default::Required;  // defaults follow the required parameters
};

struct MethodInfo {
    const char* name;
    const char* doc = nullptr;
    int line = 0;                          // line of the `def`; binding errors are reported there
    Param params[kMaxParams] = {};         // `self` first
    const char* locals[kMaxLocals] = {};   // further local names, in order
    const char* returns = nullptr;         // the return annotation's text
    bool usesSuper = false;
    Body body = nullptr;
    MethodState* state = nullptr;  // filled in when the module is executed
};

// A class attribute assigned in the class body before the methods, such as a
// signal (`paneAdded = Signal(QWidget)`). `make` answers the value; it runs
// while the class is created, so module globals are available to it.
struct AttributeInfo {
    const char* name = nullptr;
    int line = 0;  // a failure of `make` is reported there
    Ref (*make)() = nullptr;
};

struct ClassInfo {
    const char* name;
    const char* doc = nullptr;
    const char* bases[4] = {};  // module globals
    int line = 0;
    AttributeInfo attributes[8] = {};  // in source order, before the methods
    MethodInfo* methods[40] = {};
};

// The lists of a table entry are arrays held in the entry itself, so nothing
// they point into can go away before the entry does. `filled` reads one up to
// its first empty slot.
constexpr bool emptySlot(const char* text) { return text == nullptr; }
constexpr bool emptySlot(const Param& p) { return p.name == nullptr; }
constexpr bool emptySlot(const AttributeInfo& a) { return a.name == nullptr; }
template <class T>
constexpr bool emptySlot(T* const& p) { return p == nullptr; }

template <class T, std::size_t N>
constexpr std::span<const T> filled(const T (&slots)[N]) {
    std::size_t n = 0;
    while (n < N && !emptySlot(slots[n])) ++n;
    return {slots, n};
}

class Exec;

struct ModuleInfo {
    const char* name;        // "panetree"
    const char* dottedName;  // "Orvex_Window.panetree"
    const char* sourcePath;  // file name of code objects and traceback entries
    ClassInfo* classes[8] = {};
    void (*body)(Exec&) = nullptr;
    // The classes are widgets: Qt lets only the thread that runs them touch
    // them, and a call from another thread would crash inside Qt. Every
    // method then refuses a thread other than the one of the first call.
    bool widgetThreadOnly = false;
};

}  // namespace frame
