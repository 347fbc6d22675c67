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

void makeWatch(PyObject* self) {
    Ref timer = call(getAttr(QtCore.get(), n_QTimer), self);
    callMethod(timer, n_setSingleShot, Py_True);
    callMethod(timer, n_setInterval, zero.get());
    // To a function with a weak reference to the area: the connection lives
    // as long as the timer, which the area owns.
    Ref due = call(partial.get(), getAttr(PaneAreaClass.get(), n_collapseDue), call(weakref.get(), self));
    callMethod(getAttr(timer, n_timeout), n_connect, due);
    setAttr(self, n_collapseTimer, timer);
}

// The timer, or NULL before __init__ made it.
Ref watchTimer(PyObject* self) {
    Ref timer;
    if (!check(cpython::lookupAttr(self, n_collapseTimer, timer.out())) || timer.get() == Py_None) return Ref();
    return timer;
}

namespace {

// Qt's own connection from a handle's `destroyed` to the timer's `start`,
// with no Python in it. The bindings each keep something for every
// connection that the other does not: PySide6 for a bound Qt slot (so it is
// connected there by the signatures, SIGNAL/SLOT, which it alone has), PyQt6
// for a Python callable.
struct Signatures {
    Ref destroyed, start;  // SIGNAL("destroyed()"), SLOT("start()"); NULL without them
};

const Signatures& signatures() {
    static Signatures* known = nullptr;
    if (!known) {
        known = new Signatures();  // kept for the process
        Ref signal, slot;
        if (check(cpython::lookupAttr(QtCore.get(), n_SIGNAL, signal.out())) &&
            check(cpython::lookupAttr(QtCore.get(), n_SLOT, slot.out()))) {
            known->destroyed = call(signal, check(PyUnicode_FromString("destroyed()")));
            known->start = call(slot, check(PyUnicode_FromString("start()")));
        }
    }
    return *known;
}

}  // namespace

void watchHandle(PyObject* self, PyObject* splitter, PyObject* index) {
    Ref timer = watchTimer(self);
    if (!timer) return;
    Ref handle = callMethod(splitter, n_handle, index);
    // PySide6 may answer a wrapper it keeps of an object that Qt deleted
    // and whose address the handle took over (a layout's item): no handle
    // to connect, then.
    if (!isInstance(handle, QWidget.get())) return;
    Ref unique = getAttr(getAttr(Qt.get(), n_ConnectionType), n_UniqueConnection);
    const Signatures& by = signatures();
    if (by.destroyed) {
        call(getAttr(getAttr(QtCore.get(), n_QObject), n_connect), handle, by.destroyed, timer, by.start, unique);
        return;
    }
    try {
        callMethod(getAttr(handle, n_destroyed), n_connect, getAttr(timer, n_start), unique);
    } catch (const PyFailure&) {
        // A handle watched already: PyQt6 refuses a second unique
        // connection with a TypeError.
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw;
        PyErr_Clear();
    }
}

void ownChangesDone(PyObject* self) {
    if (Ref timer = watchTimer(self)) callMethod(timer, n_stop);
}

Tree adopt(PyObject* self) {
    Tree tree = walkArea(self);
    for (const Ref& s : tree.splitters) {
        callMethod(s, n_setChildrenCollapsible, Py_False);
        for (Py_ssize_t i = 0, n = childCount(s); i < n; ++i) watchHandle(self, s, newInt(i));
    }
    ownChangesDone(self);
    return tree;
}

void adoptSplit(PyObject* self, PyObject* splitter) {
    if (!isSplitter(splitter)) return;
    callMethod(splitter, n_setChildrenCollapsible, Py_False);
    for (Py_ssize_t i = 0, n = childCount(splitter); i < n; ++i) watchHandle(self, splitter, newInt(i));
    Ref parent = callMethod(splitter, n_parentWidget);
    if (isSplitter(parent)) watchHandle(self, parent, callMethod(parent, n_indexOf, splitter));
}

void emitSignal(PyObject* self, PyObject* name, PyObject* arg) {
    Ref signal = getAttr(self, name);
    if (arg)
        callMethod(signal, n_emit, arg);
    else
        callMethod(signal, n_emit);
}

namespace {

// The panes the area knows: a dict, made on first use.
Ref knownPanes(PyObject* self) {
    Ref known;
    if (!check(cpython::lookupAttr(self, n_knownPanes, known.out())) || !PyDict_Check(known)) {
        known = check(PyDict_New());
        setAttr(self, n_knownPanes, known);
    }
    return known;
}

// A pane deleted outright is announced once its C++ object is gone: the
// bindings disagree on what a dead wrapper becomes in a signal (None, or
// a TypeError from emit), so it is None under both.
void emitRemoved(PyObject* self, PyObject* pane) {
    emitSignal(self, n_paneRemoved, truth(call(isValid.get(), pane)) ? pane : Py_None);
}

}  // namespace

bool isKnown(PyObject* self, PyObject* pane) { return check(PyDict_Contains(knownPanes(self), pane)) != 0; }

