"""Where the statements of the compiled modules stand in their source: the
lines that traceback entries carry.

This is the tests' one table of source lines, written from the modules'
description and kept independent of the C++ (which carries the same numbers
in its method tables and its ``c.at(line)`` calls): every test that expects
an entry names the statement and takes its line from here. A method's
``def`` line is the line of binding errors; a module's own lines are those
of the statements of its body (the "init" entries).
"""

LINES = {
    # module bodies
    "panetree": {"import Melko": 4, "import typing": 5, "class PaneTree": 9},
    "infoline": {"import psutil": 4, "import typing": 5, "import Orvex": 6, "import Melko": 7,
                 "class InfolineItem": 10, "class TimeInfolineItem": 26, "class MemoryStatus": 52},
    # PaneTree
    "PaneTree.__init__": {"def": 19, "check root": 20, "refuse root": 21, "super": 22, "set root": 24,
                          "layout": 25},
    "PaneTree.splitRight": {"def": 31, "insert": 32},
    "PaneTree.splitLeft": {"def": 34, "insert": 35},
    "PaneTree.splitDown": {"def": 37, "insert": 38},
    "PaneTree.splitUp": {"def": 40, "insert": 41},
    "PaneTree.take": {
        "def": 43, "is root": 45, "lookup": 48, "index": 53, "sibling": 54, "detach target": 57,
        "count": 58, "lookup grandparent": 60, "new root": 62, "grandparent sizes": 64, "promote": 65,
        "detach splitter": 66, "restore sizes": 67, "cleanup": 68, "refresh": 69, "detach root splitter": 70,
    },
    "PaneTree._insertSplitter": {
        "def": 73, "refuse": 74, "lookup": 75, "not in tree": 76, "sibling parent": 77, "take sibling": 78,
        "lookup again": 79, "sizes": 81, "has entry": 82, "entry": 83, "sum": 86, "average": 87,
        "new splitter": 89, "extent": 90,
        # the root case: the new splitter the tree's child, then sibling first (before) or target first
        "root splitter": 93, "root sibling first": 94, "root target second": 95, "root target first": 97, "root sibling second": 98,
        "root set sizes": 102, "set root": 104, "root refresh": 105,
        # a nested target
        "insert splitter": 113, "detach target": 116,
        "sibling first": 119, "target second": 120, "target first": 122, "sibling second": 123,
        "set sizes one to one": 128, "half1": 130, "half2": 131, "half1 positive": 133, "half1 at least 1": 134,
        "half2 positive": 135, "half2 at least 1": 136, "set sizes": 137,
        "parent has entry": 140, "copy parent sizes": 141, "put pixel size": 144, "set parent sizes": 145,
        "refresh": 147,
    },
    "PaneTree._findParentSplitter": {"def": 151, "is splitter": 156, "count": 157, "widget": 158,
                                     "descend": 161, "not found": 164},
    "PaneTree._cleanupSplitters": {
        "def": 166, "is splitter": 168, "count": 170, "widget": 171, "truth": 172, "descend": 173,
        "list children": 176, "one child": 177, "only": 178, "lookup": 179, "new root": 181,
        "reparent only": 182, "promote": 183, "detach": 184, "restart": 186,
    },
    "PaneTree._refresh": {"def": 190, "layout": 191, "count": 192, "takeAt": 193, "add root": 194},
    # PaneArea
    "panearea": {"import Melko": 4, "import panetree": 5, "import functools": 6, "import weakref": 7,
                 "class PaneArea": 10, "placeholdersChanged": 21, "paneAdded": 22, "paneRemoved": 23,
                 "layoutChanged": 24, "currentPaneChanged": 25, "historyChanged": 26, "class PaneFrame": 640},
    "PaneArea.__init__": {"def": 27, "frame": 28, "super": 29, "maximized": 30, "hidden": 31, "kept sizes": 32,
                          "collapse timer": 33, "known panes": 34, "current": 35},
    "PaneArea.panes": {"def": 36, "walk": 41},
    "PaneArea.neighbour": {"def": 43, "direction": 52, "walk": 62, "hidden": 64, "rect": 66, "nearest": 71},
    "PaneArea.saveState": {"def": 90, "walk": 96, "splitter": 104, "orientation": 106, "sizes": 108, "key": 113,
                           "unique key": 114, "state": 119},
    "PaneArea.restoreState": {
        "def": 122, "validate": 131, "area keys": 135, "match keys": 143, "no factory": 152, "factory": 155,
        "factory answer": 158, "placeholder": 166, "tree now": 171, "unmaximize": 174, "build": 178, "sizes": 186,
        "leave out": 192, "swap": 195, "maximize": 202, "current": 212, "announce": 221,
    },
    "PaneArea.equalize": {"def": 224, "which": 231, "path": 234, "unmaximize": 239, "even out": 240,
                          "announce": 242},
    "PaneArea.setMaximized": {"def": 245, "which": 251, "restore": 252, "refuse": 255, "same": 257,
                              "unmaximize": 259, "path": 260, "keep sizes": 265, "hide": 267, "remember": 274,
                              "announce": 277},
    "PaneArea.maximizedPane": {"def": 279, "answer": 282},
    "PaneArea.take": {"def": 285, "nested": 292, "successor": 293, "take": 295, "announce": 297},
    "PaneArea._insertSplitter": {"def": 300, "edge": 302, "nested": 305, "in place": 307, "insert": 308,
                                 "distribute": 309, "announce": 310},
    "PaneArea._refresh": {"def": 313, "refresh": 316, "show root": 317, "adopt": 318},
    "PaneArea.eventFilter": {"def": 321, "type": 328, "deferred delete": 330, "quiet": 331, "root": 333,
                             "take": 334, "keep for qt": 335, "child removed": 337, "close": 338,
                             "base": 339},
    "PaneArea._findParentSplitter": {"def": 342, "lookup": 346},
    "PaneArea._cleanupSplitters": {"def": 347, "site": 349, "all": 350},
    "PaneArea._collapseDue": {"def": 351, "collapse": 352},
    "PaneArea.childEvent": {"def": 354, "child removed": 356, "base": 358},
    "PaneArea.movePane": {"def": 361, "direction": 368, "walk": 369, "unmaximize": 372, "neighbour": 373,
                          "take": 379, "place": 380, "announce": 382},
    "PaneArea.swapPanes": {"def": 385, "check": 388, "unmaximize": 391, "places": 393, "exchange": 399,
                           "sizes": 401, "announce": 404},
    "PaneArea.resizePane": {"def": 407, "direction": 411, "check": 413, "unmaximize": 416, "handle": 419,
                            "move": 425, "announce": 431},
    "PaneArea.currentPane": {"def": 436, "answer": 438},
    "PaneArea.setSplitSizing": {"def": 442, "check": 446, "set": 449},
    "PaneArea.splitSizing": {"def": 451, "answer": 453},
    "PaneArea._focusMoved": {"def": 454, "areas": 456},
    "PaneArea._focusChanged": {"def": 458, "pane": 460, "current": 461},
    "PaneArea.showEvent": {"def": 465, "first": 468, "base": 475},
    "PaneArea.undo": {"def": 478, "apply": 486},
    "PaneArea.redo": {"def": 488, "apply": 491},
    "PaneArea.canUndo": {"def": 493, "answer": 495},
    "PaneArea.canRedo": {"def": 497, "answer": 499},
    "PaneArea.setUndoLimit": {"def": 501, "check": 504, "set": 507},
    "PaneArea.undoLimit": {"def": 509, "answer": 511},
    "PaneArea.actions": {"def": 513, "make": 520, "factory": 540},
    "PaneArea._runAction": {"def": 545, "area": 548, "act": 556},
    "PaneArea.fillPlaceholder": {"def": 560, "find": 567, "check": 571, "unmaximize": 574, "place": 576,
                                 "announce": 584},
    "PaneArea.placeholders": {"def": 588, "answer": 591},
    "PaneArea.keyPressEvent": {"def": 595, "handle": 598, "keys": 601, "move": 610, "base": 625},
    "PaneArea.addTab": {"def": 627, "check": 632, "place": 634, "announce": 637},
    # the frame around a pane
    "PaneFrame.__init__": {"def": 645, "super": 647, "layout": 648, "header": 650, "buttons": 656, "stack": 662},
    "PaneFrame.childEvent": {"def": 665, "removed": 667, "base": 669},
    "PaneFrame.mousePressEvent": {"def": 671, "header": 673, "base": 677},
    "PaneFrame.mouseDoubleClickEvent": {"def": 679, "header": 681, "base": 685},
    "PaneFrame._clicked": {"def": 687, "frame": 689, "act": 692},
    "PaneFrame._retitle": {"def": 700, "titles": 702},
    "PaneFrame._tabEvent": {"def": 705, "act": 707},
    "PaneFrame.eventFilter": {"def": 715, "drag": 716, "middle": 717, "base": 722},
    "PaneFrame.mouseMoveEvent": {"def": 725, "drag": 727, "base": 729},
    "PaneFrame.mouseReleaseEvent": {"def": 731, "drop": 733, "base": 735},
    "PaneFrame.keyPressEvent": {"def": 737, "cancel": 739, "base": 741},
    # the status items
    "InfolineItem.__init__": {"def": 17, "base": 23},
    "TimeInfolineItem.__init__": {"def": 31, "base": 37, "set interval": 38, "start timer": 39,
                                  "first tick": 40},
    "TimeInfolineItem.setInterval": {"def": 42, "set interval": 46, "has timer": 47, "kill timer": 48,
                                     "start timer": 49},
    "MemoryStatus.__init__": {"def": 55, "super": 56, "tool tip": 57},
    "MemoryStatus.timerEvent": {"def": 59, "rss": 60, "format": 61, "set text": 62},
}


def line(where, step="def"):
    """The line of ``step`` in ``where``: "Class.method" (its ``def`` line
    unless a step is named) or a module's short name (its body)."""
    return LINES[where][step]


def lines(where):
    """Every line that an entry of ``where`` may carry."""
    return frozenset(LINES[where].values())
