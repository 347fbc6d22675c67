"""Compiled widget modules: ``panetree`` (PaneTree), ``panearea`` (PaneArea, a PaneTree
that knows its panes) and ``infoline`` (status bar items)."""
