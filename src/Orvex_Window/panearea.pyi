"""A pane tree that knows its panes: lists, navigates, saves, restores, evens
out and maximises them, and announces every change.

``PaneArea`` is a ``PaneTree`` (``Orvex_Window.panetree``): the same splits
and ``take``, and the same rule that a widget it was given is never
destroyed by it. The Qt classes come from the host's binding ``Melko``;
type checkers see PyQt6's when told ``MELKO_PYQT6`` is true (``mypy
--always-true=MELKO_PYQT6``, pyright ``defineConstant``), else PySide6's.
"""

from typing import Any, Callable, ClassVar, Literal, TypeAlias, TypedDict, overload

from Melko import MELKO_PYQT6, QEvent, QtCore, QtGui, QWidget, Signal
from Orvex_Window.panetree import PaneTree

__test__: dict[str, object]

Direction: TypeAlias = Literal["left", "right", "up", "down"]
"""Where ``PaneArea.neighbour`` looks: a name for type checkers only (import
it under ``if TYPE_CHECKING:``, or in annotations that are not evaluated)."""

class RepairProblem(TypedDict):
    """One problem that ``restoreState(..., repair=True)`` found and mended:
    where (``tree.children[1].sizes``), what was wrong, and what was done.
    A name for type checkers only (the report holds plain dicts)."""

    path: str
    problem: str
    action: str

