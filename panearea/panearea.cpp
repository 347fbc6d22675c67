// Orvex_Window.panearea: PaneArea, a PaneTree that knows its panes. It lists
// them, finds the neighbour of a pane on screen, saves the layout as plain
// data and rebuilds it, evens out sizes, maximises one pane, and announces
// every change with its signals.
//
// It reaches the tree only through PaneTree's methods, called by name on
// `self` (so that a subclass's overrides see every operation), and through
// public Qt calls. `c.at(Method::step)` names the source line that a
// traceback entry carries when the next step fails (steps.hpp). Saving and
// restoring are layout.cpp's, editing and the current pane editing.cpp's.
#include "methods.hpp"

#include <vector>

using namespace frame;

namespace {

using namespace area;

// --- __init__ ----------------------------------------------------------------------------

Ref init(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *root = a[1];
    const bool chrome = a[2] == Py_True;
    c.at(Init::frame);
    // With chrome, the root pane comes in a frame of its own.
    Ref frame;
    if (chrome && isInstance(root, QWidget.get()) && !isSplitter(root) && !isFrame(root) &&
        !isInstance(root, PaneAreaClass.get()))
        frame = makeFrame(nullptr, root);
    c.at(Init::super);
    callSuper(c, super_, self, n_init, nullptr, frame ? frame.get() : root);
    setAttr(self, n_chromeAttr, chrome ? Py_True : Py_False);
    if (frame) ownFrame(self, frame);
    c.at(Init::maximized);
    setAttr(self, n_maximized, Py_None);
    c.at(Init::hidden);
    setAttr(self, n_maximizeHidden, check(PyList_New(0)));
    c.at(Init::keptSizes);
    setAttr(self, n_maximizeSizes, check(PyList_New(0)));
    c.at(Init::collapseTimer);
    makeWatch(self);
    setAttr(self, n_laidOut, call(weakref.get(), root));  // PaneTree's layout holds it
    c.at(Init::knownPanes);
    Ref known = check(PyDict_New());
    for (const Ref& p : flatten(adopt(self).panes)) check(PyDict_SetItem(known, p, Py_None));
    setAttr(self, n_knownPanes, known);
    c.at(Init::current);
    setAttr(self, n_current, Py_None);
    setAttr(self, n_shownOnce, Py_False);
    setAttr(self, n_splitSizingAttr, n_split);
    setAttr(self, n_undoLimit, zero.get());  // the history is the application's choice
    watchFocus();
    return none();
}

// --- panes and neighbour -----------------------------------------------------------------

Ref panes(Call& c, PyObject* const* a) {
    c.at(Panes::walk);
    settle(a[0]);
    return toList(flatten(walkArea(a[0]).panes));
}

Ref neighbour(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *direction = a[2];  // `direction` is a str: "str" annotation
    c.at(Neighbour::direction);
    Direction side = parseDirection(direction);
    c.at(Neighbour::walk);
    settle(self);
    if (!isPaneOf(self, a[1])) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    Ref leaf = leafOf(self, a[1]);
    PyObject* pane = leaf.get();
    c.at(Neighbour::hidden);
    // A hidden pane (another one is maximised) has no place on screen.
    if (!truth(callMethod(pane, n_isVisibleTo, self))) return none();
    c.at(Neighbour::rect);
    const Rect p = rectIn(self, pane);
    c.at(Neighbour::nearest);
    Ref next = besideOf(self, pane, p, side);
    if (next.get() == Py_None) return next;
    return paneOf(self, next);
}


// --- equalize and maximise ---------------------------------------------------------------

Ref equalize(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    Ref run;  // with a pane: the outermost splitter of its run
    c.at(Equalize::which);
    settle(self);
    Ref leaf = a[1] == Py_None ? none() : leafOf(self, a[1]);
    PyObject* pane = leaf.get();
    if (pane != Py_None) {
        c.at(Equalize::path);
        auto path = pathUp(self, pane);
        if (path.empty() && pane != getAttr(self, paneTree::root).get())
            raise(PyExc_ValueError, "Pane is not in this PaneArea");
        if (!path.empty()) run = runTop(path.front().first);
    }
    Step step(self);
    c.at(Equalize::unmaximize);
    unmaximize(self);
    c.at(Equalize::evenOut);
    if (pane == Py_None)
        evenAll(getAttr(self, paneTree::root));
    else if (run)
        evenRun(run);
    c.at(Equalize::announce);
    step.commit();
    if (!isQuiet(self)) emitSignal(self, n_layoutChanged);
    return none();
}

Ref setMaximized(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(SetMaximized::which);
    settle(self);
    Ref leaf = a[1] == Py_None ? none() : leafOf(self, a[1]);
    PyObject* pane = leaf.get();
    if (pane == Py_None) {
        c.at(SetMaximized::restore);
        Step step(self);
        if (!unmaximize(self)) return none();
        step.commit();
        if (!isQuiet(self)) emitSignal(self, n_layoutChanged);
        return none();
    }
    c.at(SetMaximized::refuse);
    // The splitters above the pane, found before anything changes: a
    // maximise shows and hides widgets and sets sizes, but moves none.
    if (isSplitter(pane)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    auto path = pathUp(self, pane);
    if (path.empty() && pane != getAttr(self, paneTree::root).get())
        raise(PyExc_ValueError, "Pane is not in this PaneArea");
    c.at(SetMaximized::same);
    // A pane on a hidden tab comes to the front.
    const bool tab = pane != a[1] && shownOf(pane).get() != a[1];
    if (getAttr(self, n_maximized).get() == pane && !tab) return none();
    Step step(self);
    if (tab) showPage(self, pane, a[1]);
    if (getAttr(self, n_maximized).get() == pane) {
        step.commit();
        if (!isQuiet(self)) emitSignal(self, n_layoutChanged);
        return none();
    }
    c.at(SetMaximized::unmaximize);
    unmaximize(self);
    c.at(SetMaximized::path);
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
    step.commit();
    if (!isQuiet(self)) emitSignal(self, n_layoutChanged);
    return none();
}

Ref maximizedPane(Call& c, PyObject* const* a) {
    c.at(MaximizedPane::answer);
    settle(a[0]);
    Ref leaf = getAttr(a[0], n_maximized);
    if (leaf.get() == Py_None) return leaf;
    return paneOf(a[0], leaf);
}

// --- the tree operations, announced ------------------------------------------------------

// A tab of a group leaves its frame; the frame stays in its place with the
// other tabs, and shows the next one.
Ref takeTab(PyObject* self, PyObject* frame, PyObject* pane) {
    Step step(self);
    Ref current = getAttr(self, n_current);
    Ref focused = callMethod(self, n_focusWidget);
    const bool wasCurrent = current.get() == pane ||
                            (focused.get() != Py_None && (focused.get() == pane || truth(callMethod(pane, n_isAncestorOf, focused))));
    KeepFocus focus(self);
    {
        Quiet quiet(self);
        releasePage(frame, pane);
    }
    ownChangesDone(self);
    focus.restore();
    if (wasCurrent) makeCurrent(self, frame);
    step.commit();
    std::vector<Ref> left;
    left.push_back(Ref::borrow(pane));
    announceChange(self, left, {}, true);
    return none();
}

// The leaf that a split places: a frame of the area as it is, a pane in a
// new frame (out of the frame it was in), a splitter or any widget of an
// area without chrome as it is. NULL when the split is to be refused:
// PaneTree refuses it with its own message, given the widgets as they are.
bool holds(PyObject* outer, PyObject* inner);

Ref siblingLeaf(PyObject* self, PyObject* asked, PyObject* target, PyObject* sibling) {
    if (!chromeOn(self) || !isInstance(sibling, QWidget.get()) || isSplitter(sibling) || isFrame(sibling))
        return Ref::borrow(sibling);
    if (sibling == self || truth(callMethod(sibling, n_isAncestorOf, self))) return Ref();
    if (sibling == asked || (target && (sibling == target || holds(sibling, target)))) return Ref();
    Ref holder = frameHolding(sibling);
    if (holder && pageCount(holder) == 1 && isInTree(self, holder)) return holder;  // the frame moves with it
    return makeFrame(self, sibling);
}

Ref take(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    const bool outer = !isQuiet(self);
    c.at(Take::nested);
    // A pane in a frame: its frame is the leaf that leaves the tree, and
    // the pane leaves the frame; a tab of a group leaves the group alone.
    Ref leaf = leafOf(self, a[1]);
    PyObject* target = leaf.get();
    if (target != a[1]) {
        if (outer) settle(self);
        if (pageCount(target) > 1 && isInTree(self, target)) return takeTab(self, target, a[1]);
    }
    if (!outer) {
        TakeSite site(self, target);
        callSuper(c, super_, self, paneTree::take, nullptr, target);
        site.done();
        return none();
    }
    settle(self);
    if (isEmpty(self)) return none();  // nothing to take out
    Step step(self);
    KeepFocus focus(self);
    if (getAttr(self, n_maximized).get() != Py_None && isBelowRoot(self, target)) unmaximize(self);
    c.at(Take::successor);
    Ref next = successor(self, target);
    const bool isRoot = target == getAttr(self, paneTree::root).get();
    {
        Quiet quiet(self);
        c.at(Take::take);
        TakeSite site(self, target);
        callSuper(c, super_, self, paneTree::take, nullptr, target);
        site.done();
    }
    c.at(Take::announce);
    // The pane leaves its frame, which goes.
    std::vector<Ref> left;
    if (!isRoot && isSplitter(target))
        left = flatten(walkTree(target).panes);
    else if (!isRoot)
        left = pagesOf(target);
    if (!isRoot && isFrame(target) && target != a[1]) {
        Quiet quiet(self);
        releasePage(target, a[1]);
        discardFrame(self, target);
    }
    ownChangesDone(self);
    focus.restore();
    setAttr(self, n_closing, Py_None);
    if (next) makeCurrent(self, next);
    step.commit();
    // The panes that left with the target: those the area knew.
    announceChange(self, left, {}, false);
    return none();
}

// [size // 2, size - size // 2], each at least 1: the odd pixel goes to the
// second pane, as PaneTree's split gives it.
Ref halves(PyObject* size) {
    Ref one = newInt(1), two = newInt(2);
    Ref first = check(PyNumber_FloorDivide(size, two));
    Ref second = check(PyNumber_Subtract(size, first));
    if (truth(check(PyObject_RichCompare(first, zero.get(), Py_LE)))) first = Ref::borrow(one.get());
    if (truth(check(PyObject_RichCompare(second, zero.get(), Py_LE)))) second = Ref::borrow(one.get());
    Ref list = check(PyList_New(2));
    PyList_SET_ITEM(list.get(), 0, first.release());
    PyList_SET_ITEM(list.get(), 1, second.release());
    return list;
}

// Whether `outer` holds `inner`, across windows, as PaneTree asks it.
bool holds(PyObject* outer, PyObject* inner) {
    for (Ref w = Ref::borrow(inner); w.get() != Py_None; w = callMethod(callMethod(w, n_window), n_parentWidget))
        if (truth(callMethod(outer, n_isAncestorOf, w))) return true;
    return false;
}

// A split of a widget that stands in a splitter with a new widget, as
// PaneTree's algorithm makes it (the same lookup, sizes and tree), except
// that the target moves from its splitter into the new one directly: taken
// out of the window on the way, as PaneTree takes it, it costs Qt a walk
// over every widget of the window (its focus chain). Answers false, having
// changed nothing, for any other split (of the root, with a pane that
// moves, or one to refuse): PaneTree's algorithm makes those.
bool splitInPlace(PyObject* self, PyObject* orientation, PyObject* target, PyObject* sibling, bool before) {
    if (!isInstance(target, QWidget.get()) || !isInstance(sibling, QWidget.get()) || sibling == target ||
        isInstance(orientation, QWidget.get()) || isSplitter(callMethod(sibling, n_parentWidget)) ||
        holds(sibling, target))
        return false;
    auto [parent, index] =
        unpackPair(callMethod(self, paneTree::findParentSplitter, getAttr(self, paneTree::root), target));
    if (parent.get() == Py_None) return false;
    Ref parentSizes = check(PySequence_List(callMethod(parent, n_sizes)));
    Py_ssize_t count = PyList_GET_SIZE(parentSizes.get());
    bool hasEntry = truth(check(PyObject_RichCompare(index, newInt(count), Py_LT)));
    Ref size;  // the target's pixel size
    if (hasEntry) {
        size = check(PyObject_GetItem(parentSizes, index));
    } else if (count > 0) {
        Ref sum = newInt(0);
        for (Py_ssize_t i = 0; i < count; ++i) sum = check(PyNumber_Add(sum, PyList_GET_ITEM(parentSizes.get(), i)));
        size = check(PyNumber_Long(check(PyNumber_TrueDivide(sum, newInt(count)))));
    } else {
        size = newInt(100);
    }
    Ref splitter = call(QSplitter.get(), orientation);
    // Once the area is shown, what the two share: the target's extent along
    // the new splitter's axis, less its handle.
    Ref extent;
    if (truth(callMethod(self, n_isVisible))) {
        bool vertical = !check(PyObject_RichCompareBool(
            orientation, getAttr(getAttr(Qt.get(), n_Orientation), n_Horizontal), Py_EQ));
        Ref full = callMethod(target, vertical ? n_height : n_width);
        extent = check(PyNumber_Subtract(full, callMethod(splitter, n_handleWidth)));
        if (!truth(check(PyObject_RichCompare(extent, newInt(1), Py_GT)))) extent = Ref();
    }
    callMethod(parent, n_insertWidget, index, splitter);
    callMethod(splitter, n_addWidget, before ? sibling : target);
    callMethod(splitter, n_addWidget, before ? target : sibling);
    callMethod(splitter, n_setSizes, halves(extent ? extent.get() : size.get()));
    if (hasEntry) {
        check(PyObject_SetItem(parentSizes, index, size));
        callMethod(parent, n_setSizes, parentSizes);
    }
    callMethod(self, paneTree::refresh);
    return true;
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
        if (root.get() == Py_None) {
            Ref leaf = isInstance(sibling, QWidget.get()) ? siblingLeaf(self, nullptr, nullptr, sibling) : Ref();
            return becomeRoot(self, leaf ? leaf.get() : sibling);
        }
        target = root.get();
    }
    // Panes to leaves: the target's frame, and the sibling in one.
    Ref targetLeaf = leafOf(self, target);
    Ref newSibling;
    if (chromeOn(self) && isInstance(target, QWidget.get()) && !isInstance(orientation, QWidget.get()) &&
        isInTree(self, targetLeaf.get()))
        newSibling = siblingLeaf(self, target, targetLeaf.get(), sibling);
    if (newSibling) {
        target = targetLeaf.get();
        sibling = newSibling.get();
    }
    c.at(InsertSplitter::nested);
    if (!outer) {
        c.at(InsertSplitter::inPlace);
        if (splitInPlace(self, orientation, target, sibling, before == Py_True)) return none();
        c.at(InsertSplitter::nested);
        return callSuper(c, super_, self, paneTree::insertSplitter, beforeKw.get(), orientation, target, sibling, before);
    }
    refuseEmpty(self);
    Step step(self);
    KeepFocus focus(self);
    if (getAttr(self, n_maximized).get() != Py_None && isInTree(self, target)) unmaximize(self);
    // A new pane, or one of the area that moves, is all that a split adds;
    // a splitter brings panes of its own, found by a walk.
    const bool pane = !isSplitter(sibling);
    {
        Quiet quiet(self);
        c.at(InsertSplitter::inPlace);
        if (!splitInPlace(self, orientation, target, sibling, before == Py_True)) {
            c.at(InsertSplitter::insert);
            callSuper(c, super_, self, paneTree::insertSplitter, beforeKw.get(), orientation, target, sibling, before);
        }
        c.at(InsertSplitter::distribute);
        Ref parent = callMethod(sibling, n_parentWidget);
        if (isSplitter(parent) && sameText(getAttr(self, n_splitSizingAttr), n_distribute)) evenRun(runTop(parent));
        c.at(InsertSplitter::announce);
        if (pane) adoptSplit(self, parent);
    }
    ownChangesDone(self);
    focus.restore();
    step.commit();
    if (pane) {
        std::vector<Ref> added;
        added.push_back(Ref::borrow(sibling));
        announceChange(self, {}, added, true);
    } else {
        announce(self, adopt(self).panes, true);
    }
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
    // Inside the area's own operations, a root that the layout holds
    // already stays there: taken out and put back, it would lay the whole
    // tree out again.
    if (isQuiet(self) && isLaidOut(self, root)) return none();
    callSuper(c, super_, self, paneTree::refresh, nullptr);
    root = getAttr(self, paneTree::root);
    setAttr(self, n_laidOut, call(weakref.get(), root));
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

// The area installs this filter nowhere (its watch on the splitters'
// handles costs an ordinary event nothing); an application may install it
// on a pane. A pane that is about to be deleted (deleteLater, or close()
// with WA_DeleteOnClose) is then taken out while it still exists, as take
// would, and paneRemoved carries it. A splitter's ChildRemoved (a widget
// deleted outright still counts while it is being destroyed) starts the
// watch's timer.
Ref eventFilter(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *watched = a[1], *event = a[2];
    c.at(EventFilter::type);
    Ref type = callMethod(event, n_type);
    Ref types = getAttr(QEvent.get(), n_Type);
    c.at(EventFilter::deferredDelete);
    if (check(PyObject_RichCompareBool(type, getAttr(types, n_DeferredDelete), Py_EQ))) {
        c.at(EventFilter::quiet);
        Ref leaf = leafOf(self, watched);
        if (isQuiet(self)) {
            scheduleCollapse(self);
        } else if (leaf.get() == getAttr(self, paneTree::root).get() && (leaf.get() == watched || pageCount(leaf) == 1)) {
            c.at(EventFilter::root);
            becomeEmpty(self);
        } else if (isBelowRoot(self, leaf) || leaf.get() != watched) {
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
    } else if (check(PyObject_RichCompareBool(type, getAttr(types, n_Close), Py_EQ))) {
        // The current pane closes: once it leaves, the pane that takes its
        // space gets the focus, though Qt moves the focus on when it hides.
        c.at(EventFilter::close);
        if (!isQuiet(self) && getAttr(self, n_current).get() == watched) setAttr(self, n_closing, watched);
    }
    c.at(EventFilter::base);
    return callSuper(c, super_, self, n_eventFilter, nullptr, watched, event);
}

// --- the area's own lookups and clean-up -----------------------------------------------

// Through the target's parents: as many steps as the target is deep, where
// PaneTree's search visits the tree before it.
Ref findParentSplitter(Call& c, PyObject* const* a) {
    c.at(FindParentSplitter::lookup);
    return lookUp(a[1], a[2]);
}

// Inside a take of the area, the splitters it touched are the only ones it
// can have left with one child; they are looked at alone.
Ref cleanupSplitters(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *node = a[1];
    c.at(CleanupSplitters::site);
    if (TakeSite::clean(self, node)) return none();
    c.at(CleanupSplitters::all);
    return callSuper(c, super_, self, paneTree::cleanupSplitters, nullptr, node);
}

// The watch's timer ran out: widgets left the tree behind the area's back.
// Reached through the timer's weak reference to the area.
Ref collapseDue(Call& c, PyObject* const* a) {
    c.at(CollapseDue::collapse);
    Ref area = call(a[0]);
    if (area.get() == Py_None || !truth(call(isValid.get(), area))) return none();
    collapseOrphans(area);
    return none();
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


// --- the class ---------------------------------------------------------------------------------

Ref makePaneSignal() { return call(Signal.get(), QWidget.get()); }
Ref makeLayoutSignal() { return call(Signal.get()); }
Ref makeListSignal() { return call(Signal.get(), reinterpret_cast<PyObject*>(&PyList_Type)); }

const char* const kWidgetAnnotation = "QWidget";
const char* const kOptionalWidget = "QWidget | None";
const char* const kKeyAnnotation = "Callable[[QWidget], str] | None";

MethodInfo initMethod{
    .name = "__init__", .line = Init::def,
    .params = {{"self"}, {"root", kWidgetAnnotation}, {"chrome", "bool", Default::True}}, .usesSuper = true,
    .body = init};

MethodInfo addTabMethod{
    .name = "addTab",
    .doc = "Puts `pane` in the place of `beside`, as the tab after it, and shows it: a new widget, or a pane\n"
           "        of the area, which leaves its own place. The place shows a tab bar while it holds two panes\n"
           "        or more. Needs an area with chrome.",
    .line = AddTab::def, .params = {{"self"}, {"pane", kWidgetAnnotation}, {"beside", kWidgetAnnotation}},
    .locals = {"frame", "place"}, .body = addTab};

MethodInfo frameInitMethod{
    .name = "__init__", .line = PaneFrameInit::def, .params = {{"self"}},
    .locals = {"column", "header", "row", "icon", "title", "menu"}, .usesSuper = true, .body = frameInit};

MethodInfo frameChildEventMethod{
    .name = "childEvent", .line = PaneFrameChildEvent::def, .params = {{"self"}, {"event"}}, .usesSuper = true,
    .body = frameChildEvent};

MethodInfo frameMousePressEventMethod{
    .name = "mousePressEvent", .line = PaneFrameMousePressEvent::def, .params = {{"self"}, {"event"}},
    .usesSuper = true, .body = frameMousePressEvent};

MethodInfo frameMouseDoubleClickEventMethod{
    .name = "mouseDoubleClickEvent", .line = PaneFrameMouseDoubleClickEvent::def, .params = {{"self"}, {"event"}},
    .usesSuper = true, .body = frameMouseDoubleClickEvent};

MethodInfo frameClickedMethod{
    .name = "_clicked", .line = PaneFrameClicked::def,
    .params = {{"frame"}, {"name"}, {"checked", nullptr, Default::None}}, .body = frameClicked};

MethodInfo frameRetitleMethod{
    .name = "_retitle", .line = PaneFrameRetitle::def, .params = {{"frame"}, {"value", nullptr, Default::None}},
    .body = frameRetitle};

MethodInfo frameTabEventMethod{
    .name = "_tabEvent", .line = PaneFrameTabEvent::def,
    .params = {{"frame"}, {"name"}, {"first", nullptr, Default::None}, {"second", nullptr, Default::None}},
    .body = frameTabEvent};

MethodInfo frameEventFilterMethod{
    .name = "eventFilter", .line = PaneFrameEventFilter::def, .params = {{"self"}, {"watched"}, {"event"}},
    .usesSuper = true, .body = frameEventFilter};

MethodInfo frameMouseMoveEventMethod{
    .name = "mouseMoveEvent", .line = PaneFrameMouseMoveEvent::def, .params = {{"self"}, {"event"}},
    .usesSuper = true, .body = frameMouseMoveEvent};

MethodInfo frameMouseReleaseEventMethod{
    .name = "mouseReleaseEvent", .line = PaneFrameMouseReleaseEvent::def, .params = {{"self"}, {"event"}},
    .usesSuper = true, .body = frameMouseReleaseEvent};

MethodInfo frameKeyPressEventMethod{
    .name = "keyPressEvent", .line = PaneFrameKeyPressEvent::def, .params = {{"self"}, {"event"}},
    .usesSuper = true, .body = frameKeyPressEvent};

ClassInfo paneFrameClass{
    .name = "PaneFrame",
    .doc = "\n    The face of a place of a PaneArea: a title bar (\"paneTitleBar\": the pane's icon and title, a menu,\n"
           "    maximise and close buttons; its \"current\" property is true for the current pane) over the\n"
           "    panes of the place, with a tab bar (\"paneTabBar\") while there are two or more. The area\n"
           "    makes and removes frames itself; its methods and signals always speak of the panes.\n    ",
    .bases = {"QWidget"},
    .line = TopLevel::classPaneFrame,
    .methods = {&frameInitMethod, &frameChildEventMethod, &frameMousePressEventMethod,
                &frameMouseDoubleClickEventMethod, &frameClickedMethod, &frameRetitleMethod, &frameTabEventMethod,
                &frameEventFilterMethod, &frameMouseMoveEventMethod, &frameMouseReleaseEventMethod,
                &frameKeyPressEventMethod}};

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
    .doc = "The layout as plain data: {\"version\": 2, \"tree\": node, \"current\": key | None, \"maximized\": key |\n"
           "        None}, where a pane is {\"pane\": key(pane)} and a splitter {\"orientation\": \"horizontal\" |\n"
           "        \"vertical\", \"sizes\": [share, share], \"children\": [node, node]}, the shares ints that add up\n"
           "        to 10000. `key` defaults to the pane's objectName(); keys must be unique and not empty. A\n"
           "        placeholder saves the key it stands for. The schema is Orvex_Window/layout-state.schema.json.",
    .line = SaveState::def, .params = {{"self"}, {"key", kKeyAnnotation, Default::None}},
    .locals = {"tree", "keys", "node", "sizes", "children"}, .returns = "dict", .body = saveState};

MethodInfo restoreStateMethod{
    .name = "restoreState",
    .doc = "Rebuilds the layout that saveState answered (any version up to 2). The whole state is checked\n"
           "        first (ValueError naming the bad node, nothing changed); the area's panes are re-used by key\n"
           "        and the missing ones made with factory(key), also before anything changes; a factory that\n"
           "        answers None leaves a placeholder (fillPlaceholder). Answers the panes that it took out.\n"
           "        With repair=True, what can be mended is mended instead of refused (unknown keys dropped,\n"
           "        sizes evened, splitters of one node flattened, a pane the factory refused left as a\n"
           "        placeholder...), and it answers (taken out, problems): each problem a dict with \"path\",\n"
           "        \"problem\" and \"action\". Splitters may nest at most 64 deep.",
    .line = RestoreState::def,
    .params = {{"self"}, {"state", "dict"}, {"factory", "Callable[[str], QWidget | None] | None", Default::None},
               {"key", kKeyAnnotation, Default::None}, {"repair", "bool", Default::False}},
    .locals = {"layout", "before", "byKey", "missing", "made", "taken", "tookOut"},
    .returns = "list[QWidget] | tuple[list[QWidget], list[dict]]", .body = restoreState};

MethodInfo fillPlaceholderMethod{
    .name = "fillPlaceholder",
    .doc = "Puts `widget` in the place of the placeholder that stands for `key`, with its sizes; the\n"
           "        placeholder leaves the area.",
    .line = FillPlaceholder::def, .params = {{"self"}, {"key", "str"}, {"widget", kWidgetAnnotation}},
    .locals = {"placeholder", "parent", "sizes"}, .body = fillPlaceholder};

MethodInfo placeholdersMethod{
    .name = "placeholders",
    .doc = "The keys of the placeholders in the area, in the order of panes().",
    .line = Placeholders::def, .params = {{"self"}}, .returns = "list[str]", .body = placeholders};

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

MethodInfo findParentSplitterMethod{
    .name = "_findParentSplitter",
    .doc = "The QSplitter below `node` that holds `target`, found through the target's parents, and the\n"
           "        target's position in it: (splitter, index), or (None, None).",
    .line = FindParentSplitter::def, .params = {{"self"}, {"node"}, {"target"}},
    .returns = "tuple[QSplitter | None, int | None]", .body = findParentSplitter};

MethodInfo cleanupSplittersMethod{
    .name = "_cleanupSplitters", .doc = "Remove splitters that ended up with only one child (promote the child).",
    .line = CleanupSplitters::def, .params = {{"self"}, {"node"}}, .usesSuper = true, .body = cleanupSplitters};

MethodInfo collapseDueMethod{
    .name = "_collapseDue", .line = CollapseDue::def, .params = {{"area"}}, .body = collapseDue};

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

MethodInfo keyPressEventMethod{
    .name = "keyPressEvent",
    .doc = "The arrow keys move a splitter handle that has the focus (a line of the font a press, five with\n"
           "        Shift); Escape and Enter give the focus back to the current pane. Every other key goes on to\n"
           "        the base class.",
    .line = KeyPressEvent::def, .params = {{"self"}, {"event"}}, .usesSuper = true,
    .body = keyPressEvent};

MethodInfo undoMethod{
    .name = "undo",
    .doc = "Gives back the layout before the last operation (a split, take, move, swap, resize, equalize,\n"
           "        maximise, restore, or a drag of a splitter handle); a step whose panes were deleted since is\n"
           "        dropped. Answers whether a step was undone.",
    .line = Undo::def, .params = {{"self"}}, .returns = "bool", .body = undo};

MethodInfo redoMethod{
    .name = "redo", .doc = "Does again what undo undid last. Answers whether a step was redone.",
    .line = Redo::def, .params = {{"self"}}, .returns = "bool", .body = redo};

MethodInfo canUndoMethod{
    .name = "canUndo", .doc = "Whether there is a step to undo.", .line = CanUndo::def, .params = {{"self"}},
    .returns = "bool", .body = canUndo};

MethodInfo canRedoMethod{
    .name = "canRedo", .doc = "Whether there is a step to redo.", .line = CanRedo::def, .params = {{"self"}},
    .returns = "bool", .body = canRedo};

MethodInfo setUndoLimitMethod{
    .name = "setUndoLimit",
    .doc = "Keeps a history of at most `limit` steps to undo; 0 (the default) keeps none. actions() turns\n"
           "        a history of 100 steps on when there is none.",
    .line = SetUndoLimit::def, .params = {{"self"}, {"limit", "int"}}, .body = setUndoLimit};

MethodInfo undoLimitMethod{
    .name = "undoLimit", .doc = "The most steps kept to undo.", .line = UndoLimit::def, .params = {{"self"}},
    .returns = "int", .body = undoLimit};

MethodInfo actionsMethod{
    .name = "actions",
    .doc = "Ready QActions for the area's operations on the current pane, with their shortcuts (active while\n"
           "        the focus is in the area): split (with panes from `factory()`), move and focus towards each\n"
           "        side, swap with the neighbour, close, maximise, even out, undo, redo, and resize (the handle at\n"
           "        the pane's edge takes the focus: the arrow keys move it, Escape goes back). The same actions on\n"
           "        every call; a factory given replaces the one before, and while there is none the splits are\n"
           "        disabled.",
    .line = Actions::def, .params = {{"self"}, {"factory", "Callable[[], QWidget] | None", Default::None}},
    .returns = "list[QAction]", .body = actions};

MethodInfo runActionMethod{
    .name = "_runAction", .line = RunAction::def,
    .params = {{"area"}, {"name"}, {"checked", nullptr, Default::None}}, .body = runAction};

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
           "    An area whose panes were all deleted is empty until restoreState() gives it a layout.\n"
           "    A placeholder stands for a pane that the factory of a restore could not make yet: it is a\n"
           "    pane like the others (panes(), neighbour, the signals) until fillPlaceholder replaces it;\n"
           "    placeholdersChanged(list) carries the keys of those left.\n    ",
    .bases = {"PaneTree"},
    .line = TopLevel::classPaneArea,
    .attributes = {{"placeholdersChanged", TopLevel::placeholdersChanged, makeListSignal},
                   {"paneAdded", TopLevel::paneAdded, makePaneSignal},
                   {"paneRemoved", TopLevel::paneRemoved, makePaneSignal},
                   {"layoutChanged", TopLevel::layoutChanged, makeLayoutSignal},
                   {"currentPaneChanged", TopLevel::currentPaneChanged, makePaneSignal},
                   {"historyChanged", TopLevel::historyChanged, makeLayoutSignal}},
    .methods = {&initMethod, &panesMethod, &neighbourMethod, &saveStateMethod, &restoreStateMethod, &equalizeMethod,
                &setMaximizedMethod, &maximizedPaneMethod, &takeMethod, &insertSplitterMethod, &refreshMethod,
                &eventFilterMethod, &findParentSplitterMethod, &cleanupSplittersMethod, &collapseDueMethod,
                &childEventMethod, &movePaneMethod, &swapPanesMethod,
                &resizePaneMethod, &currentPaneMethod, &setSplitSizingMethod, &splitSizingMethod,
                &focusMovedMethod, &focusChangedMethod, &showEventMethod, &undoMethod, &redoMethod,
                &canUndoMethod, &canRedoMethod, &setUndoLimitMethod, &undoLimitMethod, &actionsMethod,
                &runActionMethod, &fillPlaceholderMethod, &placeholdersMethod, &keyPressEventMethod, &addTabMethod}};

void body(Exec& e) {
    e.at(TopLevel::importMelko);
    e.importFrom("Melko", {"QWidget", "QSplitter", "QEvent", "Qt", "Signal", "QtCore", "QtGui", "isValid", "QLabel"});
    e.at(TopLevel::importPanetree);
    e.importFrom("Orvex_Window.panetree", {"PaneTree"});
    e.at(TopLevel::importFunctools);
    e.importFrom("functools", {"partial"});
    e.at(TopLevel::importWeakref);
    e.importFrom("weakref", {"ref"});
    e.createClass(paneAreaClass);
    e.createClass(paneFrameClass);
}

const ModuleInfo info{
    .name = "panearea",
    .dottedName = "Orvex_Window.panearea",
    .sourcePath = "build/Orvex_Window/panearea.py",  // deliberately no file on disk: the source path of the build
    .classes = {&paneAreaClass, &paneFrameClass},
    .body = body,
    .widgetThreadOnly = true,
};

Module module{info};

}  // namespace

PyMODINIT_FUNC PyInit_panearea(void) { return module.init(); }