void announce(PyObject* self, const std::vector<Ref>& leaves, bool layoutChanged) {
    const std::vector<Ref> after = flatten(leaves);
    Ref before = knownPanes(self);
    Ref now = check(PyDict_New());
    for (const Ref& p : after) check(PyDict_SetItem(now, p, Py_None));
    std::vector<Ref> removed, added;
    PyObject *key, *value;
    Py_ssize_t pos = 0;
    while (PyDict_Next(before, &pos, &key, &value))
        if (!check(PyDict_Contains(now, key))) removed.push_back(Ref::borrow(key));
    for (const Ref& p : after)
        if (!check(PyDict_Contains(before, p))) added.push_back(Ref::borrow(p.get()));

    setAttr(self, n_knownPanes, now);
    for (const Ref& p : removed) emitRemoved(self, p);
    for (const Ref& p : added) emitSignal(self, n_paneAdded, p);
    if (layoutChanged || !removed.empty() || !added.empty()) emitSignal(self, n_layoutChanged);
}

void announceChange(PyObject* self, const std::vector<Ref>& removedLeaves, const std::vector<Ref>& addedLeaves,
                    bool layoutChanged) {
    const std::vector<Ref> removed = flatten(removedLeaves), added = flatten(addedLeaves);
    Ref known = knownPanes(self);
    std::vector<Ref> gone, come;
    for (const Ref& p : removed)
        if (check(PyDict_Contains(known, p))) {
            check(PyDict_DelItem(known, p));
            gone.push_back(Ref::borrow(p.get()));
        }
    for (const Ref& p : added)
        if (!check(PyDict_Contains(known, p))) {
            check(PyDict_SetItem(known, p, Py_None));
            come.push_back(Ref::borrow(p.get()));
        }
    for (const Ref& p : gone) emitRemoved(self, p);
    for (const Ref& p : come) emitSignal(self, n_paneAdded, p);
    if (layoutChanged || !gone.empty() || !come.empty()) emitSignal(self, n_layoutChanged);
}

// Undoes setMaximized: shows what it hid and gives the splitters on the path
// their sizes back. Only widgets still in the tree are touched: one deleted
// in the meantime is no longer there, and must not be called. The path is
// checked from the root down, each splitter in the one above it; a widget
// that left it is looked up in the tree. Answers whether a pane was
// maximised.
bool unmaximize(PyObject* self) {
    if (getAttr(self, n_maximized).get() == Py_None) return false;
    Ref root = getAttr(self, paneTree::root);
    if (root.get() != Py_None) {
        Ref kept = check(PySequence_List(getAttr(self, n_maximizeSizes)));
        std::unordered_set<PyObject*> onPath;  // splitters of the path that are still in the tree
        PyObject* above = nullptr;
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(kept.get()); ++i) {
            auto [splitter, sizes] = unpackPair(Ref::borrow(PyList_GET_ITEM(kept.get(), i)));
            bool inTree = above ? truth(call(isValid.get(), splitter)) &&
                                      callMethod(splitter, n_parentWidget).get() == above
                                : splitter.get() == root.get();
            if (!inTree) break;
            onPath.insert(splitter.get());
            above = splitter.get();
        }
        auto stillThere = [&](PyObject* w) {
            if (onPath.count(w)) return true;
            if (!truth(call(isValid.get(), w))) return false;
            return onPath.count(callMethod(w, n_parentWidget).get()) != 0 || isInTree(self, w);
        };
        Ref hidden = check(PySequence_List(getAttr(self, n_maximizeHidden)));
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(hidden.get()); ++i) {
            PyObject* w = PyList_GET_ITEM(hidden.get(), i);
            if (stillThere(w)) callMethod(w, n_show);
        }
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(kept.get()); ++i) {
            auto [splitter, sizes] = unpackPair(Ref::borrow(PyList_GET_ITEM(kept.get(), i)));
            if (stillThere(splitter) && childCount(splitter) == check(PyObject_Length(sizes)))
                callMethod(splitter, n_setSizes, sizes);
        }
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

bool isLaidOut(PyObject* self, PyObject* root) {
    Ref held;
    if (!check(cpython::lookupAttr(self, n_laidOut, held.out())) || held.get() == Py_None) return false;
    return call(held).get() == root;
}

void emptyLayout(PyObject* self) {
    setAttr(self, n_laidOut, Py_None);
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
    // A frame goes; a page still in it stays the area's hidden child, for
    // Qt to delete (it may be in the middle of its deletion now).
    if (isFrame(root) && truth(call(isValid.get(), root))) {
        std::vector<Ref> pages = pagesOf(root);
        for (const Ref& page : pages) {
            releasePage(root, page);
            if (truth(call(isValid.get(), page)) && callMethod(page, n_parentWidget).get() == Py_None)
                callMethod(page, n_setParent, self);
        }
        discardFrame(self, root);
    }
    announce(self, {}, true);
}