class PaneArea(PaneTree):
    """A PaneTree that knows its panes.

    It lists them, finds the neighbour of a pane on screen, saves the layout
    as plain data and restores it, evens out sizes and maximises one pane.
    Every operation announces itself once it has completed, through the
    signals ``paneAdded(QWidget)``, ``paneRemoved(QWidget)`` and
    ``layoutChanged()``. Its splitters never let a pane be dragged to zero
    size, and a pane that the application deletes leaves no hole behind.
    A split, take, lookup, neighbour, maximise and equalize of one pane cost
    in proportion to how deep the pane is, not to how many panes there are
    (``_findParentSplitter`` walks up from the target).

    Unless made with ``chrome=False``, every place of the area is a
    ``PaneFrame``: a title bar with the pane's icon and title (following its
    ``windowTitle()`` and ``windowIcon()``), a menu, maximise and close
    buttons, over the place's panes; a place may hold several panes as tabs
    (``addTab``). Dragging a title bar or a tab drops the pane beside
    another (its left, right, top or bottom half), into its tabs (its
    centre) or along an edge of the area; Escape cancels. The methods and
    signals always speak of the application's panes, never of frames.

    Example::

        area = PaneArea(editor)
        area.paneAdded.connect(onAdded)
        area.splitRight(editor, preview)
        right = area.neighbour(editor, "right")    # preview
        state = area.saveState()                   # plain data, e.g. for json.dump
        area.restoreState(state, factory=makePane)
    """

    paneAdded: ClassVar[Signal]
    """Emitted with each pane that an operation put into the area."""
    paneRemoved: ClassVar[Signal]
    """Emitted with each pane that left the area; with None for a pane that
    the application deleted (outright, later, or by closing it): the area
    hears of it once Qt has deleted it."""
    layoutChanged: ClassVar[Signal]
    """Emitted once after every operation that changed the layout."""
    currentPaneChanged: ClassVar[Signal]
    """Emitted with the pane that became the current pane."""
    historyChanged: ClassVar[Signal]
    """Emitted when what ``undo`` and ``redo`` would do changed."""
    placeholdersChanged: ClassVar[Signal]
    """Emitted with the keys of the open placeholders (a ``list[str]``)
    whenever a restore or ``fillPlaceholder`` changed them."""

    def __init__(self, root: QWidget, chrome: bool = True) -> None:
        """Build the area around its first pane ``root``; with ``chrome``
        (the default) each place gets a title bar and may hold tabs, without
        it the panes stand bare in the splitters.

        :raises TypeError: ``root`` is not a ``QWidget``.
        """
    def addTab(self, pane: QWidget, beside: QWidget) -> None:
        """Put ``pane`` in the place of ``beside``, as the tab after it, and
        show it: a new widget, or a pane of the area, which leaves its own
        place. One step to undo.

        :raises RuntimeError: the area was made with ``chrome=False``.
        :raises ValueError: ``beside`` is not a pane of the area, or
            ``pane`` is ``beside``, the area, or a widget inside it.
        :raises TypeError: either is not a ``QWidget``, or ``pane`` is a
            ``QSplitter``.
        """
    def panes(self) -> list[QWidget]:
        """The panes (the leaves of the tree) in depth-first order.

        Left to right and top to bottom within each splitter.
        """
    def neighbour(self, pane: QWidget, direction: Direction) -> QWidget | None:
        """The pane beside ``pane`` towards ``direction``, or None at the edge.

        Of the visible panes on that side, the nearest; of those, the one
        whose span overlaps the pane's most (geometry in the area's
        coordinates).
        """
    def saveState(self, key: Callable[[QWidget], str] | None = None) -> dict[str, Any]:
        """The layout as plain data (RuntimeError for an empty area).

        ``{"version": 3, "tree": node, "current": key | None, "maximized":
        key | None}``, where a pane is ``{"pane": key(pane)}``, panes that
        share a place ``{"tabs": [key, ...], "current": index}`` and a
        splitter ``{"orientation": "horizontal" | "vertical", "sizes":
        [share, share], "children": [node, node]}``, the shares ints adding
        up to 10000.
        ``key`` defaults to the pane's ``objectName()``; keys must be unique
        and not empty. A placeholder saves the key it stands for. The JSON
        Schema is ``layout-state.schema.json`` in this package.
        """
    @overload
    def restoreState(
        self,
        state: dict[str, Any],
        factory: Callable[[str], QWidget | None] | None = None,
        key: Callable[[QWidget], str] | None = None,
        repair: Literal[False] = False,
    ) -> list[QWidget]:
        """Rebuild the layout that ``saveState`` answered (version 1 to 3).

        The whole state is checked first: a bad one raises ValueError
        naming the bad node, and nothing changes. The area's panes are
        re-used by key, and the missing ones are made with ``factory(key)``,
        also before anything changes; a factory that answers None leaves a
        placeholder (``fillPlaceholder``). Answers the panes that it took
        out. Splitters may nest at most 64 deep; a factory that answers a
        ``QSplitter`` is refused with TypeError. An empty area (every pane
        deleted) takes a state as any other.
        """
    @overload
    def restoreState(
        self,
        state: dict[str, Any],
        factory: Callable[[str], QWidget | None] | None = None,
        key: Callable[[QWidget], str] | None = None,
        *,
        repair: Literal[True],
    ) -> tuple[list[QWidget], list[RepairProblem]]:
        """Restore what can be restored: unknown keys dropped, sizes evened,
        splitters of one node flattened, panes the factory refused left as
        placeholders... Answers the panes taken out and every problem found,
        in the order found. A state that leaves nothing to restore is
        refused as strictly."""
    def fillPlaceholder(self, key: str, widget: QWidget) -> None:
        """Put ``widget`` in the place of the placeholder for ``key``, with
        its sizes; the placeholder leaves the area.

        :raises ValueError: no placeholder has that key, or the widget is
            already in the area or contains it.
        :raises TypeError: ``widget`` is not a ``QWidget``, or is a ``QSplitter``.
        """
    def placeholders(self) -> list[str]:
        """The keys of the placeholders in the area, in the order of ``panes()``."""
    def equalize(self, pane: QWidget | None = None) -> None:
        """Even shares along every row and column: the panes of a run of
        splitters of one orientation (three side by side, made by two
        splits) all get the same extent. With ``pane``, only the run that
        holds it."""
    def setMaximized(self, pane: QWidget | None) -> None:
        """Let ``pane`` fill the area, the other panes hidden with their sizes
        kept; None shows them again.

        Any split, take or restore first shows them again.
        """
    def maximizedPane(self) -> QWidget | None:
        """The maximised pane, or None."""
    def take(self, target: QWidget) -> None:
        """Remove a widget and simplify layout.

        As ``PaneTree.take``, then ``paneRemoved`` and ``layoutChanged``
        announce it.
        """
    def movePane(self, pane: QWidget, direction: Direction) -> None:
        """Move ``pane`` beyond its neighbour on that side, into the
        neighbour's row or column; with no neighbour there, along that edge
        of the whole area. One ``layoutChanged``.

        The split methods take the area itself as the target, for a split
        at one of its edges: ``area.splitDown(area, console)``.
        """
    def swapPanes(self, first: QWidget, second: QWidget) -> None:
        """Exchange the places of two panes; the sizes stay with the places."""
    def resizePane(self, pane: QWidget, direction: Direction, pixels: int) -> None:
        """Move the edge of ``pane`` on that side by ``pixels`` (outwards when
        positive), as a drag of the splitter handle there would; nothing at
        an edge of the area."""
    def currentPane(self) -> QWidget | None:
        """The pane that holds the focus, or held it last (``currentPaneChanged``).

        The first pane gets the focus when the area is first shown; after a
        take or a close, the pane that takes the space gets it.
        """
    def setSplitSizing(self, policy: Literal["split", "distribute"]) -> None:
        """``"split"``: a split halves its target (the default);
        ``"distribute"``: a split evens out the row or column it lands in."""
    def splitSizing(self) -> Literal["split", "distribute"]:
        """The split-sizing policy."""
    def undo(self) -> bool:
        """Give back the layout before the last operation that changed it
        (split, take, move, swap, resize, equalize, maximise, restore, a
        drag of a splitter handle),
        panes taken out by it included; a step whose panes were deleted
        since is dropped. Answers whether a step was undone."""
    def redo(self) -> bool:
        """Do again what ``undo`` undid last; answers whether it did."""
    def canUndo(self) -> bool:
        """Whether there is a step to undo."""
    def canRedo(self) -> bool:
        """Whether there is a step to redo."""
    def setUndoLimit(self, limit: int) -> None:
        """Keep a history of at most ``limit`` steps each way; 0 (the default)
        keeps none, and ``actions()`` turns 100 on. ValueError for a
        negative limit."""
    def undoLimit(self) -> int:
        """The most steps kept to undo."""
    def actions(self, factory: Callable[[], QWidget] | None = None) -> list[QtGui.QAction]:
        """Ready actions on the current pane, with shortcuts active while the
        focus is in the area (objectName, shortcut): splitRight/Left/Down/Up
        (Alt+K then an arrow; new panes from ``factory()``),
        moveRight/Left/Down/Up (Alt+Shift+arrow), focusRight/Left/Down/Up
        (Alt+arrow), swap (Alt+K, X), close (Alt+K, C), maximize (Alt+K,
        M), equalize (Alt+K, E), undo (Alt+K, Z), redo (Alt+K, Shift+Z),
        resize (Alt+K, R: the handle at the pane's edge takes the focus, the
        arrow keys move it, Escape goes back to the pane).
        The same actions on every call; a factory given replaces the one
        before, and while there is none the splits are disabled."""
    # The event handlers Qt calls take the binding's own parameter types:
    # PyQt6 declares every object parameter of a virtual as optional.
    if not MELKO_PYQT6:
        def eventFilter(self, watched: QtCore.QObject, event: QEvent) -> bool:
            """Installed on a pane by the application (the area installs it
            nowhere): take the pane out while it still exists when it is about
            to be deleted; every other event goes on to the base class."""
        def childEvent(self, event: QtCore.QChildEvent) -> None:
            """Notice a root that other code deleted or moved away: the area is
            then empty, announces the panes it lost, and restoreState() gives it
            a layout again."""
        def showEvent(self, event: QtGui.QShowEvent) -> None:
            """The first time: the first pane gets the focus."""
        def keyPressEvent(self, event: QtGui.QKeyEvent) -> None:
            """The arrow keys move a splitter handle that has the focus (a line
            of the font a press, five with Shift); Escape and Enter give the
            focus back to the current pane. Every other key goes on to the
            base class."""
    else:
        def eventFilter(self, watched: QtCore.QObject | None, event: QEvent | None) -> bool:
            """Installed on a pane by the application (the area installs it
            nowhere): take the pane out while it still exists when it is about
            to be deleted; every other event goes on to the base class."""
        def childEvent(self, event: QtCore.QChildEvent | None) -> None:
            """Notice a root that other code deleted or moved away: the area is
            then empty, announces the panes it lost, and restoreState() gives it
            a layout again."""
        def showEvent(self, event: QtGui.QShowEvent | None) -> None:
            """The first time: the first pane gets the focus."""
        def keyPressEvent(self, event: QtGui.QKeyEvent | None) -> None:
            """The arrow keys move a splitter handle that has the focus (a line
            of the font a press, five with Shift); Escape and Enter give the
            focus back to the current pane. Every other key goes on to the
            base class."""

