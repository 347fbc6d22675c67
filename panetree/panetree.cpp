// Orvex_Window.panetree: PaneTree, a widget holding a tree of splitters whose
// leaves are the application's widgets.
//
// Each method body follows its algorithm step by step; `c.at(Method::step)`
// names the source line that a traceback entry carries when the next step
// fails (the step tables below).
#include "../frame/function.hpp"
#include "../frame/runtime.hpp"
#include "names.hpp"

#include <tuple>

using namespace frame;

namespace {

// Where each statement of a method stands in the module's source: the line
// that a traceback entry carries when the statement fails. `def` is the line
// of the `def` (argument binding errors). tests/support/source.py names the
// same steps, and a test checks that the two agree.
struct TopLevel {
    enum : int { importMelko = 4, importTyping = 5, classPaneTree = 9 };
};
struct Init {
    enum : int { def = 19, checkRoot = 20, refuseRoot = 21, super = 22, setRoot = 24, layout = 25 };
};
struct SplitRight {
    enum : int { def = 31, insert = 32 };
};
struct SplitLeft {
    enum : int { def = 34, insert = 35 };
};
struct SplitDown {
    enum : int { def = 37, insert = 38 };
};
struct SplitUp {
    enum : int { def = 40, insert = 41 };
};
struct Take {
    enum : int { def = 43, isRoot = 45, lookup = 48, index = 53, sibling = 54, detachTarget = 57, count = 58,
        lookupGrandparent = 60, newRoot = 62, grandparentSizes = 64, promote = 65, detachSplitter = 66,
        restoreSizes = 67, cleanup = 68, refresh = 69, detachRootSplitter = 70 };
};
struct InsertSplitter {
    enum : int { def = 73, refuse = 74, lookup = 75, notInTree = 76, siblingParent = 77, takeSibling = 78,
        lookupAgain = 79, sizes = 81, hasEntry = 82, entry = 83, sum = 86, average = 87, newSplitter = 89,
        extent = 90, rootSplitter = 93, rootSiblingFirst = 94, rootTargetSecond = 95, rootTargetFirst = 97,
        rootSiblingSecond = 98, rootSetSizes = 102, setRoot = 104, rootRefresh = 105, insertSplitter = 113,
        detachTarget = 116, siblingFirst = 119, targetSecond = 120, targetFirst = 122, siblingSecond = 123,
        setSizesOneToOne = 128, half1 = 130, half2 = 131, half1Positive = 133, half1AtLeast1 = 134,
        half2Positive = 135, half2AtLeast1 = 136, setSizes = 137, parentHasEntry = 140, copyParentSizes = 141,
        putPixelSize = 144, setParentSizes = 145, refresh = 147 };
};
struct FindParentSplitter {
    enum : int { def = 151, isSplitter = 156, count = 157, widget = 158, descend = 161, notFound = 164 };
};
struct CleanupSplitters {
    enum : int { def = 166, isSplitter = 168, count = 170, widget = 171, truth = 172, descend = 173,
        listChildren = 176, oneChild = 177, only = 178, lookup = 179, newRoot = 181, reparentOnly = 182,
        promote = 183, detach = 184, restart = 186 };
};
struct Refresh {
    enum : int { def = 190, layout = 191, count = 192, takeAt = 193, addRoot = 194 };
};

Name n_init{"__init__"};
Name n_setLayout{"setLayout"};
Name n_layout{"layout"};
Name n_count{"count"};
Name n_takeAt{"takeAt"};
Name n_addWidget{"addWidget"};
Name n_widget{"widget"};
Name n_sizes{"sizes"};
Name n_setSizes{"setSizes"};
Name n_insertWidget{"insertWidget"};
Name n_setParent{"setParent"};
Name n_isAncestorOf{"isAncestorOf"};
Name n_window{"window"};
Name n_parentWidget{"parentWidget"};
Name n_isVisible{"isVisible"};
Name n_width{"width"};
Name n_height{"height"};
Name n_handleWidth{"handleWidth"};
Name n_Orientation{"Orientation"};
Name n_Horizontal{"Horizontal"};
Name n_Vertical{"Vertical"};
Name n_before{"before"};

Global QWidget{"QWidget"};
Global QSplitter{"QSplitter"};
Global QHBox{"QHBox"};
Global Qt{"Qt"};

Builtin super_{"super"};
Builtin sum_{"sum"};

Ref pair(PyObject* a, PyObject* b) { return check(PyTuple_Pack(2, a, b)); }
// Made once, at execution, and kept for the life of the process.
Constant zero{[] { return newInt(0); }};
Constant one{[] { return newInt(1); }};
Constant two{[] { return newInt(2); }};
Constant hundred{[] { return newInt(100); }};
Constant noParent{[] { return pair(Py_None, Py_None); }};  // one tuple for every miss
Constant beforeKw{[] { return check(PyTuple_Pack(1, n_before.get())); }};

Ref intList(PyObject* a, PyObject* b) {
    Ref list = check(PyList_New(2));
    PyList_SET_ITEM(list.get(), 0, Py_NewRef(a));
    PyList_SET_ITEM(list.get(), 1, Py_NewRef(b));
    return list;
}

// Whether `outer` is `inner` or one of its ancestors. Moving such a widget
// under `inner` would make a widget its own ancestor, and Qt loops forever
// on that parent cycle. Qt's isAncestorOf stops at the first window, so the
// walk goes on from the parent of each window (a dialog inside a main
// window, for instance).
bool containsWidget(PyObject* outer, PyObject* inner) {
    Ref w = Ref::borrow(inner);
    while (w.get() != Py_None) {
        if (truth(callMethod(outer, n_isAncestorOf, w))) return true;
        w = callMethod(callMethod(w, n_window), n_parentWidget);
    }
    return false;
}

// Whether `root`, a widget other than the PaneTree, is one of its ancestors:
// the layout would make it its own ancestor, and Qt loops forever on that
// parent cycle.
//
// The roots that the tree's own operations leave are inside the PaneTree
// already: the leaf or splitter that the layout holds, the splitter of a
// root split (made the PaneTree's child), a pane that `take` promotes out
// of a splitter the layout holds. For those, one call answers: a widget
// inside the PaneTree cannot also be above it, since Qt's parent links
// never form a cycle (every walk up them, Qt's own included, would not
// end). Any other root (a widget set by outside code) is asked the whole way
// up, windows included, so the refusal is exactly what the full walk alone
// would decide.
bool holdsPaneTree(PyObject* self, PyObject* root) {
    if (truth(callMethod(self, n_isAncestorOf, root))) return false;
    return containsWidget(root, self);
}

// [size // 2, size - size // 2], each at least 1: the odd pixel goes to the
// second pane. With a call, steps are reported at their own lines.
Ref halves(PyObject* size, Call* c = nullptr) {
    if (c) c->at(InsertSplitter::half1);
    Ref half1 = check(PyNumber_FloorDivide(size, two.get()));
    if (c) c->at(InsertSplitter::half2);
    Ref half2 = check(PyNumber_Subtract(size, half1));
    if (c) c->at(InsertSplitter::half1Positive);
    if (truth(check(PyObject_RichCompare(half1, zero.get(), Py_LE)))) {
        if (c) c->at(InsertSplitter::half1AtLeast1);
        half1 = Ref::borrow(one.get());
    }
    if (c) c->at(InsertSplitter::half2Positive);
    if (truth(check(PyObject_RichCompare(half2, zero.get(), Py_LE)))) {
        if (c) c->at(InsertSplitter::half2AtLeast1);
        half2 = Ref::borrow(one.get());
    }
    return intList(half1, half2);
}

// Once the tree is shown, what the two panes of a new splitter share: the
// target's extent along the splitter's axis, less the handle between them.
// Null before the tree is laid out. Halves of this fit the splitter exactly;
// anything else Qt takes as weights, after raising each pane to its minimum
// size, and the panes come out uneven.
Ref laidOutExtent(PyObject* self, PyObject* orientation, PyObject* target, PyObject* newSplitter) {
    if (!truth(callMethod(self, n_isVisible))) return Ref();
    bool vertical = check(PyObject_RichCompareBool(orientation, getAttr(getAttr(Qt.get(), n_Orientation), n_Vertical),
                                                   Py_EQ)) != 0;
    Ref full = callMethod(target, vertical ? n_height : n_width);
    Ref extent = check(PyNumber_Subtract(full, callMethod(newSplitter, n_handleWidth)));
    if (!truth(check(PyObject_RichCompare(extent, one.get(), Py_GT)))) return Ref();
    return extent;
}

// The pane that takes the place of `splitter` when its child at `index` is
// taken out: the other one of exactly two children. Null for any other
// splitter, which a take does not dissolve or leaves nothing in place of.
Ref paneBeside(PyObject* splitter, PyObject* index) {
    if (!check(PyObject_RichCompareBool(callMethod(splitter, n_count), two.get(), Py_EQ))) return Ref();
    bool atOne = check(PyObject_RichCompareBool(index, one.get(), Py_EQ)) != 0;
    Ref other = callMethod(splitter, n_widget, atOne ? zero.get() : one.get());
    return other.get() == Py_None ? Ref() : std::move(other);
}

// --- __init__ and _refresh -------------------------------------------------

const char* const kRootCycle = "The root must not be the PaneTree or contain it";

Ref init(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *root = a[1];
    c.at(Init::checkRoot);
    bool isWidget = isInstance(root, QWidget.get());
    c.at(Init::refuseRoot);
    if (!isWidget) raise(PyExc_TypeError, "Root must be `QWidget`");
    // The widget's own layout cannot hold the widget: Qt loops forever on
    // that parent cycle inside setLayout.
    if (root == self) raise(PyExc_ValueError, kRootCycle);
    c.at(Init::super);
    callSuper(c, super_, self, n_init, nullptr);
    c.at(Init::setRoot);
    setAttr(self, paneTree::root, root);
    c.at(Init::layout);
    Ref box = call(QHBox.get(), getAttr(self, paneTree::root));
    callMethod(self, n_setLayout, box);
    return none();
}

Ref refresh(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(Refresh::layout);
    Ref layout = callMethod(self, n_layout);
    for (;;) {
        c.at(Refresh::count);
        if (!truth(callMethod(layout, n_count))) break;
        c.at(Refresh::takeAt);
        callMethod(layout, n_takeAt, zero.get());
    }
    c.at(Refresh::addRoot);
    Ref root = getAttr(self, paneTree::root);
    if (root.get() == self || (isInstance(root, QWidget.get()) && holdsPaneTree(self, root)))
        raise(PyExc_ValueError, kRootCycle);
    callMethod(layout, n_addWidget, root);
    return none();
}

// --- the four splits ---------------------------------------------------------

template <class Steps, Name& Direction, bool Before>
Ref split(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *target = a[1], *sibling = a[2];
    c.at(Steps::insert);
    Ref orientation = getAttr(getAttr(Qt.get(), n_Orientation), Direction);
    callMethodKw(self, paneTree::insertSplitter, beforeKw.get(), orientation, target, sibling,
                 Before ? Py_True : Py_False);
    return none();
}

// --- _insertSplitter ---------------------------------------------------------

Ref insertSplitter(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *orientation = a[1], *target = a[2], *sibling = a[3];
    const bool before = a[4] == Py_True;  // reduced to a bool while binding
    Ref movedTarget;  // owns the target when a move replaced it

    c.at(InsertSplitter::refuse);
    // Everything that can be refused is refused here, before the tree is
    // touched: Qt's splitters crash on a None child, and the binding would
    // refuse any other non-widget only half-way through the split.
    if (target == Py_None || sibling == Py_None) raise(PyExc_TypeError, "Target and sibling must not be None");
    if (!isInstance(target, QWidget.get()) || !isInstance(sibling, QWidget.get()))
        raise(PyExc_TypeError, "Target and sibling must be `QWidget`");
    if (sibling == target || containsWidget(sibling, target))
        raise(PyExc_ValueError, "Sibling must not be the target or contain it");

    c.at(InsertSplitter::lookup);
    Ref root = getAttr(self, paneTree::root);
    auto [parentSplitter, index] = unpackPair(callMethod(self, paneTree::findParentSplitter, root, target));

    // Only the root may lack a parent splitter; anything else is not ours to split.
    auto refuseOutsider = [&] {
        if (parentSplitter.get() == Py_None && target != root.get())
            raise(PyExc_ValueError, "Target is not in this PaneTree");
    };
    c.at(InsertSplitter::notInTree);
    refuseOutsider();

    // A sibling that is already a pane of this tree moves: it leaves its old
    // place as `take` leaves it (no one-child splitter stays behind), and the
    // target is looked up again in the tree that is left. Only a sibling that
    // sits in a splitter can be a pane; a new widget costs no search.
    c.at(InsertSplitter::siblingParent);
    if (isInstance(callMethod(sibling, n_parentWidget), QSplitter.get())) {
        auto [sibParent, sibIndex] =
            unpackPair(callMethod(self, paneTree::findParentSplitter, getAttr(self, paneTree::root), sibling));
        if (sibParent.get() != Py_None) {
            Ref standIn = sibParent.get() == target ? paneBeside(sibParent, sibIndex) : Ref();
            c.at(InsertSplitter::takeSibling);
            callMethod(self, paneTree::take, sibling);
            if (standIn) {
                movedTarget = std::move(standIn);
                target = movedTarget.get();
            }
            c.at(InsertSplitter::lookupAgain);
            root = getAttr(self, paneTree::root);
            std::tie(parentSplitter, index) = unpackPair(callMethod(self, paneTree::findParentSplitter, root, target));
            refuseOutsider();
        }
    }

    Ref parentSizes = none();
    Ref targetPixelSize = none();
    if (parentSplitter.get() != Py_None) {
        c.at(InsertSplitter::sizes);
        parentSizes = callMethod(parentSplitter, n_sizes);
        c.at(InsertSplitter::hasEntry);
        bool hasEntry = index.get() != Py_None &&
                        truth(check(PyObject_RichCompare(index, newInt(check(PyObject_Length(parentSizes))), Py_LT)));
        if (hasEntry) {
            c.at(InsertSplitter::entry);
            targetPixelSize = check(PyObject_GetItem(parentSizes, index));
        } else {
            c.at(InsertSplitter::sum);
            Ref s = truth(parentSizes) ? call(sum_.get(), parentSizes) : Ref::borrow(zero.get());
            c.at(InsertSplitter::average);
            if (truth(parentSizes)) {
                Py_ssize_t length = check(PyObject_Length(parentSizes));
                Ref quotient = check(PyNumber_TrueDivide(s, newInt(length > 1 ? length : 1)));
                targetPixelSize = check(PyNumber_Long(quotient));
            } else {
                targetPixelSize = Ref::borrow(hundred.get());
            }
        }
    }

    c.at(InsertSplitter::newSplitter);
    // QSplitter(widget) would take the widget as the new splitter's parent,
    // and the target could end up inside itself.
    if (isInstance(orientation, QWidget.get())) raise(PyExc_TypeError, "Orientation must not be a widget");
    Ref newSplitter = call(QSplitter.get(), orientation);

    // Measured before anything moves: a widget added to a splitter that is
    // not laid out yet is resized to that splitter's default size at once.
    c.at(InsertSplitter::extent);
    Ref extent = laidOutExtent(self, orientation, target, newSplitter);

    if (parentSplitter.get() == Py_None) {
        // The new root splitter is the PaneTree's child from the start: the
        // refresh then finds it inside the tree with one call, and a failure
        // half-way leaves it, and the panes already in it, with the tree
        // rather than with no owner. Nothing may hold the PaneTree then. A
        // target inside the tree cannot, and a sibling that did would hold
        // the target as well, refused above; a target outside the tree (the
        // root taken out by other code) is asked the whole way up, with the
        // sibling.
        c.at(InsertSplitter::rootSplitter);
        if (target == self || (!truth(callMethod(self, n_isAncestorOf, target)) &&
                               (containsWidget(target, self) || containsWidget(sibling, self))))
            raise(PyExc_ValueError, kRootCycle);
        callMethod(newSplitter, n_setParent, self);
        if (before) {
            c.at(InsertSplitter::rootSiblingFirst);
            callMethod(newSplitter, n_addWidget, sibling);
            c.at(InsertSplitter::rootTargetSecond);
            callMethod(newSplitter, n_addWidget, target);
        } else {
            c.at(InsertSplitter::rootTargetFirst);
            callMethod(newSplitter, n_addWidget, target);
            c.at(InsertSplitter::rootSiblingSecond);
            callMethod(newSplitter, n_addWidget, sibling);
        }
        // [1, 1] only while nothing is laid out.
        Ref sizes = extent ? halves(extent) : intList(one.get(), one.get());
        c.at(InsertSplitter::rootSetSizes);
        callMethod(newSplitter, n_setSizes, sizes);
        c.at(InsertSplitter::setRoot);
        setAttr(self, paneTree::root, newSplitter);
        c.at(InsertSplitter::rootRefresh);
        callMethod(self, paneTree::refresh);
        return none();
    }

    c.at(InsertSplitter::insertSplitter);
    callMethod(parentSplitter, n_insertWidget, index, newSplitter);
    c.at(InsertSplitter::detachTarget);
    callMethod(target, n_setParent, Py_None);
    if (before) {
        c.at(InsertSplitter::siblingFirst);
        callMethod(newSplitter, n_addWidget, sibling);
        c.at(InsertSplitter::targetSecond);
        callMethod(newSplitter, n_addWidget, target);
    } else {
        c.at(InsertSplitter::targetFirst);
        callMethod(newSplitter, n_addWidget, target);
        c.at(InsertSplitter::siblingSecond);
        callMethod(newSplitter, n_addWidget, sibling);
    }

    // Halves of the target's pixel size fit the new splitter only along the
    // parent's own axis; once the tree is shown, the real extent fits both.
    if (extent) {
        c.at(InsertSplitter::setSizes);
        callMethod(newSplitter, n_setSizes, halves(extent));
    } else if (targetPixelSize.get() == Py_None) {
        c.at(InsertSplitter::setSizesOneToOne);
        callMethod(newSplitter, n_setSizes, intList(one.get(), one.get()));
    } else {
        Ref sizes = halves(targetPixelSize, &c);
        c.at(InsertSplitter::setSizes);
        callMethod(newSplitter, n_setSizes, sizes);
    }

    c.at(InsertSplitter::parentHasEntry);
    if (parentSizes.get() != Py_None &&
        truth(check(PyObject_RichCompare(index, newInt(check(PyObject_Length(parentSizes))), Py_LT)))) {
        c.at(InsertSplitter::copyParentSizes);
        Ref newParentSizes = check(PySequence_List(parentSizes));
        c.at(InsertSplitter::putPixelSize);
        check(PyObject_SetItem(newParentSizes, index, targetPixelSize));
        c.at(InsertSplitter::setParentSizes);
        callMethod(parentSplitter, n_setSizes, newParentSizes);
    }
    c.at(InsertSplitter::refresh);
    callMethod(self, paneTree::refresh);
    return none();
}

// --- _findParentSplitter -----------------------------------------------------

Ref findParentSplitter(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *node = a[1], *target = a[2];
    c.at(FindParentSplitter::isSplitter);
    if (!isInstance(node, QSplitter.get())) return Ref::borrow(noParent.get());
    c.at(FindParentSplitter::count);
    Py_ssize_t count = rangeLength(callMethod(node, n_count));
    for (Py_ssize_t position = 0; position < count; ++position) {
        Ref i = newInt(position);
        c.at(FindParentSplitter::widget);
        Ref w = callMethod(node, n_widget, i);
        if (w.get() == target) return pair(node, i);
        c.at(FindParentSplitter::descend);
        auto [resParent, resIndex] = unpackPair(callMethod(self, paneTree::findParentSplitter, w, target));
        if (resParent.get() != Py_None) return pair(resParent, resIndex);
    }
    c.at(FindParentSplitter::notFound);
    return Ref::borrow(noParent.get());
}

// --- take --------------------------------------------------------------------

Ref take(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *target = a[1];
    c.at(Take::isRoot);
    if (target == getAttr(self, paneTree::root).get()) return none();
    c.at(Take::lookup);
    auto [parentSplitter, index] =
        unpackPair(callMethod(self, paneTree::findParentSplitter, getAttr(self, paneTree::root), target));
    if (parentSplitter.get() == Py_None) return none();
    c.at(Take::index);
    bool atOne = check(PyObject_RichCompareBool(index, one.get(), Py_EQ)) != 0;
    PyObject* sibIndex = atOne ? zero.get() : one.get();
    c.at(Take::sibling);
    Ref sibling = callMethod(parentSplitter, n_widget, sibIndex);
    c.at(Take::detachTarget);
    callMethod(target, n_setParent, Py_None);

    // A splitter that still holds several panes (children added to it by
    // other code) stays: dissolving it would take them out of view with it.
    c.at(Take::count);
    const bool dissolve = !truth(check(PyObject_RichCompare(callMethod(parentSplitter, n_count), one.get(), Py_GT)));

    // A splitter that held the target alone has no sibling to promote.
    const bool hasSibling = sibling.get() != Py_None;
    bool rootDissolved = false;
    if (dissolve) {
        c.at(Take::lookupGrandparent);
        auto [grandParent, gpIndex] =
            unpackPair(callMethod(self, paneTree::findParentSplitter, getAttr(self, paneTree::root), parentSplitter));
        if (grandParent.get() == Py_None) {
            c.at(Take::newRoot);
            if (hasSibling) setAttr(self, paneTree::root, sibling);
            rootDissolved = true;
        } else {
            // The sibling takes over the splitter's share of the space, shown or not.
            c.at(Take::grandparentSizes);
            Ref gpSizes = callMethod(grandParent, n_sizes);
            c.at(Take::promote);
            if (hasSibling) callMethod(grandParent, n_insertWidget, gpIndex, sibling);
            c.at(Take::detachSplitter);
            callMethod(parentSplitter, n_setParent, Py_None);
            c.at(Take::restoreSizes);
            callMethod(grandParent, n_setSizes, gpSizes);
        }
    }
    c.at(Take::cleanup);
    callMethod(self, paneTree::cleanupSplitters, getAttr(self, paneTree::root));
    c.at(Take::refresh);
    callMethod(self, paneTree::refresh);

    // The dissolved root splitter is outside the layout now. Detach it once
    // the refresh has moved the sibling out; one that still holds a widget
    // stays a child of the PaneTree, since letting it go would destroy that
    // widget with it.
    if (rootDissolved && hasSibling) {
        c.at(Take::detachRootSplitter);
        if (!truth(callMethod(parentSplitter, n_count))) callMethod(parentSplitter, n_setParent, Py_None);
    }
    return none();
}

// --- _cleanupSplitters -------------------------------------------------------

Ref cleanupSplitters(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *node = a[1];
    c.at(CleanupSplitters::isSplitter);
    if (!isInstance(node, QSplitter.get())) return none();
    c.at(CleanupSplitters::count);
    Py_ssize_t count = rangeLength(callMethod(node, n_count));
    for (Py_ssize_t position = 0; position < count; ++position) {
        Ref i = newInt(position);
        c.at(CleanupSplitters::widget);
        Ref w = callMethod(node, n_widget, i);
        c.at(CleanupSplitters::truth);
        if (truth(w)) {
            c.at(CleanupSplitters::descend);
            callMethod(self, paneTree::cleanupSplitters, w);
        }
    }
    c.at(CleanupSplitters::listChildren);
    Ref children = check(PyList_New(0));
    Py_ssize_t fresh = rangeLength(callMethod(node, n_count));
    for (Py_ssize_t position = 0; position < fresh; ++position) {
        Ref i = newInt(position);
        // Asked twice on purpose: the test and the kept child are two calls.
        if (callMethod(node, n_widget, i).get() != Py_None)
            check(PyList_Append(children, callMethod(node, n_widget, i)));
    }
    c.at(CleanupSplitters::oneChild);
    if (PyList_GET_SIZE(children.get()) != 1) return none();
    c.at(CleanupSplitters::only);
    Ref only = Ref::borrow(PyList_GET_ITEM(children.get(), 0));
    // A splitter whose second answer for a position was None has nothing to
    // promote; Qt would crash on inserting None.
    if (only.get() == Py_None) return none();
    c.at(CleanupSplitters::lookup);
    auto [parent, idx] = unpackPair(callMethod(self, paneTree::findParentSplitter, getAttr(self, paneTree::root), node));
    if (parent.get() == Py_None) {
        c.at(CleanupSplitters::newRoot);
        setAttr(self, paneTree::root, only);
        // Out of the splitter before it is let go, which would destroy it
        // with everything inside; the caller's refresh shows the new root.
        c.at(CleanupSplitters::reparentOnly);
        callMethod(only, n_setParent, self);
    } else {
        c.at(CleanupSplitters::promote);
        callMethod(parent, n_insertWidget, idx, only);
    }
    c.at(CleanupSplitters::detach);
    callMethod(node, n_setParent, Py_None);
    c.at(CleanupSplitters::restart);
    callMethod(self, paneTree::cleanupSplitters, getAttr(self, paneTree::root));
    return none();
}

// --- the class -----------------------------------------------------------------

const char* const kWidgetAnnotation = "QWidget";

MethodInfo initMethod{
    .name = "__init__", .line = Init::def, .params = {{"self"}, {"root", kWidgetAnnotation}}, .usesSuper = true, .body = init};

#define SPLIT_METHOD(var, pyname, steps, direction, before)                                        \
    MethodInfo var{.name = pyname,                                                                  \
                   .line = steps::def,                                                              \
                   .params = {{"self"}, {"target", kWidgetAnnotation}, {"sibling", kWidgetAnnotation}}, \
                   .body = split<steps, direction, before>};
SPLIT_METHOD(splitRightMethod, "splitRight", SplitRight, n_Horizontal, false)
SPLIT_METHOD(splitLeftMethod, "splitLeft", SplitLeft, n_Horizontal, true)
SPLIT_METHOD(splitDownMethod, "splitDown", SplitDown, n_Vertical, false)
SPLIT_METHOD(splitUpMethod, "splitUp", SplitUp, n_Vertical, true)
#undef SPLIT_METHOD

MethodInfo takeMethod{
    .name = "take", .doc = "Remove a widget and simplify layout.", .line = Take::def,
    .params = {{"self"}, {"target", kWidgetAnnotation}},
    .locals = {"parentSplitter", "index", "sibIndex", "sibling", "grandParent", "gpIndex"}, .body = take};

MethodInfo insertSplitterMethod{
    .name = "_insertSplitter", .line = InsertSplitter::def,
    .params = {{"self"}, {"orientation", "Qt.Orientation"}, {"target", kWidgetAnnotation},
               {"sibling", kWidgetAnnotation}, {"before", "bool"}},
    .locals = {"parentSplitter", "index", "parentSizes", "targetPixelSize", "s", "newSplitter", "half1", "half2",
               "new_parent_sizes"},
    .body = insertSplitter};

MethodInfo findParentSplitterMethod{
    .name = "_findParentSplitter",
    .doc = "\n        Traverse node (which may be root QSplitter or QWidget) and find the QSplitter\n"
           "        that has `target` as a direct child. Returns (parent_splitter, index) or (None, None).\n        ",
    .line = FindParentSplitter::def, .params = {{"self"}, {"node"}, {"target"}}, .locals = {"i", "w", "res_parent", "res_index"},
    .returns = "Tuple[Optional[QSplitter], Optional[int]]", .body = findParentSplitter};

MethodInfo cleanupSplittersMethod{
    .name = "_cleanupSplitters", .doc = "Remove splitters that ended up with only one child (promote the child).",
    // "i" twice on purpose: the second is the loop name of the list building.
    .line = CleanupSplitters::def, .params = {{"self"}, {"node"}}, .locals = {"i", "w", "children", "only", "parent", "idx", "i"},
    .body = cleanupSplitters};

MethodInfo refreshMethod{.name = "_refresh", .line = Refresh::def, .params = {{"self"}}, .locals = {"layout"}, .body = refresh};

ClassInfo paneTreeClass{
    .name = "PaneTree",
    .doc = "\n    Maintain a dynamic splitter-tree layout for QWidget leaves.\n"
           "    Supports:\n"
           "        \u2714 Split Left / Right / Up / Down (\u5728\u4efb\u610f leaf \u4e0a)\n"
           "        \u2714 \u63d2\u5165\u65f6\u6309 1:1 \u5206\u914d\u65b0 splitter \u5185\u4e24\u4fa7\u5927\u5c0f\uff08\u50cf\u7d20\u7ea7\uff09\n"
           "        \u2714 \u81ea\u52a8\u6e05\u7406\u5355\u5b50\u8282\u70b9\u7684 splitters\n"
           "        \u2714 UI \u5237\u65b0\n"
           "    ",
    .bases = {"QWidget"},
    .line = TopLevel::classPaneTree,
    .methods = {&initMethod, &splitRightMethod, &splitLeftMethod, &splitDownMethod, &splitUpMethod, &takeMethod,
                &insertSplitterMethod, &findParentSplitterMethod, &cleanupSplittersMethod, &refreshMethod}};

void body(Exec& e) {
    e.at(TopLevel::importMelko);
    e.importFrom("Melko", {"QWidget", "QSplitter", "QHBox", "Qt"});
    e.at(TopLevel::importTyping);
    e.importFrom("typing", {"Tuple", "Optional"});
    e.createClass(paneTreeClass);
}

const ModuleInfo info{
    .name = "panetree",
    .dottedName = "Orvex_Window.panetree",
    .sourcePath = "build/Orvex_Window/panetree.py",  // deliberately no file on disk: the source path of the build
    .classes = {&paneTreeClass},
    .body = body,
    .widgetThreadOnly = true,
};

Module module{info};

}  // namespace

PyMODINIT_FUNC PyInit_panetree(void) { return module.init(); }
