// The area's tree through public Qt calls: walking it, finding a pane's
// splitters, sizes and geometry.
#include "area.hpp"

#include <algorithm>
#include <cmath>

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

bool sameOrientation(PyObject* a, PyObject* b) {
    Ref first = callMethod(a, n_orientation);  // asked in this order
    Ref second = callMethod(b, n_orientation);
    return check(PyObject_RichCompareBool(first, second, Py_EQ)) != 0;
}

// The outermost splitter of the run that `splitter` belongs to: the run goes
// up through parents of the same orientation.
Ref runTop(PyObject* splitter) {
    Ref top = Ref::borrow(splitter);
    for (;;) {
        Ref parent = callMethod(top, n_parentWidget);
        if (parent.get() == Py_None || !isSplitter(parent) || !sameOrientation(parent, top)) return top;
        top = std::move(parent);
    }
}

// Even shares along a run: `top` and the splitters of its orientation nested
// in it, one inside the other, whose other children (panes, and splitters
// across) are the run's members. Three panes side by side, made by two
// splits, come out as thirds instead of a half and two quarters. Each
// splitter of the run is set once; a member's share is the run's extent, less
// the handles inside the run, divided evenly, and a nested splitter gets its
// members' shares plus its own handles.
void evenRun(PyObject* top) {
    struct Facts {
        long long members = 0, handles = 0;  // handles: its own and those of the run inside it
    };
    std::vector<Ref> order;  // the run's splitters, outermost first
    preorder(Ref::borrow(top), [&order, top](Ref& s, std::vector<Ref>& children) {
        for (Py_ssize_t i = 0, n = childCount(s); i < n; ++i) {
            Ref child = childAt(s, i);
            if (isSplitter(child) && sameOrientation(child, top)) children.push_back(std::move(child));
        }
        order.push_back(std::move(s));
    });
    std::unordered_map<PyObject*, Facts> facts;
    auto factsOf = [&facts](PyObject* w) { auto it = facts.find(w); return it == facts.end() ? Facts{1, 0} : it->second; };
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Py_ssize_t n = childCount(*it);
        Facts f;
        f.handles = n > 1 ? (n - 1) * asSize(callMethod(*it, n_handleWidth)) : 0;
        for (Py_ssize_t i = 0; i < n; ++i) {
            Facts child = factsOf(childAt(*it, i).get());
            f.members += child.members;
            f.handles += child.handles;
        }
        facts[it->get()] = f;
    }
    // The extent each splitter divides: the outermost its own, the others
    // what their parent gave them, less their own handles.
    std::unordered_map<PyObject*, long long> extent;
    long long total = 0;
    Ref current = sizesOf(top);
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(current.get()); ++i) total += asSize(PyList_GET_ITEM(current.get(), i));
    extent[top] = total;
    for (const Ref& s : order) {
        Py_ssize_t n = childCount(s);
        if (n == 0) continue;
        std::vector<Facts> kids;
        std::vector<Ref> widgets;
        long long inner = 0, members = 0;
        for (Py_ssize_t i = 0; i < n; ++i) {
            widgets.push_back(childAt(s, i));
            kids.push_back(factsOf(widgets.back().get()));
            inner += kids.back().handles;
            members += kids.back().members;
        }
        long long room = extent.count(s.get()) ? extent[s.get()] : 0;
        Ref sizes = check(PyList_New(n));
        double share = room > inner ? double(room - inner) / double(members) : 0;
        double sum = 0;
        long long given = 0;
        for (Py_ssize_t i = 0; i < n; ++i) {
            // Running totals, rounded down, so that the sizes add up to the
            // extent and the odd pixels go to the last panes (as a split
            // gives its odd pixel to the second pane).
            sum += share > 0 ? kids[i].members * share + kids[i].handles : kids[i].members;
            long long upTo = static_cast<long long>(std::floor(sum + 1e-6));
            long long size = upTo - given;
            given = upTo;
            PyList_SET_ITEM(sizes.get(), i, check(PyLong_FromLongLong(size)).release());
            if (facts.count(widgets[i].get())) {
                Py_ssize_t kn = childCount(widgets[i]);
                long long kidOwn = kn > 1 ? (kn - 1) * asSize(callMethod(widgets[i], n_handleWidth)) : 0;
                extent[widgets[i].get()] = share > 0 ? size - kidOwn : 0;
            }
        }
        callMethod(s, n_setSizes, sizes);
    }
}

Direction parseDirection(PyObject* direction) {
    if (sameText(direction, n_left)) return Direction::Left;
    if (sameText(direction, n_right)) return Direction::Right;
    if (sameText(direction, n_up)) return Direction::Up;
    if (sameText(direction, n_down)) return Direction::Down;
    PyErr_Format(PyExc_ValueError, "Direction must be 'left', 'right', 'up' or 'down', not %R", direction);
    fail();
}

Ref beside(PyObject* self, PyObject* pane, const Rect& p, Direction side, const Tree& tree) {
    // Panes that touch the pane's edge are the nearest: every splitter
    // handle between two of them is one straight line.
    Ref best = none();
    long long bestGap = 0, bestOverlap = 0;
    for (const Ref& other : tree.panes) {
        if (other.get() == pane || !truth(callMethod(other, n_isVisibleTo, self))) continue;
        const Rect o = rectIn(self, other);
        long long gap, overlap;
        if (alongRows(side)) {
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

Ref endPane(PyObject* node, bool last) {
    Ref w = Ref::borrow(node);
    while (w.get() != Py_None && isSplitter(w)) {
        Py_ssize_t n = childCount(w);
        if (n == 0) return none();
        w = childAt(w, last ? n - 1 : 0);
    }
    return w;
}

// The widget's rectangle in the area's coordinates.
Rect rectIn(PyObject* area, PyObject* w) {
    Ref rect = callMethod(w, n_rect);
    Ref origin = callMethod(w, n_mapTo, area, callMethod(rect, n_topLeft));
    return {asSize(callMethod(origin, n_x)), asSize(callMethod(origin, n_y)), asSize(callMethod(rect, n_width)),
            asSize(callMethod(rect, n_height))};
}

}  // namespace area
