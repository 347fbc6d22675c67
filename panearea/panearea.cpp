// Orvex_Window.panearea: PaneArea, a PaneTree that knows its panes. It lists
// them, finds the neighbour of a pane on screen, saves the layout as plain
// data and rebuilds it, evens out sizes, maximises one pane, and announces
// every change with its signals.
//
// It reaches the tree only through PaneTree's methods, called by name on
// `self` (so that a subclass's overrides see every operation), and through
// public Qt calls. `c.at(line)` names the source line that a traceback entry
// carries when the next step fails.
#include "../frame/cpython.hpp"
#include "../frame/function.hpp"
#include "../frame/runtime.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace frame;

namespace {

// PaneTree's methods and attribute.
Name n_root{"_root"};
Name n_findParentSplitter{"_findParentSplitter"};
Name n_insertSplitter{"_insertSplitter"};
Name n_cleanupSplitters{"_cleanupSplitters"};
Name n_refresh{"_refresh"};
Name n_take{"take"};
Name n_splitRight{"splitRight"};
Name n_splitDown{"splitDown"};
Name n_init{"__init__"};
// PaneArea's own state.
Name n_knownPanes{"_knownPanes"};
Name n_watched{"_watched"};
Name n_maximized{"_maximized"};
Name n_maximizeHidden{"_maximizeHidden"};
Name n_maximizeSizes{"_maximizeSizes"};
Name n_collapseTimer{"_collapseTimer"};
Name n_paneAdded{"paneAdded"};
Name n_paneRemoved{"paneRemoved"};
Name n_layoutChanged{"layoutChanged"};
Name n_emit{"emit"};
Name n_eventFilter{"eventFilter"};
Name n_timerEvent{"timerEvent"};
// Qt.
Name n_count{"count"};
Name n_widget{"widget"};
Name n_sizes{"sizes"};
Name n_setSizes{"setSizes"};
Name n_orientation{"orientation"};
Name n_setChildrenCollapsible{"setChildrenCollapsible"};
Name n_installEventFilter{"installEventFilter"};
Name n_objectName{"objectName"};
Name n_isHidden{"isHidden"};
Name n_isVisibleTo{"isVisibleTo"};
Name n_isAncestorOf{"isAncestorOf"};
Name n_focusWidget{"focusWidget"};
Name n_hasFocus{"hasFocus"};
Name n_setFocus{"setFocus"};
Name n_hide{"hide"};
Name n_show{"show"};
Name n_parent{"parent"};
Name n_parentWidget{"parentWidget"};
Name n_setParent{"setParent"};
Name n_rect{"rect"};
Name n_topLeft{"topLeft"};
Name n_mapTo{"mapTo"};
Name n_x{"x"};
Name n_y{"y"};
Name n_width{"width"};
Name n_height{"height"};
Name n_type{"type"};
Name n_timerId{"timerId"};
Name n_startTimer{"startTimer"};
Name n_killTimer{"killTimer"};
Name n_Orientation{"Orientation"};
Name n_Horizontal{"Horizontal"};
Name n_Type{"Type"};
Name n_DeferredDelete{"DeferredDelete"};
Name n_ChildRemoved{"ChildRemoved"};
Name n_MetaCall{"MetaCall"};
Name n_value{"value"};
Name n_QCoreApplication{"QCoreApplication"};
Name n_sendPostedEvents{"sendPostedEvents"};
Name n_childEvent{"childEvent"};
Name n_layout{"layout"};
Name n_takeAt{"takeAt"};
Name n_before{"before"};
// The saved layout.
Name n_version{"version"};
Name n_tree{"tree"};
Name n_pane{"pane"};
Name n_sizesKey{"sizes"};
Name n_children{"children"};
Name n_horizontal{"horizontal"};
Name n_vertical{"vertical"};
// Directions.
Name n_left{"left"};
Name n_right{"right"};
Name n_up{"up"};
Name n_down{"down"};

Global QWidget{"QWidget"};
Global QSplitter{"QSplitter"};
Global QEvent{"QEvent"};
Global Qt{"Qt"};
Global Signal{"Signal"};
Global QtCore{"QtCore"};
Global isValid{"isValid"};

Builtin super_{"super"};

// The largest size Qt gives a widget (QWIDGETSIZE_MAX).
constexpr long long kMaxSize = 16777215;
// The most splitters a saved layout may nest, one inside the other. Qt's
// cost of showing nested splitters grows steeply with their depth (seconds
// at a hundred and fifty levels), and no layout a person uses comes near.
constexpr int kMaxDepth = 64;

// Made once, at execution, and kept for the life of the process.
Constant layoutVersion{[] { return newInt(1); }};  // of the saved layout
Constant zero{[] { return newInt(0); }};
Constant beforeKw{[] { return check(PyTuple_Pack(1, n_before.get())); }};

// --- the tree, through public Qt calls -----------------------------------------

bool isSplitter(PyObject* w) { return isInstance(w, QSplitter.get()); }

Py_ssize_t childCount(PyObject* splitter) { return rangeLength(callMethod(splitter, n_count)); }

Ref childAt(PyObject* splitter, Py_ssize_t i) { return callMethod(splitter, n_widget, newInt(i)); }

bool contains(const std::vector<Ref>& widgets, PyObject* w) {
    for (const Ref& x : widgets)
        if (x.get() == w) return true;
    return false;
}

Ref toList(const std::vector<Ref>& items) {
    Ref list = check(PyList_New(static_cast<Py_ssize_t>(items.size())));
    for (size_t i = 0; i < items.size(); ++i)
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), Py_NewRef(items[i].get()));
    return list;
}

// The panes (leaves) and splitters below `root`, both in depth-first
// pre-order: panes left to right and top to bottom, every splitter before
// the splitters inside it. A loop with its own stack, not recursion, so
// that a deep tree cannot run the C stack out.
struct Tree {
    std::vector<Ref> panes, splitters;
    bool has(PyObject* w) const { return contains(panes, w) || contains(splitters, w); }
};

Tree walkTree(PyObject* root) {
    Tree tree;
    std::vector<Ref> stack;
    stack.push_back(Ref::borrow(root));
    while (!stack.empty()) {
        Ref node = std::move(stack.back());
        stack.pop_back();
        if (node.get() == Py_None) continue;
        if (isSplitter(node)) {
            for (Py_ssize_t i = childCount(node); i-- > 0;) stack.push_back(childAt(node, i));
            tree.splitters.push_back(std::move(node));
        } else {
            tree.panes.push_back(std::move(node));
        }
    }
    return tree;
}

Tree walkArea(PyObject* self) { return walkTree(getAttr(self, n_root)); }

