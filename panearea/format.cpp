// The saved layout: reading a state before anything changes (strict, or
// repairing what can be repaired, with a report), its versions and the step
// that migrates each to the next, the one rounding of sizes to shares, and
// the paths that name its nodes in messages. No Qt call is made here.
//
// Version 3, what saveState writes:
//   {"version": 3, "tree": node, "current": key | None, "maximized": key | None}
//   a pane      {"pane": key}                       key: a non-empty str, one pane each
//   tabs        {"tabs": [key, ...], "current": i}  panes in one place, pane i shown
//   a splitter  {"orientation": "horizontal" | "vertical", "sizes": [share, share],
//                "children": [node, node]}          shares: ints adding up to 10000
// Version 2: the same without tabs (tabs are read in every version: the
// history's snapshots have them). Version 1: no "current" or "maximized",
// sizes in pixels (ints from 0 to 16777215). A node is told by its keys
// ("pane", "tabs", else a splitter). A state of a version before the last is
// read by that version's rules and then migrated, one step per version, up to
// the last; a newer version is refused.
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

const char* typeName(PyObject* o) { return Py_TYPE(o)->tp_name; }

bool sameText(PyObject* value, PyObject* text) {
    if (!PyUnicode_Check(value)) return false;
    int cmp = PyUnicode_Compare(value, text);
    if (cmp == -1 && PyErr_Occurred()) fail();
    return cmp == 0;
}

int firstLeaf(const std::vector<StateNode>& nodes, int index) {
    while (!nodes[index].leaf) index = nodes[index].child[0];
    return index;
}

void Layout::report(const std::string& path, PyObject* problem, const char* action) {
    Ref entry = check(PyDict_New());
    check(PyDict_SetItem(entry, n_path, check(PyUnicode_FromString(path.c_str()))));
    check(PyDict_SetItem(entry, n_problem, problem));
    check(PyDict_SetItem(entry, n_action, check(PyUnicode_FromString(action))));
    check(PyList_Append(problems, entry));
}

// --- shares -----------------------------------------------------------------------------

namespace {

// A size as Qt can give it: an int from 0 to kMaxSize, whatever a list
// that other code may have changed holds.
long long pixelAt(PyObject* pixels, Py_ssize_t i) {
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(PyList_GET_ITEM(pixels, i), &overflow);
    if (v == -1 && PyErr_Occurred()) fail();
    return overflow ? (overflow > 0 ? kMaxSize : 0) : std::clamp(v, 0LL, kMaxSize);
}

}  // namespace

// Each child's share is its running total rounded half up, less the running
// total before it: the shares add up to kShareTotal exactly, and a size of
// nothing at all gives even shares.
Ref sharesOf(PyObject* pixels) {
    Py_ssize_t n = PyList_GET_SIZE(pixels);
    long long total = 0;
    std::vector<long long> sizes(static_cast<size_t>(n), 1);
    for (Py_ssize_t i = 0; i < n; ++i) total += pixelAt(pixels, i);
    if (total > 0)
        for (Py_ssize_t i = 0; i < n; ++i) sizes[i] = pixelAt(pixels, i);
    else
        total = n;
    Ref shares = check(PyList_New(n));
    long long running = 0, given = 0;
    for (Py_ssize_t i = 0; i < n; ++i) {
        running += sizes[i];
        long long upTo = (2 * running * kShareTotal + total) / (2 * total);
        PyList_SET_ITEM(shares.get(), i, check(PyLong_FromLongLong(upTo - given)).release());
        given = upTo;
    }
    return shares;
}

bool sharesFit(PyObject* shares, PyObject* pixels) {
    Py_ssize_t n = PyList_GET_SIZE(pixels);
    if (PyList_GET_SIZE(shares) != n) return false;
    long long total = 0;
    for (Py_ssize_t i = 0; i < n; ++i) total += pixelAt(pixels, i);
    if (total == 0) return true;  // not laid out: nothing to tell them apart by
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* share = PyList_GET_ITEM(shares, i);
        int overflow = 0;
        long long s = PyLong_Check(share) ? PyLong_AsLongLongAndOverflow(share, &overflow) : -1;
        if (s < 0 || s > kShareTotal || overflow) return false;
        long long want = s * total, got = pixelAt(pixels, i) * kShareTotal;
        if (want - got > kShareTotal || got - want > kShareTotal) return false;
    }
    return true;
}

