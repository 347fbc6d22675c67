"""The demo: screenshot without a display, the layout kept between runs,
keyboard navigation, and the shortcuts it documents."""

import json

import pytest

import Melko
from demo import app as demo
from Melko import QEvent, QSplitter, Qt, QtGui, QtWidgets
from support.processes import ROOT, run_python

QImage = QtGui.QImage
QApplication = QtWidgets.QApplication


def run_demo(args, cwd, **env):
    """``python -m demo`` in a process of its own, with no display (also
    when the tests run under an X server): it renders offscreen."""
    bare = {"DISPLAY": "", "WAYLAND_DISPLAY": "", "QT_QPA_PLATFORM": "offscreen"}
    return run_python("import runpy; runpy.run_module('demo', run_name='__main__', alter_sys=True)",
                      args=args, paths=[ROOT], env={**bare, **env}, cwd=cwd, timeout=120)


def shape(node):
    if isinstance(node, QSplitter):
        kind = "H" if node.orientation() == Qt.Orientation.Horizontal else "V"
        return (kind, [shape(node.widget(i)) for i in range(node.count())])
    if type(node).__name__ == "PaneFrame":
        names = [node._stack.widget(i).objectName() for i in range(node._stack.count())]
        return names[0] if len(names) == 1 else ("T", names)
    return node.objectName()


def settle():
    for _ in range(3):
        QApplication.processEvents()


def flush_deletes():
    QApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete.value)
    settle()


@pytest.fixture
def make_window(qtbot):
    def make(layoutFile=None, resetLayout=False):
        window = demo.DemoWindow(layoutFile=str(layoutFile) if layoutFile else None, resetLayout=resetLayout)
        qtbot.addWidget(window)
        window.show()
        window.activateWindow()  # no window manager under a bare X server does it
        qtbot.waitExposed(window)
        settle()
        return window

    return make


def press(qtbot, window, action):
    """Types the shortcut of the area's action ``action`` (its objectName),
    every key of a chord, into the focused widget."""
    sequence = window.paneActions[action].shortcut()
    for i in range(sequence.count()):
        combo = sequence[i]
        focused = QApplication.focusWidget()
        assert focused is not None, "no widget has the focus: is the window active?"  # QTest aborts on None
        qtbot.keyClick(focused, combo.key(), combo.keyboardModifiers())
    settle()


# -- screenshot --------------------------------------------------------------------


@pytest.mark.parametrize("explicit", [True, False])
def test_screenshot_without_a_display(tmp_path, explicit):
    if explicit:
        path = tmp_path / "shots" / "window.png"
        path.parent.mkdir()
        result = run_demo(["--screenshot", str(path)], cwd=ROOT, XDG_CONFIG_HOME=str(tmp_path / "config"))
    else:
        path = tmp_path / "demo-screenshot.png"
        result = run_demo([], cwd=tmp_path, XDG_CONFIG_HOME=str(tmp_path / "config"))

    assert result.returncode == 0, result.stderr
    assert result.stdout.strip().splitlines()[-1] == str(path)
    assert "propagateSizeHints" not in result.stderr  # the offscreen warning the demo drops
    image = QImage(str(path))
    assert not image.isNull() and image.width() >= 1000 and image.height() >= 600
    colours = {image.pixel(x, y) for x in range(0, image.width(), 50) for y in range(0, image.height(), 50)}
    assert len(colours) >= 5  # several panes, not a blank window
    assert not (tmp_path / "config").exists()  # the screenshot run keeps no layout


