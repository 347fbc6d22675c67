// The saved layout: checking a state before anything changes, and the paths
// that name its nodes in messages. No Qt call is made here.
#include "area.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace area {

// Decimal text, without std::to_string, whose digit table would be an
// exported (unique) symbol of the module.
std::string decimal(Py_ssize_t v) {
    char text[32];
    snprintf(text, sizeof text, "%zd", v);
    return text;
}

// "tree.children[1].children[0]": where a node stands in the state, made
// only for a message.
// A deep node's path keeps its first and last steps and says how many it
// leaves out between them, so that a message stays short.
std::string pathOf(const std::vector<StateNode>& nodes, int index) {
    constexpr size_t kEnds = 3;
    std::vector<Py_ssize_t> positions;
    for (int i = index; nodes[i].parent >= 0; i = nodes[i].parent) positions.push_back(nodes[i].position);
    std::reverse(positions.begin(), positions.end());
    std::string path = "tree";
    for (size_t i = 0; i < positions.size(); ++i) {
        if (positions.size() > 3 * kEnds && i == kEnds) {
            path += "(..." + decimal(static_cast<Py_ssize_t>(positions.size() - 2 * kEnds)) + " more...)";
            i = positions.size() - kEnds - 1;
            continue;
        }
        path += ".children[" + decimal(positions[i]) + "]";
    }
    return path;
}

// Raises ValueError "<path>: <detail>".
[[noreturn]] void invalid(const std::string& path, const char* format, ...) {
    va_list va;
    va_start(va, format);
    Ref detail = Ref::steal(PyUnicode_FromFormatV(format, va));
    va_end(va);
    if (detail) PyErr_Format(PyExc_ValueError, "%s: %U", path.c_str(), detail.get());
    fail();
}

const char* typeName(PyObject* o) { return Py_TYPE(o)->tp_name; }

// `path` makes the node's path, for a message only.
template <class Path>
void refuseOtherKeys(PyObject* dict, std::initializer_list<PyObject*> allowed, const Path& path) {
    Py_ssize_t pos = 0;
    PyObject *k, *v;
    while (PyDict_Next(dict, &pos, &k, &v)) {
        bool known = false;
        for (PyObject* a : allowed)
            known = known || (PyUnicode_Check(k) && PyUnicode_Compare(k, a) == 0);
        if (PyErr_Occurred()) fail();
        if (!known) invalid(path(), "unexpected key %R", k);
    }
}

template <class Path>
Ref item(PyObject* dict, PyObject* key, const Path& path) {
    PyObject* value = PyDict_GetItemWithError(dict, key);  // borrowed
    if (!value) {
        if (PyErr_Occurred()) fail();
        invalid(path(), "missing %R", key);
    }
    return Ref::borrow(value);
}

bool sameText(PyObject* value, PyObject* text) {
    if (!PyUnicode_Check(value)) return false;
    int cmp = PyUnicode_Compare(value, text);
    if (cmp == -1 && PyErr_Occurred()) fail();
    return cmp == 0;
}

// A pane's node: {"pane": key}, its key a non-empty str that no other pane
// of the state has.
template <class Path>
void checkLeaf(PyObject* node, std::vector<StateNode>& nodes, int index, PyObject* keys, const Path& path) {
    refuseOtherKeys(node, {n_pane}, path);
    Ref key = item(node, n_pane, path);
    if (!PyUnicode_Check(key) || PyUnicode_GET_LENGTH(key.get()) == 0)
        invalid(path() + ".pane", "expected a non-empty str, got %R", key.get());
    PyObject* other = PyDict_GetItemWithError(keys, key);  // borrowed
    if (other)
        invalid(path() + ".pane", "the key %R is also the key of %s.pane", key.get(),
                pathOf(nodes, static_cast<int>(PyLong_AsLong(other))).c_str());
    if (PyErr_Occurred()) fail();
    check(PyDict_SetItem(keys, key, newInt(index)));
    nodes[index].leaf = true;
    nodes[index].key = std::move(key);
}

