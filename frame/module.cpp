/*
 * Brings one extension module to life by multi-phase initialisation and adds the traceback entries
 * of its failures. Static Name, Builtin and Constant objects enter themselves in a registry as
 * they are constructed; create then builds the module object from its spec, and execute fills the
 * namespace and runs the module body. A Name holds null until makeConstants has interned it, so
 * code that needs one must come later. Failures inside boundary become a null or -1 with the
 * exception set. The namespace pointer that execute records and forget drops is shared with
 * Global's look-ups and the traceback frames.
 */
#include "module.hpp"

#include "cpython.hpp"
#include "function.hpp"
#include "runtime.hpp"

#include <frameobject.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace frame {

namespace {

// The statics of one shared library: the names and builtins that its module
// file declares.
struct Registry {
    std::vector<Name*> names;
    std::vector<Builtin*> builtins;
    std::vector<Constant*> constants;
};

// A function-local static is built on first use, so statics of other source files can register in
// whatever order the load constructs them.
Registry& registry() {
    static Registry r;
    return r;
}

PyObject* internOrFail(const char* text) {
    PyObject* s = PyUnicode_InternFromString(text);
    if (!s) fail();
    return s;
}

Name kFrameLocals{"f_locals"};

const char* const kReinitMessage =
    "Module '%s' has already been imported. Re-initialisation is not supported.";

}  // namespace

Name::Name(const char* text) : text_(text) { Module::registerName(this); }

Builtin::Builtin(const char* text) : name_(text) { Module::registerBuiltin(this); }

Constant::Constant(Make make) : make_(make) { Module::registerConstant(this); }

void Module::registerName(Name* n) { registry().names.push_back(n); }
void Module::registerBuiltin(Builtin* b) { registry().builtins.push_back(b); }
void Module::registerConstant(Constant* k) { registry().constants.push_back(k); }

Ref Module::builtin(PyObject* name) const {
    PyObject* found = PyObject_GetAttr(builtins_, name);
    if (!found) {
        if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
            PyErr_Clear();
            PyErr_Format(PyExc_NameError, "name '%U' is not defined", name);
        }
        fail();
    }
    return Ref::steal(found);
}

Module* Module::current_ = nullptr;

Ref Global::lookup() {
    Module& m = Module::current();
    PyObject* globals = m.globals_;
    if (globals) {
        // Read before the look-up: if that were to change the dict, the stored tag would already
        // be out of date and the next get would look again.
        uint64_t version = cpython::dictVersion(globals);
        if (value_ && version == version_) return Ref::borrow(value_);
        PyObject* found = PyDict_GetItemWithError(globals, name_);  // borrowed
        if (found) {
            Py_XSETREF(value_, Py_NewRef(found));
            version_ = version;
            return Ref::borrow(found);
        }
        if (PyErr_Occurred()) fail();
        // The name has left the namespace. With value_ null, get comes back here each time until
        // the namespace has the name again.
        Py_CLEAR(value_);
    }
    return m.builtin(name_);
}

// def_ points into slots_, and the interpreter is handed the address of def_, so a Module must
// stay where it was built. The slot callbacks are static and reach the instance through current_.
Module::Module(const ModuleInfo& info) : info_(info) {
    static PyMethodDef noFunctions[] = {{nullptr, nullptr, 0, nullptr}};
    slots_[0] = {Py_mod_create, reinterpret_cast<void*>(&Module::create)};
    slots_[1] = {Py_mod_exec, reinterpret_cast<void*>(&Module::exec)};
    slots_[2] = {0, nullptr};
    def_ = {PyModuleDef_HEAD_INIT, info.name, nullptr, 0, noFunctions, slots_, nullptr, nullptr, nullptr};
    current_ = this;
}

PyObject* Module::init() noexcept { return PyModuleDef_Init(&def_); }