namespace {

Ref evenShares(Py_ssize_t n) {
    Ref ones = check(PyList_New(n));
    for (Py_ssize_t i = 0; i < n; ++i) PyList_SET_ITEM(ones.get(), i, newInt(0).release());
    return sharesOf(ones);
}

// --- reading -----------------------------------------------------------------------------

// Reads one state: every problem goes through `problem`, which raises
// ValueError "<path>: <detail>" when strict and reports the problem with
// what was done about it when repairing; `refuse` raises either way.
class Reader {
public:
    Reader(Layout& layout, bool repair) : layout_(layout), repair(repair) {}
    Layout& layout_;
    const bool repair;

    void problem(const std::string& path, const char* action, const char* format, ...) {
        va_list va;
        va_start(va, format);
        Ref detail = Ref::steal(PyUnicode_FromFormatV(format, va));
        va_end(va);
        if (!detail) fail();
        if (!repair) {
            PyErr_Format(PyExc_ValueError, "%s: %U", path.c_str(), detail.get());
            fail();
        }
        layout_.report(path, detail, action);
    }

    [[noreturn]] void refuse(const std::string& path, const char* format, ...) {
        va_list va;
        va_start(va, format);
        Ref detail = Ref::steal(PyUnicode_FromFormatV(format, va));
        va_end(va);
        if (detail) PyErr_Format(PyExc_ValueError, "%s: %U", path.c_str(), detail.get());
        fail();
    }

