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

// More steps up a parent chain than any tree has: a binding that answers
// parents in a circle stops here.
constexpr size_t kWalkLimit = 1u << 20;

Ref lookUp(PyObject* node, PyObject* target) {
    auto notFound = [] { return check(PyTuple_Pack(2, Py_None, Py_None)); };
    if (!isSplitter(node) || !isInstance(target, QWidget.get())) return notFound();
    Ref parent = callMethod(target, n_parentWidget);
    if (!isSplitter(parent)) return notFound();
    // A widget of a splitter that the splitter does not hold (a window) is
    // none of its children.
    Ref index = callMethod(parent, n_indexOf, target);
    if (asSize(index) < 0) return notFound();
    Ref w = Ref::borrow(parent.get());
    for (size_t steps = 0; w.get() != node; ++steps) {
        w = callMethod(w, n_parentWidget);
        if (!isSplitter(w) || steps > kWalkLimit) return notFound();
    }
    return check(PyTuple_Pack(2, parent.get(), index.get()));
}

std::vector<std::pair<Ref, Ref>> pathUp(PyObject* self, PyObject* node) {
    std::vector<std::pair<Ref, Ref>> path;
    Ref root = getAttr(self, paneTree::root);
    if (node == root.get() || !isSplitter(root) || !isInstance(node, QWidget.get())) return path;
    Ref current = Ref::borrow(node);
    for (size_t steps = 0;; ++steps) {
        Ref parent = callMethod(current, n_parentWidget);
        if (!isSplitter(parent) || steps > kWalkLimit) return {};
        Ref index = callMethod(parent, n_indexOf, current);
        if (asSize(index) < 0) return {};
        bool top = parent.get() == root.get();
        current = Ref::borrow(parent.get());
        path.emplace_back(std::move(parent), std::move(index));
        if (top) return path;
    }
}

// Whether a splitter of the tree holds `w`: what take can take out.
bool isBelowRoot(PyObject* self, PyObject* w) {
    auto [parent, index] = unpackPair(callMethod(self, paneTree::findParentSplitter, getAttr(self, paneTree::root), w));
    return parent.get() != Py_None;
}

bool isInTree(PyObject* self, PyObject* w) { return w == getAttr(self, paneTree::root).get() || isBelowRoot(self, w); }

// Whether `w` is a pane (a leaf) of the area.
bool isPaneOf(PyObject* self, PyObject* w) {
    Ref leaf = leafOf(self, w);
    return !isSplitter(leaf) && isInTree(self, leaf);
}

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

