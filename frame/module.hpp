// Module definition, create and exec slots, and the process-wide state of a
// deliverable. Each extension module links its own copy of the frame, so the
// statics here are per module: one `Module` per shared library.
#pragma once
#include "cpython.hpp"
#include "info.hpp"
#include "ref.hpp"

#include <cstdint>
#include <deque>
#include <vector>

namespace frame {

class Module;

// An interned name, made when the module is executed. Declared as a static
// in a module file; it registers itself with that module's frame.
class Name {
public:
    explicit Name(const char* text);
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    operator PyObject*() const noexcept { return obj_; }
    PyObject* get() const noexcept { return obj_; }
    const char* text() const noexcept { return text_; }

private:
    friend class Module;
    const char* text_;
    PyObject* obj_ = nullptr;  // immortal for the process once made
};

// A module-level name read by method bodies: the module namespace first, then
// the builtins. The namespace value is cached together with the dict's version
// tag; a name that only the builtins provide is looked up there every time.
class Global {
public:
    explicit Global(const char* text) : name_(text) {}
    inline Ref get();
    PyObject* name() const noexcept { return name_; }

private:
    friend class Module;
    Ref lookup();  // the value, looked up afresh
    Name name_;
    PyObject* value_ = nullptr;  // strong; never released, as it may outlive the interpreter
    uint64_t version_ = 0;
};

// A built-in bound once when the module is executed (`super`, `sum`).
// Builtins are bound in the order in which they are declared.
class Builtin {
public:
    explicit Builtin(const char* text);
    PyObject* get() const noexcept { return value_; }
    operator PyObject*() const noexcept { return value_; }

private:
    friend class Module;
    Name name_;
    PyObject* value_ = nullptr;
};

// A value of a module file (an int, a str, a tuple of names), made by `make`
// once when the module is executed, after the names, and kept for the
// process. Declared as a static, like a Name:
//     Constant two{[] { return newInt(2); }};
class Constant {
public:
    using Make = Ref (*)();
    explicit Constant(Make make);
    Constant(const Constant&) = delete;
    Constant& operator=(const Constant&) = delete;
    operator PyObject*() const noexcept { return obj_; }
    PyObject* get() const noexcept { return obj_; }

private:
    friend class Module;
    Make make_;
    PyObject* obj_ = nullptr;  // immortal for the process once made
};

enum class Conversion : uint8_t { None, Bool, Str, Int };

// Where the keyword values of a call go, remembered for the keyword names
// tuple of the last call: a call site passes the same tuple every time.
struct KeywordLayout {
    PyObject* names = nullptr;  // strong; never released, as it may outlive the interpreter
    Py_ssize_t nargs = -1;      // the number of positional arguments it came with
    uint32_t bound = 0;         // the parameters bound once the keywords are placed
    bool inOrder = false;       // each keyword names the parameter at its own position
    uint8_t slots[kMaxParams] = {};
};

// Everything about a method that is made once, at execution.
struct MethodState {
    MethodInfo* info = nullptr;
    Module* module = nullptr;
    Ref name, qualname, entryName, doc, code, defaults;
    PyObject* params[kMaxParams] = {};  // interned, owned by `paramRefs`
    std::vector<Ref> paramRefs;
    Py_ssize_t nparams = 0, nrequired = 0;
    Conversion conversions[kMaxParams] = {};
    bool converts = false;
    KeywordLayout lastKeywords;
};

// The state of one method call: which method runs and the source line of the
// statement being executed, for the traceback entry of a failure.
struct Call {
    MethodState& method;
    PyObject* classCell;  // borrowed; the defining class, or NULL
    int line;
    void at(int l) noexcept { line = l; }
};


class Module {
public:
    explicit Module(const ModuleInfo& info);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The exported initialisation function returns this.
    PyObject* init() noexcept;

    const ModuleInfo& info() const noexcept { return info_; }
    PyObject* namespaceDict() const noexcept { return globals_; }
    PyObject* builtins() const noexcept { return builtins_; }
    PyObject* dottedName() const noexcept { return dottedName_; }

    // Adds one entry (code object cached per line and name, and for a
    // method's entry the frame too) to the traceback of the pending exception.
    void addTracebackEntry(PyObject* globals, PyObject* entryName, int line) noexcept;

    // Whether the calling thread is the one that runs the module's widgets:
    // the thread of the first call of any method (a widget is made on the
    // thread that runs it, so that first call is its construction).
    bool onWidgetThread() noexcept {
        unsigned long thread = PyThread_get_thread_ident();
        if (widgetThread_ == 0) widgetThread_ = thread;
        return thread == widgetThread_;
    }

    // Registration of the statics declared in a module file.
    static Module& current() noexcept { return *current_; }
    static void registerName(Name*);
    static void registerBuiltin(Builtin*);
    static void registerConstant(Constant*);

    // `name` in the builtins; NameError "name '...' is not defined" when
    // they lack it.
    Ref builtin(PyObject* name) const;

private:
    friend class Exec;
    friend class Global;
    static Module* current_;  // the one module of this shared library
    unsigned long widgetThread_ = 0;  // see onWidgetThread
    static PyObject* create(PyObject* spec, PyModuleDef* def);
    static int exec(PyObject* module);
    int execute(PyObject* module);
    void makeConstants();
    void makeMethodState(MethodInfo& info, const char* className);
    void forget() noexcept;

    const ModuleInfo& info_;
    PyModuleDef def_;
    PyModuleDef_Slot slots_[3];

    int64_t interpreterId_ = -1;
    PyObject* module_ = nullptr;    // the recorded module (strong)
    PyObject* globals_ = nullptr;   // its namespace (borrowed from module_)
    PyObject* builtins_ = nullptr;  // the builtins module (strong)
    bool constantsMade_ = false;
    PyObject* dottedName_ = nullptr;
    PyObject* sourcePath_ = nullptr;
    PyObject* initEntryName_ = nullptr;
    // Lives as long as the process: never destroyed, because its references
    // must not be released after the interpreter has finalised.
    std::deque<MethodState>& methods_ = *new std::deque<MethodState>;

    struct TracebackCode {
        int line;
        PyObject* name;   // interned entry name, compared by identity
        PyObject* code;
        PyObject* frame;  // for a method's entry: its frame, with the module's namespace as globals
    };
    std::vector<TracebackCode>::iterator findTracebackCode(PyObject* entryName, int line);
    Ref tracebackFrame(PyObject* globals, PyObject* entryName, int line);
    std::vector<TracebackCode> tracebackCodes_;  // sorted by line
};

// The cached value while the namespace is unchanged: no dict look-up.
inline Ref Global::get() {
    PyObject* globals = Module::current().globals_;
    if (value_ && globals && cpython::dictVersion(globals) == version_)
        return Ref::borrow(value_);
    return lookup();
}

}  // namespace frame
