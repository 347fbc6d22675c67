// The layout's history: a snapshot of the tree before each operation that
// changed it, and the snapshots undone, for redo. A snapshot is a flat list
// in pre-order, a pane as the widget itself, a group of tabs as the list
// [shown, pane, pane, ...] and a splitter as (horizontal, sizes, count),
// with the maximised pane and the current one: it keeps its panes alive, so that
// an undo can bring back a pane that was taken out. Undo and redo rebuild
// through restoreState, so they are all-or-nothing as a restore is.
//
// The histories are kept here, not in the areas' namespaces: a namespace is
// cleared in the middle of the binding's teardown of its area, and PyQt6
// does not survive the panes' wrappers let go of then. Each history holds a
// weak reference to its area; those of areas gone are let go of at the next
// operation of any area, outside any teardown; so are those of areas whose
// widget was deleted.
#include "area.hpp"

#include <cmath>

namespace area {

namespace {

struct History {
    PyObject* area;  // a weak reference, owned
    PyObject* steps[2];  // undo, redo: lists, owned
    PyObject* last;  // the layout after the last step (or undo, redo), owned; NULL before any
};

void setLast(History& h, Ref snap) {
    Py_XDECREF(h.last);
    h.last = snap.release();
}

// Made once and never freed: the references in it may outlive the interpreter.
std::vector<History>& histories() {
    static auto* all = new std::vector<History>();
    return *all;
}

// The history of `self`, made on first use; the histories of areas gone go.
History& historyOf(PyObject* self) {
    auto& all = histories();
    History* mine = nullptr;
    for (size_t i = 0; i < all.size();) {
        PyObject* area = PyWeakref_GetObject(all[i].area);  // borrowed
        // Gone, or its widget deleted while something still holds it (a
        // pane of its own that refers back to it, say).
        if (area == Py_None || (area != self && !truth(call(isValid.get(), area)))) {
            History gone = all[i];
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
            Py_DECREF(gone.area);
            Py_DECREF(gone.steps[0]);
            Py_DECREF(gone.steps[1]);
            Py_XDECREF(gone.last);
            mine = nullptr;  // positions moved: look again
            i = 0;
            continue;
        }
        if (area == self) mine = &all[i];
        ++i;
    }
    if (mine) return *mine;
    Ref ref = check(PyWeakref_NewRef(self, nullptr));
    Ref undo = check(PyList_New(0)), redo = check(PyList_New(0));
    all.push_back({ref.release(), {undo.release(), redo.release()}, nullptr});
    return all.back();
}

std::unordered_set<PyObject*>& applying() {
    static std::unordered_set<PyObject*> areas;
    return areas;
}

Py_ssize_t limitOf(PyObject* self) {
    Ref limit;
    if (!check(cpython::lookupAttr(self, n_undoLimit, limit.out()))) return 0;
    return asSize(limit);
}

Ref snapshot(PyObject* self) {
    Ref nodes = check(PyList_New(0));
    Ref horizontal = getAttr(getAttr(Qt.get(), n_Orientation), n_Horizontal);
    preorder(getAttr(self, paneTree::root), [&](Ref& node, std::vector<Ref>& children) {
        if (node.get() == Py_None) return;
        if (!isSplitter(node)) {
            std::vector<Ref> pages = isFrame(node) ? pagesOf(node) : std::vector<Ref>();
            if (pages.size() < 2) {
                check(PyList_Append(nodes, pages.size() == 1 ? pages[0].get() : node.get()));
                return;
            }
            Ref group = check(PyList_New(0));
            check(PyList_Append(group, newInt(pageIndex(node, shownOf(node)))));
            for (const Ref& page : pages) check(PyList_Append(group, page));
            check(PyList_Append(nodes, group));
            return;
        }
        Py_ssize_t n = childCount(node);
        Ref kept = keptSizes(self, node);
        Ref sizes = kept ? check(PySequence_List(kept)) : sizesOf(node);
        int across = check(PyObject_RichCompareBool(callMethod(node, n_orientation), horizontal, Py_EQ));
        check(PyList_Append(nodes, check(PyTuple_Pack(3, across ? Py_True : Py_False, sizes.get(), newInt(n).get()))));
        for (Py_ssize_t i = 0; i < n; ++i) children.push_back(childAt(node, i));
    });
    Ref current;
    if (!check(cpython::lookupAttr(self, n_current, current.out()))) current = none();
    Ref maximized = getAttr(self, n_maximized);
    if (maximized.get() != Py_None) maximized = paneOf(self, maximized);
    return check(PyTuple_Pack(3, nodes.get(), maximized.get(), current.get()));
}

// Whether two snapshots are the same layout: which pane is current is no
// change of its own.
bool sameLayout(PyObject* a, PyObject* b) {
    for (Py_ssize_t i = 0; i < 2; ++i)
        if (!check(PyObject_RichCompareBool(PyTuple_GET_ITEM(a, i), PyTuple_GET_ITEM(b, i), Py_EQ))) return false;
    return true;
}

// Whether `now` is the layout `last` with the handles of a splitter moved:
// the same panes and splitters, and some splitter's shares differ by more
// than two pixels once `last` is scaled to `now`'s extent (a window that
// was resized keeps the shares, within a pixel each).
bool handlesMoved(PyObject* last, PyObject* now) {
    PyObject *a = PyTuple_GET_ITEM(last, 0), *b = PyTuple_GET_ITEM(now, 0);
    if (PyList_GET_SIZE(a) != PyList_GET_SIZE(b) || PyTuple_GET_ITEM(last, 1) != PyTuple_GET_ITEM(now, 1)) return false;
    bool moved = false;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(a); ++i) {
        PyObject *x = PyList_GET_ITEM(a, i), *y = PyList_GET_ITEM(b, i);
        if (!PyTuple_Check(x) || !PyTuple_Check(y)) {
            if (x != y && !(PyList_Check(x) && PyList_Check(y) && check(PyObject_RichCompareBool(x, y, Py_EQ))))
                return false;  // another layout, not a drag
            continue;
        }
        if (PyTuple_GET_ITEM(x, 0) != PyTuple_GET_ITEM(y, 0) ||
            !check(PyObject_RichCompareBool(PyTuple_GET_ITEM(x, 2), PyTuple_GET_ITEM(y, 2), Py_EQ)))
            return false;
        PyObject *xs = PyTuple_GET_ITEM(x, 1), *ys = PyTuple_GET_ITEM(y, 1);
        if (PyList_GET_SIZE(xs) != PyList_GET_SIZE(ys)) return false;
        double xt = 0, yt = 0;
        for (Py_ssize_t k = 0; k < PyList_GET_SIZE(xs); ++k) {
            xt += static_cast<double>(asSize(PyList_GET_ITEM(xs, k)));
            yt += static_cast<double>(asSize(PyList_GET_ITEM(ys, k)));
        }
        if (xt <= 0 || yt <= 0) continue;
        for (Py_ssize_t k = 0; k < PyList_GET_SIZE(xs); ++k) {
            double scaled = static_cast<double>(asSize(PyList_GET_ITEM(xs, k))) * yt / xt;
            if (std::abs(scaled - static_cast<double>(asSize(PyList_GET_ITEM(ys, k)))) > 2.0) moved = true;
        }
    }
    return moved;
}

// Whether the focus is on the area or inside it.
bool focusInside(PyObject* self) {
    Ref w = callMethod(self, n_focusWidget);
    return w.get() != Py_None && truth(callMethod(w, n_hasFocus));
}

// The widget of a snapshot, or NULL once its C++ object is gone.
PyObject* alive(PyObject* widget) { return truth(call(isValid.get(), widget)) ? widget : nullptr; }

Ref stack(PyObject* self, bool redo) { return Ref::borrow(historyOf(self).steps[redo ? 1 : 0]); }

void push(PyObject* self, bool redo, PyObject* snap) {
    Ref list = stack(self, redo);
    check(PyList_Append(list, snap));
    Py_ssize_t over = PyList_GET_SIZE(list.get()) - limitOf(self);
    if (over > 0) check(PyList_SetSlice(list, 0, over, nullptr));
}

// A drag of a splitter handle is a step of its own, found when the history
// is next used: the layout after the last step, with its sizes, goes on the
// undo list. Drags in a row, with no operation between them, are one step.
// Answers whether there was one.
bool recordDrag(PyObject* self, PyObject* now) {
    Ref last = Ref::borrow(historyOf(self).last);
    if (!last || !now || !handlesMoved(last, now)) return false;
    setLast(historyOf(self), Ref::borrow(now));
    push(self, false, last);
    check(PyList_SetSlice(stack(self, true), 0, PY_SSIZE_T_MAX, nullptr));
    return true;
}

// Whether every widget of the snapshot still exists; an empty area is no
// layout to go back to.
bool usable(PyObject* snap) {
    PyObject* nodes = PyTuple_GET_ITEM(snap, 0);
    if (PyList_GET_SIZE(nodes) == 0) return false;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(nodes); ++i) {
        PyObject* node = PyList_GET_ITEM(nodes, i);
        if (PyList_Check(node)) {
            for (Py_ssize_t k = 1; k < PyList_GET_SIZE(node); ++k)
                if (!alive(PyList_GET_ITEM(node, k))) return false;
            continue;
        }
        if (!PyTuple_Check(node) && !alive(node)) return false;
    }
    PyObject* maximized = PyTuple_GET_ITEM(snap, 1);
    return maximized == Py_None || alive(maximized);
}