// The splitters from the one that holds `node` up to the root, each with
// the position of the node below it, as `_findParentSplitter` answers them.
// Empty for the root itself and for a widget that is not in the tree.
std::vector<std::pair<Ref, Ref>> pathUp(PyObject* self, PyObject* node) {
    std::vector<std::pair<Ref, Ref>> path;
    Ref current = Ref::borrow(node);
    for (;;) {
        auto [parent, index] = unpackPair(callMethod(self, n_findParentSplitter, getAttr(self, n_root), current));
        if (parent.get() == Py_None) break;
        // An overridden lookup that answers in a circle would never reach
        // the root.
        for (const auto& step : path)
            if (step.first.get() == parent.get()) raise(PyExc_RuntimeError, "_findParentSplitter answered a cycle");
        current = Ref::borrow(parent.get());
        path.emplace_back(std::move(parent), std::move(index));
    }
    return path;
}

// Whether a splitter of the tree holds `w`: what take can take out.
bool isBelowRoot(PyObject* self, PyObject* w) {
    auto [parent, index] = unpackPair(callMethod(self, n_findParentSplitter, getAttr(self, n_root), w));
    return parent.get() != Py_None;
}

bool isInTree(PyObject* self, PyObject* w) { return w == getAttr(self, n_root).get() || isBelowRoot(self, w); }

// Whether `w` is a pane (a leaf) of the area.
bool isPaneOf(PyObject* self, PyObject* w) { return !isSplitter(w) && isInTree(self, w); }

// --- quiet operations ------------------------------------------------------------

// While an operation of the area runs, the splitters' child events are its
// own doing, and the operations it calls on `self` announce nothing: the
// operation announces once, when it has completed. Kept per area outside
// Python, only for the length of the operation.
std::unordered_map<PyObject*, int>& quietCounts() {
    static std::unordered_map<PyObject*, int> counts;
    return counts;
}

bool isQuiet(PyObject* self) { return quietCounts().count(self) != 0; }

class Quiet {
public:
    explicit Quiet(PyObject* self) : self_(self) { ++quietCounts()[self]; }
    ~Quiet() {
        auto it = quietCounts().find(self_);
        if (--it->second == 0) quietCounts().erase(it);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    PyObject* self_;
};

// --- adopting the tree and announcing changes ------------------------------------

// Identity set of the items of a sequence attribute of the area; empty while
// the attribute is not set yet (a _refresh from within PaneTree.__init__).
std::unordered_set<PyObject*> identities(PyObject* self, PyObject* name, Ref& keepAlive) {
    Ref value;
    if (!check(cpython::lookupAttr(self, name, value.out()))) value = check(PyList_New(0));
    keepAlive = check(PySequence_Fast(value, "the area's lists must be sequences"));
    std::unordered_set<PyObject*> set;
    Py_ssize_t n = PySequence_Fast_GET_SIZE(keepAlive.get());
    PyObject** items = PySequence_Fast_ITEMS(keepAlive.get());
    for (Py_ssize_t i = 0; i < n; ++i) set.insert(items[i]);
    return set;
}

// Every splitter of the area keeps its panes above zero size, and the area
// watches every pane and splitter for deletion (eventFilter). `_watched`
// holds the widgets of the tree that are set up so, as of the last walk:
// only new ones are set up, and one that left the tree and comes back is
// set up again. Answers the walk.
Tree adopt(PyObject* self) {
    Tree tree = walkArea(self);
    Ref watchedList;
    std::unordered_set<PyObject*> watched = identities(self, n_watched, watchedList);
    for (const Ref& s : tree.splitters) {
        if (watched.count(s.get())) continue;
        callMethod(s, n_setChildrenCollapsible, Py_False);
        callMethod(s, n_installEventFilter, self);
    }
    for (const Ref& p : tree.panes)
        if (!watched.count(p.get())) callMethod(p, n_installEventFilter, self);
    Ref now = check(PyList_New(0));
    for (const Ref& s : tree.splitters) check(PyList_Append(now, s));
    for (const Ref& p : tree.panes) check(PyList_Append(now, p));
    setAttr(self, n_watched, now);
    return tree;
}

void emitSignal(PyObject* self, PyObject* name, PyObject* arg = nullptr) {
    Ref signal = getAttr(self, name);
    if (arg)
        callMethod(signal, n_emit, arg);
    else
        callMethod(signal, n_emit);
}

// Compares the panes after an operation with the panes the area knew
// before, remembers the new ones, then emits paneRemoved and paneAdded for
// the difference and layoutChanged once.
void announce(PyObject* self, const std::vector<Ref>& after, bool layoutChanged) {
    Ref before;
    std::unordered_set<PyObject*> wasThere = identities(self, n_knownPanes, before), isThere;
    Py_ssize_t n = PySequence_Fast_GET_SIZE(before.get());
    PyObject** items = PySequence_Fast_ITEMS(before.get());
    for (const Ref& p : after) isThere.insert(p.get());
    std::vector<Ref> removed, added;
    for (Py_ssize_t i = 0; i < n; ++i)
        if (!isThere.count(items[i])) removed.push_back(Ref::borrow(items[i]));
    for (const Ref& p : after)
        if (!wasThere.count(p.get())) added.push_back(Ref::borrow(p.get()));

    setAttr(self, n_knownPanes, toList(after));
    // A pane deleted outright is announced once its C++ object is gone: the
    // bindings disagree on what a dead wrapper becomes in a signal (None, or
    // a TypeError from emit), so it is None under both.
    for (const Ref& p : removed) emitSignal(self, n_paneRemoved, truth(call(isValid.get(), p)) ? p.get() : Py_None);
    for (const Ref& p : added) emitSignal(self, n_paneAdded, p);
    if (layoutChanged || !removed.empty() || !added.empty()) emitSignal(self, n_layoutChanged);
}

// Qt clears the focus of a widget that moves to another parent, so a pane
// that a split or take moves (a promoted sibling, a split target) would lose
// it. An operation notes the focused widget first and gives the focus back
// to it afterwards if it is still in the area.
class KeepFocus {
public:
    explicit KeepFocus(PyObject* self) : self_(self) {
        Ref w = callMethod(self, n_focusWidget);
        if (w.get() != Py_None && truth(callMethod(w, n_hasFocus))) focused_ = std::move(w);
    }
    void restore() {
        if (focused_ && truth(callMethod(self_, n_isAncestorOf, focused_)) && !truth(callMethod(focused_, n_hasFocus)))
            callMethod(focused_, n_setFocus);
    }

private:
    PyObject* self_;
    Ref focused_;
};

// --- maximising ------------------------------------------------------------------

// Undoes setMaximized: shows what it hid and gives the splitters on the path
// their sizes back. Only widgets still in the tree are touched: one deleted
// in the meantime is no longer there, and must not be called. Answers
// whether a pane was maximised.
bool unmaximize(PyObject* self) {
    if (getAttr(self, n_maximized).get() == Py_None) return false;
    Tree tree = walkArea(self);
    Ref hidden = check(PySequence_List(getAttr(self, n_maximizeHidden)));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(hidden.get()); ++i) {
        PyObject* w = PyList_GET_ITEM(hidden.get(), i);
        if (tree.has(w)) callMethod(w, n_show);
    }
    Ref kept = check(PySequence_List(getAttr(self, n_maximizeSizes)));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(kept.get()); ++i) {
        auto [splitter, sizes] = unpackPair(Ref::borrow(PyList_GET_ITEM(kept.get(), i)));
        if (contains(tree.splitters, splitter) && childCount(splitter) == check(PyObject_Length(sizes)))
            callMethod(splitter, n_setSizes, sizes);
    }
    setAttr(self, n_maximized, Py_None);
    setAttr(self, n_maximizeHidden, check(PyList_New(0)));
    setAttr(self, n_maximizeSizes, check(PyList_New(0)));
    return true;
}

