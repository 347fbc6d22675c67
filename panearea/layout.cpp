// PaneArea's saved layout through Qt: saveState, restoreState in its phases
// (the check of the state itself is format.cpp's), and the placeholders that
// a restore leaves for panes the application cannot make yet.
//
// A restore builds the new tree top-down in a hidden splitter of the area's
// own: each splitter gets its two children while it is still empty and its
// sizes right then, and the tree is swapped in and shown once. The panes it
// re-uses move within the area's window, which costs Qt no walk of the
// window's focus chain. Of PaneTree's methods it calls only _refresh (and
// setMaximized, for a state with a maximised pane).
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

// A dict attribute of the area, made empty when it is not set yet.
Ref dictAttr(PyObject* self, PyObject* name) {
    Ref value;
    if (check(cpython::lookupAttr(self, name, value.out())) && PyDict_Check(value)) return value;
    value = check(PyDict_New());
    setAttr(self, name, value);
    return value;
}

// The shares that the last restore gave each of its splitters, by splitter.
// The area holds its splitters by weak references: one that a take lets go
// of is not kept alive by it.
std::unordered_map<PyObject*, PyObject*> storedShares(PyObject* self, Ref& keep) {
    keep = dictAttr(self, n_sharesAttr);
    std::unordered_map<PyObject*, PyObject*> out;
    Py_ssize_t pos = 0;
    PyObject *k, *v;
    while (PyDict_Next(keep.get(), &pos, &k, &v)) {
        if (!PyTuple_Check(v) || PyTuple_GET_SIZE(v) != 2 || !PyWeakref_Check(PyTuple_GET_ITEM(v, 0))) continue;
        PyObject* splitter = PyWeakref_GetObject(PyTuple_GET_ITEM(v, 0));  // borrowed
        if (splitter != Py_None) out[splitter] = PyTuple_GET_ITEM(v, 1);
    }
    return out;
}

// The open placeholders, by widget: the key each stands for.
std::unordered_map<PyObject*, PyObject*> placeholderKeys(PyObject* self, Ref& keep) {
    keep = dictAttr(self, n_placeholdersAttr);
    std::unordered_map<PyObject*, PyObject*> out;
    Py_ssize_t pos = 0;
    PyObject *k, *v;
    while (PyDict_Next(keep.get(), &pos, &k, &v))
        if (PyUnicode_Check(k) && PyUnicode_GET_LENGTH(k) > 0) out[v] = k;
    return out;
}

bool keyPlaced(const Layout& layout, PyObject* key) {
    for (const StateNode& n : layout.nodes)
        if (n.leaf && check(PyObject_RichCompareBool(n.key, key, Py_EQ))) return true;
    return false;
}

Ref keyOrNone(const std::unordered_map<PyObject*, Ref>& keys, PyObject* pane) {
    auto it = keys.find(pane);
    return it == keys.end() ? none() : Ref::borrow(it->second.get());
}

}  // namespace

