/*
 * Carries out Python operations that method and module bodies need and that take more than one
 * C-API call: instance tests, super() calls, unpacking, imports and class creation. Failures leave
 * as PyFailure with a Python exception set, so callers must run under boundary. The shortcuts for
 * isinstance and super() read types directly and go to the generic call where they cannot give the
 * answer. Exec's statements store their results in the module namespace, where createClass then
 * looks up its bases, so imports and base classes have to run before the classes built on them.
 */
#include "runtime.hpp"

#include "cpython.hpp"
#include "function.hpp"

#include <vector>

namespace frame {

namespace {
Name kMroEntries{"__mro_entries__"};
Name kPrepare{"__prepare__"};
Name kModule{"__module__"};
Name kQualname{"__qualname__"};
Name kDoc{"__doc__"};
Name kOrigBases{"__orig_bases__"};
Name kInstancecheck{"__instancecheck__"};
Name kClass{"__class__"};
}  // namespace

[[noreturn]] void raise(PyObject* type, const char* message) {
    PyErr_SetString(type, message);
    fail();
}

namespace {

// Whether a type inherits an attribute unchanged from a built-in base,
// remembered per type for as long as the type's version tag says that
// neither it nor a base has changed.
class InheritsUnchanged {
public:
    InheritsUnchanged(PyTypeObject* base, const Name& name) : base_(base), name_(name) {}

    bool operator()(PyTypeObject* type) {
        // Looked up on first use, not in the constructor, because the Name has no object before
        // the module is executed.
        if (!original_) original_ = cpython::typeLookup(base_, name_);
        // One entry per slot; the low 4 bits, equal for objects aligned to 16 bytes, are dropped.
        // A type at 0x1230 gives 0x123, which is 291, and so slot 3. One at 0x12B0 gives 299 and
        // shares that slot, which costs a new look-up but no wrong answer, as the type is
        // compared.
        Entry& e = entries_[(reinterpret_cast<uintptr_t>(type) >> 4) % kEntries];
        unsigned int version;
        // The version must match as well as the address, since the type may have been altered, or
        // freed and its address used by another.
        if (e.type == type && cpython::typeVersion(type, version) && e.version == version) return e.inherits;
        bool inherits = cpython::typeLookup(type, name_) == original_;  // assigns the version tag
        cpython::typeVersion(type, version);
        e = {type, version, inherits};
        return inherits;
    }

private:
    static constexpr size_t kEntries = 8;
    struct Entry {
        PyTypeObject* type;
        unsigned int version;
        bool inherits;
    };
    PyTypeObject* base_;
    const Name& name_;  // interned when the module is executed
    PyObject* original_ = nullptr;  // borrowed from the built-in type's dict
    Entry entries_[kEntries] = {};
};

InheritsUnchanged plainInstancecheck{&PyType_Type, kInstancecheck};
InheritsUnchanged plainClassAttribute{&PyBaseObject_Type, kClass};

}  // namespace

bool isInstance(PyObject* o, PyObject* cls) {
    if (Py_IS_TYPE(o, reinterpret_cast<PyTypeObject*>(cls))) return true;
    // What type.__instancecheck__ does, when the class's metaclass inherits
    // it. A negative answer would still ask o.__class__, which only the
    // generic attribute look-up with object's __class__ answers with the
    // type itself.
    if (PyType_Check(cls) && (Py_IS_TYPE(cls, &PyType_Type) || plainInstancecheck(Py_TYPE(cls)))) {
        if (PyType_IsSubtype(Py_TYPE(o), reinterpret_cast<PyTypeObject*>(cls))) return true;
        if (Py_TYPE(o)->tp_getattro == PyObject_GenericGetAttr && plainClassAttribute(Py_TYPE(o))) return false;
    }
    return check(PyObject_IsInstance(o, cls)) != 0;
}

// argv[0] is a spare slot; the nargs positional arguments start at argv[1], with the keyword
// values behind them. A method descriptor gets self in the spare slot and is called with nargs + 1
// arguments: with nargs 2, argv then holds self, a, b.
Ref callSuperMethod(const Call& call, PyObject* superBuiltin, PyObject* self, PyObject* name, PyObject** argv,
                    size_t nargs, PyObject* kwnames) {
    PyObject* cls = call.classCell;
    if (!cls) raise(PyExc_RuntimeError, "super(): empty __class__ cell");

    // With the builtin super and an instance of the class, find the attribute
    // as super does (the dicts of the MRO after the class), without making
    // the proxy and, for a method descriptor, without a bound method.
    if (superBuiltin == reinterpret_cast<PyObject*>(&PySuper_Type) && PyType_Check(cls) && !PyType_Check(self) &&
        PyType_IsSubtype(Py_TYPE(self), reinterpret_cast<PyTypeObject*>(cls))) {
        PyTypeObject* start = Py_TYPE(self);
        Ref mro = Ref::borrow(start->tp_mro);
        Py_ssize_t n = mro ? PyTuple_GET_SIZE(mro.get()) : 0, i = 0;
        while (i + 1 < n && PyTuple_GET_ITEM(mro.get(), i) != cls) ++i;
        // Starts after cls. For the MRO (C, B, A, object) and cls B, i stops at 1 and the search
        // begins at A. If cls is absent, i is already n - 1 and the loop does nothing, which
        // leaves the case to the proxy below.
        for (++i; i < n; ++i) {
            PyObject* dict = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(mro.get(), i))->tp_dict;
            Ref found = Ref::borrow(PyDict_GetItemWithError(dict, name));
            if (!found) {
                if (PyErr_Occurred()) fail();
                continue;
            }
            if (PyType_HasFeature(Py_TYPE(found), Py_TPFLAGS_METHOD_DESCRIPTOR)) {
                argv[0] = self;
                return check(PyObject_Vectorcall(found, argv, nargs + 1, kwnames));
            }
            // Other values are bound through tp_descr_get where their type has it; without it the
            // value is called as it is, without self.
            if (descrgetfunc get = Py_TYPE(found)->tp_descr_get)
                found = check(get(found, self, reinterpret_cast<PyObject*>(start)));
            // The offset flag lets the callee overwrite argv[0] for the time of the call, which is
            // why the slot must exist.
            return check(PyObject_Vectorcall(found, argv + 1, nargs | PY_VECTORCALL_ARGUMENTS_OFFSET, kwnames));
        }
    }
    Ref proxy = frame::call(superBuiltin, cls, self);
    Ref method = getAttr(proxy, name);
    return check(PyObject_Vectorcall(method, argv + 1, nargs | PY_VECTORCALL_ARGUMENTS_OFFSET, kwnames));
}