// The sizes that setMaximized kept for `splitter`, or NULL.
Ref keptSizes(PyObject* self, PyObject* splitter) {
    if (getAttr(self, n_maximized).get() == Py_None) return Ref();
    Ref kept = check(PySequence_List(getAttr(self, n_maximizeSizes)));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(kept.get()); ++i) {
        auto [s, sizes] = unpackPair(Ref::borrow(PyList_GET_ITEM(kept.get(), i)));
        if (s.get() == splitter) return std::move(sizes);
    }
    return Ref();
}

// --- sizes -------------------------------------------------------------------------

long long asSize(PyObject* value) {
    Ref index = check(PyNumber_Index(value));
    long long v = PyLong_AsLongLong(index);
    if (v == -1 && PyErr_Occurred()) fail();
    return v;
}

// A new list of ints from what `sizes()` answered.
Ref sizesOf(PyObject* splitter) {
    Ref answered = check(PySequence_List(callMethod(splitter, n_sizes)));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(answered.get()); ++i) {
        Ref value = check(PyNumber_Index(PyList_GET_ITEM(answered.get(), i)));
        check(PyList_SetItem(answered, i, value.release()));
    }
    return answered;
}

// Even pixel sizes over the splitter's extent, the odd pixels to the last
// panes (as a split gives its odd pixel to the second pane). Qt takes a list
// whose sum differs from the extent as stretch factors above each pane's
// minimum size, which is not even, so the extent itself is divided; a
// splitter not laid out yet gets equal weights.
void evenOut(PyObject* splitter) {
    Py_ssize_t n = childCount(splitter);
    if (n == 0) return;
    Ref current = sizesOf(splitter);
    long long total = 0;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(current.get()); ++i) total += asSize(PyList_GET_ITEM(current.get(), i));
    Ref sizes = check(PyList_New(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        long long share = total > 0 ? total / n + (i >= n - total % n ? 1 : 0) : 1;
        PyList_SET_ITEM(sizes.get(), i, check(PyLong_FromLongLong(share)).release());
    }
    callMethod(splitter, n_setSizes, sizes);
}

// --- geometry ------------------------------------------------------------------------

struct Rect {
    long long x, y, w, h;
};

// The widget's rectangle in the area's coordinates.
Rect rectIn(PyObject* area, PyObject* w) {
    Ref rect = callMethod(w, n_rect);
    Ref origin = callMethod(w, n_mapTo, area, callMethod(rect, n_topLeft));
    return {asSize(callMethod(origin, n_x)), asSize(callMethod(origin, n_y)), asSize(callMethod(rect, n_width)),
            asSize(callMethod(rect, n_height))};
}

enum class Direction { Left, Right, Up, Down };

// --- the saved layout -----------------------------------------------------------------

// One node of a validated state, made before anything changes. It owns what
// it took from the state, so that callbacks run later (the key function and
// the factory) cannot pull it away by changing the state's dicts.
struct StateNode {
    int parent = -1;
    int depth = 0;            // the splitters above it
    Py_ssize_t position = 0;  // in the parent's "children"
    bool leaf = false;
    Ref key;          // a leaf's pane key
    bool horizontal = false;
    Ref sizes;        // a splitter's sizes: a new list of ints
    int child[2] = {-1, -1};
    Ref widget;       // a leaf's pane, once resolved
};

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
    std::vector<Pending> stack;
    stack.push_back({item(state, n_tree, top), -1, 0});
    while (!stack.empty()) {
        Pending p = std::move(stack.back());
        stack.pop_back();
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

        int isLeaf = PyDict_Contains(node, n_pane);
        if (check(isLeaf)) {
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
            continue;
        }

        refuseOtherKeys(node, {n_orientation, n_sizesKey, n_children}, path);
        if (nodes[index].depth >= kMaxDepth)
            invalid(path(), "splitters nested more than %d deep; a layout may nest at most %d", kMaxDepth, kMaxDepth);
        Ref orientation = item(node, n_orientation, path);
        bool horizontal = sameText(orientation, n_horizontal);
        if (!horizontal && !sameText(orientation, n_vertical))
            invalid(path() + ".orientation", "expected 'horizontal' or 'vertical', got %R", orientation.get());
        Ref children = item(node, n_children, path);
        if (!PyList_Check(children) && !PyTuple_Check(children))
            invalid(path() + ".children", "expected a list of two nodes, got %s", typeName(children));
        // Copies, counted as copied: a list subclass may iterate as it likes.
        Ref ownChildren = check(PySequence_List(children));
        Py_ssize_t count = PyList_GET_SIZE(ownChildren.get());
        if (count != 2) invalid(path() + ".children", "expected two nodes, got %zd", count);
        Ref sizes = item(node, n_sizesKey, path);
        if (!PyList_Check(sizes) && !PyTuple_Check(sizes))
            invalid(path() + ".sizes", "expected a list of two ints, got %s", typeName(sizes));
        Ref given = check(PySequence_List(sizes));
        if (PyList_GET_SIZE(given.get()) != count)
            invalid(path() + ".sizes", "expected %zd sizes, one per child, got %zd", count,
                    PyList_GET_SIZE(given.get()));
        Ref ownSizes = check(PyList_New(count));
        for (Py_ssize_t i = 0; i < count; ++i) {
            PyObject* size = PyList_GET_ITEM(given.get(), i);
            int overflow = 0;
            long long v = PyLong_Check(size) && !PyBool_Check(size) ? PyLong_AsLongLongAndOverflow(size, &overflow) : -1;
            if (v < 0 || v > kMaxSize || overflow)
                invalid(path() + ".sizes[" + decimal(i) + "]", "expected an int from 0 to %lld, got %R",
                        kMaxSize, size);
            PyList_SET_ITEM(ownSizes.get(), i, check(PyLong_FromLongLong(v)).release());
        }
        nodes[index].horizontal = horizontal;
        nodes[index].sizes = std::move(ownSizes);
        for (Py_ssize_t i = count; i-- > 0;)
            stack.push_back({Ref::borrow(PyList_GET_ITEM(ownChildren.get(), i)), index, i});
    }
    return nodes;
}

int firstLeaf(const std::vector<StateNode>& nodes, int index) {
    while (!nodes[index].leaf) index = nodes[index].child[0];
    return index;
}