Ref saveState(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *key = a[1];
    c.at(SaveState::walk);
    settle(self);
    refuseEmpty(self);
    Ref sharesKeep, placeholdersKeep;
    auto stored = storedShares(self, sharesKeep);
    auto placeholders = placeholderKeys(self, placeholdersKeep);
    Ref tree;  // the root node, once made
    std::vector<StateNode> nodes;  // only parent and position, for messages
    std::unordered_map<PyObject*, Ref> keyOfPane;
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
            // The shares a restore gave stay while the pixels are theirs.
            Ref kept = keptSizes(self, p.widget);
            Ref pixels = kept ? check(PySequence_List(kept)) : sizesOf(p.widget);
            auto given = stored.find(p.widget.get());
            bool fits = given != stored.end() && PyList_Check(given->second) && sharesFit(given->second, pixels);
            check(PyDict_SetItem(node, n_sizesKey, fits ? check(PySequence_List(given->second)) : sharesOf(pixels)));
            Ref list = check(PyList_New(0));
            check(PyDict_SetItem(node, n_children, list));
            for (Py_ssize_t i = 0; i < count; ++i) children.push_back({childAt(p.widget, i), list.get(), index, i});
            made.push_back(std::move(list));
        } else {
            c.at(SaveState::key);
            // A frame of one page saves as its pane, a group of tabs as
            // {"tabs": [key, ...], "current": index}.
            std::vector<Ref> pages = isFrame(p.widget) ? pagesOf(p.widget) : std::vector<Ref>();
            if (pages.size() == 1) p.widget = std::move(pages[0]);
            auto keyFor = [&](PyObject* pane) {
                auto placeholder = placeholders.find(pane);
                Ref k = placeholder != placeholders.end() ? Ref::borrow(placeholder->second) : keyOf(key, pane);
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
                keyOfPane[pane] = Ref::borrow(k.get());
                return k;
            };
            if (pages.size() > 1) {
                Ref tabs = check(PyList_New(0));
                for (const Ref& page : pages) check(PyList_Append(tabs, keyFor(page.get())));
                check(PyDict_SetItem(node, n_tabsKey, tabs));
                check(PyDict_SetItem(node, n_currentKey, newInt(pageIndex(p.widget, shownOf(p.widget)))));
            } else {
                check(PyDict_SetItem(node, n_pane, keyFor(p.widget.get())));
            }
        }
        if (p.siblings)
            check(PyList_Append(p.siblings, node));
        else
            tree = std::move(node);
    });
    c.at(SaveState::state);
    Ref state = check(PyDict_New());
    check(PyDict_SetItem(state, n_version, savedVersion.get()));
    check(PyDict_SetItem(state, n_tree, tree));
    check(PyDict_SetItem(state, n_currentKey, keyOrNone(keyOfPane, getAttr(self, n_current))));
    Ref maximized = getAttr(self, n_maximized);
    if (maximized.get() != Py_None) maximized = paneOf(self, maximized);
    check(PyDict_SetItem(state, n_maximizedKey, keyOrNone(keyOfPane, maximized)));
    return state;
}

namespace {

// A placeholder for the pane of `key`: a label that shows the key.
Ref makePlaceholder(PyObject* key) {
    Ref label = call(QLabel.get());
    callMethod(label, n_setText, key);
    callMethod(label, n_setObjectName, key);
    return label;
}

// The problem of the pane of node `n` (repairing), reported by the path of
// the node in the state.
void reportPane(Layout& layout, const StateNode& n, PyObject* problem, const char* action) {
    layout.report(pathOf(layout.read, n.source) + ".pane", problem, action);
}

// Repairing, an exception of the factory is reported, not raised: answers
// its text, or NULL for one that must go on (not an Exception).
Ref caught() {
    if (!PyErr_ExceptionMatches(PyExc_Exception)) return Ref();
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    Ref t = Ref::steal(type), v = Ref::steal(value), tb = Ref::steal(traceback);
    return check(PyUnicode_FromFormat("factory(...) raised %s: %S", typeName(v ? v.get() : t.get()), v ? v.get() : Py_None));
}

// Why `made` cannot be a new pane of the area ("str, not a QWidget", "the
// PaneArea or a widget that contains it"...), or "" when it can; `type` the
// exception that says so.
std::string refusal(PyObject* self, PyObject* made, const std::unordered_set<PyObject*>& placed, PyObject*& type) {
    type = PyExc_ValueError;
    if (!isInstance(made, QWidget.get())) {
        type = PyExc_TypeError;
        return std::string(typeName(made)) + ", not a QWidget";
    }
    if (made == self || truth(callMethod(made, n_isAncestorOf, self))) return "the PaneArea or a widget that contains it";
    if (placed.count(made)) return "a pane that the state already places";
    if (truth(callMethod(self, n_isAncestorOf, made))) return "a widget that is already in the PaneArea";
    // A splitter would be taken for a part of the tree, not for a pane.
    if (isSplitter(made)) {
        type = PyExc_TypeError;
        return "a QSplitter; a pane must not be a splitter";
    }
    return "";
}

}  // namespace

