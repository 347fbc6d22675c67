// The steps of PaneArea's methods: the source lines that their traceback
// entries carry, read by the method bodies as c.at(Take::lookup) and by the
// method table as the line of each `def`.
#pragma once

namespace area {

// Where each statement of a method stands in the module's source: the line
// that a traceback entry carries when the statement fails. `def` is the line
// of the `def` (argument binding errors). tests/support/source.py names the
// same steps, and a test checks that the two agree.
struct TopLevel {
    // These lines belong to the module and class bodies, so there is no `def` here. The values
    // from placeholdersChanged to historyChanged (21 to 26) fall between classPaneArea at 10 and
    // Init::def at 27. classPaneFrame, at 640, comes after the last PaneArea step,
    // AddTab::announce at 637.
    enum : int { importMelko = 4, importPanetree = 5, importFunctools = 6, importWeakref = 7, classPaneArea = 10,
        classPaneFrame = 640, placeholdersChanged = 21, paneAdded = 22, paneRemoved = 23, layoutChanged = 24, currentPaneChanged = 25, historyChanged = 26 };
};
struct Init {
    // The nine values run from 27 to 35 without a gap, and Panes::def follows at 36. A line added
    // to the source here therefore moves the values of every later step, in the structs below and
    // in classPaneFrame.
    enum : int { def = 27, frame = 28, super = 29, maximized = 30, hidden = 31, keptSizes = 32, collapseTimer = 33,
        knownPanes = 34, current = 35 };
};
struct Panes {
    enum : int { def = 36, walk = 41 };
};
struct Neighbour {
    enum : int { def = 43, direction = 52, walk = 62, hidden = 64, rect = 66, nearest = 71 };
};
struct SaveState {
    enum : int { def = 90, walk = 96, splitter = 104, orientation = 106, sizes = 108, key = 113, uniqueKey = 114,
        state = 119 };
};
struct RestoreState {
    // Values rise in source order, so a traceback line shows how far down the method a failure
    // lies: 152, 155 and 158 tell three factory steps apart, all of them above build at 178.
    enum : int { def = 122, validate = 131, areaKeys = 135, matchKeys = 143, noFactory = 152, factory = 155,
        factoryAnswer = 158, placeholder = 166, treeNow = 171, unmaximize = 174, build = 178, sizes = 186,
        leaveOut = 192, swap = 195, maximize = 202, current = 212, announce = 221 };
};
struct Equalize {
    enum : int { def = 224, which = 231, path = 234, unmaximize = 239, evenOut = 240, announce = 242 };
};
struct SetMaximized {
    // The early outcomes, restore, refuse and same (252, 255, 257), stand above unmaximize at 259,
    // so their lines cannot be confused with those of the later steps.
    enum : int { def = 245, which = 251, restore = 252, refuse = 255, same = 257, unmaximize = 259, path = 260,
        keepSizes = 265, hide = 267, remember = 274, announce = 277 };
};
struct MaximizedPane {
    enum : int { def = 279, answer = 282 };
};
struct Take {
    enum : int { def = 285, nested = 292, successor = 293, take = 295, announce = 297 };
};
struct InsertSplitter {
    enum : int { def = 300, edge = 302, nested = 305, inPlace = 307, insert = 308, distribute = 309,
        announce = 310 };
};
struct Refresh {
    enum : int { def = 313, refresh = 316, showRoot = 317, adopt = 318 };
};
struct EventFilter {
    // The enums are unscoped and convert to int without a cast, so the struct name is what keeps
    // equal step names apart. EventFilter::childRemoved is 337 but ChildEvent::childRemoved is
    // 356, and taking the wrong one still compiles.
    enum : int { def = 321, type = 328, deferredDelete = 330, quiet = 331, root = 333, take = 334, keepForQt = 335,
        childRemoved = 337, close = 338, base = 339 };
};
struct FindParentSplitter {
    // isBelowRoot in tree.cpp reaches this method by calling it on the area object, not by calling
    // lookUp directly.
    enum : int { def = 342, lookup = 346 };
};
struct CleanupSplitters {
    enum : int { def = 347, site = 349, all = 350 };
};
struct CollapseDue {
    enum : int { def = 351, collapse = 352 };
};
struct ChildEvent {
    enum : int { def = 354, childRemoved = 356, base = 358 };
};
struct MovePane {
    // As in each struct that has it, announce is the highest value, so its line lies below the
    // steps that take and place the pane.
    enum : int { def = 361, direction = 368, walk = 369, unmaximize = 372, neighbour = 373, take = 379, place = 380,
        announce = 382 };
};
struct SwapPanes {
    enum : int { def = 385, check = 388, unmaximize = 391, places = 393, exchange = 399, sizes = 401, announce = 404 };
};
struct ResizePane {
    // Both argument steps, 411 and 413, precede unmaximize at 416, which keeps a failure over an
    // argument distinct from one in the steps that follow.
    enum : int { def = 407, direction = 411, check = 413, unmaximize = 416, handle = 419, move = 425, announce = 431 };
};
struct CurrentPane {
    enum : int { def = 436, answer = 438 };
};
struct SetSplitSizing {
    enum : int { def = 442, check = 446, set = 449 };
};
struct SplitSizing {
    enum : int { def = 451, answer = 453 };
};
struct FocusMoved {
    enum : int { def = 454, areas = 456 };
};
struct FocusChanged {
    enum : int { def = 458, pane = 460, current = 461 };
};
struct ShowEvent {
    enum : int { def = 465, first = 468, base = 475 };
};
struct Undo {
    enum : int { def = 478, apply = 486 };
};
struct Redo {
    enum : int { def = 488, apply = 491 };
};
struct CanUndo {
    enum : int { def = 493, answer = 495 };
};
struct CanRedo {
    enum : int { def = 497, answer = 499 };
};
struct SetUndoLimit {
    // Separate lines for check and set let a traceback tell a failure in checking the value (504)
    // from one in storing it (507).
    enum : int { def = 501, check = 504, set = 507 };
};
struct UndoLimit {
    enum : int { def = 509, answer = 511 };
};
struct Actions {
    enum : int { def = 513, make = 520, factory = 540 };
};
struct RunAction {
    enum : int { def = 545, area = 548, act = 556 };
};
struct FillPlaceholder {
    enum : int { def = 560, find = 567, check = 571, unmaximize = 574, place = 576, announce = 584 };
};
struct Placeholders {
    enum : int { def = 588, answer = 591 };
};
struct KeyPressEvent {
    enum : int { def = 595, handle = 598, keys = 601, move = 610, base = 625 };
};
struct AddTab {
    enum : int { def = 627, check = 632, place = 634, announce = 637 };
};
struct PaneFrameInit {
    // From here on the steps lie beyond classPaneFrame at 640, so lines in this range belong to
    // the second class.
    enum : int { def = 645, super = 647, layout = 648, header = 650, buttons = 656, stack = 662 };
};
struct PaneFrameChildEvent {
    enum : int { def = 665, removed = 667, base = 669 };
};
struct PaneFrameMousePressEvent {
    enum : int { def = 671, header = 673, base = 677 };
};
struct PaneFrameMouseDoubleClickEvent {
    enum : int { def = 679, header = 681, base = 685 };
};
struct PaneFrameClicked {
    enum : int { def = 687, frame = 689, act = 692 };
};
struct PaneFrameRetitle {
    enum : int { def = 700, titles = 702 };
};
struct PaneFrameTabEvent {
    enum : int { def = 705, act = 707 };
};
struct PaneFrameEventFilter {
    // drag is on the line right after `def`, 716 after 715, so an error off by one would be read
    // as an argument binding failure.
    enum : int { def = 715, drag = 716, middle = 717, base = 722 };
};
struct PaneFrameMouseMoveEvent {
    enum : int { def = 725, drag = 727, base = 729 };
};
struct PaneFrameMouseReleaseEvent {
    enum : int { def = 731, drop = 733, base = 735 };
};
struct PaneFrameKeyPressEvent {
    enum : int { def = 737, cancel = 739, base = 741 };
};

}  // namespace area