Py_ssize_t rangeLength(PyObject* count) {
    Ref index = check(PyNumber_Index(count));
    Py_ssize_t n = PyLong_AsSsize_t(index);
    // -1 is both a valid result and the error mark. A count of -1 gives 0, as an empty range does;
    // one too large for Py_ssize_t raises OverflowError.
    if (n == -1 && PyErr_Occurred()) fail();
    return n < 0 ? 0 : n;
}

std::pair<Ref, Ref> unpackPair(Ref value) {
    auto sequenceLengthError = [](Py_ssize_t got) {
        if (got > 2) {
            PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zd)", Py_ssize_t{2});
        } else {
            PyErr_Format(PyExc_ValueError, "need more than %zd value%.1s to unpack", got, got == 1 ? "" : "s");
        }
        fail();
    };
    PyObject* v = value.get();
    // Exact types only: a subclass may define its own iteration, which must then be used.
    if (PyTuple_CheckExact(v) || PyList_CheckExact(v)) {
        Py_ssize_t size = Py_SIZE(v);
        if (size != 2) sequenceLengthError(size);
        PyObject** items = PySequence_Fast_ITEMS(v);
        return {Ref::borrow(items[0]), Ref::borrow(items[1])};
    }
    Ref iterator = check(PyObject_GetIter(v));
    Ref items[2];
    for (Py_ssize_t i = 0; i < 2; ++i) {
        items[i] = Ref::steal(PyIter_Next(iterator));
        if (!items[i]) {
            if (PyErr_Occurred()) fail();
            sequenceLengthError(i);
        }
    }
    // A third item is requested just to prove the end, so a longer iterator has lost three items
    // when the error is raised.
    Ref extra = Ref::steal(PyIter_Next(iterator));
    if (extra) sequenceLengthError(3);
    if (PyErr_Occurred()) fail();
    return {std::move(items[0]), std::move(items[1])};
}

