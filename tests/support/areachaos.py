"""A PaneArea in a shown window, driven the way an application drives it:
several random operations in each event-loop turn, panes deleted by
``deleteLater``, by ``close()`` with ``WA_DeleteOnClose`` and outright, and
no Python reference kept to any pane between operations (the panes are
found by name when an operation needs one).

Run in a process of its own (``python -c "from support import areachaos;
areachaos.main()" SEED TURNS``), so that a crash fails only the test that
started it. After every turn it checks what a person would see and exits
with a message on the first difference:

* the area's panes are exactly the panes the model says are there, alive,
  visible and of some size (all but the maximised one hidden while a pane
  is maximised);
* no window appeared beside the main window;
* no splitter of the tree holds fewer than two widgets, and no splitter of
  the area stands outside the tree;
* the signals agree with the change: every pane in the area was announced
  by paneAdded, and the panes added less the panes removed are the panes
  there;
* every frame of the area stands in the tree and holds a pane, each pane
  in one frame, and the saved state names exactly the panes there.

Besides the methods, it drives the chrome: tabs, the title bars' buttons,
tab reorders and drags of title bars and tabs (QTest presses, moves and
releases, sent to the widget that holds the mouse, as Qt's grab does) onto
random places and zones, some cancelled with Escape.

It never asks a layout for its items (``itemAt``): PySide6 would keep the
item's wrapper after Qt deletes the item, and take a later object at that
address for it (see ``support.realqt.layout_widgets``).
"""

import os
import random
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

import Melko  # noqa: E402
from Melko import QSplitter, Qt, QtCore, QtWidgets  # noqa: E402
from support.statecorpus import keys_of  # noqa: E402

DIRECTIONS = ("splitRight", "splitLeft", "splitDown", "splitUp")
OPERATIONS = ["split", "split", "split", "move", "take", "deleteLater", "close", "delete", "maximize",
              "restore", "equalize", "take and add back", "move", "swap", "undo", "undo", "redo", "drag", "resize",
              "tab", "tab", "tab a pane", "drop", "drop", "drop", "close button", "tab close", "tab reorder"]


# Operations left out (a comma-separated list in CHAOS_SKIP), to narrow down
# a failure to the operations that bring it; CHAOS_TRACE=1 prints each
# operation to stderr as it runs, so that a crash shows what came before it.
TRACE = os.environ.get("CHAOS_TRACE") == "1"
SKIP = set(filter(None, os.environ.get("CHAOS_SKIP", "").split(",")))


def qtest():
    if Melko.QT_API == "pyqt6":
        from PyQt6.QtTest import QTest
    else:
        from PySide6.QtTest import QTest
    return QTest


class Failed(AssertionError):
    pass


def expect(condition, message):
    if not condition:
        raise Failed(message)


