// Orvex_Window.panearea: PaneArea, a PaneTree that knows its panes. It lists
// them, finds the neighbour of a pane on screen, saves the layout as plain
// data and rebuilds it, evens out sizes, maximises one pane, and announces
// every change with its signals.
//
// It reaches the tree only through PaneTree's methods, called by name on
// `self` (so that a subclass's overrides see every operation), and through
// public Qt calls. `c.at(Method::step)` names the source line that a
// traceback entry carries when the next step fails (the step tables below).
#include "area.hpp"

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

// Where each statement of a method stands in the module's source: the line
// that a traceback entry carries when the statement fails. `def` is the line
// of the `def` (argument binding errors). tests/support/source.py names the
// same steps, and a test checks that the two agree.
struct Body {
    enum : int { importMelko = 4, importPanetree = 5, classPaneArea = 10, paneAdded = 22, paneRemoved = 23,
        layoutChanged = 24, currentPaneChanged = 25 };
};
struct Init {
    enum : int { def = 27, super = 29, maximized = 30, hidden = 31, keptSizes = 32, collapseTimer = 33,
        knownPanes = 34, current = 35 };
};
struct Panes {
    enum : int { def = 36, walk = 41 };
};
struct Neighbour {
    enum : int { def = 43, direction = 52, walk = 62, hidden = 64, rect = 66, nearest = 71 };
};
struct SaveState {
    enum : int { def = 90, walk = 96, splitter = 104, orientation = 106, sizes = 108, key = 113, uniqueKey = 114,
        state = 119 };
};
struct RestoreState {
    enum : int { def = 122, validate = 131, areaKeys = 135, matchKeys = 143, noFactory = 152, factory = 155,
        factoryAnswer = 158, treeNow = 171, unmaximize = 174, firstPane = 178, reduce = 181, takeSibling = 185,
        freePanes = 192, split = 195, sizes = 202, leaveOut = 215, announce = 221 };
};
struct Equalize {
    enum : int { def = 224, which = 231, path = 234, unmaximize = 239, evenOut = 240, announce = 242 };
};
struct SetMaximized {
    enum : int { def = 245, which = 251, restore = 252, refuse = 255, same = 257, unmaximize = 259, path = 260,
        keepSizes = 265, hide = 267, remember = 274, announce = 277 };
};
struct MaximizedPane {
    enum : int { def = 279, answer = 282 };
};
struct Take {
    enum : int { def = 285, nested = 292, successor = 293, take = 295, announce = 297 };
};
struct InsertSplitter {
    enum : int { def = 300, edge = 302, nested = 305, insert = 308, distribute = 309, announce = 310 };
};
struct Refresh {
    enum : int { def = 313, refresh = 316, showRoot = 317, adopt = 318 };
};
struct EventFilter {
    enum : int { def = 321, type = 328, deferredDelete = 330, quiet = 331, root = 333, take = 334, keepForQt = 335,
        childRemoved = 337, base = 339 };
};
struct TimerEvent {
    enum : int { def = 342, pending = 344, collapse = 346, base = 351 };
};
struct ChildEvent {
    enum : int { def = 354, childRemoved = 356, base = 358 };
};
struct MovePane {
    enum : int { def = 361, direction = 368, walk = 369, unmaximize = 372, neighbour = 373, take = 379, place = 380,
        announce = 382 };
};
struct SwapPanes {
    enum : int { def = 385, check = 388, unmaximize = 391, places = 393, exchange = 399, sizes = 401, announce = 404 };
};
struct ResizePane {
    enum : int { def = 407, direction = 411, check = 413, unmaximize = 416, handle = 419, move = 425, announce = 431 };
};
struct CurrentPane {
    enum : int { def = 436, answer = 438 };
};
struct SetSplitSizing {
    enum : int { def = 442, check = 446, set = 449 };
};
struct SplitSizing {
    enum : int { def = 451, answer = 453 };
};
struct FocusMoved {
    enum : int { def = 454, areas = 456 };
};
struct FocusChanged {
    enum : int { def = 458, pane = 460, current = 461 };
};
struct ShowEvent {
    enum : int { def = 465, first = 468, base = 475 };
};

using namespace area;


Builtin super_{"super"};

// The application's focusChanged reaches every area through one connection,
// made once per application, to PaneArea._focusMoved: a connection per area
// would stay with the application after the area is gone (PyQt6 keeps it).
// The application is remembered by a weak reference, kept for the process.
PyObject* watchedApp = nullptr;

void watchFocus() {
    Ref app = callMethod(getAttr(QtCore.get(), n_QCoreApplication), n_instance);
    if (app.get() == Py_None) return;
    if (watchedApp && PyWeakref_GetObject(watchedApp) == app.get()) return;
    callMethod(getAttr(app, n_focusChanged), n_connect, getAttr(PaneAreaClass.get(), n_focusMoved));
    Ref ref = check(PyWeakref_NewRef(app, nullptr));
    Py_XDECREF(watchedApp);
    watchedApp = ref.release();
}

// An empty area split at an edge: the widget becomes its root.
Ref becomeRoot(PyObject* self, PyObject* widget) {
    if (!isInstance(widget, QWidget.get())) raise(PyExc_TypeError, "Target and sibling must be `QWidget`");
    if (widget == self || truth(callMethod(widget, n_isAncestorOf, self)))
        raise(PyExc_ValueError, "Sibling must not be the target or contain it");
    {
        Quiet quiet(self);
        setAttr(self, paneTree::root, widget);
        callMethod(self, paneTree::refresh);
    }
    announce(self, adopt(self).panes, true);
    return none();
}

