// The area's tree through public Qt calls: walking it, finding a pane's
// splitters, sizes and geometry.
#include "area.hpp"

namespace area {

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


Tree walkTree(PyObject* root) {
    Tree tree;
    preorder(Ref::borrow(root), [&tree](Ref& node, std::vector<Ref>& children) {
        if (node.get() == Py_None) return;
        if (isSplitter(node)) {
            for (Py_ssize_t i = 0, n = childCount(node); i < n; ++i) children.push_back(childAt(node, i));
            tree.splitters.push_back(std::move(node));
        } else {
            tree.panes.push_back(std::move(node));
        }
    });
    return tree;
}

Tree walkArea(PyObject* self) { return walkTree(getAttr(self, paneTree::root)); }

// The splitters from the one that holds `node` up to the root, each with
// the position of the node below it, as `_findParentSplitter` answers them.
// Empty for the root itself and for a widget that is not in the tree.
std::vector<std::pair<Ref, Ref>> pathUp(PyObject* self, PyObject* node) {
    std::vector<std::pair<Ref, Ref>> path;
    Ref current = Ref::borrow(node);
    for (;;) {
        auto [parent, index] = unpackPair(callMethod(self, paneTree::findParentSplitter, getAttr(self, paneTree::root), current));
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
    auto [parent, index] = unpackPair(callMethod(self, paneTree::findParentSplitter, getAttr(self, paneTree::root), w));
    return parent.get() != Py_None;
}

bool isInTree(PyObject* self, PyObject* w) { return w == getAttr(self, paneTree::root).get() || isBelowRoot(self, w); }

// Whether `w` is a pane (a leaf) of the area.
bool isPaneOf(PyObject* self, PyObject* w) { return !isSplitter(w) && isInTree(self, w); }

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

// The widget's rectangle in the area's coordinates.
Rect rectIn(PyObject* area, PyObject* w) {
    Ref rect = callMethod(w, n_rect);
    Ref origin = callMethod(w, n_mapTo, area, callMethod(rect, n_topLeft));
    return {asSize(callMethod(origin, n_x)), asSize(callMethod(origin, n_y)), asSize(callMethod(rect, n_width)),
            asSize(callMethod(rect, n_height))};
}

}  // namespace area
