// Editing a PaneArea's layout (edge splits, moving, swapping and resizing
// panes, the split-sizing policy) and its current pane.
#include "methods.hpp"

#include <algorithm>
#include <iterator>

namespace area {

namespace {

PyObject* watchedApp = nullptr;

}  // namespace

// The application's focusChanged reaches every area through one connection,
// made once per application, to PaneArea._focusMoved: a connection per area
// would stay with the application after the area is gone (PyQt6 keeps it).
// The application is remembered by a weak reference, kept for the process.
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
        try {
            callMethod(self, paneTree::refresh);  // refuses a widget that holds the area
        } catch (const PyFailure&) {
            PyObject *type, *value, *traceback;  // kept across the undo of the change
            PyErr_Fetch(&type, &value, &traceback);
            PyObject_SetAttr(self, paneTree::root, Py_None);
            PyErr_Restore(type, value, traceback);
            throw;
        }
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

Ref movePane(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *direction = a[2];
    c.at(MovePane::direction);
    Direction side = parseDirection(direction);
    c.at(MovePane::walk);
    settle(self);
    Ref leaf = leafOf(self, a[1]);  // a pane moves with its frame
    PyObject* pane = leaf.get();
    Tree tree = walkArea(self);
    if (!contains(tree.panes, pane)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    Step step(self);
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
    step.commit();
    announce(self, adopt(self).panes, true);
    return none();
}

Ref swapPanes(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(SwapPanes::check);
    settle(self);
    Ref firstLeaf = leafOf(self, a[1]), secondLeaf = leafOf(self, a[2]);  // the places swap, frames and all
    PyObject *first = firstLeaf.get(), *second = secondLeaf.get();
    if (!isPaneOf(self, first) || !isPaneOf(self, second)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    if (first == second) return none();
    Step step(self);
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
    step.commit();
    announce(self, adopt(self).panes, true);
    return none();
}

// The handle at `side` of `pane`: in the nearest splitter along that axis
// with a widget beyond the one that holds the pane, (splitter, index of
// the handle); (NULL, 0) when that edge is the area's.
std::pair<Ref, Py_ssize_t> edgeHandle(PyObject* pane, Direction side) {
    Ref horizontal = getAttr(getAttr(Qt.get(), n_Orientation), n_Horizontal);
    Ref node = Ref::borrow(pane);
    for (Ref parent = callMethod(node, n_parentWidget); isSplitter(parent); parent = callMethod(node, n_parentWidget)) {
        bool rows = check(PyObject_RichCompareBool(callMethod(parent, n_orientation), horizontal, Py_EQ)) != 0;
        Py_ssize_t i = asSize(callMethod(parent, n_indexOf, node));
        Py_ssize_t j = towardsStart(side) ? i - 1 : i + 1;
        if (rows == alongRows(side) && j >= 0 && j < childCount(parent)) return {std::move(parent), std::max(i, j)};
        node = std::move(parent);
    }
    return {Ref(), 0};
}

// The splitter whose handle has the focus inside the area, and the
// handle's index; (NULL, 0) when the focus is elsewhere.
std::pair<Ref, Py_ssize_t> focusedHandle(PyObject* self) {
    Ref w = callMethod(self, n_focusWidget);
    if (w.get() == Py_None || !truth(callMethod(w, n_hasFocus))) return {Ref(), 0};
    Ref splitter = callMethod(w, n_parentWidget);
    if (!isSplitter(splitter)) return {Ref(), 0};
    Py_ssize_t i = asSize(callMethod(splitter, n_indexOf, w));
    if (i <= 0 || callMethod(splitter, n_handle, newInt(i)).get() != w.get()) return {Ref(), 0};
    return {std::move(splitter), i};
}

Ref resizePane(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *direction = a[2], *pixels = a[3];  // `pixels` is an int: "int" annotation
    Ref leaf = leafOf(self, a[1]);
    PyObject* pane = leaf.get();
    c.at(ResizePane::direction);
    Direction side = parseDirection(direction);
    long long by = asSize(pixels);
    c.at(ResizePane::check);
    settle(self);
    if (!isPaneOf(self, pane)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    Step step(self);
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
            step.commit();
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
    std::vector<Ref> areas;
    for (Ref w = Ref::borrow(now); w.get() != Py_None; w = callMethod(w, n_parentWidget))
        if (isInstance(w, PaneAreaClass.get())) areas.push_back(Ref::borrow(w.get()));
    // And the areas that the focus left: a current pane that is closed
    // gives it to a widget outside the area, or to none.
    if (old != Py_None && truth(call(isValid.get(), old)))
        for (Ref w = Ref::borrow(old); w.get() != Py_None; w = callMethod(w, n_parentWidget))
            if (isInstance(w, PaneAreaClass.get()) && !contains(areas, w)) areas.push_back(Ref::borrow(w.get()));
    for (const Ref& area : areas) callMethod(area, n_focusChangedSlot, old, now);
    return none();
}

// The pane that the focus moves into becomes the current pane.
Ref focusChanged(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *old = a[1], *now = a[2];
    c.at(FocusChanged::pane);
    // Qt may still announce focus changes while the area is being destroyed.
    if (!truth(call(isValid.get(), self))) return none();
    // The current pane gave the focus away as it was hidden (closed, say):
    // if it leaves, the collapse gives the focus to the pane that takes its
    // space.
    if (old != Py_None && truth(call(isValid.get(), old))) {
        Ref was = paneHolding(self, old);
        if (was && was.get() == getAttr(self, n_current).get() && truth(callMethod(was, n_isHidden)))
            setAttr(self, n_closing, was);
    }
    if (now == Py_None) return none();
    Ref pane = paneHolding(self, now);
    c.at(FocusChanged::current);
    if (pane && pane.get() != getAttr(self, n_current).get()) setCurrent(self, pane);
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

// --- the handles from the keyboard --------------------------------------------------------

namespace {

// The key of `event` is Qt.Key.<name>.
bool isKey(PyObject* key, const char* name) {
    Ref want = getAttr(getAttr(getAttr(Qt.get(), n_Key), check(PyUnicode_FromString(name))), n_value);
    return check(PyObject_RichCompareBool(key, want, Py_EQ)) != 0;
}

// Whether `modifiers` hold no more than Shift (and the keypad's flag).
bool shiftAtMost(PyObject* modifiers, bool& shift) {
    Ref flags = getAttr(Qt.get(), n_KeyboardModifier);
    Ref shiftFlag = getAttr(flags, n_ShiftModifier), keypad = getAttr(flags, n_KeypadModifier);
    shift = truth(check(PyNumber_And(modifiers, shiftFlag)));
    Ref rest = check(PyNumber_And(modifiers, check(PyNumber_Invert(check(PyNumber_Or(shiftFlag, keypad))))));
    return !truth(rest);
}

}  // namespace

// The resize action: the handle at the current pane's right edge takes the
// focus (or its bottom, left, top edge, the first there is). It stays out of
// the Tab chain and of clicks; the arrow keys move it, Esc and Enter give
// the focus back to the pane.
void focusHandle(PyObject* self, PyObject* pane) {
    Ref leaf = leafOf(self, pane);
    for (Direction side : {Direction::Right, Direction::Down, Direction::Left, Direction::Up}) {
        auto [splitter, i] = edgeHandle(leaf, side);
        if (!splitter) continue;
        Ref handle = callMethod(splitter, n_handle, newInt(i));
        if (!isInstance(handle, QWidget.get())) return;  // a stale wrapper that PySide6 kept: no handle to focus
        callMethod(handle, n_setAccessibleName, handleName.get());
        callMethod(handle, n_setAccessibleDescription, alongRows(side) ? handleAcross.get() : handleUpDown.get());
        callMethod(handle, n_setFocus);
        return;
    }
}

Ref keyPressEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(KeyPressEvent::handle);
    auto [splitter, i] = focusedHandle(self);
    if (splitter) {
        c.at(KeyPressEvent::keys);
        Ref key = callMethod(event, n_key);
        bool shift = false;
        if (shiftAtMost(callMethod(event, n_modifiers), shift)) {
            if (isKey(key, "Key_Escape") || isKey(key, "Key_Return") || isKey(key, "Key_Enter")) {
                Ref current = callMethod(self, n_currentPaneName);
                if (current.get() == Py_None) current = paneOf(self, endPane(getAttr(self, paneTree::root), false));
                if (current.get() != Py_None) makeCurrent(self, current);
                callMethod(event, n_accept);
                return none();
            }
            Ref horizontal = getAttr(getAttr(Qt.get(), n_Orientation), n_Horizontal);
            bool rows = check(PyObject_RichCompareBool(callMethod(splitter, n_orientation), horizontal, Py_EQ)) != 0;
            int sign = 0;
            if (rows ? isKey(key, "Key_Left") : isKey(key, "Key_Up")) sign = -1;
            if (rows ? isKey(key, "Key_Right") : isKey(key, "Key_Down")) sign = 1;
            if (sign) {
                // A line of the area's font a press, five with Shift.
                c.at(KeyPressEvent::move);
                long long by = sign * asSize(callMethod(callMethod(self, n_fontMetrics), n_height)) * (shift ? 5 : 1);
                Step step(self);
                Ref sizes = sizesOf(splitter);
                long long before = asSize(PyList_GET_ITEM(sizes.get(), i - 1));
                long long after = asSize(PyList_GET_ITEM(sizes.get(), i));
                by = std::max(-(before - 1), std::min(by, after - 1));  // neither goes below a pixel
                check(PyList_SetItem(sizes, i - 1, check(PyLong_FromLongLong(before + by)).release()));
                check(PyList_SetItem(sizes, i, check(PyLong_FromLongLong(after - by)).release()));
                callMethod(splitter, n_setSizes, sizes);
                step.commit();
                if (!isQuiet(self)) emitSignal(self, n_layoutChanged);
                callMethod(event, n_accept);
                return none();
            }
        }
    }
    c.at(KeyPressEvent::base);
    return callSuper(c, super_, self, n_keyPressEvent, nullptr, event);
}

// --- the history ------------------------------------------------------------------------

Ref undo(Call& c, PyObject* const* a) {
    c.at(Undo::apply);
    return Ref::borrow(applyStep(a[0], false) ? Py_True : Py_False);
}

Ref redo(Call& c, PyObject* const* a) {
    c.at(Redo::apply);
    return Ref::borrow(applyStep(a[0], true) ? Py_True : Py_False);
}

Ref canUndo(Call& c, PyObject* const* a) {
    c.at(CanUndo::answer);
    return Ref::borrow(hasSteps(a[0], false) ? Py_True : Py_False);
}

Ref canRedo(Call& c, PyObject* const* a) {
    c.at(CanRedo::answer);
    return Ref::borrow(hasSteps(a[0], true) ? Py_True : Py_False);
}

Ref setUndoLimit(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *limit = a[1];  // an int: "int" annotation
    c.at(SetUndoLimit::check);
    Py_ssize_t n = asSize(limit);
    if (n < 0) {
        PyErr_Format(PyExc_ValueError, "The undo limit must not be negative, not %zd", n);
        fail();
    }
    c.at(SetUndoLimit::set);
    limitSteps(self, n);
    return none();
}

Ref undoLimit(Call& c, PyObject* const* a) {
    c.at(UndoLimit::answer);
    return getAttr(a[0], n_undoLimit);
}

// --- ready actions ------------------------------------------------------------------------

namespace {

enum class Act { Split, Move, Focus, Swap, Close, Maximize, Equalize, Undo, Redo, Resize };

struct ActionInfo {
    const char* id;    // the action's objectName
    const char* text;
    const char* keys;  // its shortcut
    Act act;
    Direction side;
};

// Alt+Arrow and Alt+Shift+Arrow are no text-editing keys of Qt's editors
// (Ctrl+Arrow and Shift+Arrow are), and desktops take Ctrl+Alt+Arrow and
// Super+Arrow for themselves. The rest follow one leader, Alt+K, for the
// same reasons (Ctrl+K deletes to the end of a line, Ctrl+Z undoes text).
constexpr ActionInfo kActions[] = {
    {"splitRight", "Split right", "Alt+K, Right", Act::Split, Direction::Right},
    {"splitLeft", "Split left", "Alt+K, Left", Act::Split, Direction::Left},
    {"splitDown", "Split down", "Alt+K, Down", Act::Split, Direction::Down},
    {"splitUp", "Split up", "Alt+K, Up", Act::Split, Direction::Up},
    {"moveRight", "Move right", "Alt+Shift+Right", Act::Move, Direction::Right},
    {"moveLeft", "Move left", "Alt+Shift+Left", Act::Move, Direction::Left},
    {"moveDown", "Move down", "Alt+Shift+Down", Act::Move, Direction::Down},
    {"moveUp", "Move up", "Alt+Shift+Up", Act::Move, Direction::Up},
    {"focusRight", "Focus right", "Alt+Right", Act::Focus, Direction::Right},
    {"focusLeft", "Focus left", "Alt+Left", Act::Focus, Direction::Left},
    {"focusDown", "Focus down", "Alt+Down", Act::Focus, Direction::Down},
    {"focusUp", "Focus up", "Alt+Up", Act::Focus, Direction::Up},
    {"swap", "Swap with the neighbour", "Alt+K, X", Act::Swap, Direction::Right},
    {"close", "Close", "Alt+K, C", Act::Close, Direction::Right},
    {"maximize", "Maximise or show all", "Alt+K, M", Act::Maximize, Direction::Right},
    {"equalize", "Even out", "Alt+K, E", Act::Equalize, Direction::Right},
    {"undo", "Undo layout", "Alt+K, Z", Act::Undo, Direction::Right},
    {"redo", "Redo layout", "Alt+K, Shift+Z", Act::Redo, Direction::Right},
    {"resize", "Resize with the arrow keys", "Alt+K, R", Act::Resize, Direction::Right},
};

PyObject* directionName(Direction side) {
    switch (side) {
        case Direction::Left: return n_left;
        case Direction::Right: return n_right;
        case Direction::Up: return n_up;
        default: return n_down;
    }
}

}  // namespace

Ref actions(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *factory = a[1];
    c.at(Actions::make);
    Ref list;
    if (!check(cpython::lookupAttr(self, n_actionsAttr, list.out()))) {
        list = check(PyList_New(0));
        Ref QAction = getAttr(QtGui.get(), n_QAction), QKeySequence = getAttr(QtGui.get(), n_QKeySequence);
        Ref context = getAttr(getAttr(Qt.get(), n_ShortcutContext), n_WidgetWithChildrenShortcut);
        // Connected to a function with a weak reference to the area: the
        // connection lives as long as the action, which the area owns.
        Ref run = getAttr(PaneAreaClass.get(), n_runAction);
        Ref areaRef = call(weakref.get(), self);
        for (const ActionInfo& info : kActions) {
            Ref text = check(PyUnicode_FromString(info.text)), id = check(PyUnicode_FromString(info.id));
            Ref action = call(QAction.get(), text, self);
            callMethod(action, n_setObjectName, id);
            callMethod(action, n_setShortcut, call(QKeySequence.get(), check(PyUnicode_FromString(info.keys))));
            callMethod(action, n_setShortcutContext, context);
            callMethod(getAttr(action, n_triggered), n_connect, call(partial.get(), run, areaRef, id));
            callMethod(self, n_addAction, action);
            check(PyList_Append(list, action));
        }
        setAttr(self, n_actionsAttr, list);
    }
    // The ready undo and redo want a history.
    if (asSize(getAttr(self, n_undoLimit)) == 0) limitSteps(self, asSize(undoSteps.get()));
    // Splits make their panes with the factory, the last one given: without
    // one, they are off.
    c.at(Actions::factory);
    if (factory != Py_None) setAttr(self, n_paneFactory, factory);
    Ref current;
    bool enabled = check(cpython::lookupAttr(self, n_paneFactory, current.out())) && current.get() != Py_None;
    for (size_t i = 0; i < std::size(kActions); ++i)
        if (kActions[i].act == Act::Split)
            callMethod(PyList_GET_ITEM(list.get(), static_cast<Py_ssize_t>(i)), n_setEnabled,
                       enabled ? Py_True : Py_False);
    return check(PySequence_List(list));
}

// What an action does, on the current pane (the first pane before any had
// the focus). Reached through the action's weak reference to the area.
Ref runAction(Call& c, PyObject* const* a) {
    PyObject *areaRef = a[0], *id = a[1];
    c.at(RunAction::area);
    Ref area = call(areaRef);
    if (area.get() == Py_None || !truth(call(isValid.get(), area)) || isEmpty(area)) return none();
    const ActionInfo* info = nullptr;
    for (const ActionInfo& candidate : kActions)
        if (sameText(id, check(PyUnicode_FromString(candidate.id)))) info = &candidate;
    if (!info) return none();
    Ref pane = callMethod(area, n_currentPaneName);
    if (pane.get() == Py_None) pane = paneOf(area, endPane(getAttr(area, paneTree::root), false));
    c.at(RunAction::act);
    switch (info->act) {
        case Act::Split: {
            Ref factory;
            if (!check(cpython::lookupAttr(area, n_paneFactory, factory.out())) || factory.get() == Py_None) break;
            Ref made = call(factory);
            callMethod(area, splitTowards(info->side), pane, made);
            makeCurrent(area, made);
            break;
        }
        case Act::Move:
            callMethod(area, n_movePaneName, pane, directionName(info->side));
            break;
        case Act::Focus: {
            Ref next = callMethod(area, n_neighbourName, pane, directionName(info->side));
            if (next.get() != Py_None) makeCurrent(area, next);
            break;
        }
        case Act::Swap:
            for (Direction side : {Direction::Right, Direction::Down, Direction::Left, Direction::Up}) {
                Ref next = callMethod(area, n_neighbourName, pane, directionName(side));
                if (next.get() == Py_None) continue;
                callMethod(area, n_swapPanesName, pane, next);
                break;
            }
            break;
        case Act::Close: {
            // The pane may refuse (its closeEvent); one that is deleted on
            // close leaves through the area's watch, any other is taken out.
            // The area's only pane stays: a take could not take it out, and
            // it would stay closed in the area.
            Ref root = getAttr(area, paneTree::root);
            if (leafOf(area, pane).get() == root.get() && pagesOf(root).size() == 1) break;
            if (truth(callMethod(pane, n_close)) && truth(call(isValid.get(), pane)) && isPaneOf(area, pane))
                callMethod(area, paneTree::take, pane);
            break;
        }
        case Act::Maximize:
            callMethod(area, n_setMaximized,
                       callMethod(area, n_maximizedPaneName).get() == Py_None ? pane.get() : Py_None);
            break;
        case Act::Equalize:
            callMethod(area, n_equalizeName);
            break;
        case Act::Undo:
            callMethod(area, n_undoName);
            break;
        case Act::Redo:
            callMethod(area, n_redoName);
            break;
        case Act::Resize:
            focusHandle(area, pane);
            break;
    }
    return none();
}

}  // namespace area