// An area without chrome shows no tabs: strict, a state with tabs is
// refused; repairing, each group keeps the pane it showed.
void withoutTabs(Layout& layout) {
    std::vector<StateNode>& nodes = layout.nodes;
    size_t tree = nodes.size();
    for (size_t i = 0; i < nodes.size(); ++i) {
        StateNode& n = nodes[i];
        if (n.tabOf >= 0) {
            tree = std::min(tree, i);
            continue;
        }
        if (n.group.empty()) continue;
        std::string path = pathOf(layout.read, n.source) + ".tabs";
        if (!layout.problems) {
            PyErr_Format(PyExc_ValueError, "%s: a PaneArea made with chrome=False shows no tabs", path.c_str());
            fail();
        }
        layout.report(path, check(PyUnicode_FromString("a PaneArea made with chrome=False shows no tabs")),
                      "kept the tab shown");
        n.key = Ref::borrow(nodes[n.group[static_cast<size_t>(n.shownTab)]].key.get());
        n.group.clear();
    }
    nodes.resize(tree);
    if (layout.current && !keyPlaced(layout, layout.current)) layout.current = Ref();
    if (layout.maximized && !keyPlaced(layout, layout.maximized)) layout.maximized = Ref();
}

// The panes of the state, before the tree is touched: the area's own by
// key, the others from the factory, and placeholders for those it does not
// make (None). Answers the area's tree as it was and fills in each leaf's
// widget; `placed` gets every pane the state places.
Tree resolvePanes(Call& c, PyObject* self, Layout& layout, PyObject* factory, PyObject* key,
                  std::unordered_set<PyObject*>& placed) {
    std::vector<StateNode>& nodes = layout.nodes;
    const bool repair = layout.problems;
    c.at(RestoreState::areaKeys);
    Tree before = walkArea(self);
    // The panes as they are now: the factory may move them between frames.
    before.panes = flatten(before.panes);
    Ref placeholdersKeep;
    auto placeholders = placeholderKeys(self, placeholdersKeep);
    Ref byKey = check(PyDict_New());      // key -> pane of the area
    Ref waiting = check(PyDict_New());    // key -> placeholder of the area
    Ref ambiguous = check(PySet_New(nullptr));
    for (const Ref& pane : before.panes) {
        auto placeholder = placeholders.find(pane.get());
        if (placeholder != placeholders.end()) {
            check(PyDict_SetItem(waiting, placeholder->second, pane));
            continue;
        }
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
            Ref problem = check(PyUnicode_FromFormat("two panes of the area have the key %R", n.key.get()));
            if (!repair) {
                PyErr_Format(PyExc_ValueError, "Two panes of the area have the key %R", n.key.get());
                fail();
            }
            reportPane(layout, n, problem, "took the first of them");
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
        std::vector<int> unplaced;
        for (int i : missing)
            if (!check(PyDict_Contains(waiting, nodes[i].key))) unplaced.push_back(i);
        if (!unplaced.empty() && !repair) {
            Ref names = check(PyList_New(0));
            for (int i : unplaced) check(PyList_Append(names, check(PyObject_Repr(nodes[i].key))));
            Ref joined = check(PyUnicode_Join(check(PyUnicode_FromString(", ")), names));
            PyErr_Format(PyExc_ValueError, "No pane of the area has the key%s %U, and no factory was given",
                         unplaced.size() == 1 ? "" : "s", joined.get());
            fail();
        }
        for (int i : unplaced)
            reportPane(layout, nodes[i], check(PyUnicode_FromString("no pane of the area has the key, and no factory was given")),
                       "left a placeholder");
    }
    c.at(RestoreState::factory);
    for (const StateNode& n : nodes)
        if (n.widget) placed.insert(n.widget.get());
    for (int i : missing) {
        StateNode& n = nodes[i];
        Ref made;
        if (factory != Py_None) {
            try {
                made = call(factory, n.key);
            } catch (const PyFailure&) {
                Ref problem = repair ? caught() : Ref();
                if (!problem) throw;
                reportPane(layout, n, problem, "left a placeholder");
            }
        }
        c.at(RestoreState::factoryAnswer);
        if (made && made.get() != Py_None) {
            PyObject* type;
            std::string why = refusal(self, made, placed, type);
            if (!why.empty()) {
                if (!repair) {
                    PyErr_Format(type, "factory(%R) answered %s", n.key.get(), why.c_str());
                    fail();
                }
                reportPane(layout, n,
                           check(PyUnicode_FromFormat("factory(%R) answered %s", n.key.get(), why.c_str())),
                           "left a placeholder");
                made = Ref();
            }
        }
        if (made && made.get() != Py_None) {
            placed.insert(made.get());
            n.widget = std::move(made);
            continue;
        }
        // None: the application cannot make the pane yet. The placeholder
        // that stands for the key already is kept.
        c.at(RestoreState::placeholder);
        PyObject* waitingOne = PyDict_GetItemWithError(waiting, n.key);  // borrowed
        if (!waitingOne && PyErr_Occurred()) fail();
        n.widget = waitingOne ? Ref::borrow(waitingOne) : makePlaceholder(n.key);
        n.placeholder = true;
        placed.insert(n.widget.get());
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
    for (const Ref& pane : flatten(current.panes)) isThere.insert(pane.get());
    for (const StateNode& n : nodes)
        if (n.leaf && wasThere.count(n.widget.get()) && !isThere.count(n.widget.get()))
            raise(PyExc_RuntimeError, "restoreState: the factory took a pane out of the area");

    return current;
}

// The new tree, top-down, in a hidden splitter of the area's: every splitter
// gets its two children while it is still empty, then its sizes. Answers the
// new root; `made[i]` is the splitter of node i.
Ref build(Call& c, PyObject* self, const std::vector<StateNode>& nodes, std::vector<Ref>& made) {
    made.clear();
    made.resize(nodes.size());
    if (nodes[0].leaf) return Ref::borrow(nodes[0].frame ? nodes[0].frame.get() : nodes[0].widget.get());
    Ref orientations = getAttr(Qt.get(), n_Orientation);
    Ref horizontal = getAttr(orientations, n_Horizontal), vertical = getAttr(orientations, n_Vertical);
    auto splitter = [&](const StateNode& n) { return call(QSplitter.get(), n.horizontal ? horizontal : vertical); };
    c.at(RestoreState::build);
    made[0] = splitter(nodes[0]);
    callMethod(made[0], n_setParent, self);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const StateNode& n = nodes[i];
        if (n.leaf) continue;
        c.at(RestoreState::build);
        for (int k : n.child) {
            const StateNode& child = nodes[k];
            if (!child.leaf) made[k] = splitter(child);
            callMethod(made[i], n_addWidget, child.leaf ? (child.frame ? child.frame.get() : child.widget.get()) : made[k].get());
        }
        c.at(RestoreState::sizes);
        callMethod(made[i], n_setSizes, n.sizes);
    }
    return Ref::borrow(made[0].get());
}

