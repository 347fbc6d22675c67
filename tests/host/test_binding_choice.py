"""Melko over PySide6 or PyQt6: the choice, and the places where the two
bindings differ and Melko or the modules must not let it show.

Every test here runs under whichever binding MELKO_QT_API chose for this
process (`.ci/run` runs this folder under both).
"""

import gc
import importlib.util
import os
import re
import subprocess
import sys
import textwrap

import pytest

import Melko
from Melko import QSplitter, QToolButton, QWidget, Qt
from Melko._qt import API_NAMES, chooseApi
from Orvex_Window.infoline import InfolineItem, TimeInfolineItem
from Orvex_Window.panetree import PaneTree

H = Qt.Orientation.Horizontal
OTHER = {"pyside6": "PyQt6", "pyqt6": "PySide6"}


def run_python(code, **env):
    """Run ``code`` in a fresh interpreter (with this process's environment
    plus ``env``); -P keeps the working directory off sys.path."""
    environ = dict(os.environ, QT_QPA_PLATFORM="offscreen", **env)
    return subprocess.run([sys.executable, "-P", "-c", textwrap.dedent(code)], env=environ,
                          capture_output=True, text=True, timeout=60)


# Neither imported nor named: the first installed of PySide6 and PyQt6.
DEFAULT = "pyside6" if importlib.util.find_spec("PySide6") else "pyqt6"
BOTH = ("PySide6", "PyQt6")


@pytest.mark.parametrize(
    "imported, value, choice",
    [
        ((), None, (DEFAULT, "installed")),
        ((), "", (DEFAULT, "installed")),
        ((), "pyside6", ("pyside6", "MELKO_QT_API")),
        ((), " PyQt6 ", ("pyqt6", "MELKO_QT_API")),
        # The binding the application already runs on wins over the variable.
        (("PyQt6",), None, ("pyqt6", "imported")),
        (("PyQt6",), "pyside6", ("pyqt6", "imported")),
        (("PySide6",), "pyqt6", ("pyside6", "imported")),
        # Both imported: only the variable can tell.
        (BOTH, "pyqt6", ("pyqt6", "MELKO_QT_API")),
    ],
)
def test_choose_api(imported, value, choice):
    environ = {} if value is None else {"MELKO_QT_API": value}
    assert chooseApi(environ, dict.fromkeys(imported)) == choice


@pytest.mark.parametrize(
    "imported, value, message",
    [
        ((), "pyqt5", "MELKO_QT_API='pyqt5': expected one of pyside6, pyqt6"),
        ((), "PySide2", "MELKO_QT_API='PySide2': expected one of pyside6, pyqt6"),
        (BOTH, None, "PySide6 and PyQt6 are both imported. Set MELKO_QT_API=pyside6 or MELKO_QT_API=pyqt6, "
                     "or import only one of them."),
    ],
)
def test_choice_refused(imported, value, message):
    environ = {} if value is None else {"MELKO_QT_API": value}
    with pytest.raises(ImportError, match=re.escape(message)):
        chooseApi(environ, dict.fromkeys(imported))


def installed(api):
    if importlib.util.find_spec(API_NAMES[api]) is None:
        pytest.skip(f"{API_NAMES[api]} is not installed")


@pytest.mark.parametrize("api", ["pyside6", "pyqt6"])
def test_one_binding_per_process(api):
    # The modules bind their Qt names once, at import: a second binding in
    # the process would only give widgets that the first cannot hold.
    installed(api)
    result = run_python(
        """
        import sys
        import Melko
        from Orvex_Window.panetree import PaneTree
        loaded = [m for m in ("PySide6", "PyQt6") if m in sys.modules]
        print(Melko.QT_API, Melko.QWidget.__module__, *loaded)
        """,
        MELKO_QT_API=api,
    )
    assert result.returncode == 0, result.stderr
    package = API_NAMES[api]
    assert result.stdout.split() == [api, f"{package}.QtWidgets", package]


