// Declarative descriptions of what a module contains. A module file fills
// these tables once; code objects, signatures, function objects and the
// argument binding are all derived from them by the frame.
#pragma once
#include "ref.hpp"

#include <initializer_list>

namespace frame {

struct Call;
struct MethodState;

// A method body: receives the bound (and converted) arguments, `self` first,
// and answers a new reference. It throws PyFailure on error.
using Body = Ref (*)(Call&, PyObject* const* args);

struct Annotation {
    const char* name;  // parameter name, or "return"
    const char* text;  // the annotation's source text; "bool", "str" and "int" convert
};

struct Default {
    enum Kind { None, Str } kind = None;
    const char* text = "";
};

struct MethodInfo {
    const char* name;
    const char* doc = nullptr;
    int line = 0;  // line of the `def`; binding errors are reported there
    std::initializer_list<const char*> params{};  // `self` first
    std::initializer_list<const char*> locals{};  // further local names, in order
    std::initializer_list<Annotation> annotations{};
    std::initializer_list<Default> defaults{};  // of the trailing parameters
    bool usesSuper = false;
    Body body = nullptr;
    MethodState* state = nullptr;  // filled in when the module is executed
};

// A class attribute assigned in the class body before the methods, such as a
// signal (`paneAdded = Signal(QWidget)`). `make` answers the value; it runs
// while the class is created, so module globals are available to it.
struct AttributeInfo {
    const char* name;
    int line = 0;  // a failure of `make` is reported there
    Ref (*make)() = nullptr;
};

struct ClassInfo {
    const char* name;
    const char* doc = nullptr;
    std::initializer_list<const char*> bases{};  // module globals
    int line = 0;
    std::initializer_list<AttributeInfo> attributes{};  // in source order, before the methods
    std::initializer_list<MethodInfo*> methods{};
};

class Exec;

struct ModuleInfo {
    const char* name;        // "panetree"
    const char* dottedName;  // "Orvex_Window.panetree"
    const char* sourcePath;  // file name of code objects and traceback entries
    std::initializer_list<ClassInfo*> classes{};
    void (*constants)() = nullptr;  // the module's own constants, made once
    void (*body)(Exec&) = nullptr;
};

}  // namespace frame