class Chaos:
    def __init__(self, seed):
        from Orvex_Window.panearea import PaneArea

        self.rng = random.Random(seed)
        self.app = QtWidgets.QApplication.instance() or QtWidgets.QApplication([])
        self.serial = 0
        self.window = QtWidgets.QMainWindow()
        self.area = PaneArea(self.make())
        self.area.setUndoLimit(50)
        self.window.setCentralWidget(self.area)
        self.window.resize(1400, 1000)
        self.window.show()
        self.model = set(self.names())  # the names of the panes that are there
        # Names of the panes ever announced; announcements counted.
        self.announced, self.nAdded, self.nRemoved = set(self.model), len(self.model), 0
        self.area.paneAdded.connect(self.onAdded)
        self.area.paneRemoved.connect(self.onRemoved)
        self.log = []
        self.settle()

    def onAdded(self, pane):
        self.announced.add(pane.objectName())
        self.nAdded += 1

    def onRemoved(self, pane):
        # None stands for a pane deleted outright, under both bindings.
        expect(pane is None or Melko.isValid(pane), "paneRemoved carried a deleted pane")
        self.nRemoved += 1

    def make(self, key=None):
        if key is None:
            self.serial += 1
            key = "P%d" % self.serial
        w = QtWidgets.QLabel(key)
        w.setObjectName(key)
        w.setMinimumSize(4, 4)
        return w

    def names(self):
        return [p.objectName() for p in self.area.panes()]

    def pane(self, name):
        return next(p for p in self.area.panes() if p.objectName() == name)

    def settle(self):
        for _ in range(2):
            QtWidgets.QApplication.sendPostedEvents(None, QtCore.QEvent.Type.DeferredDelete.value)
            QtWidgets.QApplication.processEvents()

    # -- one operation, by names only -------------------------------------------------------

    def operate(self):
        rng, area = self.rng, self.area
        names = sorted(self.model)
        if not names:
            key = "P%d" % (self.serial + 1)
            self.serial += 1
            area.restoreState({"version": 1, "tree": {"pane": key}}, factory=self.make)
            self.model.add(key)
            return "restore into the empty area"
        op = rng.choice(OPERATIONS)
        if op in SKIP:
            return "nothing"
        target = rng.choice(names)
        if op == "split":
            sibling = self.make()
            getattr(area, rng.choice(DIRECTIONS))(self.pane(target), sibling)
            self.model.add(sibling.objectName())
        elif op == "move" and len(names) > 2 and rng.random() < 0.5:
            other = rng.choice([n for n in names if n != target])
            getattr(area, rng.choice(DIRECTIONS))(self.pane(target), self.pane(other))
        elif op == "move":
            area.movePane(self.pane(target), rng.choice(["left", "right", "up", "down"]))
        elif op == "swap" and len(names) > 1:
            area.swapPanes(self.pane(target), self.pane(rng.choice([n for n in names if n != target])))
        elif op in ("undo", "redo"):
            getattr(area, op)()
            # the panes are what the step gave back, less those deleted this turn
            self.model = set(self.names()) - self.doomed
        elif op == "take" and len(names) > 1:
            area.take(self.pane(target))  # nobody holds it: it goes
            self.model.discard(target)
        elif op == "take and add back" and len(names) > 1:
            w = self.pane(target)
            area.take(w)
            area.splitDown(self.pane(rng.choice([n for n in names if n != target])), w)
        elif op == "deleteLater":
            self.pane(target).deleteLater()
            self.model.discard(target)  # once the turn is over
            self.doomed.add(target)
        elif op == "close":
            w = self.pane(target)
            w.setAttribute(Qt.WidgetAttribute.WA_DeleteOnClose)
            w.close()
            self.model.discard(target)
            self.doomed.add(target)
        elif op == "delete":
            Melko.delete(self.pane(target))
            self.model.discard(target)
        elif op == "maximize":
            area.setMaximized(rng.choice([None, self.pane(target)]))
        elif op == "restore":
            state = area.saveState()
            area.restoreState(state)
        elif op == "equalize":
            area.equalize(rng.choice([None, self.pane(target)]))
        elif op == "drag":
            # what a drag of a handle leaves: new sizes of one splitter
            splitters = [s for s in area.findChildren(QSplitter) if s.count() > 1 and s.isVisible()]
            if not splitters:
                return "nothing"
            splitter = rng.choice(splitters)
            splitter.setSizes([rng.randint(1, 400) for _ in range(splitter.count())])
        elif op == "resize":
            area.resizePane(self.pane(target), rng.choice(["left", "right", "up", "down"]), rng.randint(-60, 60))
        elif op == "tab":
            sibling = self.make()
            area.addTab(sibling, self.pane(target))
            self.model.add(sibling.objectName())
        elif op == "tab a pane" and len(names) > 1:
            area.addTab(self.pane(rng.choice([n for n in names if n != target])), self.pane(target))
        elif op == "drop" and area.maximizedPane() is None:
            self.dropOnto(self.pane(target))
        elif op == "close button":
            # it closes the pane the frame shows
            frame = self.pane(target).parentWidget()
            target = frame._stack.currentWidget().objectName()
            frame.findChild(QtWidgets.QToolButton, "paneCloseButton").click()
            if not self.alive(target):
                self.model.discard(target)
        elif op == "tab reorder":
            tabs = self.pane(target).parentWidget()._tabs
            if tabs is None or not tabs.isVisible():
                return "nothing"
            tabs.moveTab(rng.randrange(tabs.count()), rng.randrange(tabs.count()))
        elif op == "tab close":
            frame = self.pane(target).parentWidget()
            if frame._tabs is None or not frame._tabs.isVisible():
                return "nothing"
            index = frame._stack.indexOf(self.pane(target))
            frame._tabs.tabCloseRequested.emit(index)
            self.model.discard(target)
        else:
            return "nothing"
        return "%s %s" % (op, target)

    def alive(self, name):
        return any(p.objectName() == name for p in self.area.panes())

    def dropOnto(self, pane):
        """A drag of `pane`'s title bar (or its tab) onto a random zone of a
        random place, or an edge, sometimes cancelled with Escape."""
        QTest, area, rng = qtest(), self.area, self.rng
        frame = pane.parentWidget()
        if not frame.isVisible():
            return
        tabs = frame._tabs
        if tabs is not None and tabs.isVisible():
            if "drop from a tab" in SKIP:
                return
            holder = tabs
            start = tabs.tabRect(frame._stack.indexOf(pane)).center()
        else:
            if "drop from a title bar" in SKIP:
                return
            holder = frame
            start = frame._header.geometry().center()
        places = [p.parentWidget() for p in area.panes() if p.parentWidget().isVisible()]
        place = rng.choice(places)
        rect = QtCore.QRect(place.mapTo(area, QtCore.QPoint(0, 0)), place.size())
        fx, fy = rng.choice([(0.5, 0.5), (0.1, 0.5), (0.9, 0.5), (0.5, 0.1), (0.5, 0.9)])
        end = QtCore.QPoint(rect.x() + int(rect.width() * fx), rect.y() + int(rect.height() * fy))
        if rng.random() < 0.2:
            end = rng.choice([QtCore.QPoint(1, area.height() // 2), QtCore.QPoint(area.width() - 2, area.height() // 2),
                              QtCore.QPoint(area.width() // 2, 1), QtCore.QPoint(area.width() // 2, area.height() - 2)])
        left, none = Qt.MouseButton.LeftButton, Qt.KeyboardModifier.NoModifier
        QTest.mousePress(holder, left, none, start)
        middle = holder.mapFrom(area, QtCore.QPoint(area.width() // 2, area.height() // 2))
        QTest.mouseMove(holder, middle)
        QTest.mouseMove(holder, holder.mapFrom(area, end))
        if rng.random() < 0.15 or "drop lands" in SKIP:
            QTest.keyClick(QtWidgets.QApplication.focusWidget() or frame, Qt.Key.Key_Escape)
        QTest.mouseRelease(holder, left, none, holder.mapFrom(area, end))

    # -- what a person sees, after the turn ------------------------------------------------------

    def check(self):
        area = self.area
        panes = area.panes()
        names = [p.objectName() for p in panes]
        expect(sorted(names) == sorted(self.model), "panes %s, expected %s" % (sorted(names), sorted(self.model)))
        expect(all(Melko.isValid(p) for p in panes), "a pane of the area was destroyed")
        maximized = area.maximizedPane()
        frames = {}
        for p in panes:
            frame = p.parentWidget()
            expect(type(frame).__name__ == "PaneFrame", "pane %s is in no frame" % p.objectName())
            frames.setdefault(id(frame), frame)
            shown = frame._stack.currentWidget() is p
            if (maximized is None or maximized.parentWidget() is frame) and shown:
                expect(p.isVisible() and p.width() > 0 and p.height() > 0,
                       "pane %s is not in view (%dx%d)" % (p.objectName(), p.width(), p.height()))
            if not shown:
                expect(not p.isVisible(), "pane %s shows beside its tab" % p.objectName())
        for frame in frames.values():
            count = frame._stack.count()
            expect(count >= 1, "an empty frame stays in the area")
            expect((frame._tabs is not None and frame._tabs.isVisibleTo(frame) and frame._tabs.count() == count)
                   if count > 1 else (frame._tabs is None or not frame._tabs.isVisibleTo(frame)),
                   "a frame of %d panes shows the wrong tab bar" % count)
        PaneFrame = type(next(iter(frames.values()))) if frames else None
        if PaneFrame is not None:
            inside = [f for f in area.findChildren(PaneFrame) if f is area._root or f.parentWidget() is not area]
            expect(len(inside) == len(frames), "%d frames in the tree, %d panes' frames" % (len(inside), len(frames)))
        shown = [w for w in QtWidgets.QApplication.topLevelWidgets() if w.isVisible()]
        expect(shown == [self.window], "windows shown: %r" % [w.objectName() or w for w in shown])
        tree = []
        stack = [area._root] if area._root is not None else []
        while stack:
            node = stack.pop()
            if isinstance(node, QSplitter):
                tree.append(node)
                expect(node.count() >= 2, "a splitter of %d widgets stayed in the tree" % node.count())
                stack.extend(node.widget(i) for i in range(node.count()))
        strays = [s for s in area.findChildren(QSplitter) if all(s is not t for t in tree)]
        expect(not strays, "%d splitters of the area stand outside its tree" % len(strays))
        expect(set(names) <= self.announced, "panes never announced: %s" % (set(names) - self.announced))
        expect(self.nAdded - self.nRemoved == len(panes),
               "signals: %d added, %d removed, %d there" % (self.nAdded, self.nRemoved, len(panes)))
        if area._root is not None:
            expect(area.layout().count() == 1 and area.layout().indexOf(area._root) == 0,
                   "the layout does not hold the root alone")
            state = area.saveState()  # a layout the application can always save
            expect(sorted(keys_of(state["tree"])) == sorted(names), "the saved state names other panes")
        else:
            expect(area.layout().count() == 0 and not panes, "an empty area shows something")

    def run(self, turns, perTurn=(1, 5)):
        for turn in range(turns):
            self.doomed = set()  # deleted later in this turn
            for _ in range(self.rng.randint(*perTurn)):
                self.log.append(self.operate())
                if TRACE:
                    print("T%d %s" % (turn, self.log[-1]), file=sys.stderr, flush=True)
            self.settle()
            try:
                self.check()
            except Failed as failure:
                raise Failed("turn %d: %s\nlast operations: %s" % (turn, failure, self.log[-8:])) from None


def main():
    seed, turns = int(sys.argv[1]), int(sys.argv[2])
    Chaos(seed).run(turns)
    print("survived")


if __name__ == "__main__":
    main()