// The pane's key: key(pane), or its objectName() without a key function.
Ref keyOf(PyObject* key, PyObject* pane) {
    Ref k = key == Py_None ? callMethod(pane, n_objectName) : call(key, pane);
    if (!PyUnicode_Check(k)) {
        PyErr_Format(PyExc_TypeError, "A pane key must be a str, not %s", typeName(k));
        fail();
    }
    return k;
}

// --- panes deleted by the application ------------------------------------------------

const char* const kEmpty = "The PaneArea is empty (its panes were deleted): restoreState() gives it a layout again";

void emptyLayout(PyObject* self) {
    Ref layout = callMethod(self, n_layout);
    if (layout.get() == Py_None) return;
    while (truth(callMethod(layout, n_count))) callMethod(layout, n_takeAt, zero.get());
}

bool isEmpty(PyObject* self) { return getAttr(self, n_root).get() == Py_None; }

void refuseEmpty(PyObject* self) {
    if (isEmpty(self)) raise(PyExc_RuntimeError, kEmpty);
}

// Whether the root has gone behind the area's back: deleted, or moved out
// of the area by other code. The area's own operations keep it a child of
// the area.
bool rootLost(PyObject* self, PyObject* root) {
    return !truth(call(isValid.get(), root)) || callMethod(root, n_parentWidget).get() != self;
}

// The area has lost its root, or is about to (a root deleted later): it
// holds nothing from now on and announces the panes it had. A pane that is
// still there stays the area's child, for Qt to delete; only an empty
// splitter that the area made goes.
void becomeEmpty(PyObject* self) {
    Ref root = getAttr(self, n_root);
    setAttr(self, n_root, Py_None);
    unmaximize(self);  // with no tree, it only forgets
    emptyLayout(self);
    if (truth(call(isValid.get(), root)) && isSplitter(root) && childCount(root) == 0 &&
        callMethod(root, n_parentWidget).get() == self)
        callMethod(root, n_setParent, Py_None);
    setAttr(self, n_watched, check(PyList_New(0)));
    announce(self, {}, true);
}

void scheduleCollapse(PyObject* self) {
    if (truth(getAttr(self, n_collapseTimer))) return;
    setAttr(self, n_collapseTimer, callMethod(self, n_startTimer, zero.get()));
}

// Takes out every splitter left with no widget at all (its panes deleted in
// one turn), which the clean-up of one-child splitters keeps, in whatever
// order they were emptied. Answers false when the root is such a splitter:
// then nothing is left of the tree.
bool takeEmptySplitters(PyObject* self) {
    for (size_t guard = walkArea(self).splitters.size() + 1; guard-- > 0;) {
        Ref empty;
        for (Ref& s : walkArea(self).splitters)
            if (childCount(s) == 0) {
                empty = std::move(s);
                break;
            }
        if (!empty) return true;
        if (empty.get() == getAttr(self, n_root).get()) return false;
        callMethod(self, n_take, empty);
        callMethod(self, n_cleanupSplitters, getAttr(self, n_root));
    }
    raise(PyExc_RuntimeError, "take left an empty splitter in the tree");
}

// After widgets left the tree behind the area's back (deleted, or moved by
// other code): collapses every splitter left with one child
// (_cleanupSplitters) or none, and gives the splitters that kept their
// number of children their sizes back, so that a promoted child takes over
// its splitter's space as take would have it. A tree without holes is left
// as it is; the panes that left are announced either way.
void collapseOrphans(PyObject* self) {
    Ref root = getAttr(self, n_root);
    if (root.get() == Py_None) return;
    if (rootLost(self, root)) return becomeEmpty(self);
    Tree tree = walkArea(self);
    bool holes = false;
    for (const Ref& s : tree.splitters) holes = holes || childCount(s) < 2;
    if (!holes) {
        // A maximised pane that went with the widgets shows the others again.
        Ref maximized = getAttr(self, n_maximized);
        if (maximized.get() != Py_None && !contains(tree.panes, maximized)) unmaximize(self);
        return announce(self, tree.panes, false);
    }

    KeepFocus focus(self);
    unmaximize(self);
    std::vector<std::pair<Ref, Ref>> sizes;
    for (Ref& s : tree.splitters) {
        Ref sz = sizesOf(s);
        sizes.emplace_back(std::move(s), std::move(sz));
    }
    bool emptied;
    {
        Quiet quiet(self);
        callMethod(self, n_cleanupSplitters, getAttr(self, n_root));
        emptied = !takeEmptySplitters(self);
        if (!emptied) callMethod(self, n_refresh);
    }
    if (emptied) return becomeEmpty(self);
    Tree after = adopt(self);
    for (const auto& [s, sz] : sizes)
        if (contains(after.splitters, s) && childCount(s) == PyList_GET_SIZE(sz.get())) callMethod(s, n_setSizes, sz);
    focus.restore();
    announce(self, after.panes, false);
}

// A collapse that the timer has not run yet runs at the start of an
// operation of the area, so that the operation starts from a tree without
// holes, and the panes deleted before it are announced before its own.
void settle(PyObject* self) {
    Ref pending;
    if (!check(cpython::lookupAttr(self, n_collapseTimer, pending.out())) || !truth(pending)) return;
    callMethod(self, n_killTimer, pending);
    setAttr(self, n_collapseTimer, zero.get());
    collapseOrphans(self);
}

// --- __init__ ----------------------------------------------------------------------------

Ref init(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *root = a[1];
    c.at(29);
    callSuper(c, super_, self, n_init, nullptr, root);
    c.at(30);
    setAttr(self, n_maximized, Py_None);
    c.at(31);
    setAttr(self, n_maximizeHidden, check(PyList_New(0)));
    c.at(32);
    setAttr(self, n_maximizeSizes, check(PyList_New(0)));
    c.at(33);
    setAttr(self, n_collapseTimer, zero.get());
    setAttr(self, n_watched, check(PyList_New(0)));
    c.at(34);
    setAttr(self, n_knownPanes, toList(adopt(self).panes));
    return none();
}

// --- panes and neighbour -----------------------------------------------------------------

Ref panes(Call& c, PyObject* const* a) {
    c.at(41);
    settle(a[0]);
    return toList(walkArea(a[0]).panes);
}