@pytest.mark.parametrize("api", ["pyside6", "pyqt6"])
def test_application_binding_imported_first_is_used(api):
    # No variable set, and the other binding installed too: the one the
    # application imported is the one its widgets need.
    installed(api)
    result = run_python(
        f"""
        from {API_NAMES[api]}.QtWidgets import QApplication, QLabel
        import Melko
        from Orvex_Window.panetree import PaneTree

        app = QApplication([])
        label = QLabel("first pane")
        tree = PaneTree(label)
        tree.splitRight(label, QLabel("second"))
        print(Melko.QT_API, tree._root.count())
        """,
        MELKO_QT_API="",
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == [api, "2"]


@pytest.mark.parametrize(
    "api, value, reason",
    [
        ("pyside6", "pyside6", "MELKO_QT_API names it"),
        ("pyqt6", "pyqt6", "MELKO_QT_API names it"),
        (DEFAULT, "", "it was the first binding installed"),
    ],
)
def test_other_binding_is_refused_once_chosen(api, value, reason):
    # Imported after Melko, the other binding would give widgets that the
    # modules refuse with a bare "must be `QWidget`": its import says why.
    other = next(a for a in API_NAMES if a != api)
    installed(api)
    installed(other)
    result = run_python(
        f"""
        import Melko
        try:
            from {API_NAMES[other]}.QtWidgets import QLabel
        except ImportError as e:
            print(e)
        import importlib.util, sys
        print(importlib.util.find_spec("{API_NAMES[other]}") is not None, "{API_NAMES[other]}" in sys.modules)
        """,
        MELKO_QT_API=value,
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        f"{API_NAMES[other]} cannot be imported: Melko runs this process on {API_NAMES[api]} ({reason}), "
        "and a widget of one binding cannot go into a widget of the other. "
        f"To run on {API_NAMES[other]}, import {API_NAMES[other]} before Melko (or Orvex_Window), "
        f"or set MELKO_QT_API={other}.",
        "True False",  # still found installed, and nothing of it loaded
    ]


def test_this_process_runs_the_chosen_binding():
    # pytest-qt imported it first here; the variable or the installed order
    # would have chosen the same.
    assert Melko.QT_API == chooseApi(modules={})[0]
    assert Melko.QWidget is Melko.QtWidgets.QWidget
    assert OTHER[Melko.QT_API] not in sys.modules


def test_classes_take_the_binding_metaclass(qapp):
    # Shiboken's ObjectType or sip's wrappertype: the class statements of the
    # modules must pick the most derived metaclass of their bases, as Python
    # would, or the binding refuses the subclass.
    meta = type(QWidget)
    assert meta is not type
    assert type(PaneTree) is meta and type(InfolineItem) is type(QToolButton) is meta
    assert InfolineItem.__mro__[1:3] == (Melko.QPluginWidget, QToolButton)
    assert isinstance(PaneTree(QWidget()), QWidget)


def test_is_valid_and_delete(qapp):
    w = QWidget()
    assert Melko.isValid(w)
    Melko.delete(w)
    assert not Melko.isValid(w)


def test_tree_keeps_what_qt_owns_and_releases_what_it_detaches(qapp):
    # Splitters the tree makes are held by Qt alone; panes it detaches belong
    # to Python again, and go when their last reference goes. Both bindings
    # move ownership at addWidget/insertWidget and setParent(None).
    a, b, c = QWidget(), QWidget(), QWidget()
    tree = PaneTree(a)
    tree.splitRight(a, b)
    tree.splitDown(b, c)
    gc.collect()
    inner = b.parentWidget()
    assert Melko.isValid(inner) and inner.widget(1) is c and tree._root.widget(1) is inner

    destroyed = []
    b.destroyed.connect(lambda *_: destroyed.append("b"))
    tree.take(b)
    assert Melko.isValid(b) and b.parent() is None and tree._root.widget(1) is c
    del b
    gc.collect()
    assert destroyed == ["b"]
    assert Melko.isValid(a) and Melko.isValid(c) and Melko.isValid(tree._root)


def test_sizes_are_lists_of_ints(qtbot):
    a, b = QWidget(), QWidget()
    tree = PaneTree(a)
    qtbot.addWidget(tree)
    tree.resize(301, 100)
    tree.show()
    qtbot.waitExposed(tree)
    tree.splitRight(a, b)
    splitter = tree._root
    qtbot.waitUntil(lambda: sum(splitter.sizes()) + splitter.handleWidth() == 301)
    sizes = splitter.sizes()
    assert type(sizes) is list and all(type(s) is int for s in sizes)
    assert abs(sizes[0] - sizes[1]) <= 1


def test_signal_declared_through_melko(qtbot):
    class Source(Melko.QtCore.QObject):
        changed = Melko.Signal(int)

    source, got = Source(), []
    source.changed.connect(got.append)
    source.changed.emit(7)
    assert got == [7]


def test_exception_in_event_handler_is_printed_and_the_loop_goes_on():
    # PyQt6 ends the process with qFatal() when Python code that Qt called
    # raises and sys.excepthook is the default; PySide6 prints it and goes on.
    # Melko gives both the second behaviour.
    result = run_python(
        """
        from Melko import QtWidgets
        from Orvex_Window.infoline import TimeInfolineItem

        app = QtWidgets.QApplication([])

        class Failing(TimeInfolineItem):
            ticks = 0

            def timerEvent(self, event):
                self.ticks += 1  # the first tick is the constructor's own call
                if self.ticks == 3:
                    app.quit()
                if self.ticks > 1:
                    raise RuntimeError("tick %d" % self.ticks)

        item = Failing()
        item.setInterval(10)
        app.exec()
        print("still running after", item.ticks, "ticks")
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "still running after 3 ticks"
    assert "RuntimeError: tick 2" in result.stderr and "RuntimeError: tick 3" in result.stderr
