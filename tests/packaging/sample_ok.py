"""Typed application code using the modules through Melko; mypy --strict and
pyright must accept it whichever binding they are told Melko runs on.

Never run, only type-checked (see test_typing.py).
"""

import time

from Melko import QLabel, QSplitter, QTimerEvent, QWidget, QtWidgets
from Orvex_Window.infoline import InfolineItem, MemoryStatus, TimeInfolineItem
from Orvex_Window.panearea import PaneArea
from Orvex_Window.panetree import PaneTree


class Clock(TimeInfolineItem):
    def __init__(self) -> None:
        super().__init__("--:--:--", tooltip="Local time", id="clock")
        self.setInterval(1000)

    # PyQt6 declares the event optional, PySide6 does not: the wider type
    # overrides both.
    def timerEvent(self, event: QTimerEvent | None) -> None:
        self.setText(time.strftime("%H:%M:%S"))


def onClick(checked: bool) -> None:
    print("clicked", checked)


def build() -> tuple[QtWidgets.QMainWindow, PaneTree]:
    editor = QLabel("first pane")
    tree = PaneTree(editor)
    right: QWidget = QLabel("right of it")
    tree.splitRight(editor, right)
    tree.splitDown(right, QLabel("below"))
    tree.splitLeft(editor, QLabel("left"))
    tree.splitUp(editor, QLabel("above"))
    tree.take(right)

    parent, index = tree._findParentSplitter(tree._root, editor)
    if parent is not None and index is not None:
        sizes: list[int] = parent.sizes()
        print(index, sizes[index])
    root: QWidget = tree._root
    if isinstance(root, QSplitter):
        print(root.count())

    window = QtWidgets.QMainWindow()
    window.setCentralWidget(tree)
    bar = window.statusBar()
    assert bar is not None  # optional in PyQt6's declaration
    memory = MemoryStatus(id="memory")
    memory.setInterval(5000)
    bar.addPermanentWidget(memory)
    bar.addPermanentWidget(Clock())
    bar.addWidget(InfolineItem("Go", "go-next", "Go on", onClick, id="go"))
    bar.addWidget(InfolineItem(triggered=print))
    interval: int = memory._interval
    print(interval, memory.pluginId(), memory.isBusy())
    return window, tree


def makePane(key: str) -> QWidget:
    label = QLabel(key)
    label.setObjectName(key)
    return label


def onAdded(pane: QWidget) -> None:
    print("added", pane.objectName())


def area() -> PaneArea:
    first = makePane("first")
    area = PaneArea(first)
    area.paneAdded.connect(onAdded)
    area.layoutChanged.connect(lambda: print("layout"))
    area.splitRight(first, makePane("second"))
    right = area.neighbour(first, "right")
    if right is not None:
        area.setMaximized(right)
    area.equalize()
    state = area.saveState(key=lambda pane: pane.objectName())
    taken: list[QWidget] = area.restoreState(state, factory=makePane)
    print(len(taken), len(area.panes()), area.maximizedPane())
    tree: PaneTree = area
    tree.take(first)
    return area