// --- module body statements ---------------------------------------------

void Exec::importFrom(const char* moduleName, std::initializer_list<const char*> names) {
    PyObject* globals = module_.namespaceDict();
    Ref name = check(PyUnicode_InternFromString(moduleName));
    std::vector<Ref> wanted;
    for (const char* n : names) wanted.push_back(check(PyUnicode_InternFromString(n)));

    Ref module;
    PyObject* existing = PyDict_GetItemWithError(PyImport_GetModuleDict(), name);  // borrowed
    if (!existing && PyErr_Occurred()) fail();
    // An already imported module is used directly only if it has all the wanted names. One still
    // being executed, or a package with a submodule not loaded yet, goes through the import call.
    if (existing) {
        bool complete = true;
        for (const Ref& n : wanted) complete = complete && PyObject_HasAttr(existing, n);
        if (complete) module = Ref::borrow(existing);
    }
    if (!module) {
        // With a fromlist the import answers the named module itself instead of its top-level
        // package, and loads submodules named in the list.
        Ref fromlist = check(PyList_New(static_cast<Py_ssize_t>(wanted.size())));
        for (size_t i = 0; i < wanted.size(); ++i)
            PyList_SET_ITEM(fromlist.get(), static_cast<Py_ssize_t>(i), Py_NewRef(wanted[i].get()));
        Ref locals = check(PyDict_New());
        module = check(PyImport_ImportModuleLevelObject(name, globals, locals, fromlist, 0));
    }

    for (const Ref& n : wanted) {
        Ref value = Ref::steal(PyObject_GetAttr(module, n));
        if (!value) {
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) fail();
            PyErr_Clear();
            // A submodule that is imported but not (yet) an attribute.
            Ref moduleName = Ref::steal(PyObject_GetAttrString(module, "__name__"));
            // For sub wanted from pkg this asks sys.modules for pkg.sub, which helps when a
            // circular import has not set the attribute yet.
            if (moduleName && PyUnicode_Check(moduleName)) {
                Ref full = Ref::steal(PyUnicode_FromFormat("%U.%U", moduleName.get(), n.get()));
                if (full) value = Ref::steal(PyImport_GetModule(full));
            }
            if (!value) {
                PyErr_Clear();
                PyErr_Format(PyExc_ImportError, "cannot import name %S", n.get());
                fail();
            }
        }
        check(PyDict_SetItem(globals, n, value));
    }
}

// The one string is both the sys.modules key and the name bound. It has to be undotted, since
// without a fromlist an import answers the top-level package.
void Exec::importModule(const char* moduleName) {
    PyObject* globals = module_.namespaceDict();
    Ref name = check(PyUnicode_InternFromString(moduleName));
    Ref module = Ref::borrow(PyDict_GetItemWithError(PyImport_GetModuleDict(), name));
    if (!module) {
        if (PyErr_Occurred()) fail();
        Ref locals = check(PyDict_New());
        module = check(PyImport_ImportModuleLevelObject(name, globals, locals, nullptr, 0));
    }
    check(PyDict_SetItem(globals, name, module));
}

namespace {

Ref lookupModuleGlobal(Module& m, PyObject* name) {
    PyObject* found = PyDict_GetItemWithError(m.namespaceDict(), name);
    if (found) return Ref::borrow(found);
    if (PyErr_Occurred()) fail();
    return m.builtin(name);
}

// Replaces bases that are not classes but have __mro_entries__ by what it
// answers. Returns the bases unchanged (the same tuple) when none was replaced.
Ref resolveBases(PyObject* bases, bool& replaced) {
    // If the __mro_entries__ of X answers (P, Q), the bases (X, B) become (P, Q, B); an empty
    // tuple drops X.
    replaced = false;
    Py_ssize_t n = PyTuple_GET_SIZE(bases);
    std::vector<Ref> resolved;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* base = PyTuple_GET_ITEM(bases, i);
        if (PyType_Check(base)) {
            resolved.push_back(Ref::borrow(base));
            continue;
        }
        Ref entries;
        if (check(cpython::lookupAttr(base, kMroEntries, entries.out())) == 0) {
            resolved.push_back(Ref::borrow(base));
            continue;
        }
        Ref result = call(entries, bases);
        if (!PyTuple_Check(result)) raise(PyExc_TypeError, "__mro_entries__ must return a tuple");
        replaced = true;
        for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(result.get()); ++k)
            resolved.push_back(Ref::borrow(PyTuple_GET_ITEM(result.get(), k)));
    }
    if (!replaced) return Ref::borrow(bases);
    Ref tuple = check(PyTuple_New(static_cast<Py_ssize_t>(resolved.size())));
    for (size_t i = 0; i < resolved.size(); ++i)
        PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), resolved[i].release());
    return tuple;
}