// A splitter's sizes: one int per child, each a size Qt can give. Answers a
// new list of its own.
template <class Path>
Ref checkSizes(PyObject* node, Py_ssize_t count, const Path& path) {
    Ref sizes = item(node, n_sizesKey, path);
    if (!PyList_Check(sizes) && !PyTuple_Check(sizes))
        invalid(path() + ".sizes", "expected a list of two ints, got %s", typeName(sizes));
    Ref given = check(PySequence_List(sizes));
    if (PyList_GET_SIZE(given.get()) != count)
        invalid(path() + ".sizes", "expected %zd sizes, one per child, got %zd", count, PyList_GET_SIZE(given.get()));
    Ref own = check(PyList_New(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* size = PyList_GET_ITEM(given.get(), i);
        int overflow = 0;
        long long v = PyLong_Check(size) && !PyBool_Check(size) ? PyLong_AsLongLongAndOverflow(size, &overflow) : -1;
        if (v < 0 || v > kMaxSize || overflow)
            invalid(path() + ".sizes[" + decimal(i) + "]", "expected an int from 0 to %lld, got %R", kMaxSize, size);
        PyList_SET_ITEM(own.get(), i, check(PyLong_FromLongLong(v)).release());
    }
    return own;
}

// Checks the whole state and answers its tree, in depth-first pre-order
// (node 0 is the root). Every refusal is a ValueError naming the node.
std::vector<StateNode> validate(PyObject* state) {
    auto top = [] { return std::string("state"); };
    if (!PyDict_Check(state)) invalid(top(), "expected a dict, got %s", typeName(state));
    refuseOtherKeys(state, {n_version, n_tree}, top);
    Ref version = item(state, n_version, top);
    if (!PyLong_CheckExact(version) || PyObject_RichCompareBool(version, layoutVersion.get(), Py_EQ) != 1) {
        if (PyErr_Occurred()) fail();
        invalid("version", "expected %R, got %R", layoutVersion.get(), version.get());
    }

    std::vector<StateNode> nodes;
    Ref keys = check(PyDict_New());  // pane key -> index of its node
    // Every node dict met, by identity, with the node it made: a dict met
    // twice would make a state that lists itself grow without end.
    std::unordered_map<PyObject*, int> met;
    std::vector<Ref> metAlive;
    struct Pending {
        Ref value;
        int parent;
        Py_ssize_t position;
    };
    preorder(Pending{item(state, n_tree, top), -1, 0}, [&](Pending& p, std::vector<Pending>& children) {
        int index = static_cast<int>(nodes.size());
        nodes.emplace_back();
        nodes[index].parent = p.parent;
        nodes[index].position = p.position;
        nodes[index].depth = p.parent >= 0 ? nodes[p.parent].depth + 1 : 0;
        if (p.parent >= 0) nodes[p.parent].child[p.position] = index;
        // Made only for a message: a deep tree would pay for every path.
        auto path = [&nodes, index] { return pathOf(nodes, index); };
        PyObject* node = p.value.get();
        if (!PyDict_Check(node)) invalid(path(), "expected a dict (a pane or a splitter), got %s", typeName(node));
        auto [first, isNew] = met.emplace(node, index);
        if (!isNew)
            invalid(path(), "the same dict as %s; a layout is a tree, each node in one place",
                    pathOf(nodes, first->second).c_str());
        metAlive.push_back(Ref::borrow(node));

        if (check(PyDict_Contains(node, n_pane))) {
            checkLeaf(node, nodes, index, keys, path);
            return;
        }
        refuseOtherKeys(node, {n_orientation, n_sizesKey, n_children}, path);
        if (nodes[index].depth >= kMaxDepth)
            invalid(path(), "splitters nested more than %d deep; a layout may nest at most %d", kMaxDepth, kMaxDepth);
        Ref orientation = item(node, n_orientation, path);
        bool horizontal = sameText(orientation, n_horizontal);
        if (!horizontal && !sameText(orientation, n_vertical))
            invalid(path() + ".orientation", "expected 'horizontal' or 'vertical', got %R", orientation.get());
        Ref given = item(node, n_children, path);
        if (!PyList_Check(given) && !PyTuple_Check(given))
            invalid(path() + ".children", "expected a list of two nodes, got %s", typeName(given));
        // Copies, counted as copied: a list subclass may iterate as it likes.
        Ref ownChildren = check(PySequence_List(given));
        Py_ssize_t count = PyList_GET_SIZE(ownChildren.get());
        if (count != 2) invalid(path() + ".children", "expected two nodes, got %zd", count);
        nodes[index].horizontal = horizontal;
        nodes[index].sizes = checkSizes(node, count, path);
        for (Py_ssize_t i = 0; i < count; ++i)
            children.push_back({Ref::borrow(PyList_GET_ITEM(ownChildren.get(), i)), index, i});
    });
    return nodes;
}

int firstLeaf(const std::vector<StateNode>& nodes, int index) {
    while (!nodes[index].leaf) index = nodes[index].child[0];
    return index;
}

}  // namespace area
