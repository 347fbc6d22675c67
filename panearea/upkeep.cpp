// The upkeep of an area between and after its operations: quiet nested
// operations, adopting new splitters, announcing what changed, keeping the
// focus, undoing a maximise, and closing the holes that panes deleted by the
// application leave.
#include "area.hpp"

namespace area {

// While an operation of the area runs, the splitters' child events are its
// own doing, and the operations it calls on `self` announce nothing: the
// operation announces once, when it has completed. Kept per area outside
// Python, only for the length of the operation.
std::unordered_map<PyObject*, int>& quietCounts() {
    static std::unordered_map<PyObject*, int> counts;
    return counts;
}

bool isQuiet(PyObject* self) { return quietCounts().count(self) != 0; }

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

void emitSignal(PyObject* self, PyObject* name, PyObject* arg) {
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

const char* const kEmpty = "The PaneArea is empty (its panes were deleted): restoreState() gives it a layout again";

void emptyLayout(PyObject* self) {
    Ref layout = callMethod(self, n_layout);
    if (layout.get() == Py_None) return;
    while (truth(callMethod(layout, n_count))) callMethod(layout, n_takeAt, zero.get());
}

bool isEmpty(PyObject* self) { return getAttr(self, paneTree::root).get() == Py_None; }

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
    Ref root = getAttr(self, paneTree::root);
    setAttr(self, paneTree::root, Py_None);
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
        if (empty.get() == getAttr(self, paneTree::root).get()) return false;
        callMethod(self, paneTree::take, empty);
        callMethod(self, paneTree::cleanupSplitters, getAttr(self, paneTree::root));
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
    Ref root = getAttr(self, paneTree::root);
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
        callMethod(self, paneTree::cleanupSplitters, getAttr(self, paneTree::root));
        emptied = !takeEmptySplitters(self);
        if (!emptied) callMethod(self, paneTree::refresh);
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

Ref paneHolding(PyObject* self, PyObject* widget) {
    std::vector<Ref> chain;  // from the widget up to the area's child
    Ref w = Ref::borrow(widget);
    while (w.get() != Py_None && w.get() != self) {
        Ref parent = callMethod(w, n_parentWidget);
        chain.push_back(std::move(w));
        w = std::move(parent);
    }
    if (w.get() != self || chain.empty() || chain.back().get() != getAttr(self, paneTree::root).get()) return Ref();
    // Down from the root, the first widget that is not a splitter of the
    // tree is the pane (a pane may hold splitters of its own).
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (isSplitter(*it)) continue;
        // A splitter's handle is no pane.
        if (it != chain.rbegin()) {
            PyObject* splitter = std::prev(it)->get();
            Ref at = callMethod(splitter, n_indexOf, it->get());
            if (asSize(at) < 0 || callMethod(splitter, n_widget, at).get() != it->get()) return Ref();
        }
        return Ref::borrow(it->get());
    }
    return Ref();
}

Ref successor(PyObject* self, PyObject* target) {
    // A pane that was closed with the focus gave it away when it was hidden.
    Ref closing;
    bool wasClosed = check(cpython::lookupAttr(self, n_closing, closing.out())) && closing.get() == target;
    Ref focus = callMethod(self, n_focusWidget);
    bool holds = wasClosed || getAttr(self, n_current).get() == target ||
                 (focus.get() != Py_None && (focus.get() == target || truth(callMethod(target, n_isAncestorOf, focus))));
    if (!holds) return Ref();
    Ref parent = callMethod(target, n_parentWidget);
    if (!isSplitter(parent) || !isBelowRoot(self, target)) return Ref();
    Py_ssize_t i = asSize(callMethod(parent, n_indexOf, target)), n = childCount(parent);
    if (n < 2) return Ref();
    // The widget before it takes its space, or the one after the first;
    // of that, the pane next to the one taken.
    Ref next = endPane(childAt(parent, i > 0 ? i - 1 : i + 1), i > 0);
    return next.get() == Py_None ? Ref() : std::move(next);
}

void makeCurrent(PyObject* self, PyObject* pane) {
    if (!truth(call(isValid.get(), pane)) || !isPaneOf(self, pane)) return;
    callMethod(pane, n_setFocus);
    if (getAttr(self, n_current).get() == pane) return;  // the focus change made it current
    setAttr(self, n_current, pane);
    emitSignal(self, n_currentPaneChanged, pane);
}

}  // namespace area
