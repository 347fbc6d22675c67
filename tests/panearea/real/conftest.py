"""PaneArea against real Qt (PySide6 or PyQt6 through Melko), shown offscreen.

What a person would see is what the tests check: splitter children and
orientations, pixel sizes once laid out, visibility, geometry in the area.
The helpers are support/realqt.py.
"""

import os

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

import pytest  # noqa: E402

from Orvex_Window.panearea import PaneArea  # noqa: E402
from support.realqt import pane, settle, shape  # noqa: E402


@pytest.fixture
def make_area(qtbot):
    """make_area(root, size=(800, 600), cls=PaneArea, chrome=False): a shown
    area. Bare panes unless asked: these tests look at the tree itself (the
    panes in the splitters, their pixels); test_chrome.py has the frames."""

    def make(root, size=(800, 600), cls=PaneArea, chrome=False):
        area = cls(root, chrome=chrome)
        qtbot.addWidget(area)
        area.resize(*size)
        area.show()
        area.activateWindow()  # no window manager under a bare X server does it
        qtbot.waitExposed(area)
        settle()
        return area

    return make


@pytest.fixture
def quad(make_area):
    """[[a / b] | [c / d]]: a horizontal root of two vertical splitters."""
    a, b, c, d = pane("a"), pane("b"), pane("c"), pane("d")
    area = make_area(a)
    area.splitRight(a, c)
    area.splitDown(a, b)
    area.splitDown(c, d)
    settle()
    assert shape(area._root) == ("H", [("V", ["a", "b"]), ("V", ["c", "d"])])
    return area, a, b, c, d