Ref neighbour(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *pane = a[1], *direction = a[2];  // `direction` is a str: "str" annotation
    c.at(52);
    Direction side;
    if (sameText(direction, n_left))
        side = Direction::Left;
    else if (sameText(direction, n_right))
        side = Direction::Right;
    else if (sameText(direction, n_up))
        side = Direction::Up;
    else if (sameText(direction, n_down))
        side = Direction::Down;
    else {
        PyErr_Format(PyExc_ValueError, "Direction must be 'left', 'right', 'up' or 'down', not %R", direction);
        fail();
    }
    c.at(62);
    settle(self);
    Tree tree = walkArea(self);
    if (!contains(tree.panes, pane)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    c.at(64);
    // A hidden pane (another one is maximised) has no place on screen.
    if (!truth(callMethod(pane, n_isVisibleTo, self))) return none();
    c.at(66);
    const Rect p = rectIn(self, pane);

    // Of the visible panes wholly on that side whose span overlaps the
    // pane's, the nearest; of equally near ones, the one that overlaps most.
    // Panes that touch the pane's edge are the nearest: every splitter
    // handle between two of them is one straight line.
    c.at(71);
    Ref best = none();
    long long bestGap = 0, bestOverlap = 0;
    for (const Ref& other : tree.panes) {
        if (other.get() == pane || !truth(callMethod(other, n_isVisibleTo, self))) continue;
        const Rect o = rectIn(self, other);
        long long gap, overlap;
        if (side == Direction::Left || side == Direction::Right) {
            gap = side == Direction::Left ? p.x - (o.x + o.w) : o.x - (p.x + p.w);
            overlap = std::min(p.y + p.h, o.y + o.h) - std::max(p.y, o.y);
        } else {
            gap = side == Direction::Up ? p.y - (o.y + o.h) : o.y - (p.y + p.h);
            overlap = std::min(p.x + p.w, o.x + o.w) - std::max(p.x, o.x);
        }
        if (gap < 0 || overlap <= 0) continue;
        if (best.get() == Py_None || gap < bestGap || (gap == bestGap && overlap > bestOverlap)) {
            best = Ref::borrow(other.get());
            bestGap = gap;
            bestOverlap = overlap;
        }
    }
    return best;
}

// --- saveState ---------------------------------------------------------------------------

Ref saveState(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *key = a[1];
    c.at(96);
    settle(self);
    refuseEmpty(self);
    Ref tree;  // the root node, once made
    std::vector<StateNode> nodes;  // only parent and position, for messages
    Ref keys = check(PyDict_New());
    struct Pending {
        Ref widget;
        PyObject* siblings;  // borrowed: the parent's "children" list, or NULL for the root
        int parent;
        Py_ssize_t position;
    };
    std::vector<Pending> stack;
    stack.push_back({getAttr(self, n_root), nullptr, -1, 0});
    std::vector<Ref> made;  // keeps every "children" list alive while it is filled
    while (!stack.empty()) {
        Pending p = std::move(stack.back());
        stack.pop_back();
        int index = static_cast<int>(nodes.size());
        nodes.emplace_back();
        nodes[index].parent = p.parent;
        nodes[index].position = p.position;
        Ref node = check(PyDict_New());
        if (isSplitter(p.widget)) {
            c.at(104);
            Py_ssize_t count = childCount(p.widget);
            if (count != 2) {
                PyErr_Format(PyExc_ValueError,
                             "%s: a splitter of %zd widgets cannot be saved; the splits make splitters of two",
                             pathOf(nodes, index).c_str(), count);
                fail();
            }
            c.at(106);
            Ref horizontal = getAttr(getAttr(Qt.get(), n_Orientation), n_Horizontal);
            int isHorizontal = check(PyObject_RichCompareBool(callMethod(p.widget, n_orientation), horizontal, Py_EQ));
            check(PyDict_SetItem(node, n_orientation, isHorizontal ? n_horizontal : n_vertical));
            c.at(108);
            // While a pane is maximised, the sizes it keeps are the layout's.
            Ref sizes = keptSizes(self, p.widget);
            check(PyDict_SetItem(node, n_sizesKey, sizes ? check(PySequence_List(sizes)) : sizesOf(p.widget)));
            Ref children = check(PyList_New(0));
            check(PyDict_SetItem(node, n_children, children));
            for (Py_ssize_t i = count; i-- > 0;) stack.push_back({childAt(p.widget, i), children.get(), index, i});
            made.push_back(std::move(children));
        } else {
            c.at(113);
            Ref k = keyOf(key, p.widget);
            c.at(114);
            if (PyUnicode_GET_LENGTH(k.get()) == 0) {
                PyErr_Format(PyExc_ValueError, "%s: the pane's key is empty (give it an objectName, or pass key=)",
                             pathOf(nodes, index).c_str());
                fail();
            }
            PyObject* other = PyDict_GetItemWithError(keys, k);  // borrowed
            if (other) {
                PyErr_Format(PyExc_ValueError, "%s: the key %R is also the key of %s", pathOf(nodes, index).c_str(),
                             k.get(), pathOf(nodes, static_cast<int>(PyLong_AsLong(other))).c_str());
                fail();
            }
            if (PyErr_Occurred()) fail();
            check(PyDict_SetItem(keys, k, newInt(index)));
            check(PyDict_SetItem(node, n_pane, k));
        }
        if (p.siblings)
            check(PyList_Append(p.siblings, node));
        else
            tree = std::move(node);
    }
    c.at(119);
    Ref state = check(PyDict_New());
    check(PyDict_SetItem(state, n_version, layoutVersion.get()));
    check(PyDict_SetItem(state, n_tree, tree));
    return state;
}

// --- restoreState ------------------------------------------------------------------------

Ref restoreState(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *state = a[1], *factory = a[2], *key = a[3];

    // 1. The whole state, before anything else.
    c.at(131);
    std::vector<StateNode> nodes = validate(state);
    settle(self);

    // 2. Every pane it names: the area's own by key, the others from the
    //    factory, all before the tree is touched.
    c.at(135);
    Tree before = walkArea(self);
    Ref byKey = check(PyDict_New());      // key -> pane of the area
    Ref ambiguous = check(PySet_New(nullptr));
    for (const Ref& pane : before.panes) {
        Ref k = keyOf(key, pane);
        if (check(PyDict_Contains(byKey, k)))
            check(PySet_Add(ambiguous, k));
        else
            check(PyDict_SetItem(byKey, k, pane));
    }
    c.at(143);
    std::vector<int> missing;
    for (size_t i = 0; i < nodes.size(); ++i) {
        StateNode& n = nodes[i];
        if (!n.leaf) continue;
        if (check(PySet_Contains(ambiguous, n.key))) {
            PyErr_Format(PyExc_ValueError, "Two panes of the area have the key %R", n.key.get());
            fail();
        }
        PyObject* found = PyDict_GetItemWithError(byKey, n.key);  // borrowed
        if (found)
            n.widget = Ref::borrow(found);
        else if (PyErr_Occurred())
            fail();
        else
            missing.push_back(static_cast<int>(i));
    }
    c.at(152);
    if (!missing.empty() && factory == Py_None) {
        Ref names = check(PyList_New(0));
        for (int i : missing) check(PyList_Append(names, check(PyObject_Repr(nodes[i].key))));
        Ref joined = check(PyUnicode_Join(check(PyUnicode_FromString(", ")), names));
        PyErr_Format(PyExc_ValueError, "No pane of the area has the key%s %U, and no factory was given",
                     missing.size() == 1 ? "" : "s", joined.get());
        fail();
    }
    c.at(155);
    std::unordered_set<PyObject*> placed;
    for (const StateNode& n : nodes)
        if (n.widget) placed.insert(n.widget.get());
    for (int i : missing) {
        StateNode& n = nodes[i];
        Ref made = call(factory, n.key);
        c.at(158);
        if (!isInstance(made, QWidget.get())) {
            PyErr_Format(PyExc_TypeError, "factory(%R) answered %s, not a QWidget", n.key.get(), typeName(made));
            fail();
        }
        if (made.get() == self || truth(callMethod(made, n_isAncestorOf, self))) {
            PyErr_Format(PyExc_ValueError, "factory(%R) answered the PaneArea or a widget that contains it",
                         n.key.get());
            fail();
        }
        if (placed.count(made.get())) {
            PyErr_Format(PyExc_ValueError, "factory(%R) answered a pane that the state already places", n.key.get());
            fail();
        }
        if (truth(callMethod(self, n_isAncestorOf, made))) {
            PyErr_Format(PyExc_ValueError, "factory(%R) answered a widget that is already in the PaneArea",
                         n.key.get());
            fail();
        }
        // A splitter would be taken for a part of the tree, not for a pane.
        if (isSplitter(made)) {
            PyErr_Format(PyExc_TypeError, "factory(%R) answered a QSplitter; a pane must not be a splitter",
                         n.key.get());
            fail();
        }
        placed.insert(made.get());
        n.widget = std::move(made);
    }

    // The factory is the application's code and may have changed the area:
    // the rebuild starts from the tree as it is now, in which every pane
    // that the state re-uses must still stand.
    c.at(171);
    Tree current = walkArea(self);
    std::unordered_set<PyObject*> wasThere, isThere;
    for (const Ref& pane : before.panes) wasThere.insert(pane.get());
    for (const Ref& pane : current.panes) isThere.insert(pane.get());
    for (const StateNode& n : nodes)
        if (n.leaf && wasThere.count(n.widget.get()) && !isThere.count(n.widget.get()))
            raise(PyExc_RuntimeError, "restoreState: the factory took a pane out of the area");

    // 3. The rebuild, with the area's own split and take methods; it
    //    announces nothing until it is done.
    std::vector<Ref> tookOut;
    KeepFocus focus(self);
    {
        Quiet quiet(self);
        c.at(174);
        unmaximize(self);
        // The state's first pane stays, and everything else leaves: each take
        // removes one sibling of the path from it to the root, with all that
        // is under the sibling, until it is the root alone.
        c.at(178);
        PyObject* first = nodes[firstLeaf(nodes, 0)].widget.get();
        if (isEmpty(self)) {
            setAttr(self, n_root, first);
            callMethod(self, n_refresh);
        } else if (!isThere.count(first)) {
            callMethod(self, n_splitRight, getAttr(self, n_root), first);
        }
        std::vector<Ref> taken;  // keeps what was taken alive until the panes have left it
        for (size_t guard = current.panes.size() + current.splitters.size() + 2;; --guard) {
            c.at(181);
            Ref root = getAttr(self, n_root);
            if (root.get() == first) break;
            auto [parent, index] = unpackPair(callMethod(self, n_findParentSplitter, root, first));
            if (parent.get() == Py_None || guard == 0)
                raise(PyExc_RuntimeError, "restoreState: the tree does not reduce to its first pane");
            c.at(185);
            Ref other = childAt(parent, asSize(index) == 0 ? 1 : 0);
            if (other.get() == Py_None) raise(PyExc_RuntimeError, "restoreState: a splitter of the tree holds one widget");
            callMethod(self, n_take, other);
            taken.push_back(std::move(other));
        }

        // The panes still inside what was taken leave it first: a split
        // searches the whole tree for a sibling that sits in a splitter.
        c.at(192);
        for (const StateNode& n : nodes) {
            if (!n.leaf || n.widget.get() == first) continue;
            Ref parent = callMethod(n.widget, n_parent);
            if (parent.get() != Py_None && isSplitter(parent)) callMethod(n.widget, n_setParent, Py_None);
        }

        // Each splitter of the state splits its first pane with the first
        // pane of its second child; the two children then grow in place.
        // The second child grows first: while it does, the first is still a
        // single pane, which the lookup from the root passes at once.
        std::vector<int> stack{0};
        while (!stack.empty()) {
            const StateNode& n = nodes[stack.back()];
            stack.pop_back();
            if (n.leaf) continue;
            c.at(195);
            PyObject* target = nodes[firstLeaf(nodes, n.child[0])].widget.get();
            PyObject* sibling = nodes[firstLeaf(nodes, n.child[1])].widget.get();
            callMethod(self, n.horizontal ? n_splitRight : n_splitDown, target, sibling);
            stack.push_back(n.child[0]);
            stack.push_back(n.child[1]);
        }

        // The sizes, from the root down, on the tree as built.
        c.at(202);
        std::vector<std::pair<int, Ref>> sized;
        sized.emplace_back(0, getAttr(self, n_root));
        while (!sized.empty()) {
            auto [i, widget] = std::move(sized.back());
            sized.pop_back();
            const StateNode& n = nodes[i];
            if (n.leaf) {
                if (widget.get() != n.widget.get())
                    raise(PyExc_RuntimeError, "restoreState: the rebuilt tree differs from the state");
                continue;
            }
            if (!isSplitter(widget) || childCount(widget) != 2)
                raise(PyExc_RuntimeError, "restoreState: the rebuilt tree differs from the state");
            callMethod(widget, n_setSizes, n.sizes);
            sized.emplace_back(n.child[1], childAt(widget, 1));
            sized.emplace_back(n.child[0], childAt(widget, 0));
        }

        // The panes that the state does not place leave whatever was taken
        // with them, as take leaves a pane: without a parent.
        c.at(215);
        for (const Ref& pane : current.panes) {
            if (placed.count(pane.get())) continue;
            if (callMethod(pane, n_parent).get() != Py_None) callMethod(pane, n_setParent, Py_None);
            tookOut.push_back(Ref::borrow(pane.get()));
        }
    }
    c.at(221);
    focus.restore();
    announce(self, adopt(self).panes, true);
    return toList(tookOut);
}

// --- equalize and maximise ---------------------------------------------------------------

Ref equalize(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *pane = a[1];
    std::vector<Ref> splitters;
    c.at(231);
    settle(self);
    if (pane == Py_None) {
        splitters = walkArea(self).splitters;
    } else {
        c.at(234);
        auto path = pathUp(self, pane);
        if (path.empty() && pane != getAttr(self, n_root).get())
            raise(PyExc_ValueError, "Pane is not in this PaneArea");
        for (auto it = path.rbegin(); it != path.rend(); ++it) splitters.push_back(std::move(it->first));
    }
    c.at(239);
    unmaximize(self);
    c.at(240);
    for (const Ref& s : splitters) evenOut(s);
    c.at(242);
    if (!isQuiet(self)) emitSignal(self, n_layoutChanged);
    return none();
}

Ref setMaximized(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *pane = a[1];
    c.at(251);
    settle(self);
    if (pane == Py_None) {
        c.at(252);
        if (unmaximize(self) && !isQuiet(self)) emitSignal(self, n_layoutChanged);
        return none();
    }
    c.at(255);
    if (!isPaneOf(self, pane)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    c.at(257);
    if (getAttr(self, n_maximized).get() == pane) return none();
    c.at(259);
    unmaximize(self);
    c.at(260);
    auto path = pathUp(self, pane);
    // From the root down: keep each splitter's sizes, hide what is beside
    // the path, so that the pane gets the whole area.
    Ref hidden = check(PyList_New(0));
    Ref kept = check(PyList_New(0));
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        PyObject* splitter = it->first.get();
        c.at(265);
        check(PyList_Append(kept, check(PyTuple_Pack(2, splitter, sizesOf(splitter).get()))));
        Py_ssize_t onPath = asSize(it->second);
        c.at(267);
        for (Py_ssize_t i = 0, n = childCount(splitter); i < n; ++i) {
            if (i == onPath) continue;
            Ref w = childAt(splitter, i);
            if (w.get() == Py_None || truth(callMethod(w, n_isHidden))) continue;
            callMethod(w, n_hide);
            check(PyList_Append(hidden, w));
        }
    }
    c.at(274);
    setAttr(self, n_maximizeHidden, hidden);
    setAttr(self, n_maximizeSizes, kept);
    setAttr(self, n_maximized, pane);
    c.at(277);
    if (!isQuiet(self)) emitSignal(self, n_layoutChanged);
    return none();
}

Ref maximizedPane(Call& c, PyObject* const* a) {
    c.at(282);
    settle(a[0]);
    return getAttr(a[0], n_maximized);
}

// --- the tree operations, announced ------------------------------------------------------

Ref take(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *target = a[1];
    const bool outer = !isQuiet(self);
    c.at(292);
    if (!outer) return callSuper(c, super_, self, n_take, nullptr, target);
    settle(self);
    if (isEmpty(self)) return none();  // nothing to take out
    KeepFocus focus(self);
    if (getAttr(self, n_maximized).get() != Py_None && isBelowRoot(self, target)) unmaximize(self);
    {
        Quiet quiet(self);
        c.at(295);
        callSuper(c, super_, self, n_take, nullptr, target);
    }
    c.at(297);
    focus.restore();
    announce(self, adopt(self).panes, false);
    return none();
}

Ref insertSplitter(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *orientation = a[1], *target = a[2], *sibling = a[3], *before = a[4];
    const bool outer = !isQuiet(self);
    c.at(305);
    if (!outer)
        return callSuper(c, super_, self, n_insertSplitter, beforeKw.get(), orientation, target, sibling, before);
    settle(self);
    refuseEmpty(self);
    KeepFocus focus(self);
    if (getAttr(self, n_maximized).get() != Py_None && isInTree(self, target)) unmaximize(self);
    {
        Quiet quiet(self);
        c.at(308);
        callSuper(c, super_, self, n_insertSplitter, beforeKw.get(), orientation, target, sibling, before);
    }
    c.at(310);
    focus.restore();
    announce(self, adopt(self).panes, true);
    return none();
}

Ref refresh(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(316);
    Ref root = getAttr(self, n_root);
    if (root.get() == Py_None) {
        emptyLayout(self);
        return none();
    }
    callSuper(c, super_, self, n_refresh, nullptr);
    root = getAttr(self, n_root);
    // A layout that adds a widget to a shown PaneArea queues a show() for it
    // instead of showing it. Run now, it shows the root before the operation
    // returns; left queued, it would show a root that leaves the tree in the
    // same turn as a window of its own.
    c.at(317);
    callMethod(getAttr(QtCore.get(), n_QCoreApplication), n_sendPostedEvents, root,
               getAttr(getAttr(getAttr(QEvent.get(), n_Type), n_MetaCall), n_value));
    // The splitters of a subclass's own _insertSplitter are adopted here too,
    // and a root set by outside code is announced.
    c.at(318);
    if (!isQuiet(self)) announce(self, adopt(self).panes, false);
    return none();
}

// --- events ------------------------------------------------------------------------------

// A pane that is about to be deleted (deleteLater, or close() with
// WA_DeleteOnClose) is taken out while it still exists, as take would, and
// paneRemoved carries it. A widget deleted outright leaves its splitter
// while it is being destroyed: the splitter still counts it then, so the
// collapse waits for a zero-time timer.
Ref eventFilter(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *watched = a[1], *event = a[2];
    c.at(328);
    Ref type = callMethod(event, n_type);
    Ref types = getAttr(QEvent.get(), n_Type);
    c.at(330);
    if (check(PyObject_RichCompareBool(type, getAttr(types, n_DeferredDelete), Py_EQ))) {
        c.at(331);
        if (isQuiet(self)) {
            scheduleCollapse(self);
        } else if (watched == getAttr(self, n_root).get()) {
            c.at(333);
            becomeEmpty(self);
        } else if (isBelowRoot(self, watched)) {
            c.at(334);
            callMethod(self, n_take, watched);
            // take let the widget go, and with its last reference the
            // binding would destroy it while Qt is still delivering this
            // event to it. A (hidden) child of the area again, it is Qt's to
            // delete once the delivery is over.
            c.at(335);
            if (callMethod(watched, n_parentWidget).get() == Py_None) callMethod(watched, n_setParent, self);
        }
    } else if (check(PyObject_RichCompareBool(type, getAttr(types, n_ChildRemoved), Py_EQ))) {
        c.at(337);
        if (!isQuiet(self) && isSplitter(watched)) scheduleCollapse(self);
    }
    c.at(339);
    return callSuper(c, super_, self, n_eventFilter, nullptr, watched, event);
}

Ref timerEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(344);
    Ref pending = getAttr(self, n_collapseTimer);
    if (truth(pending) && check(PyObject_RichCompareBool(callMethod(event, n_timerId), pending, Py_EQ))) {
        c.at(346);
        settle(self);
        return none();
    }
    c.at(351);
    return callSuper(c, super_, self, n_timerEvent, nullptr, event);
}