// The panes that the state does not place leave whatever was taken with
// them, as take leaves a pane: without a parent. Answers them.
std::vector<Ref> leaveOut(Call& c, const Tree& current, const std::unordered_set<PyObject*>& placed) {
    std::vector<Ref> tookOut;
    c.at(RestoreState::leaveOut);
    for (const Ref& pane : flatten(current.panes)) {
        if (placed.count(pane.get())) continue;
        if (Ref frame = frameHolding(pane))
            releasePage(frame, pane);
        else if (callMethod(pane, n_parent).get() != Py_None)
            callMethod(pane, n_setParent, Py_None);
        tookOut.push_back(Ref::borrow(pane.get()));
    }
    return tookOut;
}

namespace {

// The keys of the open placeholders, in the order of the tree.
Ref openPlaceholders(PyObject* self, const std::vector<Ref>& leaves) {
    Ref keep;
    auto placeholders = placeholderKeys(self, keep);
    Ref keys = check(PyList_New(0));
    for (const Ref& pane : flatten(leaves)) {
        auto it = placeholders.find(pane.get());
        if (it != placeholders.end()) check(PyList_Append(keys, it->second));
    }
    return keys;
}

bool focusIn(PyObject* self) {
    Ref w = callMethod(self, n_focusWidget);
    return w.get() != Py_None && truth(callMethod(w, n_hasFocus));
}

}  // namespace

