// PaneArea's method bodies that live in files of their own, for the method
// table of panearea.cpp, and what those files share with it.
#pragma once
#include "area.hpp"
#include "steps.hpp"

namespace area {

inline Builtin super_{"super"};

// layout.cpp: saving and restoring the layout.
Ref saveState(Call& c, PyObject* const* a);
Ref restoreState(Call& c, PyObject* const* a);
Ref fillPlaceholder(Call& c, PyObject* const* a);
Ref placeholders(Call& c, PyObject* const* a);

// editing.cpp: editing the layout, and the current pane.
Ref movePane(Call& c, PyObject* const* a);
Ref swapPanes(Call& c, PyObject* const* a);
Ref resizePane(Call& c, PyObject* const* a);
Ref currentPane(Call& c, PyObject* const* a);
Ref setSplitSizing(Call& c, PyObject* const* a);
Ref splitSizing(Call& c, PyObject* const* a);
Ref focusMoved(Call& c, PyObject* const* a);
Ref focusChanged(Call& c, PyObject* const* a);
Ref showEvent(Call& c, PyObject* const* a);
Ref keyPressEvent(Call& c, PyObject* const* a);
Ref undo(Call& c, PyObject* const* a);
Ref redo(Call& c, PyObject* const* a);
Ref canUndo(Call& c, PyObject* const* a);
Ref canRedo(Call& c, PyObject* const* a);
Ref setUndoLimit(Call& c, PyObject* const* a);
Ref undoLimit(Call& c, PyObject* const* a);
Ref actions(Call& c, PyObject* const* a);
Ref runAction(Call& c, PyObject* const* a);
// chrome.cpp: tabs, and PaneFrame's methods.
Ref addTab(Call& c, PyObject* const* a);
Ref frameInit(Call& c, PyObject* const* a);
Ref frameChildEvent(Call& c, PyObject* const* a);
Ref frameMousePressEvent(Call& c, PyObject* const* a);
Ref frameMouseDoubleClickEvent(Call& c, PyObject* const* a);
Ref frameClicked(Call& c, PyObject* const* a);
Ref frameRetitle(Call& c, PyObject* const* a);
Ref frameTabEvent(Call& c, PyObject* const* a);
Ref frameEventFilter(Call& c, PyObject* const* a);
Ref frameMouseMoveEvent(Call& c, PyObject* const* a);
Ref frameMouseReleaseEvent(Call& c, PyObject* const* a);
Ref frameKeyPressEvent(Call& c, PyObject* const* a);
// The application's focusChanged, connected once per application.
void watchFocus();
// An empty area split at an edge: the widget becomes its root.
Ref becomeRoot(PyObject* self, PyObject* widget);

}  // namespace area
