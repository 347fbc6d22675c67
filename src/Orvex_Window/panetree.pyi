"""A widget holding a tree of splitters whose leaves are the application's widgets.

``PaneTree(root)`` starts with one pane, ``root``. Each split puts a pane and a
new widget into a new two-child ``QSplitter`` that stands where the pane
stood, dividing the pane's former size one to one in pixels; ``take`` removes
a pane again and lets its sibling take the place of their splitter. The tree
never destroys a widget it was given: widgets it removes are detached
(``setParent(None)``) and left to whoever still references them.

Widgets are compared by identity. The Qt classes come from the host's binding
``Melko`` (PySide6's to a type checker, PyQt6's when told ``MELKO_PYQT6`` is
true: ``mypy --always-true=MELKO_PYQT6``, pyright ``defineConstant``).
"""

from typing import Optional, Tuple

from Melko import QSplitter, Qt, QWidget

__test__: dict[str, object]

class PaneTree(QWidget):
    """A widget whose single layout holds the root of a tree of splitters.

    Inner nodes are ``QSplitter`` objects, leaves are the application's
    widgets (its *panes*). Split any pane to the right, left, bottom or top
    with a new widget, and take panes out again; splitters left with a
    single child collapse into that child.

    Example::

        tree = PaneTree(editor)
        tree.splitRight(editor, preview)   # [editor | preview]
        tree.splitDown(preview, console)   # [editor | [preview / console]]
        tree.take(preview)                 # [editor | console]
    """

    _root: QWidget
    """The top node of the tree: the first pane, or the root splitter once
    the root has been split. ``_refresh`` shows whatever it holds."""

    def __init__(self, root: QWidget) -> None:
        """Build the widget around its first pane ``root``.

        The new ``PaneTree`` has no parent; its layout holds ``root``, which
        becomes a child of it. A ``QSplitter`` given as root is treated as
        the root splitter by the other methods.

        :raises TypeError: ``root`` is not a ``QWidget`` ("Root must be
            `QWidget`").
        :raises ValueError: ``root`` is the ``PaneTree`` itself.
        """
    def splitRight(self, target: QWidget, sibling: QWidget) -> None:
        """Show ``sibling`` to the right of the pane ``target``.

        ``target`` and ``sibling`` go into a new horizontal splitter, in
        that order, which stands where ``target`` stood and splits its width
        into halves (the odd pixel to the second pane; ``[1, 1]`` before the
        tree is shown). ``target`` may be any pane, a splitter with
        everything under it, or the root. A ``sibling`` that is already a
        pane of this tree moves: it leaves its old place as ``take`` would
        leave it, then the split proceeds.

        :raises ValueError: ``target`` is not in this tree ("Target is not
            in this PaneTree"), or ``sibling`` is ``target`` or contains it
            ("Sibling must not be the target or contain it").
        :raises TypeError: ``target`` or ``sibling`` is not a ``QWidget``
            (None included).

        Nothing is changed when the split is refused.
        """
    def splitLeft(self, target: QWidget, sibling: QWidget) -> None:
        """Show ``sibling`` to the left of the pane ``target``.

        As ``splitRight``, with ``sibling`` first in the new horizontal
        splitter.
        """
    def splitDown(self, target: QWidget, sibling: QWidget) -> None:
        """Show ``sibling`` below the pane ``target``.

        As ``splitRight``, in a new vertical splitter that splits the pane's
        height one to one, ``target`` on top.
        """
    def splitUp(self, target: QWidget, sibling: QWidget) -> None:
        """Show ``sibling`` above the pane ``target``.

        As ``splitDown``, with ``sibling`` on top.
        """
    def take(self, target: QWidget) -> None:
        """Remove a widget and simplify layout.

        ``target`` is detached from the tree (``setParent(None)``, never
        destroyed) and its sibling takes the place and the space of their
        splitter, which is detached too; any splitter left with one child
        collapses into it. Taking the root, or a widget that is not in the
        tree, changes nothing.
        """
    def _insertSplitter(self, orientation: Qt.Orientation, target: QWidget, sibling: QWidget, before: bool) -> None:
        """Do the work of the four split methods.

        Put ``target`` and ``sibling`` into a new ``QSplitter`` with
        ``orientation`` (``sibling`` first when ``before`` is true), standing
        where ``target`` stood, with the target's former size divided one to
        one; then ``_refresh``. Errors as for ``splitRight``.
        """
    def _findParentSplitter(self, node: object, target: object) -> Tuple[Optional[QSplitter], Optional[int]]:
        """Find the splitter below ``node`` that holds ``target`` as a direct child.

        Answer ``(splitter, position)``, or ``(None, None)`` when no splitter
        below ``node`` holds ``target`` (also when ``target`` is ``node``).
        The search is depth first from ``node``; children are compared by
        identity.
        """
    def _cleanupSplitters(self, node: object) -> None:
        """Remove splitters that ended up with only one child (promote the child).

        Walk the tree below ``node`` bottom-up; a splitter holding a single
        child is replaced by that child in its own parent, or the child
        becomes ``_root``, and the splitter is detached.
        """
    def _refresh(self) -> None:
        """Make the layout hold ``_root`` and nothing else.

        Called after every change of the tree; call it after replacing
        ``_root`` yourself.

        :raises ValueError: ``_root`` is this ``PaneTree`` or contains it.
        """