Ref restoreState(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *state = a[1], *factory = a[2], *key = a[3];
    const bool repair = truth(a[4]);

    // 1. The whole state, and every pane it names, before anything changes.
    c.at(RestoreState::validate);
    Layout layout = validate(state, repair);
    std::vector<StateNode>& nodes = layout.nodes;
    if (!chromeOn(self)) withoutTabs(layout);
    settle(self);
    std::unordered_set<PyObject*> placed;
    Tree before = resolvePanes(c, self, layout, factory, key, placed);
    Tree current = treeNow(c, self, nodes, before);
    Ref placeholdersBefore = openPlaceholders(self, current.panes);

    // 2. The new tree, built aside and swapped in; it announces nothing
    //    until it is done.
    std::vector<Ref> tookOut;
    Step step(self);
    const bool hadFocus = focusIn(self);
    KeepFocus focus(self);
    {
        Quiet quiet(self);
        c.at(RestoreState::unmaximize);
        unmaximize(self);
        std::vector<Ref> made;
        Ref oldRoot = getAttr(self, paneTree::root);
        // With chrome, each pane in a frame: the one it is in when it holds
        // no other page, else a new one.
        if (chromeOn(self))
            for (StateNode& n : nodes) {
                if (!n.leaf || n.tabOf >= 0) continue;
                std::vector<Ref> panes;
                if (n.group.empty()) panes.push_back(Ref::borrow(n.widget.get()));
                for (int g : n.group) panes.push_back(Ref::borrow(nodes[g].widget.get()));
                n.frame = frameFor(self, panes, n.group.empty() ? 0 : n.shownTab);
            }
        Ref newRoot = build(c, self, nodes, made);
        tookOut = leaveOut(c, current, placed);
        // The frames of the old tree that hold nothing now go.
        for (const Ref& leaf : current.panes)
            if (isFrame(leaf) && pageCount(leaf) == 0) discardFrame(self, leaf);
        c.at(RestoreState::swap);
        setAttr(self, paneTree::root, newRoot);
        callMethod(self, paneTree::refresh);
        // What is left of the old tree holds no pane any more.
        if (oldRoot.get() != Py_None && oldRoot.get() != newRoot.get() && isSplitter(oldRoot))
            callMethod(oldRoot, n_setParent, Py_None);

        Ref shares = check(PyDict_New()), placeholders = check(PyDict_New());
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (made[i])
                check(PyDict_SetItem(shares, check(PyLong_FromVoidPtr(made[i].get())),
                                     check(PyTuple_Pack(2, check(PyWeakref_NewRef(made[i], nullptr)).get(),
                                                        nodes[i].shares.get()))));
            if (nodes[i].placeholder) check(PyDict_SetItem(placeholders, nodes[i].key, nodes[i].widget));
        }
        setAttr(self, n_sharesAttr, shares);
        setAttr(self, n_placeholdersAttr, placeholders);

        // The maximised pane keeps the sizes of the state, not those of a
        // tree not laid out yet.
        c.at(RestoreState::maximize);
        if (layout.maximized) {
            for (const StateNode& n : nodes)
                if (n.leaf && check(PyObject_RichCompareBool(n.key, layout.maximized, Py_EQ)))
                    callMethod(self, n_setMaximized, n.widget);
            Ref kept = check(PySequence_List(getAttr(self, n_maximizeSizes)));
            for (Py_ssize_t i = 0; i < PyList_GET_SIZE(kept.get()); ++i) {
                PyObject* pair = PyList_GET_ITEM(kept.get(), i);
                if (!PyTuple_Check(pair) || PyTuple_GET_SIZE(pair) != 2) continue;
                PyObject* s = PyTuple_GET_ITEM(pair, 0);
                for (size_t j = 0; j < nodes.size(); ++j)
                    if (made[j].get() == s) {
                        check(PyList_SetItem(kept, i, check(PyTuple_Pack(2, s, nodes[j].sizes.get())).release()));
                        break;
                    }
            }
            setAttr(self, n_maximizeSizes, kept);
        }
    }
    // 3. The current pane, then the announcements, once the layout stands.
    c.at(RestoreState::current);
    Ref currentPane;
    if (layout.current)
        for (const StateNode& n : nodes)
            if (n.leaf && check(PyObject_RichCompareBool(n.key, layout.current, Py_EQ))) currentPane = Ref::borrow(n.widget.get());
    if (!currentPane) {
        focus.restore();
    } else if (hadFocus) {
        makeCurrent(self, currentPane);
    } else if (getAttr(self, n_current).get() != currentPane.get()) {
        setCurrent(self, currentPane);
    }
    c.at(RestoreState::announce);
    step.commit();
    Tree after = adopt(self);
    announce(self, after.panes, true);
    Ref placeholdersNow = openPlaceholders(self, after.panes);
    if (!check(PyObject_RichCompareBool(placeholdersBefore, placeholdersNow, Py_EQ)))
        emitSignal(self, n_placeholdersChanged, placeholdersNow);
    Ref taken = toList(tookOut);
    if (!repair) return taken;
    return check(PyTuple_Pack(2, taken.get(), layout.problems.get()));
}