// The saved layout of a snapshot, its panes keyed "p0", "p1", ... in order.
Ref stateOf(PyObject* nodes, Py_ssize_t& next, PyObject* byKey, PyObject* keys) {
    PyObject* node = PyList_GET_ITEM(nodes, next++);
    Ref dict = check(PyDict_New());
    auto keyFor = [&](PyObject* widget) {
        Ref key = check(PyUnicode_FromFormat("p%zd", PyDict_GET_SIZE(byKey)));
        check(PyDict_SetItem(byKey, key, widget));
        check(PyDict_SetItem(keys, widget, key));
        return key;
    };
    if (PyList_Check(node)) {
        Ref tabs = check(PyList_New(0));
        for (Py_ssize_t k = 1; k < PyList_GET_SIZE(node); ++k) {
            PyObject* widget = alive(PyList_GET_ITEM(node, k));
            if (!widget) raise(PyExc_RuntimeError, "a pane of the layout to go back to is gone");
            check(PyList_Append(tabs, keyFor(widget)));
        }
        check(PyDict_SetItem(dict, n_tabsKey, tabs));
        check(PyDict_SetItem(dict, n_currentKey, PyList_GET_ITEM(node, 0)));
        return dict;
    }
    if (!PyTuple_Check(node)) {
        PyObject* widget = alive(node);
        if (!widget) raise(PyExc_RuntimeError, "a pane of the layout to go back to is gone");
        Ref key = check(PyUnicode_FromFormat("p%zd", PyDict_GET_SIZE(byKey)));
        check(PyDict_SetItem(byKey, key, widget));
        check(PyDict_SetItem(keys, widget, key));
        check(PyDict_SetItem(dict, n_pane, key));
        return dict;
    }
    check(PyDict_SetItem(dict, n_orientation, PyTuple_GET_ITEM(node, 0) == Py_True ? n_horizontal : n_vertical));
    check(PyDict_SetItem(dict, n_sizesKey, PyTuple_GET_ITEM(node, 1)));
    Ref children = check(PyList_New(0));
    for (Py_ssize_t i = asSize(PyTuple_GET_ITEM(node, 2)); i > 0; --i)
        check(PyList_Append(children, stateOf(nodes, next, byKey, keys)));
    check(PyDict_SetItem(dict, n_children, children));
    return dict;
}