// Picks the most derived of the bases' types. For metaclasses type and M, with M derived from
// type, winner moves to M; for two unrelated ones neither test holds and the class is refused. The
// answer is borrowed, so the bases must outlive its use.
PyObject* chooseMetaclass(PyObject* bases) {
    Py_ssize_t n = PyTuple_GET_SIZE(bases);
    if (n == 0) return reinterpret_cast<PyObject*>(&PyType_Type);
    PyTypeObject* winner = Py_TYPE(PyTuple_GET_ITEM(bases, 0));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyTypeObject* t = Py_TYPE(PyTuple_GET_ITEM(bases, i));
        if (PyType_IsSubtype(winner, t)) continue;
        if (PyType_IsSubtype(t, winner)) {
            winner = t;
            continue;
        }
        raise(PyExc_TypeError,
              "metaclass conflict: the metaclass of a derived class must be a (non-strict) subclass of the "
              "metaclasses of all its bases");
    }
    return reinterpret_cast<PyObject*>(winner);
}

}  // namespace

void Exec::createClass(const ClassInfo& cls) {
    at(cls.line);
    PyObject* globals = module_.namespaceDict();
    Ref name = check(PyUnicode_InternFromString(cls.name));

    auto baseNames = filled(cls.bases);
    Ref bases = check(PyTuple_New(static_cast<Py_ssize_t>(baseNames.size())));
    Py_ssize_t i = 0;
    for (const char* base : baseNames) {
        Ref baseName = check(PyUnicode_InternFromString(base));
        PyTuple_SET_ITEM(bases.get(), i++, lookupModuleGlobal(module_, baseName).release());
    }
    bool replaced = false;
    Ref resolved = resolveBases(bases, replaced);
    PyObject* metaclass = chooseMetaclass(resolved);  // borrowed from a base

    Ref ns;
    Ref prepare;
    if (check(cpython::lookupAttr(metaclass, kPrepare, prepare.out())))
        ns = call(prepare, name, resolved);
    else
        ns = check(PyDict_New());
    // The namespace is filled through PyObject_SetItem, because __prepare__ may answer a mapping
    // that is not a dict.
    check(PyObject_SetItem(ns, kModule, module_.dottedName()));
    check(PyObject_SetItem(ns, kQualname, name));
    if (cls.doc) {
        Ref doc = check(PyUnicode_FromString(cls.doc));
        check(PyObject_SetItem(ns, kDoc, doc));
    }
    if (replaced) check(PyObject_SetItem(ns, kOrigBases, bases));

    for (const AttributeInfo& attribute : filled(cls.attributes)) {
        at(attribute.line);
        Ref value = attribute.make();
        Ref attributeName = check(PyUnicode_InternFromString(attribute.name));
        check(PyObject_SetItem(ns, attributeName, value));
    }

    std::vector<Ref> needClass;
    for (MethodInfo* method : filled(cls.methods)) {
        at(method->line);
        Ref function = makeFunction(*method->state, globals);
        check(PyObject_SetItem(ns, method->state->name, function));
        if (method->usesSuper) needClass.push_back(std::move(function));
    }

    at(cls.line);
    Ref created = call(metaclass, name, resolved, ns);
    // The class exists only now, so methods that use super get it after the fact; code that the
    // metaclass call itself runs comes before that.
    for (const Ref& function : needClass) setClassCell(function, created);
    // Bound last, so a failed creation leaves the name in the namespace as it was.
    check(PyDict_SetItem(globals, name, created));
}

}  // namespace frame