// Puts `widget` in the place of the placeholder for `key`: its splitter, its
// position, its sizes; the placeholder leaves.
Ref fillPlaceholder(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *key = a[1], *widget = a[2];
    c.at(FillPlaceholder::find);
    settle(self);
    Ref keep;
    auto placeholders = placeholderKeys(self, keep);
    PyObject* placeholder = PyDict_GetItemWithError(keep, key);  // borrowed
    if (!placeholder && PyErr_Occurred()) fail();
    Tree tree = walkArea(self);
    if (!placeholder || !contains(flatten(tree.panes), placeholder)) {
        PyErr_Format(PyExc_ValueError, "No placeholder of the area has the key %R", key);
        fail();
    }
    Ref held = Ref::borrow(placeholder);
    c.at(FillPlaceholder::check);
    PyObject* type;
    std::string why = refusal(self, widget, {}, type);
    if (!why.empty()) {
        PyErr_Format(type, "Cannot fill the placeholder of %R with %s", key, why.c_str());
        fail();
    }
    const bool wasMaximized = getAttr(self, n_maximized).get() == held.get();
    const bool wasCurrent = getAttr(self, n_current).get() == held.get();
    const bool hadFocus = focusIn(self) && truth(callMethod(held, n_hasFocus));
    {
        Quiet quiet(self);
        c.at(FillPlaceholder::unmaximize);
        unmaximize(self);
        c.at(FillPlaceholder::place);
        Ref parent = callMethod(held, n_parentWidget);
        if (isFrame(parent)) {
            addPage(parent, widget, pageIndex(parent, held));
            releasePage(parent, held);
        } else if (held.get() == getAttr(self, paneTree::root).get()) {
            setAttr(self, paneTree::root, widget);
            callMethod(self, paneTree::refresh);
            callMethod(held, n_setParent, Py_None);
        } else {
            Ref sizes = sizesOf(parent);
            Py_ssize_t at = 0;
            while (at < PyList_GET_SIZE(sizes.get()) && childAt(parent, at).get() != held.get()) ++at;
            callMethod(parent, n_insertWidget, newInt(at), widget);
            callMethod(held, n_setParent, Py_None);
            callMethod(parent, n_setSizes, sizes);
        }
        check(PyDict_DelItem(keep, key));
        if (wasMaximized) callMethod(self, n_setMaximized, widget);
    }
    c.at(FillPlaceholder::announce);
    if (wasCurrent) {
        setAttr(self, n_current, widget);
        markCurrent(self, held, widget);
    }
    if (hadFocus) callMethod(widget, n_setFocus);
    if (wasCurrent) emitSignal(self, n_currentPaneChanged, widget);
    Tree after = adopt(self);
    announce(self, after.panes, true);
    emitSignal(self, n_placeholdersChanged, openPlaceholders(self, after.panes));
    return none();
}

Ref placeholders(Call& c, PyObject* const* a) {
    c.at(Placeholders::answer);
    settle(a[0]);
    return openPlaceholders(a[0], walkArea(a[0]).panes);
}

}  // namespace area