class PaneFrame(QWidget):
    """The face of a place of a PaneArea: a title bar (object name
    ``paneTitleBar``; its ``current`` property is true for the current
    pane's) with the icon (``paneIcon``), title (``paneTitle``), menu
    (``paneMenuButton``), maximise (``paneMaximizeButton``) and close
    (``paneCloseButton``) of the pane it shows, over the place's panes, with
    a tab bar (``paneTabBar``) while there are two or more. The area makes
    and removes frames itself; drags show an overlay (``paneDropOverlay``,
    with ``paneDropPreview``, nine ``paneDropZone`` and
    ``paneDropZoneActive`` over the one under the cursor)."""

    def __init__(self) -> None:
        """An empty frame; the area gives it its panes."""
    if not MELKO_PYQT6:
        def childEvent(self, event: QtCore.QChildEvent) -> None:
            """A pane deleted or taken away by other code: the area closes the gap."""
        def mousePressEvent(self, event: QtGui.QMouseEvent) -> None:
            """A press on the title bar makes the pane current and may start a drag."""
        def mouseMoveEvent(self, event: QtGui.QMouseEvent) -> None:
            """Moves with the button held drag the pane, showing the drop zones."""
        def mouseReleaseEvent(self, event: QtGui.QMouseEvent) -> None:
            """The release of a drag drops the pane on the zone under the cursor."""
        def mouseDoubleClickEvent(self, event: QtGui.QMouseEvent) -> None:
            """A double click on the title bar maximises the pane, or shows all again."""
        def keyPressEvent(self, event: QtGui.QKeyEvent) -> None:
            """Escape cancels a drag."""
        def eventFilter(self, watched: QtCore.QObject, event: QEvent) -> bool:
            """On the frame's tab bar: a tab dragged out of it drags its pane; a
            middle click closes the tab."""
    else:
        def childEvent(self, event: QtCore.QChildEvent | None) -> None:
            """A pane deleted or taken away by other code: the area closes the gap."""
        def mousePressEvent(self, event: QtGui.QMouseEvent | None) -> None:
            """A press on the title bar makes the pane current and may start a drag."""
        def mouseMoveEvent(self, event: QtGui.QMouseEvent | None) -> None:
            """Moves with the button held drag the pane, showing the drop zones."""
        def mouseReleaseEvent(self, event: QtGui.QMouseEvent | None) -> None:
            """The release of a drag drops the pane on the zone under the cursor."""
        def mouseDoubleClickEvent(self, event: QtGui.QMouseEvent | None) -> None:
            """A double click on the title bar maximises the pane, or shows all again."""
        def keyPressEvent(self, event: QtGui.QKeyEvent | None) -> None:
            """Escape cancels a drag."""
        def eventFilter(self, watched: QtCore.QObject | None, event: QEvent | None) -> bool:
            """On the frame's tab bar: a tab dragged out of it drags its pane; a
            middle click closes the tab."""
