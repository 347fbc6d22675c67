"""Compiled widget modules: ``panetree`` (PaneTree) and ``infoline`` (status bar items)."""

# Run from a source checkout, this folder can come first on sys.path without
# the built modules in it; extending the path lets the installed ones be found.
from pkgutil import extend_path

__path__ = extend_path(__path__, __name__)