// The root is the area's own child, watched by no splitter: a root deleted
// outright, or moved away by other code, leaves the area with nothing,
// which the collapse finds out.
Ref childEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(356);
    if (!isQuiet(self) &&
        check(PyObject_RichCompareBool(callMethod(event, n_type), getAttr(getAttr(QEvent.get(), n_Type), n_ChildRemoved),
                                       Py_EQ)))
        scheduleCollapse(self);
    c.at(358);
    return callSuper(c, super_, self, n_childEvent, nullptr, event);
}

// --- the class ---------------------------------------------------------------------------------

Ref makePaneSignal() { return call(Signal.get(), QWidget.get()); }
Ref makeLayoutSignal() { return call(Signal.get()); }

const char* const kWidgetAnnotation = "QWidget";
const char* const kOptionalWidget = "QWidget | None";
const char* const kKeyAnnotation = "Callable[[QWidget], str] | None";

MethodInfo initMethod{
    .name = "__init__", .line = 27, .params = {{"self"}, {"root", kWidgetAnnotation}}, .usesSuper = true, .body = init};

MethodInfo panesMethod{
    .name = "panes",
    .doc = "The panes (the leaves of the tree) in depth-first order: left to right and top to bottom within each "
           "splitter.",
    .line = 36, .params = {{"self"}}, .returns = "list[QWidget]", .body = panes};