    // The keys of `dict` other than `allowed`, each a problem; repairing
    // drops them (the state itself is not changed).
    template <class Path>
    void otherKeys(PyObject* dict, std::initializer_list<PyObject*> allowed, const Path& path) {
        Py_ssize_t pos = 0;
        PyObject *k, *v;
        while (PyDict_Next(dict, &pos, &k, &v)) {
            bool known = false;
            for (PyObject* a : allowed) known = known || (PyUnicode_Check(k) && PyUnicode_Compare(k, a) == 0);
            if (PyErr_Occurred()) fail();
            if (!known) problem(path(), "dropped the key", "unexpected key %R", k);
        }
    }
};

// The value of `key` in `dict` (a new reference), or NULL.
Ref valueOf(PyObject* dict, PyObject* key) {
    PyObject* value = PyDict_GetItemWithError(dict, key);  // borrowed
    if (!value && PyErr_Occurred()) fail();
    return value ? Ref::borrow(value) : Ref();
}

// A pane's node: {"pane": key}, its key a non-empty str that no other pane
// of the state has.
template <class Path>
void readLeaf(Reader& r, PyObject* node, std::vector<StateNode>& nodes, int index, PyObject* keys, const Path& path) {
    r.otherKeys(node, {n_pane}, path);
    Ref key = valueOf(node, n_pane);
    if (!PyUnicode_Check(key) || PyUnicode_GET_LENGTH(key.get()) == 0) {
        r.problem(path() + ".pane", "dropped the pane", "expected a non-empty str, got %R", key.get());
        nodes[index].dropped = true;
        return;
    }
    PyObject* other = PyDict_GetItemWithError(keys, key);  // borrowed
    if (other) {
        r.problem(path() + ".pane", "dropped the pane", "the key %R is also the key of %s.pane", key.get(),
                  pathOf(nodes, static_cast<int>(PyLong_AsLong(other))).c_str());
        nodes[index].dropped = true;
        return;
    }
    if (PyErr_Occurred()) fail();
    check(PyDict_SetItem(keys, key, newInt(index)));
    nodes[index].leaf = true;
    nodes[index].key = std::move(key);
}

// A group of tabs: {"tabs": [key, ...], "current": index}, each key a pane's
// as in readLeaf. Repairing drops the bad keys, and shows the first tab for a
// bad index; a group with no key left is dropped.
template <class Path>
void readTabs(Reader& r, PyObject* node, std::vector<StateNode>& nodes, int index, PyObject* keys, const Path& path) {
    r.otherKeys(node, {n_tabsKey, n_currentKey}, path);
    Ref given = valueOf(node, n_tabsKey);
    if (!PyList_Check(given) && !PyTuple_Check(given)) {
        r.problem(path() + ".tabs", "dropped the tabs", "expected a list of pane keys, got %s", typeName(given));
        nodes[index].dropped = true;
        return;
    }
    Ref list = check(PySequence_List(given));
    std::vector<Ref> tabKeys;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.get()); ++i) {
        Ref key = Ref::borrow(PyList_GET_ITEM(list.get(), i));
        std::string at = path() + ".tabs[" + decimal(i) + "]";
        if (!PyUnicode_Check(key) || PyUnicode_GET_LENGTH(key.get()) == 0) {
            r.problem(at, "dropped the pane", "expected a non-empty str, got %R", key.get());
            continue;
        }
        PyObject* other = PyDict_GetItemWithError(keys, key);  // borrowed
        if (other) {
            r.problem(at, "dropped the pane", "the key %R is also the key of a pane of %s", key.get(),
                      pathOf(nodes, static_cast<int>(PyLong_AsLong(other))).c_str());
            continue;
        }
        if (PyErr_Occurred()) fail();
        check(PyDict_SetItem(keys, key, newInt(index)));
        tabKeys.push_back(std::move(key));
    }
    if (tabKeys.empty()) {
        r.problem(path() + ".tabs", "dropped the tabs", "no pane key in it");
        nodes[index].dropped = true;
        return;
    }
    Ref shown = valueOf(node, n_currentKey);
    int overflow = 0;
    long long at = shown && PyLong_Check(shown) && !PyBool_Check(shown) ? PyLong_AsLongLongAndOverflow(shown, &overflow) : -1;
    if (at < 0 || overflow || at >= static_cast<long long>(tabKeys.size())) {
        r.problem(path() + ".current", "showed the first tab", "expected an index of the tabs, from 0 to %zd, got %R",
                  static_cast<Py_ssize_t>(tabKeys.size()) - 1, shown ? shown.get() : Py_None);
        at = 0;
    }
    StateNode& n = nodes[index];
    n.leaf = true;
    n.key = Ref::borrow(tabKeys[0].get());
    n.shownTab = static_cast<Py_ssize_t>(at);
    n.tabKeys = std::move(tabKeys);
}