namespace {

// A splitter as the even shares read it: its orientation and children, and
// which children are splitters read too (their place in the list, or -1).
struct Split {
    Ref widget, orientation;
    int parent = -1;
    std::vector<Ref> kids;
    std::vector<int> inner;
    bool runTop = true;  // not of its parent's orientation
};

bool equalOrientation(PyObject* a, PyObject* b) { return check(PyObject_RichCompareBool(a, b, Py_EQ)) != 0; }

// The splitters below `top`, in pre-order, each read once (count, widgets,
// orientation). With `runOnly`, only those of the run of `top`.
std::vector<Split> readSplitters(PyObject* top, bool runOnly) {
    std::vector<Split> nodes;
    nodes.push_back({Ref::borrow(top), callMethod(top, n_orientation)});
    preorder(0, [&](int index, std::vector<int>& children) {
        Py_ssize_t n = childCount(nodes[index].widget);
        for (Py_ssize_t i = 0; i < n; ++i) {
            Ref kid = childAt(nodes[index].widget, i);
            int inner = -1;
            if (isSplitter(kid)) {
                Ref orientation = callMethod(kid, n_orientation);
                bool same = equalOrientation(orientation, nodes[index].orientation);
                if (same || !runOnly) {
                    inner = static_cast<int>(nodes.size());
                    nodes.push_back({Ref::borrow(kid.get()), std::move(orientation), index});
                    nodes.back().runTop = !same;
                    children.push_back(inner);
                }
            }
            nodes[index].kids.push_back(std::move(kid));
            nodes[index].inner.push_back(inner);
        }
    });
    return nodes;
}

// Even shares along the run of nodes[top]: it and the splitters of its
// orientation nested in it, one inside the other, whose other children
// (panes, and splitters across) are the run's members. Three panes side by
// side, made by two splits, come out as thirds instead of a half and two
// quarters. Each splitter of the run is set once, outermost first; a
// member's share is the run's extent, less the handles inside the run,
// divided evenly, and a nested splitter gets its members' shares plus its
// own handles.
void evenOut(const std::vector<Split>& nodes, int top) {
    struct Facts {
        long long members = 1, handles = 0, own = 0;  // handles: its own and those of the run inside it
    };
    std::vector<int> order;  // the run, outermost first
    preorder(top, [&](int index, std::vector<int>& children) {
        order.push_back(index);
        for (int inner : nodes[index].inner)
            if (inner >= 0 && !nodes[inner].runTop) children.push_back(inner);
    });
    std::vector<Facts> facts(nodes.size());
    auto factsOf = [&](int inner) {
        if (inner < 0 || nodes[inner].runTop) return Facts{};
        return facts[inner];
    };
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Split& s = nodes[*it];
        Py_ssize_t n = static_cast<Py_ssize_t>(s.kids.size());
        Facts f{0, 0, 0};
        f.own = n > 1 ? (n - 1) * asSize(callMethod(s.widget, n_handleWidth)) : 0;
        f.handles = f.own;
        for (int inner : s.inner) {
            Facts child = factsOf(inner);
            f.members += child.members;
            f.handles += child.handles;
        }
        facts[*it] = f;
    }
    // The extent each splitter divides: the outermost its own, the others
    // what their parent gave them, less their own handles.
    std::vector<long long> extent(nodes.size(), 0);
    long long total = 0;
    Ref current = sizesOf(nodes[top].widget);
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(current.get()); ++i) total += asSize(PyList_GET_ITEM(current.get(), i));
    extent[top] = total;
    for (int index : order) {
        const Split& s = nodes[index];
        Py_ssize_t n = static_cast<Py_ssize_t>(s.kids.size());
        if (n == 0) continue;
        long long inner = 0, members = 0;
        for (int k : s.inner) {
            Facts child = factsOf(k);
            inner += child.handles;
            members += child.members;
        }
        long long room = extent[index];
        Ref sizes = check(PyList_New(n));
        double share = room > inner ? double(room - inner) / double(members) : 0;
        double sum = 0;
        long long given = 0;
        for (Py_ssize_t i = 0; i < n; ++i) {
            Facts child = factsOf(s.inner[i]);
            // Running totals, rounded down, so that the sizes add up to the
            // extent and the odd pixels go to the last panes (as a split
            // gives its odd pixel to the second pane).
            sum += share > 0 ? child.members * share + child.handles : child.members;
            long long upTo = static_cast<long long>(std::floor(sum + 1e-6));
            long long size = upTo - given;
            given = upTo;
            PyList_SET_ITEM(sizes.get(), i, check(PyLong_FromLongLong(size)).release());
            int k = s.inner[i];
            if (k >= 0 && !nodes[k].runTop) extent[k] = share > 0 ? size - child.own : 0;
        }
        callMethod(s.widget, n_setSizes, sizes);
    }
}

}  // namespace

void evenRun(PyObject* top) { evenOut(readSplitters(top, true), 0); }

void evenAll(PyObject* root) {
    if (!isSplitter(root)) return;
    std::vector<Split> nodes = readSplitters(root, false);
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i)
        if (nodes[i].runTop) evenOut(nodes, i);
}

Direction parseDirection(PyObject* direction) {
    if (sameText(direction, n_left)) return Direction::Left;
    if (sameText(direction, n_right)) return Direction::Right;
    if (sameText(direction, n_up)) return Direction::Up;
    if (sameText(direction, n_down)) return Direction::Down;
    PyErr_Format(PyExc_ValueError, "Direction must be 'left', 'right', 'up' or 'down', not %R", direction);
    fail();
}

namespace {

// How `o` lies towards `side` of `p`: its distance from the pane's edge and
// how much of the pane's span it shares.
std::pair<long long, long long> gapAndOverlap(const Rect& p, const Rect& o, Direction side) {
    if (alongRows(side))
        return {side == Direction::Left ? p.x - (o.x + o.w) : o.x - (p.x + p.w),
                std::min(p.y + p.h, o.y + o.h) - std::max(p.y, o.y)};
    return {side == Direction::Up ? p.y - (o.y + o.h) : o.y - (p.y + p.h),
            std::min(p.x + p.w, o.x + o.w) - std::max(p.x, o.x)};
}

}  // namespace

