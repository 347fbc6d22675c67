"""The mistakes the stubs must let a type checker catch, whichever binding
it is told Melko runs on. Every line that ends in ``# error: CODE`` must be
reported by mypy --strict with that error code, and by pyright; a line that
ends in ``# error[pyqt6]: CODE`` only when told PyQt6 (likewise pyside6); no
other line (see test_typing.py). Never run.
"""

from PyQt6.QtWidgets import QLabel as PyQt6Label
from PySide6.QtWidgets import QLabel as PySide6Label

from Melko import QLabel, QTimerEvent
from Orvex_Window.infoline import InfolineItem, MemoryStatus, TimeInfolineItem
from Orvex_Window.panearea import PaneArea
from Orvex_Window.panetree import PaneTree



def noArguments() -> None:
    pass


editor = QLabel("first pane")
tree = PaneTree("editor")  # error: arg-type
tree = PaneTree()  # error: call-arg
tree = PaneTree(PyQt6Label())  # error[pyside6]: arg-type
tree = PaneTree(PySide6Label())  # error[pyqt6]: arg-type
tree.splitRight(editor)  # error: call-arg
tree.splitRight(editor, "a label")  # error: arg-type
tree.splitSideways(editor, QLabel())  # error: attr-defined
tree.take(editor, True)  # error: call-arg
taken = tree.take(editor)  # error: func-returns-value
parent, index = tree._findParentSplitter(tree._root, editor)
parent.count()  # error: union-attr
tree._insertSplitter("horizontal", editor, QLabel(), False)  # error: arg-type

InfolineItem(text=None)  # error: arg-type
InfolineItem(icon=3)  # error: arg-type
InfolineItem(triggered=noArguments)  # error: arg-type
InfolineItem(name="go")  # error: call-arg
memory = MemoryStatus("memory", "extra")  # error: call-arg
memory.setInterval("100")  # error: arg-type
memory.timerEvent(None)  # error[pyside6]: arg-type
interval: str = memory._interval  # error: assignment


class Tick(TimeInfolineItem):
    def timerEvent(self, event: int) -> None:  # error: override
        pass


MemoryStatus().timerEvent(QTimerEvent(1))

area = PaneArea(editor)
area.neighbour(editor, "diagonal")  # error: arg-type
area.neighbour(editor, "left").setFocus()  # error: union-attr
area.restoreState(area.saveState(), factory=len)  # error: arg-type
area.saveState(key=3)  # error: arg-type
panes: list[str] = area.panes()  # error: assignment
area.setMaximized()  # error: call-arg