void apply(PyObject* self, PyObject* snap) {
    Ref byKey = check(PyDict_New()), keys = check(PyDict_New());
    Py_ssize_t next = 0;
    Ref tree = stateOf(PyTuple_GET_ITEM(snap, 0), next, byKey, keys);
    // The area's other panes need keys too: the restore takes them out.
    Py_ssize_t other = 0;
    for (const Ref& pane : flatten(walkArea(self).panes))
        if (!check(PyDict_Contains(keys, pane)))
            check(PyDict_SetItem(keys, pane, check(PyUnicode_FromFormat("other%zd", other++))));
    Ref state = check(PyDict_New());
    check(PyDict_SetItem(state, n_version, layoutVersion.get()));
    check(PyDict_SetItem(state, n_tree, tree));
    callMethod(self, n_restoreState, state, getAttr(byKey, n_getitem), getAttr(keys, n_getitem));
    PyObject* maximized = PyTuple_GET_ITEM(snap, 1);
    if (maximized != Py_None && alive(maximized)) callMethod(self, n_setMaximized, alive(maximized));
}

// After an undo or redo that the focus was in: the pane that was current
// in that layout has it again, or, when that one is gone, the first pane.
void refocus(PyObject* self, PyObject* snap) {
    if (isEmpty(self)) return;
    PyObject* current = PyTuple_GET_ITEM(snap, 2);
    if (current != Py_None && alive(current) && isPaneOf(self, current)) {
        makeCurrent(self, current);
        return;
    }
    Ref now = callMethod(self, n_currentPaneName);
    if (now.get() != Py_None) {
        if (!focusInside(self)) makeCurrent(self, now);
        return;
    }
    makeCurrent(self, endPane(getAttr(self, paneTree::root), false));
}