// The split method that puts a widget on that side of its target.
PyObject* splitTowards(Direction side) {
    switch (side) {
        case Direction::Left: return paneTree::splitLeft;
        case Direction::Right: return paneTree::splitRight;
        case Direction::Up: return paneTree::splitUp;
        default: return paneTree::splitDown;
    }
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

// --- __init__ ----------------------------------------------------------------------------

Ref init(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *root = a[1];
    c.at(Init::super);
    callSuper(c, super_, self, n_init, nullptr, root);
    c.at(Init::maximized);
    setAttr(self, n_maximized, Py_None);
    c.at(Init::hidden);
    setAttr(self, n_maximizeHidden, check(PyList_New(0)));
    c.at(Init::keptSizes);
    setAttr(self, n_maximizeSizes, check(PyList_New(0)));
    c.at(Init::collapseTimer);
    setAttr(self, n_collapseTimer, zero.get());
    setAttr(self, n_watched, check(PyList_New(0)));
    c.at(Init::knownPanes);
    setAttr(self, n_knownPanes, toList(adopt(self).panes));
    c.at(Init::current);
    setAttr(self, n_current, Py_None);
    setAttr(self, n_shownOnce, Py_False);
    setAttr(self, n_splitSizingAttr, n_split);
    watchFocus();
    return none();
}

// --- panes and neighbour -----------------------------------------------------------------

Ref panes(Call& c, PyObject* const* a) {
    c.at(Panes::walk);
    settle(a[0]);
    return toList(walkArea(a[0]).panes);
}

Ref neighbour(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *pane = a[1], *direction = a[2];  // `direction` is a str: "str" annotation
    c.at(Neighbour::direction);
    Direction side = parseDirection(direction);
    c.at(Neighbour::walk);
    settle(self);
    Tree tree = walkArea(self);
    if (!contains(tree.panes, pane)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    c.at(Neighbour::hidden);
    // A hidden pane (another one is maximised) has no place on screen.
    if (!truth(callMethod(pane, n_isVisibleTo, self))) return none();
    c.at(Neighbour::rect);
    const Rect p = rectIn(self, pane);
    c.at(Neighbour::nearest);
    return beside(self, pane, p, side, tree);
}

// --- saveState ---------------------------------------------------------------------------

Ref saveState(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *key = a[1];
    c.at(SaveState::walk);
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
    std::vector<Ref> made;  // keeps every "children" list alive while it is filled
    preorder(Pending{getAttr(self, paneTree::root), nullptr, -1, 0}, [&](Pending& p, std::vector<Pending>& children) {
        int index = static_cast<int>(nodes.size());
        nodes.emplace_back();
        nodes[index].parent = p.parent;
        nodes[index].position = p.position;
        Ref node = check(PyDict_New());
        if (isSplitter(p.widget)) {
            c.at(SaveState::splitter);
            Py_ssize_t count = childCount(p.widget);
            if (count != 2) {
                PyErr_Format(PyExc_ValueError,
                             "%s: a splitter of %zd widgets cannot be saved; the splits make splitters of two",
                             pathOf(nodes, index).c_str(), count);
                fail();
            }
            c.at(SaveState::orientation);
            Ref horizontal = getAttr(getAttr(Qt.get(), n_Orientation), n_Horizontal);
            int isHorizontal = check(PyObject_RichCompareBool(callMethod(p.widget, n_orientation), horizontal, Py_EQ));
            check(PyDict_SetItem(node, n_orientation, isHorizontal ? n_horizontal : n_vertical));
            c.at(SaveState::sizes);
            // While a pane is maximised, the sizes it keeps are the layout's.
            Ref sizes = keptSizes(self, p.widget);
            check(PyDict_SetItem(node, n_sizesKey, sizes ? check(PySequence_List(sizes)) : sizesOf(p.widget)));
            Ref list = check(PyList_New(0));
            check(PyDict_SetItem(node, n_children, list));
            for (Py_ssize_t i = 0; i < count; ++i) children.push_back({childAt(p.widget, i), list.get(), index, i});
            made.push_back(std::move(list));
        } else {
            c.at(SaveState::key);
            Ref k = keyOf(key, p.widget);
            c.at(SaveState::uniqueKey);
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
    });
    c.at(SaveState::state);
    Ref state = check(PyDict_New());
    check(PyDict_SetItem(state, n_version, layoutVersion.get()));
    check(PyDict_SetItem(state, n_tree, tree));
    return state;
}

// --- restoreState ------------------------------------------------------------------------

// The panes of the state, before the tree is touched: the area's own by
// key, the others from the factory. Answers the area's tree as it was and
// fills in each leaf's widget; `placed` gets every pane the state places.
Tree resolvePanes(Call& c, PyObject* self, std::vector<StateNode>& nodes, PyObject* factory, PyObject* key,
                  std::unordered_set<PyObject*>& placed) {
    c.at(RestoreState::areaKeys);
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
    c.at(RestoreState::matchKeys);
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
    c.at(RestoreState::noFactory);
    if (!missing.empty() && factory == Py_None) {
        Ref names = check(PyList_New(0));
        for (int i : missing) check(PyList_Append(names, check(PyObject_Repr(nodes[i].key))));
        Ref joined = check(PyUnicode_Join(check(PyUnicode_FromString(", ")), names));
        PyErr_Format(PyExc_ValueError, "No pane of the area has the key%s %U, and no factory was given",
                     missing.size() == 1 ? "" : "s", joined.get());
        fail();
    }
    c.at(RestoreState::factory);
    for (const StateNode& n : nodes)
        if (n.widget) placed.insert(n.widget.get());
    for (int i : missing) {
        StateNode& n = nodes[i];
        Ref made = call(factory, n.key);
        c.at(RestoreState::factoryAnswer);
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

    return before;
}

// The factory is the application's code and may have changed the area: the
// rebuild starts from the tree as it is now, in which every pane that the
// state re-uses must still stand.
Tree treeNow(Call& c, PyObject* self, const std::vector<StateNode>& nodes, const Tree& before) {
    c.at(RestoreState::treeNow);
    Tree current = walkArea(self);
    std::unordered_set<PyObject*> wasThere, isThere;
    for (const Ref& pane : before.panes) wasThere.insert(pane.get());
    for (const Ref& pane : current.panes) isThere.insert(pane.get());
    for (const StateNode& n : nodes)
        if (n.leaf && wasThere.count(n.widget.get()) && !isThere.count(n.widget.get()))
            raise(PyExc_RuntimeError, "restoreState: the factory took a pane out of the area");

    return current;
}

// The state's first pane stays, and everything else leaves: each take
// removes one sibling of the path from it to the root, with all that is
// under the sibling, until it is the root alone. Answers what it took, which
// the caller keeps until the panes inside have left it: a splitter let go
// of would be destroyed with them.
std::vector<Ref> reduceToFirst(Call& c, PyObject* self, PyObject* first, const Tree& current) {
    std::vector<Ref> taken;
    for (size_t guard = current.panes.size() + current.splitters.size() + 2;; --guard) {
        c.at(RestoreState::reduce);
        Ref root = getAttr(self, paneTree::root);
        if (root.get() == first) break;
        auto [parent, index] = unpackPair(callMethod(self, paneTree::findParentSplitter, root, first));
        if (parent.get() == Py_None || guard == 0)
            raise(PyExc_RuntimeError, "restoreState: the tree does not reduce to its first pane");
        c.at(RestoreState::takeSibling);
        Ref other = childAt(parent, asSize(index) == 0 ? 1 : 0);
        if (other.get() == Py_None) raise(PyExc_RuntimeError, "restoreState: a splitter of the tree holds one widget");
        callMethod(self, paneTree::take, other);
        taken.push_back(std::move(other));
    }
    return taken;
}

// The panes still inside what was taken leave it first: a split searches
// the whole tree for a sibling that sits in a splitter.
void freePanes(Call& c, const std::vector<StateNode>& nodes, PyObject* first) {
    c.at(RestoreState::freePanes);
    for (const StateNode& n : nodes) {
        if (!n.leaf || n.widget.get() == first) continue;
        Ref parent = callMethod(n.widget, n_parent);
        if (parent.get() != Py_None && isSplitter(parent)) callMethod(n.widget, n_setParent, Py_None);
    }
}

// Each splitter of the state splits its first pane with the first pane of
// its second child; the two children then grow in place. The second child
// grows first: while it does, the first is still a single pane, which the
// lookup from the root passes at once.
void splitAsSaved(Call& c, PyObject* self, const std::vector<StateNode>& nodes) {
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const StateNode& n = nodes[stack.back()];
        stack.pop_back();
        if (n.leaf) continue;
        c.at(RestoreState::split);
        PyObject* target = nodes[firstLeaf(nodes, n.child[0])].widget.get();
        PyObject* sibling = nodes[firstLeaf(nodes, n.child[1])].widget.get();
        callMethod(self, n.horizontal ? paneTree::splitRight : paneTree::splitDown, target, sibling);
        stack.push_back(n.child[0]);
        stack.push_back(n.child[1]);
    }
}

// The sizes, from the root down, on the tree as built.
void sizeAsSaved(Call& c, PyObject* self, const std::vector<StateNode>& nodes) {
    c.at(RestoreState::sizes);
    preorder(std::pair<int, Ref>(0, getAttr(self, paneTree::root)),
             [&nodes](std::pair<int, Ref>& item, std::vector<std::pair<int, Ref>>& children) {
                 const StateNode& n = nodes[item.first];
                 PyObject* widget = item.second.get();
                 if (n.leaf) {
                     if (widget != n.widget.get())
                         raise(PyExc_RuntimeError, "restoreState: the rebuilt tree differs from the state");
                     return;
                 }
                 if (!isSplitter(widget) || childCount(widget) != 2)
                     raise(PyExc_RuntimeError, "restoreState: the rebuilt tree differs from the state");
                 callMethod(widget, n_setSizes, n.sizes);
                 children.emplace_back(n.child[0], childAt(widget, 0));
                 children.emplace_back(n.child[1], childAt(widget, 1));
             });
}

// The panes that the state does not place leave whatever was taken with
// them, as take leaves a pane: without a parent. Answers them.
std::vector<Ref> leaveOut(Call& c, const Tree& current, const std::unordered_set<PyObject*>& placed) {
    std::vector<Ref> tookOut;
    c.at(RestoreState::leaveOut);
    for (const Ref& pane : current.panes) {
        if (placed.count(pane.get())) continue;
        if (callMethod(pane, n_parent).get() != Py_None) callMethod(pane, n_setParent, Py_None);
        tookOut.push_back(Ref::borrow(pane.get()));
    }
    return tookOut;
}

Ref restoreState(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *state = a[1], *factory = a[2], *key = a[3];

    // 1. The whole state, and every pane it names, before anything changes.
    c.at(RestoreState::validate);
    std::vector<StateNode> nodes = validate(state);
    settle(self);
    std::unordered_set<PyObject*> placed;
    Tree before = resolvePanes(c, self, nodes, factory, key, placed);
    Tree current = treeNow(c, self, nodes, before);

    // 2. The rebuild, with the area's own split and take methods; it
    //    announces nothing until it is done.
    std::vector<Ref> tookOut;
    KeepFocus focus(self);
    {
        Quiet quiet(self);
        c.at(RestoreState::unmaximize);
        unmaximize(self);
        c.at(RestoreState::firstPane);
        PyObject* first = nodes[firstLeaf(nodes, 0)].widget.get();
        if (isEmpty(self)) {
            setAttr(self, paneTree::root, first);
            callMethod(self, paneTree::refresh);
        } else if (!contains(current.panes, first)) {
            callMethod(self, paneTree::splitRight, getAttr(self, paneTree::root), first);
        }
        std::vector<Ref> taken = reduceToFirst(c, self, first, current);
        freePanes(c, nodes, first);
        splitAsSaved(c, self, nodes);
        sizeAsSaved(c, self, nodes);
        tookOut = leaveOut(c, current, placed);
    }
    c.at(RestoreState::announce);
    focus.restore();
    announce(self, adopt(self).panes, true);
    return toList(tookOut);
}

// --- equalize and maximise ---------------------------------------------------------------

Ref equalize(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *pane = a[1];
    std::vector<Ref> runs;  // the outermost splitter of each run to even out
    c.at(Equalize::which);
    settle(self);
    if (pane == Py_None) {
        for (Ref& s : walkArea(self).splitters) {
            Ref parent = callMethod(s, n_parentWidget);
            if (!isSplitter(parent) || !sameOrientation(parent, s)) runs.push_back(std::move(s));
        }
    } else {
        c.at(Equalize::path);
        auto path = pathUp(self, pane);
        if (path.empty() && pane != getAttr(self, paneTree::root).get())
            raise(PyExc_ValueError, "Pane is not in this PaneArea");
        if (!path.empty()) runs.push_back(runTop(path.front().first));
    }
    c.at(Equalize::unmaximize);
    unmaximize(self);
    c.at(Equalize::evenOut);
    for (const Ref& s : runs) evenRun(s);
    c.at(Equalize::announce);
    if (!isQuiet(self)) emitSignal(self, n_layoutChanged);
    return none();
}

Ref setMaximized(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *pane = a[1];
    c.at(SetMaximized::which);
    settle(self);
    if (pane == Py_None) {
        c.at(SetMaximized::restore);
        if (unmaximize(self) && !isQuiet(self)) emitSignal(self, n_layoutChanged);
        return none();
    }
    c.at(SetMaximized::refuse);
    if (!isPaneOf(self, pane)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    c.at(SetMaximized::same);
    if (getAttr(self, n_maximized).get() == pane) return none();
    c.at(SetMaximized::unmaximize);
    unmaximize(self);
    c.at(SetMaximized::path);
    auto path = pathUp(self, pane);
    // From the root down: keep each splitter's sizes, hide what is beside
    // the path, so that the pane gets the whole area.
    Ref hidden = check(PyList_New(0));
    Ref kept = check(PyList_New(0));
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        PyObject* splitter = it->first.get();
        c.at(SetMaximized::keepSizes);
        check(PyList_Append(kept, check(PyTuple_Pack(2, splitter, sizesOf(splitter).get()))));
        Py_ssize_t onPath = asSize(it->second);
        c.at(SetMaximized::hide);
        for (Py_ssize_t i = 0, n = childCount(splitter); i < n; ++i) {
            if (i == onPath) continue;
            Ref w = childAt(splitter, i);
            if (w.get() == Py_None || truth(callMethod(w, n_isHidden))) continue;
            callMethod(w, n_hide);
            check(PyList_Append(hidden, w));
        }
    }
    c.at(SetMaximized::remember);
    setAttr(self, n_maximizeHidden, hidden);
    setAttr(self, n_maximizeSizes, kept);
    setAttr(self, n_maximized, pane);
    c.at(SetMaximized::announce);
    if (!isQuiet(self)) emitSignal(self, n_layoutChanged);
    return none();
}

Ref maximizedPane(Call& c, PyObject* const* a) {
    c.at(MaximizedPane::answer);
    settle(a[0]);
    return getAttr(a[0], n_maximized);
}

// --- the tree operations, announced ------------------------------------------------------

Ref take(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *target = a[1];
    const bool outer = !isQuiet(self);
    c.at(Take::nested);
    if (!outer) return callSuper(c, super_, self, paneTree::take, nullptr, target);
    settle(self);
    if (isEmpty(self)) return none();  // nothing to take out
    KeepFocus focus(self);
    if (getAttr(self, n_maximized).get() != Py_None && isBelowRoot(self, target)) unmaximize(self);
    c.at(Take::successor);
    Ref next = successor(self, target);
    {
        Quiet quiet(self);
        c.at(Take::take);
        callSuper(c, super_, self, paneTree::take, nullptr, target);
    }
    c.at(Take::announce);
    focus.restore();
    if (next) makeCurrent(self, next);
    announce(self, adopt(self).panes, false);
    return none();
}

Ref insertSplitter(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *orientation = a[1], *target = a[2], *sibling = a[3], *before = a[4];
    const bool outer = !isQuiet(self);
    // The area itself as the target is the whole area, split at one of its
    // edges; an empty area takes the widget as its root.
    c.at(InsertSplitter::edge);
    if (outer) settle(self);
    Ref root = getAttr(self, paneTree::root);
    if (target == self) {
        if (root.get() == Py_None) return becomeRoot(self, sibling);
        target = root.get();
    }
    c.at(InsertSplitter::nested);
    if (!outer)
        return callSuper(c, super_, self, paneTree::insertSplitter, beforeKw.get(), orientation, target, sibling, before);
    refuseEmpty(self);
    KeepFocus focus(self);
    if (getAttr(self, n_maximized).get() != Py_None && isInTree(self, target)) unmaximize(self);
    {
        Quiet quiet(self);
        c.at(InsertSplitter::insert);
        callSuper(c, super_, self, paneTree::insertSplitter, beforeKw.get(), orientation, target, sibling, before);
        c.at(InsertSplitter::distribute);
        Ref parent = callMethod(sibling, n_parentWidget);
        if (isSplitter(parent) && sameText(getAttr(self, n_splitSizingAttr), n_distribute)) evenRun(runTop(parent));
    }
    c.at(InsertSplitter::announce);
    focus.restore();
    announce(self, adopt(self).panes, true);
    return none();
}

Ref refresh(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(Refresh::refresh);
    Ref root = getAttr(self, paneTree::root);
    if (root.get() == Py_None) {
        emptyLayout(self);
        return none();
    }
    callSuper(c, super_, self, paneTree::refresh, nullptr);
    root = getAttr(self, paneTree::root);
    // A layout that adds a widget to a shown PaneArea queues a show() for it
    // instead of showing it. Run now, it shows the root before the operation
    // returns; left queued, it would show a root that leaves the tree in the
    // same turn as a window of its own.
    c.at(Refresh::showRoot);
    callMethod(getAttr(QtCore.get(), n_QCoreApplication), n_sendPostedEvents, root,
               getAttr(getAttr(getAttr(QEvent.get(), n_Type), n_MetaCall), n_value));
    // The splitters of a subclass's own _insertSplitter are adopted here too,
    // and a root set by outside code is announced.
    c.at(Refresh::adopt);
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
    c.at(EventFilter::type);
    Ref type = callMethod(event, n_type);
    Ref types = getAttr(QEvent.get(), n_Type);
    c.at(EventFilter::deferredDelete);
    if (check(PyObject_RichCompareBool(type, getAttr(types, n_DeferredDelete), Py_EQ))) {
        c.at(EventFilter::quiet);
        if (isQuiet(self)) {
            scheduleCollapse(self);
        } else if (watched == getAttr(self, paneTree::root).get()) {
            c.at(EventFilter::root);
            becomeEmpty(self);
        } else if (isBelowRoot(self, watched)) {
            c.at(EventFilter::take);
            callMethod(self, paneTree::take, watched);
            // take let the widget go, and with its last reference the
            // binding would destroy it while Qt is still delivering this
            // event to it. A (hidden) child of the area again, it is Qt's to
            // delete once the delivery is over.
            c.at(EventFilter::keepForQt);
            if (callMethod(watched, n_parentWidget).get() == Py_None) callMethod(watched, n_setParent, self);
        }
    } else if (check(PyObject_RichCompareBool(type, getAttr(types, n_ChildRemoved), Py_EQ))) {
        c.at(EventFilter::childRemoved);
        if (!isQuiet(self) && isSplitter(watched)) scheduleCollapse(self);
    }
    c.at(EventFilter::base);
    return callSuper(c, super_, self, n_eventFilter, nullptr, watched, event);
}

Ref timerEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(TimerEvent::pending);
    Ref pending = getAttr(self, n_collapseTimer);
    if (truth(pending) && check(PyObject_RichCompareBool(callMethod(event, n_timerId), pending, Py_EQ))) {
        c.at(TimerEvent::collapse);
        settle(self);
        return none();
    }
    c.at(TimerEvent::base);
    return callSuper(c, super_, self, n_timerEvent, nullptr, event);
}

// The root is the area's own child, watched by no splitter: a root deleted
// outright, or moved away by other code, leaves the area with nothing,
// which the collapse finds out.
Ref childEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(ChildEvent::childRemoved);
    if (!isQuiet(self) &&
        check(PyObject_RichCompareBool(callMethod(event, n_type), getAttr(getAttr(QEvent.get(), n_Type), n_ChildRemoved),
                                       Py_EQ)))
        scheduleCollapse(self);
    c.at(ChildEvent::base);
    return callSuper(c, super_, self, n_childEvent, nullptr, event);
}

// --- editing the layout ------------------------------------------------------------------

Ref movePane(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *pane = a[1], *direction = a[2];
    c.at(MovePane::direction);
    Direction side = parseDirection(direction);
    c.at(MovePane::walk);
    settle(self);
    Tree tree = walkArea(self);
    if (!contains(tree.panes, pane)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    c.at(MovePane::unmaximize);
    unmaximize(self);
    c.at(MovePane::neighbour);
    Ref next = beside(self, pane, rectIn(self, pane), side, tree);
    if (next.get() == Py_None && pane == getAttr(self, paneTree::root).get()) return none();  // alone
    KeepFocus focus(self);
    {
        Quiet quiet(self);
        // Out of its place, then beyond the neighbour on that side, in the
        // neighbour's row or column; with no neighbour, along that edge of
        // the whole area.
        c.at(MovePane::take);
        callMethod(self, paneTree::take, pane);
        c.at(MovePane::place);
        callMethod(self, splitTowards(side), next.get() == Py_None ? self : next.get(), pane);
    }
    c.at(MovePane::announce);
    focus.restore();
    announce(self, adopt(self).panes, true);
    return none();
}

Ref swapPanes(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *first = a[1], *second = a[2];
    c.at(SwapPanes::check);
    settle(self);
    if (!isPaneOf(self, first) || !isPaneOf(self, second)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    if (first == second) return none();
    c.at(SwapPanes::unmaximize);
    unmaximize(self);
    // Two panes of an area of more than one pane, each in a splitter.
    c.at(SwapPanes::places);
    Ref firstSplitter = callMethod(first, n_parentWidget), secondSplitter = callMethod(second, n_parentWidget);
    Ref firstIndex = callMethod(firstSplitter, n_indexOf, first), secondIndex = callMethod(secondSplitter, n_indexOf, second);
    Ref firstSizes = sizesOf(firstSplitter), secondSizes = sizesOf(secondSplitter);
    KeepFocus focus(self);
    {
        Quiet quiet(self);
        // Each to the other's position, also within one splitter (a move
        // there puts the widget at exactly that position); the sizes stay
        // with the places.
        c.at(SwapPanes::exchange);
        callMethod(firstSplitter, n_insertWidget, firstIndex, second);
        callMethod(secondSplitter, n_insertWidget, secondIndex, first);
        c.at(SwapPanes::sizes);
        callMethod(firstSplitter, n_setSizes, firstSizes);
        if (secondSplitter.get() != firstSplitter.get()) callMethod(secondSplitter, n_setSizes, secondSizes);
    }
    c.at(SwapPanes::announce);
    focus.restore();
    announce(self, adopt(self).panes, true);
    return none();
}

Ref resizePane(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *pane = a[1], *direction = a[2], *pixels = a[3];  // `pixels` is an int: "int" annotation
    c.at(ResizePane::direction);
    Direction side = parseDirection(direction);
    long long by = asSize(pixels);
    c.at(ResizePane::check);
    settle(self);
    if (!isPaneOf(self, pane)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    c.at(ResizePane::unmaximize);
    unmaximize(self);
    // The nearest splitter across that edge: along its axis, with a widget
    // beyond the one that holds the pane. Its handle between the two moves.
    c.at(ResizePane::handle);
    Ref horizontal = getAttr(getAttr(Qt.get(), n_Orientation), n_Horizontal);
    Ref node = Ref::borrow(pane);
    // Splitters of the axis passed on the way: the part of each that holds
    // the pane takes all of the change, as it does when the handle is dragged.
    std::vector<std::pair<Ref, Py_ssize_t>> passed;
    for (Ref parent = callMethod(node, n_parentWidget); isSplitter(parent); parent = callMethod(node, n_parentWidget)) {
        bool rows = check(PyObject_RichCompareBool(callMethod(parent, n_orientation), horizontal, Py_EQ)) != 0;
        Py_ssize_t i = asSize(callMethod(parent, n_indexOf, node));
        Py_ssize_t j = towardsStart(side) ? i - 1 : i + 1;
        if (rows == alongRows(side) && j >= 0 && j < childCount(parent)) {
            c.at(ResizePane::move);
            Ref sizes = sizesOf(parent);
            long long mine = asSize(PyList_GET_ITEM(sizes.get(), i)), theirs = asSize(PyList_GET_ITEM(sizes.get(), j));
            by = std::max(-(mine - 1), std::min(by, theirs - 1));  // neither goes below a pixel
            check(PyList_SetItem(sizes, i, check(PyLong_FromLongLong(mine + by)).release()));
            check(PyList_SetItem(sizes, j, check(PyLong_FromLongLong(theirs - by)).release()));
            // The inner sizes as they were: the parent's new sizes resize
            // the splitters inside at once, spreading the change.
            std::vector<Ref> inner;
            for (const auto& step : passed) inner.push_back(sizesOf(step.first));
            callMethod(parent, n_setSizes, sizes);
            for (size_t k = passed.size(); k-- > 0;) {
                PyObject* list = inner[k].get();
                long long part = asSize(PyList_GET_ITEM(list, passed[k].second));
                check(PyList_SetItem(list, passed[k].second, check(PyLong_FromLongLong(std::max(1LL, part + by))).release()));
                callMethod(passed[k].first, n_setSizes, list);
            }
            c.at(ResizePane::announce);
            if (!isQuiet(self)) emitSignal(self, n_layoutChanged);
            return none();
        }
        if (rows == alongRows(side)) passed.emplace_back(Ref::borrow(parent.get()), i);
        node = std::move(parent);
    }
    return none();  // that edge is the area's
}

Ref currentPane(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(CurrentPane::answer);
    settle(self);
    Ref current = getAttr(self, n_current);
    if (current.get() == Py_None || !truth(call(isValid.get(), current)) || !isPaneOf(self, current)) return none();
    return current;
}

Ref setSplitSizing(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *policy = a[1];  // a str: "str" annotation
    c.at(SetSplitSizing::check);
    if (!sameText(policy, n_split) && !sameText(policy, n_distribute)) {
        PyErr_Format(PyExc_ValueError, "Split sizing must be 'split' or 'distribute', not %R", policy);
        fail();
    }
    c.at(SetSplitSizing::set);
    setAttr(self, n_splitSizingAttr, sameText(policy, n_split) ? n_split : n_distribute);
    return none();
}

Ref splitSizing(Call& c, PyObject* const* a) {
    c.at(SplitSizing::answer);
    return getAttr(a[0], n_splitSizingAttr);
}

// Connected to the application's focusChanged, once: every area that holds
// the widget with the focus (areas may nest) hears of it.
Ref focusMoved(Call& c, PyObject* const* a) {
    PyObject *old = a[0], *now = a[1];
    c.at(FocusMoved::areas);
    for (Ref w = Ref::borrow(now); w.get() != Py_None; w = callMethod(w, n_parentWidget))
        if (isInstance(w, PaneAreaClass.get())) callMethod(w, n_focusChangedSlot, old, now);
    return none();
}

// The pane that the focus moves into becomes the current pane.
Ref focusChanged(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *now = a[2];
    c.at(FocusChanged::pane);
    // Qt may still announce focus changes while the area is being destroyed.
    if (now == Py_None || !truth(call(isValid.get(), self))) return none();
    Ref pane = paneHolding(self, now);
    c.at(FocusChanged::current);
    if (pane && pane.get() != getAttr(self, n_current).get()) {
        setAttr(self, n_current, pane);
        emitSignal(self, n_currentPaneChanged, pane);
    }
    return none();
}

// The first time the area is shown, its first pane gets the focus, unless
// a widget inside the area has it already.
Ref showEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(ShowEvent::first);
    if (!truth(getAttr(self, n_shownOnce))) {
        setAttr(self, n_shownOnce, Py_True);
        Ref root = getAttr(self, paneTree::root);
        if (root.get() != Py_None && callMethod(self, n_focusWidget).get() == Py_None) {
            Ref first = endPane(root, false);
            if (first.get() != Py_None) makeCurrent(self, first);
        }
    }
    c.at(ShowEvent::base);
    return callSuper(c, super_, self, n_showEvent, nullptr, event);
}

// --- the class ---------------------------------------------------------------------------------

Ref makePaneSignal() { return call(Signal.get(), QWidget.get()); }
Ref makeLayoutSignal() { return call(Signal.get()); }

const char* const kWidgetAnnotation = "QWidget";
const char* const kOptionalWidget = "QWidget | None";
const char* const kKeyAnnotation = "Callable[[QWidget], str] | None";

MethodInfo initMethod{
    .name = "__init__", .line = Init::def,
    .params = {{"self"}, {"root", kWidgetAnnotation}}, .usesSuper = true, .body = init};

MethodInfo panesMethod{
    .name = "panes",
    .doc = "The panes (the leaves of the tree) in depth-first order: left to right and top to bottom within each "
           "splitter.",
    .line = Panes::def, .params = {{"self"}}, .returns = "list[QWidget]", .body = panes};

MethodInfo neighbourMethod{
    .name = "neighbour",
    .doc = "The pane beside `pane` towards `direction` (\"left\", \"right\", \"up\" or \"down\"): of the visible\n"
           "        panes on that side, the nearest, and of those the one whose span overlaps the pane's most\n"
           "        (geometry in the area's coordinates). None at the edge of the area.",
    .line = Neighbour::def, .params = {{"self"}, {"pane", kWidgetAnnotation}, {"direction", "str"}},
    .locals = {"tree", "rect", "best", "bestGap", "bestOverlap", "other", "gap", "overlap"},
    .returns = kOptionalWidget, .body = neighbour};

MethodInfo saveStateMethod{
    .name = "saveState",
    .doc = "The layout as plain data: {\"version\": 1, \"tree\": node}, where a pane is {\"pane\": key(pane)} and a\n"
           "        splitter {\"orientation\": \"horizontal\" | \"vertical\", \"sizes\": [int, ...], \"children\": [node, ...]}.\n"
           "        `key` defaults to the pane's objectName(); keys must be unique and not empty.",
    .line = SaveState::def, .params = {{"self"}, {"key", kKeyAnnotation, Default::None}},
    .locals = {"tree", "keys", "node", "sizes", "children"}, .returns = "dict", .body = saveState};

MethodInfo restoreStateMethod{
    .name = "restoreState",
    .doc = "Rebuilds the layout that saveState answered. The whole state is checked first (ValueError naming\n"
           "        the bad node, nothing changed); the area's panes are re-used by key and the missing ones made\n"
           "        with factory(key), also before anything changes. Answers the panes that it took out.\n"
           "        Splitters may nest at most 64 deep.",
    .line = RestoreState::def,
    .params = {{"self"}, {"state", "dict"}, {"factory", "Callable[[str], QWidget] | None", Default::None},
               {"key", kKeyAnnotation, Default::None}},
    .locals = {"nodes", "before", "byKey", "missing", "first", "taken", "tookOut"},
    .returns = "list[QWidget]", .body = restoreState};

MethodInfo equalizeMethod{
    .name = "equalize",
    .doc = "Even shares along every row and column: the panes of a run of splitters of one orientation all\n"
           "        get the same extent. With `pane`, only the run that holds it.",
    .line = Equalize::def, .params = {{"self"}, {"pane", kOptionalWidget, Default::None}}, .locals = {"splitters"},
    .body = equalize};

MethodInfo setMaximizedMethod{
    .name = "setMaximized",
    .doc = "Lets `pane` fill the area, the other panes hidden with their sizes kept; None shows them again.\n"
           "        Any split, take or restore first shows them again.",
    .line = SetMaximized::def, .params = {{"self"}, {"pane", kOptionalWidget}}, .locals = {"path", "hidden", "kept"},
    .body = setMaximized};

MethodInfo maximizedPaneMethod{
    .name = "maximizedPane", .doc = "The maximised pane, or None.", .line = MaximizedPane::def, .params = {{"self"}},
    .returns = kOptionalWidget, .body = maximizedPane};

MethodInfo takeMethod{
    .name = "take", .doc = "Remove a widget and simplify layout.", .line = Take::def,
    .params = {{"self"}, {"target", kWidgetAnnotation}}, .usesSuper = true, .body = take};

MethodInfo insertSplitterMethod{
    .name = "_insertSplitter", .line = InsertSplitter::def,
    .params = {{"self"}, {"orientation", "Qt.Orientation"}, {"target", kWidgetAnnotation},
               {"sibling", kWidgetAnnotation}, {"before", "bool"}},
    .usesSuper = true, .body = insertSplitter};

MethodInfo refreshMethod{.name = "_refresh", .line = Refresh::def,
    .params = {{"self"}}, .usesSuper = true, .body = refresh};

MethodInfo eventFilterMethod{
    .name = "eventFilter", .line = EventFilter::def, .params = {{"self"}, {"watched"}, {"event"}}, .locals = {"type"},
    .usesSuper = true, .body = eventFilter};

MethodInfo timerEventMethod{
    .name = "timerEvent", .line = TimerEvent::def,
    .params = {{"self"}, {"event"}}, .locals = {"pending"}, .usesSuper = true,
    .body = timerEvent};

MethodInfo movePaneMethod{
    .name = "movePane",
    .doc = "Moves `pane` towards `direction`: beyond its neighbour on that side, into the neighbour's row or\n"
           "        column; with no neighbour there, along that edge of the whole area.",
    .line = MovePane::def, .params = {{"self"}, {"pane", kWidgetAnnotation}, {"direction", "str"}},
    .body = movePane};

MethodInfo swapPanesMethod{
    .name = "swapPanes",
    .doc = "Exchanges the places of two panes; the sizes stay with the places.",
    .line = SwapPanes::def, .params = {{"self"}, {"first", kWidgetAnnotation}, {"second", kWidgetAnnotation}},
    .body = swapPanes};

MethodInfo resizePaneMethod{
    .name = "resizePane",
    .doc = "Moves the edge of `pane` on that side by `pixels` (outwards when positive), as a drag of the\n"
           "        splitter handle there would; nothing at an edge of the area.",
    .line = ResizePane::def,
    .params = {{"self"}, {"pane", kWidgetAnnotation}, {"direction", "str"}, {"pixels", "int"}},
    .body = resizePane};

MethodInfo currentPaneMethod{
    .name = "currentPane", .doc = "The pane that holds the focus, or held it last; None before any did.",
    .line = CurrentPane::def, .params = {{"self"}}, .returns = kOptionalWidget, .body = currentPane};

MethodInfo setSplitSizingMethod{
    .name = "setSplitSizing",
    .doc = "\"split\" (a split halves its target, the default) or \"distribute\" (a split evens out the row or\n"
           "        column it lands in).",
    .line = SetSplitSizing::def, .params = {{"self"}, {"policy", "str"}}, .body = setSplitSizing};

MethodInfo splitSizingMethod{
    .name = "splitSizing", .doc = "\"split\" or \"distribute\".", .line = SplitSizing::def, .params = {{"self"}},
    .returns = "str", .body = splitSizing};

MethodInfo focusMovedMethod{
    .name = "_focusMoved", .line = FocusMoved::def, .params = {{"old"}, {"now"}}, .body = focusMoved};

MethodInfo focusChangedMethod{
    .name = "_focusChanged", .line = FocusChanged::def, .params = {{"self"}, {"old"}, {"now"}}, .body = focusChanged};

MethodInfo showEventMethod{
    .name = "showEvent", .line = ShowEvent::def, .params = {{"self"}, {"event"}}, .usesSuper = true, .body = showEvent};

MethodInfo childEventMethod{
    .name = "childEvent", .line = ChildEvent::def,
    .params = {{"self"}, {"event"}}, .usesSuper = true, .body = childEvent};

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
    .line = Body::classPaneArea,
    .attributes = {{"paneAdded", Body::paneAdded, makePaneSignal},
                   {"paneRemoved", Body::paneRemoved, makePaneSignal},
                   {"layoutChanged", Body::layoutChanged, makeLayoutSignal},
                   {"currentPaneChanged", Body::currentPaneChanged, makePaneSignal}},
    .methods = {&initMethod, &panesMethod, &neighbourMethod, &saveStateMethod, &restoreStateMethod, &equalizeMethod,
                &setMaximizedMethod, &maximizedPaneMethod, &takeMethod, &insertSplitterMethod, &refreshMethod,
                &eventFilterMethod, &timerEventMethod, &childEventMethod, &movePaneMethod, &swapPanesMethod,
                &resizePaneMethod, &currentPaneMethod, &setSplitSizingMethod, &splitSizingMethod,
                &focusMovedMethod, &focusChangedMethod, &showEventMethod}};

void body(Exec& e) {
    e.at(Body::importMelko);
    e.importFrom("Melko", {"QWidget", "QSplitter", "QEvent", "Qt", "Signal", "QtCore", "isValid"});
    e.at(Body::importPanetree);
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