// A splitter's sizes, one per child: pixels from 0 to kMaxSize (version 1)
// or shares adding up to kShareTotal. Answers a new list of its own, or NULL
// when repairing evens them.
template <class Path>
Ref readSizes(Reader& r, PyObject* node, Py_ssize_t count, long version, const Path& path) {
    Ref sizes = valueOf(node, n_sizesKey);
    if (!sizes) {
        r.problem(path(), "evened the sizes", "missing %R", n_sizesKey.get());
        return Ref();
    }
    if (!PyList_Check(sizes) && !PyTuple_Check(sizes)) {
        r.problem(path() + ".sizes", "evened the sizes", "expected a list of two ints, got %s", typeName(sizes));
        return Ref();
    }
    Ref given = check(PySequence_List(sizes));
    if (PyList_GET_SIZE(given.get()) != count) {
        r.problem(path() + ".sizes", "evened the sizes", "expected %zd sizes, one per child, got %zd", count,
                  PyList_GET_SIZE(given.get()));
        return Ref();
    }
    const long long most = version == 1 ? kMaxSize : kShareTotal;
    long long sum = 0;
    Ref own = check(PyList_New(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* size = PyList_GET_ITEM(given.get(), i);
        int overflow = 0;
        long long v = PyLong_Check(size) && !PyBool_Check(size) ? PyLong_AsLongLongAndOverflow(size, &overflow) : -1;
        if (v < 0 || v > most || overflow) {
            r.problem(path() + ".sizes[" + decimal(i) + "]", "evened the sizes", "expected an int from 0 to %lld, got %R",
                      most, size);
            return Ref();
        }
        sum += v;
        PyList_SET_ITEM(own.get(), i, check(PyLong_FromLongLong(v)).release());
    }
    if (version >= 2 && sum != kShareTotal) {
        r.problem(path() + ".sizes", "evened the sizes", "expected shares that add up to %lld, got %lld", kShareTotal,
                  sum);
        return Ref();
    }
    return own;
}

// The state's tree as given, in depth-first pre-order. Nothing is dropped
// when strict: the first problem raises.
void readTree(Reader& r, PyObject* tree, long version, std::vector<StateNode>& nodes,
              std::vector<Py_ssize_t>& counts) {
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
    preorder(Pending{Ref::borrow(tree), -1, 0}, [&](Pending& p, std::vector<Pending>& children) {
        int index = static_cast<int>(nodes.size());
        nodes.emplace_back();
        counts.push_back(0);
        nodes[index].parent = p.parent;
        nodes[index].position = p.position;
        nodes[index].depth = p.parent >= 0 ? nodes[p.parent].depth + 1 : 0;
        if (p.parent >= 0) nodes[p.parent].kids.push_back(index);
        // Made only for a message: a deep tree would pay for every path.
        auto path = [&nodes, index] { return pathOf(nodes, index); };
        auto drop = [&nodes, index] { nodes[index].dropped = true; };
        PyObject* node = p.value.get();
        if (!PyDict_Check(node)) {
            r.problem(path(), "dropped it", "expected a dict (a pane or a splitter), got %s", typeName(node));
            return drop();
        }
        auto [first, isNew] = met.emplace(node, index);
        if (!isNew) {
            r.problem(path(), "dropped it", "the same dict as %s; a layout is a tree, each node in one place",
                      pathOf(nodes, first->second).c_str());
            return drop();
        }
        metAlive.push_back(Ref::borrow(node));

        if (check(PyDict_Contains(node, n_pane))) return readLeaf(r, node, nodes, index, keys, path);
        if (check(PyDict_Contains(node, n_tabsKey))) return readTabs(r, node, nodes, index, keys, path);
        if (r.repair && !check(PyDict_Contains(node, n_children))) {
            r.problem(path(), "dropped it", "neither a pane, tabs nor a splitter (no 'pane', 'tabs' or 'children')");
            return drop();
        }
        r.otherKeys(node, {n_orientation, n_sizesKey, n_children}, path);
        if (nodes[index].depth >= kMaxDepth) {
            r.problem(path(), "dropped it with all it holds",
                      "splitters nested more than %d deep; a layout may nest at most %d", kMaxDepth, kMaxDepth);
            return drop();
        }
        Ref orientation = valueOf(node, n_orientation);
        Ref given = valueOf(node, n_children);
        if (!orientation)
            r.problem(path(), "made it horizontal", "missing %R", n_orientation.get());
        else if (!sameText(orientation, n_horizontal) && !sameText(orientation, n_vertical))
            r.problem(path() + ".orientation", "made it horizontal", "expected 'horizontal' or 'vertical', got %R",
                      orientation.get());
        nodes[index].horizontal = !orientation || !sameText(orientation, n_vertical);
        if (!given) r.refuse(path(), "missing %R", n_children.get());  // strict only: see above
        if (!PyList_Check(given) && !PyTuple_Check(given)) {
            r.problem(path() + ".children", "dropped the splitter", "expected a list of two nodes, got %s",
                      typeName(given));
            return drop();
        }
        // Copies, counted as copied: a list subclass may iterate as it likes.
        Ref ownChildren = check(PySequence_List(given));
        Py_ssize_t count = PyList_GET_SIZE(ownChildren.get());
        counts[index] = count;
        // Repairing, a splitter of another count is made one of two later,
        // when it is known which of its nodes are left.
        if (count != 2 && !r.repair) r.refuse(path() + ".children", "expected two nodes, got %zd", count);
        if (count == 2) nodes[index].sizes = readSizes(r, node, count, version, path);
        for (Py_ssize_t i = 0; i < count; ++i)
            children.push_back({Ref::borrow(PyList_GET_ITEM(ownChildren.get(), i)), index, i});
    });
}

// Repairing: drops every splitter left without a pane, and reports each
// splitter that does not hold two nodes and what is done about it. Children
// come after their parent in pre-order, so a walk from the end sees every
// splitter's nodes first.
void settleCounts(Reader& r, std::vector<StateNode>& nodes, const std::vector<Py_ssize_t>& counts) {
    for (size_t i = nodes.size(); i-- > 0;) {
        StateNode& n = nodes[i];
        if (n.dropped || n.leaf) continue;
        std::vector<int> left;
        for (int k : n.kids)
            if (!nodes[k].dropped) left.push_back(k);
        n.kids = std::move(left);
        Py_ssize_t had = counts[i], has = static_cast<Py_ssize_t>(n.kids.size());
        if (had == 2 && has == 2) continue;
        std::string path = pathOf(nodes, static_cast<int>(i)) + ".children";
        const char* action = has == 0 ? "dropped the splitter"
                             : has == 1 ? "put its one node in its place"
                             : has == 2 ? "kept the two left, sizes evened"
                                        : "made splitters of two of them, sizes evened";
        if (had != 2)
            r.problem(path, action, "expected two nodes, got %zd", had);
        else
            r.problem(path, action, "%zd of its two nodes left", has);
        if (has == 0) n.dropped = true;
        n.sizes = Ref();
    }
}

// The layout of two children a splitter: from the nodes as read, a splitter
// of one node left gives way to it, and one of more than two becomes
// splitters of two of its orientation, evenly.
std::vector<StateNode> makeLayout(Reader& r, std::vector<StateNode>& read) {
    std::vector<StateNode> out;
    struct Item {
        std::vector<int> group;  // nodes as read: one, or the nodes of one splitter to split evenly
        bool horizontal;
        int parent;
        Py_ssize_t position;
    };
    preorder(Item{{0}, true, -1, 0}, [&](Item& item, std::vector<Item>& children) {
        int index = static_cast<int>(out.size());
        out.emplace_back();
        StateNode& n = out[index];
        n.parent = item.parent;
        n.position = item.position;
        n.depth = item.parent >= 0 ? out[item.parent].depth + 1 : 0;
        if (item.parent >= 0) out[item.parent].child[item.position] = index;
        std::vector<int> group = std::move(item.group);
        if (group.size() == 1) {
            int from = group[0];
            while (!read[from].leaf && read[from].kids.size() == 1) from = read[from].kids[0];
            StateNode& node = read[from];
            if (node.leaf) {
                n.leaf = true;
                n.key = Ref::borrow(node.key.get());
                n.source = from;
                for (const Ref& k : node.tabKeys) n.tabKeys.push_back(Ref::borrow(k.get()));
                n.shownTab = node.shownTab;
                return;
            }
            n.horizontal = node.horizontal;
            if (node.kids.size() == 2 && node.sizes) n.sizes = Ref::borrow(node.sizes.get());
            group = node.kids;
        } else {
            n.horizontal = item.horizontal;
        }
        if (n.depth >= kMaxDepth) {
            // Only a splitter of many nodes, split in two, can nest this deep.
            r.problem(pathOf(out, index), "kept its first pane", "splitters nested more than %d deep", kMaxDepth);
            while (!read[group[0]].leaf) group.resize(1), group[0] = read[group[0]].kids[0];
            n.leaf = true;
            n.key = Ref::borrow(read[group[0]].key.get());
            n.source = group[0];
            for (const Ref& k : read[group[0]].tabKeys) n.tabKeys.push_back(Ref::borrow(k.get()));
            n.shownTab = read[group[0]].shownTab;
            return;
        }
        size_t half = group.size() / 2;
        children.push_back({std::vector<int>(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(half)),
                            n.horizontal, index, 0});
        children.push_back({std::vector<int>(group.begin() + static_cast<std::ptrdiff_t>(half), group.end()),
                            n.horizontal, index, 1});
    });
    // The other tabs of each group: leaf nodes after the tree's.
    const size_t treeNodes = out.size();
    for (size_t i = 0; i < treeNodes; ++i) {
        if (!out[i].leaf || out[i].tabKeys.size() < 2) continue;
        out[i].group.push_back(static_cast<int>(i));
        for (size_t t = 1; t < out[i].tabKeys.size(); ++t) {
            StateNode member;
            member.leaf = true;
            member.key = Ref::borrow(out[i].tabKeys[t].get());
            member.source = out[i].source;
            member.tabOf = static_cast<int>(i);
            member.parent = -1;
            out.push_back(std::move(member));
            out[i].group.push_back(static_cast<int>(out.size() - 1));
        }
    }
    return out;
}

// Version 1 to 2: pixel sizes become shares (the pixels are still what the
// splitters get, which keeps a version 1 state's restore as it was), and
// there is no current or maximised pane.
void migrate1to2(Layout& layout) {
    for (StateNode& n : layout.nodes) {
        if (n.leaf) continue;
        if (!n.sizes) n.sizes = evenShares(2);
        n.shares = sharesOf(n.sizes);
    }
}

// A key that the state gives for the current or the maximised pane: None,
// or the key of a pane of the layout.
Ref readPaneKey(Reader& r, PyObject* state, PyObject* name, PyObject* keys) {
    Ref value = valueOf(state, name);
    if (!value) {
        r.problem("state", "took None", "missing %R", name);
        return Ref();
    }
    if (value.get() == Py_None) return Ref();
    if (!PyUnicode_Check(value)) {
        r.problem(PyUnicode_AsUTF8(name), "took None", "expected a pane's key or None, got %R", value.get());
        return Ref();
    }
    if (!check(PySet_Contains(keys, value))) {
        r.problem(PyUnicode_AsUTF8(name), "took None", "no pane of the layout has the key %R", value.get());
        return Ref();
    }
    return value;
}

}  // namespace

