"""Compiled widget modules: ``panetree`` (PaneTree) and ``infoline`` (status bar items)."""
