// PaneArea's saved layout through Qt: saveState, and restoreState in its
// phases (the check of the state itself is format.cpp's).
#include "methods.hpp"

namespace area {

namespace {

// The pane's key: key(pane), or its objectName() without a key function.
Ref keyOf(PyObject* key, PyObject* pane) {
    Ref k = key == Py_None ? callMethod(pane, n_objectName) : call(key, pane);
    if (!PyUnicode_Check(k)) {
        PyErr_Format(PyExc_TypeError, "A pane key must be a str, not %s", typeName(k));
        fail();
    }
    return k;
}

}  // namespace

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
    Step step(self);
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
    step.commit();
    announce(self, adopt(self).panes, true);
    return toList(tookOut);
}

}  // namespace area