MethodInfo neighbourMethod{
    .name = "neighbour",
    .doc = "The pane beside `pane` towards `direction` (\"left\", \"right\", \"up\" or \"down\"): of the visible\n"
           "        panes on that side, the nearest, and of those the one whose span overlaps the pane's most\n"
           "        (geometry in the area's coordinates). None at the edge of the area.",
    .line = 43, .params = {{"self"}, {"pane", kWidgetAnnotation}, {"direction", "str"}},
    .locals = {"tree", "rect", "best", "bestGap", "bestOverlap", "other", "gap", "overlap"},
    .returns = kOptionalWidget, .body = neighbour};

MethodInfo saveStateMethod{
    .name = "saveState",
    .doc = "The layout as plain data: {\"version\": 1, \"tree\": node}, where a pane is {\"pane\": key(pane)} and a\n"
           "        splitter {\"orientation\": \"horizontal\" | \"vertical\", \"sizes\": [int, ...], \"children\": [node, ...]}.\n"
           "        `key` defaults to the pane's objectName(); keys must be unique and not empty.",
    .line = 90, .params = {{"self"}, {"key", kKeyAnnotation, Default::None}},
    .locals = {"tree", "keys", "node", "sizes", "children"}, .returns = "dict", .body = saveState};

MethodInfo restoreStateMethod{
    .name = "restoreState",
    .doc = "Rebuilds the layout that saveState answered. The whole state is checked first (ValueError naming\n"
           "        the bad node, nothing changed); the area's panes are re-used by key and the missing ones made\n"
           "        with factory(key), also before anything changes. Answers the panes that it took out.\n"
           "        Splitters may nest at most 64 deep.",
    .line = 122,
    .params = {{"self"}, {"state", "dict"}, {"factory", "Callable[[str], QWidget] | None", Default::None},
               {"key", kKeyAnnotation, Default::None}},
    .locals = {"nodes", "before", "byKey", "missing", "first", "taken", "tookOut"},
    .returns = "list[QWidget]", .body = restoreState};

