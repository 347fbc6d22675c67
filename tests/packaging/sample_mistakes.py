"""The mistakes the stubs must let a type checker catch. Every line that
ends in ``# error: CODE`` must be reported by mypy --strict with that error
code, and no other line (see test_typing.py). Never run.
"""

from Melko import QLabel, QTimerEvent
from Orvex_Window.infoline import InfolineItem, MemoryStatus, TimeInfolineItem
from Orvex_Window.panearea import PaneArea
from Orvex_Window.panetree import PaneTree



def noArguments() -> None:
    pass


editor = QLabel("first pane")
tree = PaneTree("editor")  # error: arg-type
tree = PaneTree()  # error: call-arg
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
memory.timerEvent(None)  # error: arg-type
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