def test_help_lists_every_shortcut(tmp_path, qapp):
    result = run_demo(["--help"], cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    table = demo.shortcutTable()
    assert len(table) == 19
    for _, keys, text in table:
        assert f"  {keys} " in result.stdout and text in result.stdout
    assert "--reset-layout" in result.stdout


def test_context_menu_and_window_use_the_areas_actions(make_window):
    window = make_window()
    assert set(window.paneActions) == {name for name, _, _ in demo.shortcutTable()} | {"newTab"}
    assert all(window.paneActions[name] in window.area.actions() for name in demo.MENU if name and name != "newTab")


def test_a_new_tab_joins_the_current_pane_s_place(make_window, qtbot):
    window = make_window()
    first = window.currentPane()
    window.paneActions["newTab"].trigger()
    new = window.currentPane()
    assert new is not first and window.panes() == [first, new]
    assert shape(window.area._root) == ("T", [first.objectName(), new.objectName()])
    assert window.area.saveState()["tree"] == {"tabs": [first.objectName(), new.objectName()], "current": 1}


# -- the saved layout ---------------------------------------------------------------


def test_layout_file_is_in_the_configuration_folder(monkeypatch, tmp_path, qapp):
    monkeypatch.setenv("XDG_CONFIG_HOME", str(tmp_path))
    demo.configure(qapp)
    assert demo.layoutPath() == str(tmp_path / demo.ORGANIZATION / demo.APPLICATION / "layout.json")


def test_layout_is_saved_at_exit_and_restored(make_window, tmp_path):
    path = tmp_path / "cfg" / "layout.json"
    window = make_window(path)
    first = window.currentPane()
    second = window.split(first, "right")
    third = window.split(second, "down")
    settle()
    window.area._root.setSizes([300, sum(window.area._root.sizes()) - 300])
    settle()
    saved_shape, saved_sizes = shape(window.area._root), window.area._root.sizes()
    window.close()
    assert json.loads(path.read_text())["layout"] == window.area.saveState()

    again = make_window(path)
    assert shape(again.area._root) == saved_shape == ("H", ["pane1", ("V", ["pane2", "pane3"])])
    assert all(abs(a - b) <= 1 for a, b in zip(again.area._root.sizes(), saved_sizes))
    assert (again.width(), again.height()) == (window.width(), window.height())
    # New panes go on numbering after the restored ones.
    assert again.split(again.area.panes()[0], "down").objectName() == "pane4"
    assert third.objectName() == "pane3"


def test_reset_layout_starts_with_one_pane(make_window, tmp_path):
    path = tmp_path / "layout.json"
    window = make_window(path)
    window.split(window.currentPane(), "right")
    window.close()
    fresh = make_window(path, resetLayout=True)
    assert len(fresh.area.panes()) == 1
    fresh.close()
    assert json.loads(path.read_text())["layout"]["tree"] == {"pane": "pane1"}


DAMAGED = {
    "not JSON": "{\"window\": [",
    "empty": "",
    "a list": "[]",
    "no layout": json.dumps({"window": [800, 600]}),
    "a refused state": json.dumps({"window": [800, 600], "layout": {"version": 9, "tree": {"pane": "pane1"}}}),
    "a bad window size": json.dumps({"window": ["wide", 600], "layout": {"version": 1, "tree": {"pane": "x"}}}),
    "a tiny window": json.dumps({"window": [1, 1], "layout": {"version": 1, "tree": {"pane": "x"}}}),
    "bytes": b"\xff\xfe\x00garbage",
}


@pytest.mark.parametrize("content", DAMAGED.values(), ids=DAMAGED.keys())
def test_damaged_layout_file_gives_a_warning_and_the_default(make_window, tmp_path, capsys, content):
    path = tmp_path / "layout.json"
    if isinstance(content, bytes):
        path.write_bytes(content)
    else:
        path.write_text(content)
    window = make_window(path)
    assert "demo: warning: could not restore the layout from %s" % path in capsys.readouterr().err
    assert [p.objectName() for p in window.area.panes()] == ["pane1"]
    assert window.width() >= demo.DEFAULT_SIZE[0]
    notice = window.statusBar().findChild(demo.QLabel, "layoutNotice")
    assert notice.text().startswith("The saved layout could not be restored (kept as layout.json.bad)")
    assert notice.isVisible() and window.hint.isVisible()  # beside the hint, not over it
    window.split(window.currentPane(), "down")  # and it works
    window.close()
    assert len(json.loads(path.read_text())["layout"]["tree"]["children"]) == 2
    backup = tmp_path / "layout.json.bad"  # the file as it was
    assert backup.read_bytes() == (content if isinstance(content, bytes) else content.encode())


def test_a_damaged_layout_is_repaired_as_far_as_it_can_be(make_window, tmp_path, capsys):
    path = tmp_path / "layout.json"
    layout = {"version": 2, "tree": {"orientation": "horizontal", "sizes": [-1, 5], "children": [
        {"pane": "pane1"}, {"pane": "pane2"}, {"pane": "pane2"}]}, "current": "pane2", "maximized": None}
    path.write_text(json.dumps({"window": [900, 700], "layout": layout}))
    window = make_window(path)
    err = capsys.readouterr().err
    assert "tree.children[2].pane: the key 'pane2' is also the key of tree.children[1].pane (dropped the pane)" in err
    assert [p.objectName() for p in window.area.panes()] == ["pane1", "pane2"]
    assert window.statusBar().findChild(demo.QLabel, "layoutNotice").text().startswith(
        "The saved layout was repaired (2 problems) (kept as layout.json.bad)")
    assert json.loads((tmp_path / "layout.json.bad").read_text())["layout"] == layout
    window.close()


def test_the_maximised_and_the_focused_pane_come_back(make_window, tmp_path, qtbot):
    path = tmp_path / "layout.json"
    window = make_window(path)
    first = window.currentPane()
    second = window.split(first, "right")
    window.split(second, "down")
    window.focusPane(second)
    qtbot.waitUntil(second.hasFocus)
    window.close()

    again = make_window(path)
    assert again.area.currentPane().objectName() == "pane2"
    qtbot.waitUntil(lambda: again.area.currentPane().hasFocus())
    again.area.setMaximized(again.area.panes()[2])
    again.close()

    third = make_window(path)
    assert third.area.maximizedPane().objectName() == "pane3"
    assert [p.isVisible() for p in third.area.panes()] == [False, False, True]
    third.close()


def test_status_bar_text_fits(make_window):
    window = make_window()
    assert window.width() >= window.statusBar().sizeHint().width()
    assert window.hint.width() >= window.hint.sizeHint().width()


# -- keyboard ------------------------------------------------------------------------


@pytest.fixture
def grid(make_window, qtbot):
    """[[pane1 / pane3] | [pane2 / pane4]], pane1 focused."""
    window = make_window()
    first = window.currentPane()
    second = window.split(first, "right")
    window.split(first, "down")
    window.split(second, "down")
    window.area.equalize()
    settle()
    qtbot.waitActive(window)
    window.focusPane(first)
    qtbot.waitUntil(first.hasFocus)
    assert shape(window.area._root) == ("H", [("V", ["pane1", "pane3"]), ("V", ["pane2", "pane4"])])
    return window


def test_alt_arrow_moves_the_focus_to_the_neighbour(grid, qtbot):
    route = [("focusRight", "pane2"), ("focusDown", "pane4"), ("focusDown", "pane4"), ("focusLeft", "pane3"),
             ("focusUp", "pane1"), ("focusLeft", "pane1")]
    for keys, expected in route:
        press(qtbot, grid, keys)
        qtbot.waitUntil(lambda: QApplication.focusWidget().objectName() == expected)


def test_split_close_and_focus_to_the_pane_that_took_the_space(grid, qtbot):
    press(qtbot, grid, "splitRight")
    new = grid.currentPane()
    assert new.objectName() == "pane5" and new.hasFocus()
    assert shape(grid.area._root)[1][0] == ("V", [("H", ["pane1", "pane5"]), "pane3"])

    press(qtbot, grid, "close")
    flush_deletes()
    assert not Melko.isValid(new)
    qtbot.waitUntil(lambda: QApplication.focusWidget().objectName() == "pane1")

    # pane3 closes: pane1 takes its space and keeps the focus; then pane2's
    # closing hands the focus to pane4 below it.
    grid.focusPane(grid.findChild(demo.Pane, "pane3"))
    press(qtbot, grid, "close")
    flush_deletes()
    qtbot.waitUntil(lambda: QApplication.focusWidget().objectName() == "pane1")
    grid.focusPane(grid.findChild(demo.Pane, "pane2"))
    press(qtbot, grid, "close")
    flush_deletes()
    qtbot.waitUntil(lambda: QApplication.focusWidget().objectName() == "pane4")
    assert shape(grid.area._root) == ("H", ["pane1", "pane4"])


def test_the_last_pane_stays(make_window, qtbot):
    window = make_window()
    only = window.currentPane()
    window.focusPane(only)
    press(qtbot, window, "close")
    flush_deletes()
    assert window.area.panes() == [only] and Melko.isValid(only)


def test_maximise_and_equalise_from_the_keyboard(grid, qtbot):
    grid.area._root.setSizes([100, sum(grid.area._root.sizes()) - 100])
    settle()
    press(qtbot, grid, "maximize")
    assert grid.area.maximizedPane() is grid.currentPane()
    assert [p.objectName() for p in grid.area.panes() if p.isVisible()] == ["pane1"]
    press(qtbot, grid, "maximize")
    assert grid.area.maximizedPane() is None
    press(qtbot, grid, "equalize")
    left, right = grid.area._root.sizes()
    assert abs(left - right) <= 1


def test_undo_and_redo_from_the_keyboard(grid, qtbot):
    before = grid.area.saveState()
    press(qtbot, grid, "splitDown")
    press(qtbot, grid, "moveRight")
    after = grid.area.saveState()
    assert after != before
    press(qtbot, grid, "undo")
    press(qtbot, grid, "undo")
    assert grid.area.saveState()["tree"] == before["tree"]
    press(qtbot, grid, "redo")
    press(qtbot, grid, "redo")
    assert grid.area.saveState()["tree"] == after["tree"]


def test_a_layout_of_the_first_version_is_restored(make_window, tmp_path):
    path = tmp_path / "layout.json"
    tree = {"orientation": "horizontal", "sizes": [300, 600], "children": [{"pane": "pane1"}, {"pane": "pane2"}]}
    path.write_text(json.dumps({"window": [900, 600], "layout": {"version": 1, "tree": tree}}))
    window = make_window(path)
    assert [p.objectName() for p in window.area.panes()] == ["pane1", "pane2"]
    assert window.currentPane() is window.area.panes()[0]
