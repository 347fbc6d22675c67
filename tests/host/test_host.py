"""The host stand-ins (Melko over PySide6 or PyQt6) behave as the plugins rely on."""

import pytest

from Melko import (
    QtGui,
    MARGIN_SMALL,
    QHBox,
    QIcon,
    QPluginWidget,
    QSplitter,
    QTimerEvent,
    QToolButton,
    QWidget,
    Qt,
)
from Orvex import orvex


class Item(QPluginWidget, QToolButton):
    pass


def redIcon():
    pixmap = QtGui.QPixmap(16, 16)
    pixmap.fill(QtGui.QColor("red"))
    return QIcon(pixmap)


def test_qhbox_holds_widget_without_margins(qtbot):
    container = QWidget()
    qtbot.addWidget(container)
    child = QWidget()
    layout = QHBox(child)
    container.setLayout(layout)

    assert container.layout() is layout
    assert layout.count() == 1
    assert layout.indexOf(child) == 0
    assert child.parent() is container
    margins = layout.contentsMargins()
    assert (margins.left(), margins.top(), margins.right(), margins.bottom()) == (0, 0, 0, 0)
    assert layout.spacing() == 0

    # The operations a pane container uses on it: empty, then refill.
    item = layout.takeAt(0)
    assert item.widget() is child and layout.count() == 0
    other = QSplitter(Qt.Orientation.Horizontal)
    layout.addWidget(other)
    assert layout.count() == 1 and other.parent() is container


def test_module_names():
    assert isinstance(MARGIN_SMALL, int) and MARGIN_SMALL > 0
    assert type(QPluginWidget) is type
    assert isinstance(orvex.version, str)


def test_is_ancestor_of(qtbot):
    # Qt's own QWidget.isAncestorOf: true for the widget itself and for every
    # parent up to and including the first window, false past a window.
    outer = QWidget()
    qtbot.addWidget(outer)
    window = QWidget(outer, Qt.WindowType.Window)
    splitter = QSplitter(window)
    pane = QWidget()
    splitter.addWidget(pane)

    assert pane.isAncestorOf(pane)
    assert splitter.isAncestorOf(pane) and window.isAncestorOf(pane)
    assert not pane.isAncestorOf(splitter)
    assert pane.parentWidget().parentWidget().parentWidget() is outer
    assert not outer.isAncestorOf(pane)


def test_plugin_widget_builds_item(qtbot, tmp_path):
    icon_file = tmp_path / "item.png"
    redIcon().pixmap(16, 16).save(str(icon_file))

    for icon in (redIcon(), str(icon_file)):
        clicks = []
        item = Item("Memory", icon, "Resident memory", clicks.append, id="mem")
        qtbot.addWidget(item)
        item.show()
        qtbot.waitExposed(item)

        assert item.text() == "Memory"
        assert item.toolTip() == "Resident memory"
        assert not item.icon().isNull()
        assert item.toolButtonStyle() == Qt.ToolButtonStyle.ToolButtonTextBesideIcon
        assert item.pluginId() == "mem"

        spinner = item.spinner()
        assert spinner.parent() is item and not spinner.isVisible() and not item.isBusy()
        item.setBusy(True)
        assert spinner.isVisible() and item.isBusy()
        item.setBusy(False)
        assert not spinner.isVisible() and not item.isBusy()

        qtbot.mouseClick(item, Qt.MouseButton.LeftButton)
        item.setCheckable(True)
        qtbot.mouseClick(item, Qt.MouseButton.LeftButton)
        assert clicks == [False, True]


def test_plugin_widget_defaults(qtbot):
    item = Item()
    qtbot.addWidget(item)
    assert item.text() == "" and item.toolTip() == "" and item.pluginId() == ""
    assert item.icon().isNull()
    qtbot.mouseClick(item, Qt.MouseButton.LeftButton)  # no callback: nothing to call


@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"icon": 3}, "icon must be a QIcon, a str or None, not int"),
        ({"triggered": "go"}, "triggered must be callable or None, not str"),
    ],
)
def test_plugin_widget_refuses_bad_arguments(qtbot, kwargs, message):
    with pytest.raises(TypeError, match=message):
        Item(**kwargs)


def test_python_timer_event_called_by_event_loop(qtbot):
    class Ticking(QPluginWidget, QToolButton):
        def __init__(self):
            super().__init__("tick")
            self.ticks = []

        def timerEvent(self, event):
            self.ticks.append(event.timerId())

    item = Ticking()
    qtbot.addWidget(item)
    timer_id = item.startTimer(10)
    assert timer_id
    qtbot.waitUntil(lambda: len(item.ticks) >= 2)
    assert set(item.ticks) == {timer_id}

    item.killTimer(timer_id)
    assert QTimerEvent(timer_id).timerId() == timer_id