PyObject* Module::create(PyObject* spec, PyModuleDef*) {
    Module& m = current();
    int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (id == -1) return nullptr;
    if (m.interpreterId_ == -1) {
        m.interpreterId_ = id;
    } else if (m.interpreterId_ != id) {
        PyErr_SetString(PyExc_ImportError,
                        "Interpreter change detected - this module can only be loaded into one "
                        "interpreter per process.");
        return nullptr;
    }
    // A repeated import gets the recorded module back, and execute then returns 0 for it without
    // running the body.
    if (m.module_) return Py_NewRef(m.module_);

    PyObject* result = nullptr;
    boundary([&] {
        Ref name = check(PyObject_GetAttrString(spec, "name"));
        Ref module = check(PyModule_NewObject(name));
        PyObject* dict = PyModule_GetDict(module);  // borrowed
        struct Copy {
            const char* from;
            const char* to;
            bool noneToo;
        };
        static const Copy copies[] = {{"loader", "__loader__", true},
                                      {"origin", "__file__", true},
                                      {"parent", "__package__", true},
                                      {"submodule_search_locations", "__path__", false}};
        // An attribute the spec lacks is skipped. None is copied too, except for __path__, whose
        // mere presence would mark a plain module as a package.
        for (const Copy& c : copies) {
            Ref value = Ref::steal(PyObject_GetAttrString(spec, c.from));
            if (!value) {
                if (!PyErr_ExceptionMatches(PyExc_AttributeError)) fail();
                PyErr_Clear();
                continue;
            }
            if (!c.noneToo && value.get() == Py_None) continue;
            check(PyDict_SetItemString(dict, c.to, value));
        }
        result = module.release();
    });
    return result;
}

int Module::exec(PyObject* module) { return current().execute(module); }

int Module::execute(PyObject* module) {
    if (module_) {
        if (module_ == module) return 0;  // the body never runs twice
        PyErr_Format(PyExc_RuntimeError, kReinitMessage, info_.name);
        return -1;
    }
    module_ = Py_NewRef(module);
    globals_ = PyModule_GetDict(module);

    // Lives outside the lambda so that its line can still be read for the traceback entry after a
    // failure.
    Exec body(*this);
    // Stays false until makeConstants has returned: the entry needs initEntryName_ and
    // sourcePath_, which are null before that on a first attempt.
    bool entriesPossible = false;
    bool done = boundary([&] {
        if (!builtins_) builtins_ = check(PyImport_ImportModule("builtins")).release();
        check(PyDict_SetItemString(globals_, "__builtins__", builtins_));

        // Py_Version holds the major number in its top byte and the minor in the next. When a
        // warnings filter turns this warning into an exception, check makes the import fail.
        int major = (Py_Version >> 24) & 0xff, minor = (Py_Version >> 16) & 0xff;
        if (major != PY_MAJOR_VERSION || minor != PY_MINOR_VERSION) {
            check(PyErr_WarnFormat(PyExc_RuntimeWarning, 1,
                                   "compile time Python version %d.%d of module '%.100s' %s "
                                   "runtime version %d.%d",
                                   PY_MAJOR_VERSION, PY_MINOR_VERSION, info_.dottedName,
                                   "does not match", major, minor));
        }

        makeConstants();
        entriesPossible = true;

        body.at(1);
        ensureFunctionType();

        PyObject* modules = PyImport_GetModuleDict();  // borrowed
        if (!check(PyDict_Contains(modules, dottedName_)))
            check(PyDict_SetItem(modules, dottedName_, module));

        for (Builtin* b : registry().builtins) Py_XSETREF(b->value_, builtin(b->name_).release());

        // Code and defaults made here survive a later failure, hence the tests for null. With 5
        // parameters of which 3 are required, the tuple has 2 items: counting from 0, parameter 3
        // goes to index 0 and parameter 4 to index 1.
        for (MethodState& m : methods_) {
            if (!m.code) m.code = makeCode(m, sourcePath_);
            if (!m.defaults && m.nrequired < m.nparams) {
                Ref defaults = check(PyTuple_New(m.nparams - m.nrequired));
                for (Py_ssize_t j = m.nrequired; j < m.nparams; ++j) {
                    Default d = m.info->params[j].value;
                    PyObject* value = d == Default::EmptyStr ? internOrFail("")
                                      : d == Default::False  ? Py_NewRef(Py_False)
                                      : d == Default::True   ? Py_NewRef(Py_True)
                                                             : Py_NewRef(Py_None);
                    PyTuple_SET_ITEM(defaults.get(), j - m.nrequired, value);
                }
                m.defaults = std::move(defaults);
            }
        }


        info_.body(body);

        body.at(1);
        Ref test = check(PyDict_New());
        check(PyDict_SetItemString(globals_, "__test__", test));
    });
    if (done) return 0;
    // Must come before forget, which drops the namespace that the entry's frame is made with.
    if (entriesPossible) addTracebackEntry(globals_, initEntryName_, body.line);
    // Without this, the next import would get the half-filled module back from create, and execute
    // would report success for it.
    forget();
    return -1;
}