void scheduleCollapse(PyObject* self) {
    if (Ref timer = watchTimer(self)) callMethod(timer, n_start);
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
    // A frame whose pages all went leaves a hole, as a deleted pane does;
    // one that lost some shows those left.
    syncDirtyFrames(self);
    bool framesGone = false;
    for (const Ref& leaf : tree.panes) {
        if (!isFrame(leaf) || pageCount(leaf) > 0) continue;
        if (leaf.get() == root.get()) return becomeEmpty(self);
        discardFrame(self, leaf);
        framesGone = true;
    }
    if (framesGone) tree = walkArea(self);
    bool holes = false;
    std::vector<Ref> left;  // what is left in each splitter of one widget
    for (const Ref& s : tree.splitters) {
        Py_ssize_t n = childCount(s);
        holes = holes || n < 2;
        if (n == 1) left.push_back(childAt(s, 0));
    }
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
    // The current pane was closed (Qt moved the focus on when it was
    // hidden) and has gone from a splitter of two: the pane next to it in
    // what is left takes its space, and the focus, as after a take.
    Ref closing;
    if (check(cpython::lookupAttr(self, n_closing, closing.out())) && closing.get() != Py_None) {
        setAttr(self, n_closing, Py_None);
        if (left.size() == 1 && !contains(flatten(after.panes), closing)) {
            Ref next = endPane(left.front(), true);
            if (next.get() != Py_None) makeCurrent(self, next);
        }
    }
    announce(self, after.panes, false);
}

// A collapse that the timer has not run yet runs at the start of an
// operation of the area, so that the operation starts from a tree without
// holes, and the panes deleted before it are announced before its own.
void settle(PyObject* self) {
    Ref timer = watchTimer(self);
    if (!timer || !truth(callMethod(timer, n_isActive))) return;
    callMethod(timer, n_stop);
    collapseOrphans(self);
}

namespace {

// The takes running, per area, innermost last.
std::unordered_map<PyObject*, std::vector<TakeSite*>>& takeSites() {
    static auto* sites = new std::unordered_map<PyObject*, std::vector<TakeSite*>>();
    return *sites;
}

}  // namespace

TakeSite::TakeSite(PyObject* self, PyObject* target) : self_(self) {
    if (isInstance(target, QWidget.get())) {
        Ref parent = callMethod(target, n_parentWidget);
        if (isSplitter(parent)) {
            Ref grand = callMethod(parent, n_parentWidget);
            if (isSplitter(grand)) {
                index_ = callMethod(grand, n_indexOf, parent);
                grand_ = std::move(grand);
            }
            parent_ = std::move(parent);
        }
    }
    takeSites()[self].push_back(this);
}

TakeSite::~TakeSite() {
    auto it = takeSites().find(self_);
    it->second.pop_back();
    if (it->second.empty()) takeSites().erase(it);
}

bool TakeSite::clean(PyObject* self, PyObject* node) {
    auto it = takeSites().find(self);
    if (it == takeSites().end()) return false;
    TakeSite& site = *it->second.back();
    if (!site.parent_ || node != getAttr(self, paneTree::root).get()) return false;
    // The target's splitter, unless the take dissolved it, and the one above.
    bool kept = site.grand_ ? callMethod(site.parent_, n_parentWidget).get() == site.grand_.get()
                            : getAttr(self, paneTree::root).get() == site.parent_.get();
    site.dissolved_ = site.grand_ && !kept;
    site.known_ = true;
    if (kept && childCount(site.parent_) < 2) return false;
    return !site.grand_ || childCount(site.grand_) >= 2;
}

void TakeSite::done() {
    // A dissolved splitter's place went to the widget promoted into it.
    if (!grand_) return;
    if (!known_) dissolved_ = callMethod(parent_, n_parentWidget).get() != grand_.get();
    if (dissolved_) watchHandle(self_, grand_, index_);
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
        // A frame's page: the one the widget is in, or the one it shows
        // (the widget is of its title bar).
        if (isFrame(*it)) {
            auto below = std::next(it);
            if (below != chain.rend() && frameHolding(below->get()).get() == it->get()) return Ref::borrow(below->get());
            Ref shown = shownOf(it->get());
            if (shown.get() == Py_None) return Ref();
            return shown;
        }
        return Ref::borrow(it->get());
    }
    return Ref();
}

Ref successor(PyObject* self, PyObject* target) {
    // A pane that was closed with the focus gave it away when it was hidden.
    Ref closing;
    bool wasClosed = check(cpython::lookupAttr(self, n_closing, closing.out())) && closing.get() != Py_None &&
                     leafOf(self, closing).get() == target;
    Ref focus = callMethod(self, n_focusWidget);
    Ref current = getAttr(self, n_current);
    bool holds = wasClosed || (current.get() != Py_None && leafOf(self, current).get() == target) ||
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

void makeCurrent(PyObject* self, PyObject* leaf) {
    if (!truth(call(isValid.get(), leaf))) return;
    Ref pane = paneOf(self, leaf);
    if (!isPaneOf(self, pane)) return;
    callMethod(pane, n_setFocus);
    if (getAttr(self, n_current).get() == pane.get()) return;  // the focus change made it current
    setCurrent(self, pane);
}

}  // namespace area