MethodInfo equalizeMethod{
    .name = "equalize",
    .doc = "Even sizes in every splitter, or only in the splitters on the path from the root to `pane`.",
    .line = 224, .params = {{"self"}, {"pane", kOptionalWidget, Default::None}}, .locals = {"splitters"},
    .body = equalize};

MethodInfo setMaximizedMethod{
    .name = "setMaximized",
    .doc = "Lets `pane` fill the area, the other panes hidden with their sizes kept; None shows them again.\n"
           "        Any split, take or restore first shows them again.",
    .line = 245, .params = {{"self"}, {"pane", kOptionalWidget}}, .locals = {"path", "hidden", "kept"},
    .body = setMaximized};

MethodInfo maximizedPaneMethod{
    .name = "maximizedPane", .doc = "The maximised pane, or None.", .line = 279, .params = {{"self"}},
    .returns = kOptionalWidget, .body = maximizedPane};

MethodInfo takeMethod{
    .name = "take", .doc = "Remove a widget and simplify layout.", .line = 285,
    .params = {{"self"}, {"target", kWidgetAnnotation}}, .usesSuper = true, .body = take};

MethodInfo insertSplitterMethod{
    .name = "_insertSplitter", .line = 300,
    .params = {{"self"}, {"orientation", "Qt.Orientation"}, {"target", kWidgetAnnotation},
               {"sibling", kWidgetAnnotation}, {"before", "bool"}},
    .usesSuper = true, .body = insertSplitter};

MethodInfo refreshMethod{.name = "_refresh", .line = 313, .params = {{"self"}}, .usesSuper = true, .body = refresh};

MethodInfo eventFilterMethod{
    .name = "eventFilter", .line = 321, .params = {{"self"}, {"watched"}, {"event"}}, .locals = {"type"},
    .usesSuper = true, .body = eventFilter};

MethodInfo timerEventMethod{
    .name = "timerEvent", .line = 342, .params = {{"self"}, {"event"}}, .locals = {"pending"}, .usesSuper = true,
    .body = timerEvent};

MethodInfo childEventMethod{
    .name = "childEvent", .line = 354, .params = {{"self"}, {"event"}}, .usesSuper = true, .body = childEvent};

ClassInfo paneAreaClass{
    .name = "PaneArea",
    .doc = "\n    A PaneTree that knows its panes.\n\n"
           "    It lists them, finds the neighbour of a pane on screen, saves the layout as plain data\n"
           "    and restores it, evens out sizes and maximises one pane. Every operation announces\n"
           "    itself once it has completed: paneAdded(QWidget), paneRemoved(QWidget), layoutChanged().\n"
           "    Its splitters never let a pane be dragged to zero size, and a pane that the application\n"
           "    deletes leaves no hole behind (paneRemoved carries None for one deleted outright).\n"
           "    An area whose panes were all deleted is empty until restoreState() gives it a layout.\n    ",
    .bases = {"PaneTree"},
    .line = 10,
    .attributes = {{"paneAdded", 22, makePaneSignal}, {"paneRemoved", 23, makePaneSignal},
                   {"layoutChanged", 24, makeLayoutSignal}},
    .methods = {&initMethod, &panesMethod, &neighbourMethod, &saveStateMethod, &restoreStateMethod, &equalizeMethod,
                &setMaximizedMethod, &maximizedPaneMethod, &takeMethod, &insertSplitterMethod, &refreshMethod,
                &eventFilterMethod, &timerEventMethod, &childEventMethod}};

void body(Exec& e) {
    e.at(4);
    e.importFrom("Melko", {"QWidget", "QSplitter", "QEvent", "Qt", "Signal", "QtCore", "isValid"});
    e.at(5);
    e.importFrom("Orvex_Window.panetree", {"PaneTree"});
    e.createClass(paneAreaClass);
}

const ModuleInfo info{
    .name = "panearea",
    .dottedName = "Orvex_Window.panearea",
    .sourcePath = "build/Orvex_Window/panearea.py",  // deliberately no file on disk: the source path of the build
    .classes = {&paneAreaClass},
    .body = body,
    .widgetThreadOnly = true,
};

Module module{info};

}  // namespace

PyMODINIT_FUNC PyInit_panearea(void) { return module.init(); }