void Module::forget() noexcept {
    Py_CLEAR(module_);
    globals_ = nullptr;
}

// constantsMade_ is set last, so an exception midway leaves it false and the next attempt comes
// through here again. Names and constants already made are kept by the null tests, and names go
// first because a Constant's make may use them.
void Module::makeConstants() {
    if (constantsMade_) return;
    methods_.clear();  // a failed earlier attempt starts over
    for (Name* n : registry().names)
        if (!n->obj_) n->obj_ = internOrFail(n->text_);
    for (Constant* k : registry().constants)
        if (!k->obj_) k->obj_ = k->make_().release();
    dottedName_ = internOrFail(info_.dottedName);
    sourcePath_ = internOrFail(info_.sourcePath);
    initEntryName_ = internOrFail((std::string("init ") + info_.dottedName).c_str());
    for (ClassInfo* cls : filled(info_.classes))
        for (MethodInfo* method : filled(cls->methods)) makeMethodState(*method, cls->name);
    constantsMade_ = true;
}

// A deque does not move its elements on emplace_back, so the address stored in info.state stays
// valid while further methods are added.
void Module::makeMethodState(MethodInfo& info, const char* className) {
    MethodState& m = methods_.emplace_back();
    m.info = &info;
    m.module = this;
    std::string qualname = std::string(className) + "." + info.name;
    // borrow adds a reference to the one internOrFail already returned, so these strings outlive
    // the state. The traceback table relies on that, as it stores entry names without owning them.
    m.name = Ref::borrow(internOrFail(info.name));
    m.qualname = Ref::borrow(internOrFail(qualname.c_str()));
    m.entryName = Ref::borrow(internOrFail((std::string(info_.dottedName) + "." + qualname).c_str()));
    if (info.doc) m.doc = check(PyUnicode_FromString(info.doc));
    auto params = filled(info.params);
    m.nparams = static_cast<Py_ssize_t>(params.size());
    m.nrequired = 0;
    for (const Param& p : params) {
        if (p.value != Default::Required) continue;
        // nrequired equals the index as long as no default has been seen. For required, default,
        // required it is 1 at index 2, so the declaration is refused.
        if (m.nrequired < static_cast<Py_ssize_t>(&p - params.data())) {
            PyErr_Format(PyExc_SystemError, "%s: a required parameter follows a default", qualname.c_str());
            fail();
        }
        ++m.nrequired;
    }
    Py_ssize_t i = 0;
    for (const Param& p : params) {
        m.paramRefs.push_back(Ref::borrow(internOrFail(p.name)));
        m.params[i] = m.paramRefs.back().get();
        // Only these exact spellings select a conversion; an annotation such as "int | None" falls
        // through to Conversion::None.
        std::string_view text(p.annotation ? p.annotation : "");
        Conversion c = text == "bool"  ? Conversion::Bool
                       : text == "str" ? Conversion::Str
                       : text == "int" ? Conversion::Int
                                       : Conversion::None;
        m.conversions[i++] = c;
        m.converts |= c != Conversion::None;
    }
    info.state = &m;
}

std::vector<Module::TracebackCode>::iterator Module::findTracebackCode(PyObject* entryName, int line) {
    auto it = std::lower_bound(tracebackCodes_.begin(), tracebackCodes_.end(), line,
                               [](const TracebackCode& e, int l) { return e.line < l; });
    for (; it != tracebackCodes_.end() && it->line == line; ++it)
        if (it->name == entryName) return it;
    return tracebackCodes_.end();
}