class Applying {
public:
    explicit Applying(PyObject* self) : self_(self) { applying().insert(self); }
    ~Applying() { applying().erase(self_); }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    PyObject* self_;
};

}  // namespace

// The layout now, or NULL when no step is kept.
Ref stepBefore(PyObject* self) {
    if (isQuiet(self) || applying().count(self) || isEmpty(self) || limitOf(self) <= 0) return Ref();
    Ref now = snapshot(self);
    if (recordDrag(self, now)) emitSignal(self, n_historyChanged);
    return now;
}

// The step pushed, if the layout changed since `before`.
void stepDone(PyObject* self, PyObject* before) {
    if (isEmpty(self)) return;
    Ref after = snapshot(self);
    setLast(historyOf(self), Ref::borrow(after.get()));
    if (sameLayout(before, after)) return;  // nothing changed
    push(self, false, before);
    check(PyList_SetSlice(stack(self, true), 0, PY_SSIZE_T_MAX, nullptr));
    emitSignal(self, n_historyChanged);
}

Step::Step(PyObject* self) : self_(self), before_(stepBefore(self)) {}

void Step::commit() {
    if (!before_) return;
    Ref before = std::move(before_);
    stepDone(self_, before);
}

bool applyStep(PyObject* self, bool redo) {
    settle(self);
    bool dropped = false;  // or a drag recorded: the lists changed either way
    if (limitOf(self) > 0 && !isEmpty(self) && !applying().count(self)) dropped = recordDrag(self, snapshot(self));
    Ref from = stack(self, redo);
    bool applied = false;
    while (!applied && PyList_GET_SIZE(from.get()) > 0) {
        Py_ssize_t last = PyList_GET_SIZE(from.get()) - 1;
        Ref snap = Ref::borrow(PyList_GET_ITEM(from.get(), last));
        check(PySequence_DelItem(from, last));
        if (!usable(snap)) {
            dropped = true;  // a pane of that layout was deleted since
            continue;
        }
        Ref now = isEmpty(self) ? Ref() : snapshot(self);
        bool focused = focusInside(self);
        {
            Applying busy(self);
            apply(self, snap);
        }
        if (focused) refocus(self, snap);
        if (now) push(self, !redo, now);
        Ref after = isEmpty(self) ? Ref() : snapshot(self);
        setLast(historyOf(self), std::move(after));
        applied = true;
    }
    if (applied || dropped) emitSignal(self, n_historyChanged);
    return applied;
}

bool hasSteps(PyObject* self, bool redo) {
    // A drag not recorded yet is a step to undo, and leaves nothing to redo.
    Ref last = Ref::borrow(historyOf(self).last);
    if (last && limitOf(self) > 0 && !isEmpty(self) && handlesMoved(last, snapshot(self))) return !redo;
    return PyList_GET_SIZE(stack(self, redo).get()) > 0;
}

void limitSteps(PyObject* self, Py_ssize_t limit) {
    setAttr(self, n_undoLimit, newInt(limit));
    // The drags from here on are steps.
    Ref now = limit > 0 && !isEmpty(self) ? snapshot(self) : Ref();
    setLast(historyOf(self), std::move(now));
    for (bool redo : {false, true}) {
        Ref list = stack(self, redo);
        Py_ssize_t over = PyList_GET_SIZE(list.get()) - limit;
        if (over > 0) check(PyList_SetSlice(list, 0, over, nullptr));
    }
}

}  // namespace area