Ref beside(PyObject* self, PyObject* pane, const Rect& p, Direction side, const Tree& tree) {
    // Panes that touch the pane's edge are the nearest: every splitter
    // handle between two of them is one straight line.
    Ref best = none();
    long long bestGap = 0, bestOverlap = 0;
    for (const Ref& other : tree.panes) {
        if (other.get() == pane || !truth(callMethod(other, n_isVisibleTo, self))) continue;
        auto [gap, overlap] = gapAndOverlap(p, rectIn(self, other), side);
        if (gap < 0 || overlap <= 0) continue;
        if (best.get() == Py_None || gap < bestGap || (gap == bestGap && overlap > bestOverlap)) {
            best = Ref::borrow(other.get());
            bestGap = gap;
            bestOverlap = overlap;
        }
    }
    return best;
}

Ref besideOf(PyObject* self, PyObject* pane, const Rect& p, Direction side) {
    // Up from the pane to the first splitter along the side's axis that has
    // a shown widget on that side of the one on the way: the nearest panes
    // are that widget's, along its edge that faces the pane (every pane
    // beyond it is further away).
    Ref root = getAttr(self, paneTree::root);
    Ref horizontal = getAttr(getAttr(Qt.get(), n_Orientation), n_Horizontal);
    auto along = [&](PyObject* splitter) {
        return (check(PyObject_RichCompareBool(callMethod(splitter, n_orientation), horizontal, Py_EQ)) != 0) ==
               alongRows(side);
    };
    const Py_ssize_t step = towardsStart(side) ? -1 : 1;
    Ref facing;  // the widget beside the pane's side of the area
    Ref node = Ref::borrow(pane);
    for (size_t steps = 0; !facing && node.get() != root.get(); ++steps) {
        Ref parent = callMethod(node, n_parentWidget);
        if (!isSplitter(parent) || steps > kWalkLimit) return none();
        if (along(parent)) {
            Py_ssize_t n = childCount(parent);
            for (Py_ssize_t j = asSize(callMethod(parent, n_indexOf, node)) + step; j >= 0 && j < n; j += step) {
                Ref w = childAt(parent, j);
                if (w.get() != Py_None && !truth(callMethod(w, n_isHidden))) {
                    facing = std::move(w);
                    break;
                }
            }
        }
        node = std::move(parent);
    }
    if (!facing) return none();  // that side is the area's edge

    // Down the facing widget: of a splitter along the axis, its shown child
    // nearest the pane; of one across, its shown children that share the
    // pane's span. Panes in pre-order, so that of equals the first wins, as
    // in `beside`.
    Ref best = none();
    long long bestGap = 0, bestOverlap = 0;
    auto consider = [&](PyObject* candidate, const Rect& o) {
        auto [gap, overlap] = gapAndOverlap(p, o, side);
        if (gap < 0 || overlap <= 0) return;
        if (best.get() == Py_None || gap < bestGap || (gap == bestGap && overlap > bestOverlap)) {
            best = Ref::borrow(candidate);
            bestGap = gap;
            bestOverlap = overlap;
        }
    };
    preorder(std::move(facing), [&](Ref& w, std::vector<Ref>& children) {
        if (!isSplitter(w)) {
            consider(w, rectIn(self, w));
            return;
        }
        Py_ssize_t n = childCount(w);
        if (along(w)) {
            for (Py_ssize_t j = step < 0 ? n - 1 : 0; j >= 0 && j < n; j -= step) {
                Ref child = childAt(w, j);
                if (child.get() == Py_None || truth(callMethod(child, n_isHidden))) continue;
                children.push_back(std::move(child));
                return;
            }
            return;
        }
        for (Py_ssize_t j = 0; j < n; ++j) {
            Ref child = childAt(w, j);
            if (child.get() == Py_None || truth(callMethod(child, n_isHidden))) continue;
            const Rect o = rectIn(self, child);
            if (!isSplitter(child)) {
                consider(child, o);
            } else if (gapAndOverlap(p, o, side).second > 0) {
                children.push_back(std::move(child));
            }
        }
    });
    // Nothing overlaps the pane: a tree not laid out yet, or panes of no size.
    if (best.get() == Py_None) return beside(self, pane, p, side, walkArea(self));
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