// The frame of an entry; null (no exception set) when it cannot be made.
//
// A method's entries all carry the module's namespace, so their frame is
// kept per line and entry name and used again by the next traceback that
// passes there once no traceback holds it: nothing ever runs in it, and
// what a traceback shows of it (code, globals, line) never changes. Making
// one is what costs most in a failing call: the interpreter builds and
// drops a function object for every new frame. Entries of a module
// execution, which may carry the namespace of a module that is then
// forgotten, get a frame of their own.
Ref Module::tracebackFrame(PyObject* globals, PyObject* entryName, int line) {
    const bool shared = globals && globals == globals_ && entryName != initEntryName_;
    auto hit = findTracebackCode(entryName, line);
    if (shared && hit != tracebackCodes_.end() && hit->frame && Py_REFCNT(hit->frame) == 1) {
        // No traceback holds it any more: used again, with whatever a
        // debugger may have put into its locals cleared.
        Ref locals = Ref::steal(PyObject_GetAttr(hit->frame, kFrameLocals));
        if (!locals) return Ref();
        if (PyDict_Check(locals.get()) && PyDict_GET_SIZE(locals.get())) PyDict_Clear(locals);
        return Ref::borrow(hit->frame);
    }

    Ref code = hit != tracebackCodes_.end() ? Ref::borrow(hit->code) : Ref();
    if (!code) {
        const char* funcname = PyUnicode_AsUTF8(entryName);
        const char* filename = funcname ? PyUnicode_AsUTF8(sourcePath_) : nullptr;
        code = Ref::steal(filename ? reinterpret_cast<PyObject*>(PyCode_NewEmpty(filename, funcname, line)) : nullptr);
        if (!code) return Ref();
    }
    Ref emptyGlobals;
    if (!globals) {
        emptyGlobals = Ref::steal(PyDict_New());
        if (!emptyGlobals) return Ref();
    }
    Ref frame = Ref::steal(reinterpret_cast<PyObject*>(
        PyFrame_New(PyThreadState_Get(), reinterpret_cast<PyCodeObject*>(code.get()),
                    globals ? globals : emptyGlobals.get(), nullptr)));
    if (!frame) return Ref();

    // Cached for later entries. Looked up again: making the objects above
    // can run a collection, and finalisers that fail in this module's
    // methods add entries of their own. Not cached when the table cannot
    // grow; the entry is still added.
    hit = findTracebackCode(entryName, line);
    if (hit == tracebackCodes_.end()) {
        auto at = std::lower_bound(tracebackCodes_.begin(), tracebackCodes_.end(), line,
                                   [](const TracebackCode& e, int l) { return e.line < l; });
        // The entry holds bare pointers. Their references are handed over only after the insertion
        // has succeeded; otherwise the handles still own them. A MemoryError set here is
        // overwritten by PyErr_Restore in addTracebackEntry.
        TracebackCode entry{line, entryName, code.get(), shared ? frame.get() : nullptr};
        if (boundary([&] { tracebackCodes_.insert(at, entry); })) {
            code.release();
            if (shared) Py_INCREF(frame.get());
        }
    } else if (shared) {
        // The frame before is still in a traceback (or there was none):
        // this one is the next to be used again.
        Py_XSETREF(hit->frame, Py_NewRef(frame.get()));
    }
    return frame;
}

void Module::addTracebackEntry(PyObject* globals, PyObject* entryName, int line) noexcept {
    PyObject *type, *value, *traceback;
    // Set aside while the frame is made, since the calls for it may raise or clear exceptions. It
    // must be restored before PyTraceBack_Here, which extends the traceback of the pending
    // exception.
    PyErr_Fetch(&type, &value, &traceback);
    Ref frame = tracebackFrame(globals, entryName, line);
    if (!frame) PyErr_Clear();  // out of memory: the original exception goes on without the entry
    PyErr_Restore(type, value, traceback);
    if (frame) PyTraceBack_Here(reinterpret_cast<PyFrameObject*>(frame.get()));
}

}  // namespace frame