Layout validate(PyObject* state, bool repair) {
    Layout layout;
    if (repair) layout.problems = check(PyList_New(0));
    Reader r(layout, repair);
    if (!PyDict_Check(state)) r.refuse("state", "expected a dict, got %s", typeName(state));
    Ref version = valueOf(state, n_version);
    if (!version) r.refuse("state", "missing %R", n_version.get());
    int overflow = 0;
    long v = PyLong_CheckExact(version) ? PyLong_AsLongAndOverflow(version, &overflow) : 0;
    if (v > kSavedVersion || overflow > 0)
        r.refuse("version", "the state is of version %R, newer than this module reads (1 to %d)", version.get(),
                 kSavedVersion);
    // Versions 2 and 3 differ only by the tabs.
    if (v < 1) r.refuse("version", "expected an int from 1 to %d, got %R", kSavedVersion, version.get());
    if (v == 1)
        r.otherKeys(state, {n_version, n_tree}, [] { return std::string("state"); });
    else
        r.otherKeys(state, {n_version, n_tree, n_currentKey, n_maximizedKey}, [] { return std::string("state"); });
    Ref tree = valueOf(state, n_tree);
    if (!tree) r.refuse("state", "missing %R", n_tree.get());

    std::vector<StateNode> read;
    std::vector<Py_ssize_t> counts;
    readTree(r, tree, v, read, counts);
    if (repair) settleCounts(r, read, counts);
    if (read[0].dropped) r.refuse("tree", "nothing of the layout is left to restore");
    layout.nodes = makeLayout(r, read);
    layout.read = std::move(read);

    // The migrations, one step per version, up to the last.
    if (v == 1) migrate1to2(layout);
    else
        for (StateNode& n : layout.nodes) {
            if (n.leaf) continue;
            if (!n.sizes) n.sizes = evenShares(2);
            n.shares = Ref::borrow(n.sizes.get());
        }
    if (v >= 2) {
        Ref keys = check(PySet_New(nullptr));
        for (const StateNode& n : layout.nodes)
            if (n.leaf) check(PySet_Add(keys, n.key));
        layout.current = readPaneKey(r, state, n_currentKey, keys);
        layout.maximized = readPaneKey(r, state, n_maximizedKey, keys);
    }
    return layout;
}

}  // namespace area
