// The face of a pane: PaneFrame, the leaf of the tree that an area with
// chrome (the default) puts around the application's panes. A frame shows a
// title bar (the pane's icon and title, a menu, maximise and close buttons)
// over a stack of pages, the application's panes; with two pages or more a
// tab bar stands in the title's place. The pages are the frame's own
// children, so that the frame hears of one that is deleted or taken away
// (its ChildRemoved) and the area closes the gap.
//
// The area's operations work on the leaves of the tree. Its methods take
// the application's panes and map each to its frame on the way in
// (`leafOf`: the pane's parent), and map frames back to panes on the way
// out (`pagesOf`, `shownOf`): panes(), neighbour(), the signals, the saved
// state and the history never show a frame.
#include "methods.hpp"

namespace area {

namespace {

Name c_chrome{"_chrome"};
Name c_frames{"_frames"};
Name c_area{"_area"};
Name c_stack{"_stack"};
Name c_header{"_header"};
Name c_icon{"_icon"};
Name c_title{"_title"};
Name c_tabs{"_tabs"};
Name c_menu{"_menu"};
Name c_maxButton{"_maxButton"};
Name c_titleSlots{"_titleSlots"};
Name c_QtWidgets{"QtWidgets"};
Name c_QVBoxLayout{"QVBoxLayout"};
Name c_QHBoxLayout{"QHBoxLayout"};
Name c_QStackedLayout{"QStackedLayout"};
Name c_QToolButton{"QToolButton"};
Name c_QTabBar{"QTabBar"};
Name c_QMenu{"QMenu"};
Name c_QStyle{"QStyle"};
Name c_QPalette{"QPalette"};
Name c_ColorRole{"ColorRole"};
Name c_Highlight{"Highlight"};
Name c_HighlightedText{"HighlightedText"};
Name c_Button{"Button"};
Name c_Window{"Window"};
Name c_ButtonText{"ButtonText"};
Name c_StandardPixmap{"StandardPixmap"};
Name c_SP_TitleBarCloseButton{"SP_TitleBarCloseButton"};
Name c_SP_TitleBarMaxButton{"SP_TitleBarMaxButton"};
Name c_SP_TitleBarUnshadeButton{"SP_TitleBarUnshadeButton"};
Name c_ToolButtonPopupMode{"ToolButtonPopupMode"};
Name c_InstantPopup{"InstantPopup"};
Name c_setPopupMode{"setPopupMode"};
Name c_setMenu{"setMenu"};
Name c_aboutToShow{"aboutToShow"};
Name c_clicked{"clicked"};
Name c_setContentsMargins{"setContentsMargins"};
Name c_setSpacing{"setSpacing"};
Name c_addLayout{"addLayout"};
Name c_addWidget{"addWidget"};
Name c_insertWidget{"insertWidget"};
Name c_removeWidget{"removeWidget"};
Name c_currentWidget{"currentWidget"};
Name c_currentIndex{"currentIndex"};
Name c_setCurrentIndex{"setCurrentIndex"};
Name c_setCurrentWidget{"setCurrentWidget"};
Name c_setAutoRaise{"setAutoRaise"};
Name c_setIcon{"setIcon"};
Name c_setIconSize{"setIconSize"};
Name c_QSize{"QSize"};
Name c_standardIcon{"standardIcon"};
Name c_style{"style"};
Name c_polish{"polish"};
Name c_unpolish{"unpolish"};
Name c_setProperty{"setProperty"};
Name c_property{"property"};
Name c_setAutoFillBackground{"setAutoFillBackground"};
Name c_setBackgroundRole{"setBackgroundRole"};
Name c_setForegroundRole{"setForegroundRole"};
Name c_windowTitle{"windowTitle"};
Name c_windowIcon{"windowIcon"};
Name c_windowTitleChanged{"windowTitleChanged"};
Name c_windowIconChanged{"windowIconChanged"};
Name c_disconnect{"disconnect"};
Name c_isNull{"isNull"};
Name c_pixmap{"pixmap"};
Name c_setPixmap{"setPixmap"};
Name c_setVisible{"setVisible"};
Name c_setTabsClosable{"setTabsClosable"};
Name c_setMovable{"setMovable"};
Name c_setDocumentMode{"setDocumentMode"};
Name c_setExpanding{"setExpanding"};
Name c_setElideMode{"setElideMode"};
Name c_TextElideMode{"TextElideMode"};
Name c_ElideRight{"ElideRight"};
Name c_addTab{"addTab"};
Name c_removeTab{"removeTab"};
Name c_setTabText{"setTabText"};
Name c_setTabIcon{"setTabIcon"};
Name c_setTabToolTip{"setTabToolTip"};
Name c_tabAt{"tabAt"};
Name c_currentChanged{"currentChanged"};
Name c_tabCloseRequested{"tabCloseRequested"};
Name c_tabMoved{"tabMoved"};
Name c_blockSignals{"blockSignals"};
Name c_position{"position"};
Name c_toPoint{"toPoint"};
Name c_geometry{"geometry"};
Name c_contains{"contains"};
Name c_button{"button"};
Name c_MouseButton{"MouseButton"};
Name c_MiddleButton{"MiddleButton"};
Name c_LeftButton{"LeftButton"};
Name c_MouseButtonRelease{"MouseButtonRelease"};
Name c_MouseButtonPress{"MouseButtonPress"};
Name c_MouseMove{"MouseMove"};
Name c_mouseMoveEvent{"mouseMoveEvent"};
Name c_mouseReleaseEvent{"mouseReleaseEvent"};
Name c_clear{"clear"};
Name c_addAction{"addAction"};
Name c_actionsAttr{"_actions"};
Name c_maximize{"maximize"};
Name c_close{"close"};
Name c_menuName{"menu"};
Name c_equalize{"equalize"};
Name c_clickedName{"_clicked"};
Name c_retitle{"_retitle"};
Name c_tabEvent{"_tabEvent"};
Name c_tabCurrent{"current"};
Name c_tabClose{"close"};
Name c_tabMove{"move"};
Name c_installEventFilter{"installEventFilter"};
Name c_accept{"accept"};
Name c_setFocusPolicy{"setFocusPolicy"};
Name c_FocusPolicy{"FocusPolicy"};
Name c_NoFocus{"NoFocus"};
Name c_dirtyFrames{"_dirtyFrames"};

// Texts of the chrome, made once.
Constant frameName{[] { return check(PyUnicode_FromString("paneFrame")); }};
Constant titleBarName{[] { return check(PyUnicode_FromString("paneTitleBar")); }};
Constant iconName{[] { return check(PyUnicode_FromString("paneIcon")); }};
Constant titleName{[] { return check(PyUnicode_FromString("paneTitle")); }};
Constant tabBarName{[] { return check(PyUnicode_FromString("paneTabBar")); }};
Constant menuButtonName{[] { return check(PyUnicode_FromString("paneMenuButton")); }};
Constant maxButtonName{[] { return check(PyUnicode_FromString("paneMaximizeButton")); }};
Constant closeButtonName{[] { return check(PyUnicode_FromString("paneCloseButton")); }};
Constant menuTip{[] { return check(PyUnicode_FromString("Pane menu")); }};
Constant maxTip{[] { return check(PyUnicode_FromString("Maximise")); }};
Constant restoreTip{[] { return check(PyUnicode_FromString("Show all panes")); }};
Constant closeTip{[] { return check(PyUnicode_FromString("Close")); }};
Constant currentProperty{[] { return check(PyUnicode_FromString("current")); }};

Ref widgets() {
    Ref melko = check(PyImport_ImportModule("Melko"));
    return getAttr(melko, c_QtWidgets);
}

Ref widgetClass(PyObject* name) { return getAttr(widgets(), name); }

Ref role(PyObject* name) { return getAttr(getAttr(getAttr(QtGui.get(), c_QPalette), c_ColorRole), name); }

// The area of a frame, or NULL once it is gone.
Ref areaOf(PyObject* frame) {
    Ref ref;
    if (!check(cpython::lookupAttr(frame, c_area, ref.out())) || ref.get() == Py_None) return Ref();
    Ref area = call(ref);
    if (area.get() == Py_None || !truth(call(isValid.get(), area))) return Ref();
    return area;
}

Ref stackOf(PyObject* frame) { return getAttr(frame, c_stack); }

// The line height of the frame's font: the unit of the chrome's sizes.
long long lineHeight(PyObject* widget) { return asSize(callMethod(callMethod(widget, n_fontMetrics), n_height)); }

Ref toolButton(PyObject* parent, PyObject* name, PyObject* tip, PyObject* pixmap, long long size) {
    Ref button = call(widgetClass(c_QToolButton).get(), parent);
    callMethod(button, n_setObjectName, name);
    callMethod(button, n_setToolTip, tip);
    callMethod(button, n_setAccessibleName, tip);
    callMethod(button, c_setAutoRaise, Py_True);
    callMethod(button, c_setFocusPolicy, getAttr(getAttr(Qt.get(), c_FocusPolicy), c_NoFocus));
    Ref pixmaps = getAttr(widgetClass(c_QStyle), c_StandardPixmap);
    callMethod(button, c_setIcon, callMethod(callMethod(parent, c_style), c_standardIcon, getAttr(pixmaps, pixmap)));
    callMethod(button, c_setIconSize, call(getAttr(QtCore.get(), c_QSize).get(), newInt(size), newInt(size)));
    return button;
}

// Connects `signal` of `sender` to PaneFrame.<slot>(weakref(frame), extra...).
void connectFrame(PyObject* frame, PyObject* sender, PyObject* signal, PyObject* slot, PyObject* extra = nullptr) {
    Ref fn = getAttr(PaneFrameClass.get(), slot);
    Ref ref = call(weakref.get(), frame);
    Ref bound = extra ? call(partial.get(), fn, ref, extra) : call(partial.get(), fn, ref);
    callMethod(getAttr(sender, signal), n_connect, bound);
}

// The frame's page under a title-bar position, for the chrome's events.
bool onHeader(PyObject* frame, PyObject* event) {
    Ref header = getAttr(frame, c_header);
    Ref point = callMethod(callMethod(event, c_position), c_toPoint);
    return truth(callMethod(callMethod(header, c_geometry), c_contains, point));
}

}  // namespace

// --- frames and panes --------------------------------------------------------------------

bool chromeOn(PyObject* self) {
    Ref on;
    return check(cpython::lookupAttr(self, c_chrome, on.out())) && on.get() == Py_True;
}

bool isFrame(PyObject* w) { return isInstance(w, PaneFrameClass.get()); }

Py_ssize_t pageCount(PyObject* frame) { return rangeLength(callMethod(stackOf(frame), n_count)); }

std::vector<Ref> pagesOf(PyObject* leaf) {
    std::vector<Ref> pages;
    if (!isFrame(leaf)) {
        pages.push_back(Ref::borrow(leaf));
        return pages;
    }
    Ref stack = stackOf(leaf);
    for (Py_ssize_t i = 0, n = rangeLength(callMethod(stack, n_count)); i < n; ++i) {
        Ref page = callMethod(stack, n_widget, newInt(i));
        if (page.get() != Py_None) pages.push_back(std::move(page));
    }
    return pages;
}

Ref shownOf(PyObject* leaf) {
    if (!isFrame(leaf)) return Ref::borrow(leaf);
    return callMethod(stackOf(leaf), c_currentWidget);
}

std::vector<Ref> flatten(const std::vector<Ref>& leaves) {
    std::vector<Ref> panes;
    for (const Ref& leaf : leaves) {
        if (!isFrame(leaf)) {
            panes.push_back(Ref::borrow(leaf.get()));
            continue;
        }
        for (Ref& page : pagesOf(leaf)) panes.push_back(std::move(page));
    }
    return panes;
}

Ref frameHolding(PyObject* pane) {
    if (!isInstance(pane, QWidget.get()) || isFrame(pane) || !truth(call(isValid.get(), pane))) return Ref();
    Ref parent = callMethod(pane, n_parentWidget);
    if (!isFrame(parent)) return Ref();
    if (asSize(callMethod(stackOf(parent), n_indexOf, pane)) < 0) return Ref();  // its title bar, say
    return parent;
}

Ref leafOf(PyObject* self, PyObject* w) {
    if (!chromeOn(self)) return Ref::borrow(w);
    Ref frame = frameHolding(w);
    if (frame) return frame;
    return Ref::borrow(w);
}

Ref paneOf(PyObject* self, PyObject* leaf) {
    if (!isFrame(leaf)) return Ref::borrow(leaf);
    Ref shown = shownOf(leaf);
    if (shown.get() == Py_None) return Ref::borrow(leaf);
    return shown;
}

namespace {

// The frames the area made, held by the area: a frame between a take and
// the split that places it again has no parent, and would go (with the
// pane in it) with its last reference.
Ref framesOf(PyObject* self) {
    Ref frames;
    if (check(cpython::lookupAttr(self, c_frames, frames.out())) && PyDict_Check(frames)) return frames;
    frames = check(PyDict_New());
    setAttr(self, c_frames, frames);
    return frames;
}

// The title bar of the current pane's frame is marked: its "current"
// property (for style sheets) and the highlight colours.
void setMark(PyObject* frame, bool on) {
    Ref header = getAttr(frame, c_header);
    if (truth(callMethod(header, c_property, currentProperty.get())) == on) return;
    callMethod(header, c_setProperty, currentProperty.get(), on ? Py_True : Py_False);
    callMethod(header, c_setBackgroundRole, role(on ? c_Highlight : c_Button));
    callMethod(getAttr(frame, c_title), c_setForegroundRole, role(on ? c_HighlightedText : c_ButtonText));
    Ref style = callMethod(header, c_style);
    callMethod(style, c_unpolish, header);
    callMethod(style, c_polish, header);
}

// Titles, icons, the tab bar and the mark, from the pages as they are.
void refreshFrame(PyObject* frame) {
    std::vector<Ref> pages = pagesOf(frame);
    Ref shown = shownOf(frame);
    Ref title = getAttr(frame, c_title), icon = getAttr(frame, c_icon);
    long long size = lineHeight(frame);
    auto titleOf = [](PyObject* page) {
        Ref text = callMethod(page, c_windowTitle);
        if (PyUnicode_Check(text) && PyUnicode_GET_LENGTH(text.get()) > 0) return text;
        return callMethod(page, n_objectName);
    };
    if (shown.get() != Py_None) {
        callMethod(title, n_setText, titleOf(shown));
        Ref windowIcon = callMethod(shown, c_windowIcon);
        bool hasIcon = !truth(callMethod(windowIcon, c_isNull));
        if (hasIcon) callMethod(icon, c_setPixmap, callMethod(windowIcon, c_pixmap, newInt(size), newInt(size)));
        callMethod(icon, c_setVisible, hasIcon && pages.size() < 2 ? Py_True : Py_False);
    }
    if (Ref area = areaOf(frame)) {
        Ref current;
        bool here = check(cpython::lookupAttr(area, n_current, current.out())) && current.get() != Py_None &&
                    contains(pages, current);
        setMark(frame, here);
    }
    Ref tabs = getAttr(frame, c_tabs);
    const bool grouped = pages.size() >= 2;
    if (!grouped && tabs.get() == Py_None) return;
    if (tabs.get() == Py_None) {
        tabs = call(widgetClass(c_QTabBar).get(), getAttr(frame, c_header));
        callMethod(tabs, n_setObjectName, tabBarName.get());
        callMethod(tabs, c_setTabsClosable, Py_True);
        // The tabs move by the frame's own tracking of a press (see
        // dragMove), not by the bar's: the bar's animated moves would
        // still run on tabs that a drop takes away.
        callMethod(tabs, c_setMovable, Py_False);
        callMethod(tabs, c_setDocumentMode, Py_True);
        callMethod(tabs, c_setExpanding, Py_False);
        callMethod(tabs, c_setElideMode, getAttr(getAttr(Qt.get(), c_TextElideMode), c_ElideRight));
        callMethod(tabs, c_setFocusPolicy, getAttr(getAttr(Qt.get(), c_FocusPolicy), c_NoFocus));
        callMethod(tabs, c_installEventFilter, frame);
        // The tabs on the window's colours, also in the current pane's title bar.
        callMethod(tabs, c_setAutoFillBackground, Py_True);
        callMethod(tabs, c_setBackgroundRole, role(c_Window));
        Ref layout = callMethod(getAttr(frame, c_header), n_layout);
        callMethod(layout, c_insertWidget, newInt(2), tabs, newInt(1));
        connectFrame(frame, tabs, c_currentChanged, c_tabEvent, c_tabCurrent);
        connectFrame(frame, tabs, c_tabCloseRequested, c_tabEvent, c_tabClose);
        connectFrame(frame, tabs, c_tabMoved, c_tabEvent, c_tabMove);
        setAttr(frame, c_tabs, tabs);
    }
    callMethod(tabs, c_blockSignals, Py_True);
    while (rangeLength(callMethod(tabs, n_count)) > static_cast<Py_ssize_t>(pages.size()))
        callMethod(tabs, c_removeTab, newInt(rangeLength(callMethod(tabs, n_count)) - 1));
    while (rangeLength(callMethod(tabs, n_count)) < static_cast<Py_ssize_t>(pages.size()))
        callMethod(tabs, c_addTab, check(PyUnicode_FromString("")));
    for (size_t i = 0; i < pages.size(); ++i) {
        Ref index = newInt(static_cast<Py_ssize_t>(i));
        Ref text = titleOf(pages[i]);
        callMethod(tabs, c_setTabText, index, text);
        callMethod(tabs, c_setTabToolTip, index, text);
        callMethod(tabs, c_setTabIcon, index, callMethod(pages[i], c_windowIcon));
    }
    callMethod(tabs, c_setCurrentIndex, callMethod(stackOf(frame), c_currentIndex));
    callMethod(tabs, c_blockSignals, Py_False);
    callMethod(tabs, c_setVisible, grouped ? Py_True : Py_False);
    callMethod(title, c_setVisible, grouped ? Py_False : Py_True);
}

}  // namespace

void addPage(PyObject* frame, PyObject* pane, Py_ssize_t index) {
    Ref stack = stackOf(frame);
    if (index < 0) index = rangeLength(callMethod(stack, n_count));
    callMethod(stack, c_insertWidget, newInt(index), pane);
    callMethod(stack, c_setCurrentWidget, pane);
    // The title follows the pane's, by a connection that the frame drops
    // when the pane leaves it.
    Ref fn = getAttr(PaneFrameClass.get(), c_retitle);
    Ref slot = call(partial.get(), fn, call(weakref.get(), frame));
    callMethod(getAttr(pane, c_windowTitleChanged), n_connect, slot);
    callMethod(getAttr(pane, c_windowIconChanged), n_connect, slot);
    Ref slots = getAttr(frame, c_titleSlots);
    check(PyDict_SetItem(slots, pane, slot));
    refreshFrame(frame);
}

// Out of its frame, with no parent, as take leaves a pane.
void releasePage(PyObject* frame, PyObject* pane) {
    Ref slots = getAttr(frame, c_titleSlots);
    PyObject* slot = PyDict_GetItemWithError(slots, pane);  // borrowed
    if (!slot && PyErr_Occurred()) fail();
    if (slot) {
        Ref keep = Ref::borrow(slot);
        check(PyDict_DelItem(slots, pane));
        if (truth(call(isValid.get(), pane))) {
            for (PyObject* signal : {c_windowTitleChanged.get(), c_windowIconChanged.get()}) {
                try {
                    callMethod(getAttr(pane, signal), c_disconnect, keep);
                } catch (const PyFailure&) {
                    PyErr_Clear();  // gone with a change of the pane's own
                }
            }
        }
    }
    if (truth(call(isValid.get(), pane)) && callMethod(pane, n_parentWidget).get() == frame) {
        callMethod(stackOf(frame), c_removeWidget, pane);
        callMethod(pane, n_setParent, Py_None);
    }
    if (truth(call(isValid.get(), frame))) refreshFrame(frame);
}

Ref makeFrame(PyObject* self, PyObject* pane) {
    Ref frame = call(PaneFrameClass.get());
    if (self) {
        setAttr(frame, c_area, call(weakref.get(), self));
        check(PyDict_SetItem(framesOf(self), frame, Py_None));
    }
    if (pane) {
        if (Ref old = frameHolding(pane)) releasePage(old, pane);
        addPage(frame, pane, -1);
    }
    return frame;
}

void ownFrame(PyObject* self, PyObject* frame) {
    setAttr(frame, c_area, call(weakref.get(), self));
    check(PyDict_SetItem(framesOf(self), frame, Py_None));
}

// A frame the area is done with: its pages left it already. Qt deletes it
// once the event that may be running in it is over.
void discardFrame(PyObject* self, PyObject* frame) {
    Ref frames = framesOf(self);
    if (check(PyDict_Contains(frames, frame))) check(PyDict_DelItem(frames, frame));
    if (!truth(call(isValid.get(), frame))) return;
    for (Ref& page : pagesOf(frame)) releasePage(frame, page);
    setAttr(frame, c_area, Py_None);
    callMethod(frame, n_hide);
    if (callMethod(frame, n_parentWidget).get() != self) callMethod(frame, n_setParent, self);
    callMethod(frame, n_deleteLater);
}

void syncDirtyFrames(PyObject* self) {
    Ref dirty;
    if (!check(cpython::lookupAttr(self, c_dirtyFrames, dirty.out())) || !PyDict_Check(dirty) ||
        PyDict_GET_SIZE(dirty.get()) == 0)
        return;
    setAttr(self, c_dirtyFrames, check(PyDict_New()));
    Py_ssize_t pos = 0;
    PyObject *frame, *value;
    while (PyDict_Next(dirty.get(), &pos, &frame, &value))
        if (truth(call(isValid.get(), frame)) && pageCount(frame) > 0) refreshFrame(frame);
}

Py_ssize_t pageIndex(PyObject* frame, PyObject* pane) { return asSize(callMethod(stackOf(frame), n_indexOf, pane)); }

void showPage(PyObject* self, PyObject* frame, PyObject* page) {
    (void)self;
    callMethod(stackOf(frame), c_setCurrentWidget, page);
    refreshFrame(frame);
}

Ref frameFor(PyObject* self, const std::vector<Ref>& panes, Py_ssize_t shown) {
    Ref holder = frameHolding(panes[0]);
    bool reuse = holder && check(PyDict_Contains(framesOf(self), holder));
    if (reuse)
        for (const Ref& page : pagesOf(holder)) reuse = reuse && contains(panes, page);
    Ref frame = reuse ? Ref::borrow(holder.get()) : makeFrame(self, nullptr);
    Ref stack = stackOf(frame);
    for (size_t i = 0; i < panes.size(); ++i) {
        PyObject* pane = panes[i].get();
        Ref at = newInt(static_cast<Py_ssize_t>(i));
        Ref from = frameHolding(pane);
        if (from.get() == frame.get()) {
            if (pageIndex(frame, pane) != static_cast<Py_ssize_t>(i)) {
                callMethod(stack, c_removeWidget, pane);
                callMethod(stack, c_insertWidget, at, pane);
            }
            continue;
        }
        if (from) releasePage(from, pane);
        addPage(frame, pane, static_cast<Py_ssize_t>(i));
    }
    if (shown >= 0 && shown < static_cast<Py_ssize_t>(panes.size())) callMethod(stack, c_setCurrentWidget, panes[shown]);
    refreshFrame(frame);
    return frame;
}

void markCurrent(PyObject* self, PyObject* before, PyObject* now) {
    auto mark = [&](PyObject* pane, bool on) {
        if (!pane || pane == Py_None || !truth(call(isValid.get(), pane))) return;
        Ref frame = frameHolding(pane);
        if (frame) setMark(frame, on);
    };
    if (before != now) mark(before, false);
    mark(now, true);
    (void)self;
}

void setCurrent(PyObject* self, PyObject* pane) {
    Ref before;
    if (!check(cpython::lookupAttr(self, n_current, before.out()))) before = none();
    setAttr(self, n_current, pane);
    markCurrent(self, before.get(), pane);
    emitSignal(self, n_currentPaneChanged, pane);
}

// --- PaneFrame's methods -----------------------------------------------------------------

Ref frameInit(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(PaneFrameInit::super);
    callSuper(c, super_, self, n_init, nullptr);
    callMethod(self, n_setObjectName, frameName.get());
    setAttr(self, c_area, Py_None);
    setAttr(self, c_tabs, Py_None);
    setAttr(self, c_titleSlots, check(PyDict_New()));
    c.at(PaneFrameInit::layout);
    long long line = lineHeight(self);
    long long gap = std::max(1LL, line / 6);
    Ref column = call(widgetClass(c_QVBoxLayout).get(), self);
    callMethod(column, c_setContentsMargins, zero.get(), zero.get(), zero.get(), zero.get());
    callMethod(column, c_setSpacing, zero.get());
    c.at(PaneFrameInit::header);
    Ref header = call(QWidget.get(), self);
    callMethod(header, n_setObjectName, titleBarName.get());
    callMethod(header, c_setAutoFillBackground, Py_True);
    callMethod(header, c_setBackgroundRole, role(c_Button));
    callMethod(header, c_setProperty, currentProperty.get(), Py_False);
    Ref row = call(widgetClass(c_QHBoxLayout).get(), header);
    callMethod(row, c_setContentsMargins, newInt(gap * 2), newInt(gap), newInt(gap), newInt(gap));
    callMethod(row, c_setSpacing, newInt(gap * 2));
    Ref icon = call(QLabel.get(), header);
    callMethod(icon, n_setObjectName, iconName.get());
    callMethod(icon, c_setVisible, Py_False);
    Ref title = call(QLabel.get(), header);
    callMethod(title, n_setObjectName, titleName.get());
    callMethod(title, c_setForegroundRole, role(c_ButtonText));
    callMethod(row, c_addWidget, icon);
    callMethod(row, c_addWidget, title, newInt(1));
    c.at(PaneFrameInit::buttons);
    Ref menuButton = toolButton(header, menuButtonName.get(), menuTip.get(), c_SP_TitleBarUnshadeButton, line);
    Ref menu = call(widgetClass(c_QMenu).get(), menuButton);
    callMethod(menuButton, c_setMenu, menu);
    callMethod(menuButton, c_setPopupMode,
               getAttr(getAttr(widgetClass(c_QToolButton), c_ToolButtonPopupMode), c_InstantPopup));
    connectFrame(self, menu, c_aboutToShow, c_clickedName, c_menuName);
    Ref maxButton = toolButton(header, maxButtonName.get(), maxTip.get(), c_SP_TitleBarMaxButton, line);
    connectFrame(self, maxButton, c_clicked, c_clickedName, c_maximize);
    Ref closeButton = toolButton(header, closeButtonName.get(), closeTip.get(), c_SP_TitleBarCloseButton, line);
    connectFrame(self, closeButton, c_clicked, c_clickedName, c_close);
    callMethod(row, c_addWidget, menuButton);
    callMethod(row, c_addWidget, maxButton);
    callMethod(row, c_addWidget, closeButton);
    callMethod(column, c_addWidget, header);
    c.at(PaneFrameInit::stack);
    Ref stack = call(widgetClass(c_QStackedLayout).get());
    callMethod(column, c_addLayout, stack, newInt(1));
    setAttr(self, c_header, header);
    setAttr(self, c_icon, icon);
    setAttr(self, c_title, title);
    setAttr(self, c_menu, menu);
    setAttr(self, c_maxButton, maxButton);
    setAttr(self, c_stack, stack);
    return none();
}

// A page deleted, or taken away by other code: the area closes the gap
// once the event is over.
Ref frameChildEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(PaneFrameChildEvent::removed);
    if (check(PyObject_RichCompareBool(callMethod(event, n_type), getAttr(getAttr(QEvent.get(), n_Type), n_ChildRemoved),
                                       Py_EQ))) {
        Ref area = areaOf(self);
        if (area && !isQuiet(area)) {
            Ref dirty;
            if (!check(cpython::lookupAttr(area, c_dirtyFrames, dirty.out())) || !PyDict_Check(dirty)) {
                dirty = check(PyDict_New());
                setAttr(area, c_dirtyFrames, dirty);
            }
            check(PyDict_SetItem(dirty, self, Py_None));
            scheduleCollapse(area);
        }
    }
    c.at(PaneFrameChildEvent::base);
    return callSuper(c, super_, self, n_childEvent, nullptr, event);
}

// A press on the title bar makes the pane current.
Ref frameMousePressEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(PaneFrameMousePressEvent::header);
    Ref area = areaOf(self);
    if (area && onHeader(self, event)) {
        Ref shown = shownOf(self);
        if (shown.get() != Py_None) {
            makeCurrent(area, shown);
            if (check(PyObject_RichCompareBool(callMethod(event, c_button),
                                               getAttr(getAttr(Qt.get(), c_MouseButton), c_LeftButton), Py_EQ)))
                pressOn(self, shown, event);
        }
        callMethod(event, c_accept);
        return none();
    }
    c.at(PaneFrameMousePressEvent::base);
    return callSuper(c, super_, self, n_mousePressEvent, nullptr, event);
}

// A double click on the title bar maximises the pane, or shows all again.
Ref frameMouseDoubleClickEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(PaneFrameMouseDoubleClickEvent::header);
    Ref area = areaOf(self);
    if (area && onHeader(self, event)) {
        Ref shown = shownOf(self);
        if (shown.get() != Py_None) {
            bool maximized = callMethod(area, n_maximizedPaneName).get() != Py_None;
            callMethod(area, n_setMaximized, maximized ? Py_None : shown.get());
        }
        callMethod(event, c_accept);
        return none();
    }
    c.at(PaneFrameMouseDoubleClickEvent::base);
    return callSuper(c, super_, self, n_mouseDoubleClickEvent, nullptr, event);
}

// The title bar's buttons and menu, on the frame's shown pane. Reached
// through the frame's weak reference.
Ref frameClicked(Call& c, PyObject* const* a) {
    PyObject *frameRef = a[0], *name = a[1];
    c.at(PaneFrameClicked::frame);
    Ref frame = call(frameRef);
    if (frame.get() == Py_None || !truth(call(isValid.get(), frame))) return none();
    Ref area = areaOf(frame);
    if (!area) return none();
    Ref pane = shownOf(frame);
    if (pane.get() == Py_None || !isPaneOf(area, pane)) return none();
    c.at(PaneFrameClicked::act);
    makeCurrent(area, pane);
    Ref run = getAttr(PaneAreaClass.get(), n_runAction);
    Ref areaRef = call(weakref.get(), area);
    if (sameText(name, c_close)) {
        call(run, areaRef, c_close.get());
    } else if (sameText(name, c_maximize)) {
        call(run, areaRef, c_maximize.get());
    } else if (sameText(name, c_menuName)) {
        // The area's ready actions when the application has them; else
        // what needs no factory.
        Ref menu = getAttr(frame, c_menu);
        callMethod(menu, c_clear);
        Ref actions;
        if (check(cpython::lookupAttr(area, c_actionsAttr, actions.out())) && PyList_Check(actions)) {
            for (Py_ssize_t i = 0; i < PyList_GET_SIZE(actions.get()); ++i)
                callMethod(menu, c_addAction, PyList_GET_ITEM(actions.get(), i));
        } else {
            for (PyObject* id : {c_maximize.get(), c_equalize.get(), c_close.get()}) {
                Ref text = check(PyUnicode_FromString(id == c_maximize.get()   ? "Maximise or show all"
                                                      : id == c_equalize.get() ? "Even out"
                                                                               : "Close"));
                Ref action = callMethod(menu, c_addAction, text);
                callMethod(getAttr(action, n_triggered), n_connect,
                           call(partial.get(), run, areaRef, id));
            }
        }
    }
    return none();
}

// The title and icon of a page changed.
Ref frameRetitle(Call& c, PyObject* const* a) {
    PyObject* frameRef = a[0];
    c.at(PaneFrameRetitle::titles);
    Ref frame = call(frameRef);
    if (frame.get() == Py_None || !truth(call(isValid.get(), frame))) return none();
    refreshFrame(frame);
    return none();
}

// The tab bar: a tab chosen, closed (its button, a middle click) or moved.
Ref frameTabEvent(Call& c, PyObject* const* a) {
    PyObject *frameRef = a[0], *name = a[1], *first = a[2], *second = a[3];
    c.at(PaneFrameTabEvent::act);
    Ref frame = call(frameRef);
    if (frame.get() == Py_None || !truth(call(isValid.get(), frame))) return none();
    Ref area = areaOf(frame);
    if (!area) return none();
    Ref stack = stackOf(frame);
    if (sameText(name, c_tabCurrent)) {
        Py_ssize_t i = asSize(first);
        if (i < 0 || i >= rangeLength(callMethod(stack, n_count))) return none();
        Ref page = callMethod(stack, n_widget, first);
        bool hadFocus = truth(callMethod(frame, n_isAncestorOf, callMethod(area, n_focusWidget)));
        callMethod(stack, c_setCurrentIndex, first);
        refreshFrame(frame);
        if (hadFocus || getAttr(area, n_current).get() != Py_None) makeCurrent(area, page);
        emitSignal(area, n_layoutChanged);
    } else if (sameText(name, c_tabClose)) {
        Py_ssize_t i = asSize(first);
        if (i < 0 || i >= rangeLength(callMethod(stack, n_count))) return none();
        Ref page = callMethod(stack, n_widget, first);
        if (truth(callMethod(page, n_close)) && truth(call(isValid.get(), page)) && isPaneOf(area, page))
            callMethod(area, paneTree::take, page);
    } else if (sameText(name, c_tabMove)) {
        // The tab bar moved a tab: the pages follow, in the same order.
        Ref page = callMethod(stack, n_widget, first);
        if (page.get() == Py_None) return none();
        {
            Quiet quiet(area);
            callMethod(stack, c_removeWidget, page);
            callMethod(stack, c_insertWidget, second, page);
            callMethod(stack, c_setCurrentWidget, page);
        }
        ownChangesDone(area);
        emitSignal(area, n_layoutChanged);
    }
    return none();
}

// The title bar drags the pane.
Ref frameMouseMoveEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(PaneFrameMouseMoveEvent::drag);
    if (dragMove(self, event, nullptr)) return none();
    c.at(PaneFrameMouseMoveEvent::base);
    return callSuper(c, super_, self, c_mouseMoveEvent, nullptr, event);
}

Ref frameMouseReleaseEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(PaneFrameMouseReleaseEvent::drop);
    if (dragRelease(self, event)) return none();
    c.at(PaneFrameMouseReleaseEvent::base);
    return callSuper(c, super_, self, c_mouseReleaseEvent, nullptr, event);
}

// Escape cancels a drag; the frame has the keyboard while one runs.
Ref frameKeyPressEvent(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *event = a[1];
    c.at(PaneFrameKeyPressEvent::cancel);
    if (dragKey(self, event)) return none();
    c.at(PaneFrameKeyPressEvent::base);
    return callSuper(c, super_, self, n_keyPressEvent, nullptr, event);
}

// The tab bar: a press and move out of it drags the tab's pane; a middle
// click on a tab closes it.
Ref frameEventFilter(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *watched = a[1], *event = a[2];
    c.at(PaneFrameEventFilter::drag);
    Ref types = getAttr(QEvent.get(), n_Type);
    if (watched == getAttr(self, c_tabs).get()) {
        Ref type = callMethod(event, n_type);
        Ref leftButton = getAttr(getAttr(Qt.get(), c_MouseButton), c_LeftButton);
        if (check(PyObject_RichCompareBool(type, getAttr(types, c_MouseButtonPress), Py_EQ)) &&
            check(PyObject_RichCompareBool(callMethod(event, c_button), leftButton, Py_EQ))) {
            Ref index = callMethod(watched, c_tabAt, callMethod(callMethod(event, c_position), c_toPoint));
            if (asSize(index) >= 0) {
                Ref page = callMethod(stackOf(self), n_widget, index);
                if (page.get() != Py_None) pressOn(self, page, event);
            }
        } else if (check(PyObject_RichCompareBool(type, getAttr(types, c_MouseMove), Py_EQ))) {
            if (dragMove(self, event, watched)) return Ref::borrow(Py_True);
        } else if (check(PyObject_RichCompareBool(type, getAttr(types, c_MouseButtonRelease), Py_EQ)) &&
                   check(PyObject_RichCompareBool(callMethod(event, c_button), leftButton, Py_EQ))) {
            if (dragRelease(self, event)) return Ref::borrow(Py_True);
        }
    }
    c.at(PaneFrameEventFilter::middle);
    if (check(PyObject_RichCompareBool(callMethod(event, n_type), getAttr(types, c_MouseButtonRelease), Py_EQ)) &&
        check(PyObject_RichCompareBool(callMethod(event, c_button),
                                       getAttr(getAttr(Qt.get(), c_MouseButton), c_MiddleButton), Py_EQ))) {
        Ref tabs = getAttr(self, c_tabs);
        if (tabs.get() == watched) {
            Ref index = callMethod(watched, c_tabAt, callMethod(callMethod(event, c_position), c_toPoint));
            if (asSize(index) >= 0) {
                Ref fn = getAttr(PaneFrameClass.get(), c_tabEvent);
                call(fn, call(weakref.get(), self), c_tabClose.get(), index, none().get());
                return Ref::borrow(Py_True);
            }
        }
    }
    c.at(PaneFrameEventFilter::base);
    return callSuper(c, super_, self, n_eventFilter, nullptr, watched, event);
}

}  // namespace area

namespace area {

// --- PaneArea.addTab -----------------------------------------------------------------------

Ref addTab(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *pane = a[1], *beside = a[2];
    c.at(AddTab::check);
    settle(self);
    if (!chromeOn(self)) raise(PyExc_RuntimeError, "Tabs need the pane frames of a PaneArea made with chrome=True");
    if (!isInstance(pane, QWidget.get()) || !isInstance(beside, QWidget.get()))
        raise(PyExc_TypeError, "Pane and beside must be `QWidget`");
    if (!isPaneOf(self, beside) || isFrame(beside)) raise(PyExc_ValueError, "Pane is not in this PaneArea");
    if (pane == beside) raise(PyExc_ValueError, "A pane cannot be a tab beside itself");
    if (isSplitter(pane) || isFrame(pane)) raise(PyExc_TypeError, "A pane must not be a splitter");
    if (pane == self || truth(callMethod(pane, n_isAncestorOf, self)))
        raise(PyExc_ValueError, "Pane must not be the PaneArea or contain it");
    const bool known = isPaneOf(self, pane);
    if (!known && truth(callMethod(self, n_isAncestorOf, pane)))
        raise(PyExc_ValueError, "Pane is a widget inside the PaneArea, not a pane of it");
    Ref frame = leafOf(self, beside);
    Ref from = known ? leafOf(self, pane) : Ref();
    Step step(self);
    KeepFocus focus(self);
    Ref current = getAttr(self, n_current);
    const bool focusHere = current.get() != Py_None && (current.get() == pane || leafOf(self, current).get() == frame.get());
    c.at(AddTab::place);
    {
        Quiet quiet(self);
        if (from && from.get() != frame.get()) {
            // A pane of the area joins the group: out of its own place first.
            if (pageCount(from) == 1) {
                Ref maximized = getAttr(self, n_maximized);
                if (maximized.get() == from.get()) unmaximize(self);
                callMethod(self, paneTree::take, from);
                releasePage(from, pane);
                discardFrame(self, from);
            } else {
                releasePage(from, pane);
            }
        } else if (from) {
            callMethod(stackOf(frame), c_removeWidget, pane);  // a move within the group
        }
        addPage(frame, pane, pageIndex(frame, beside) + 1);
    }
    ownChangesDone(self);
    focus.restore();
    if (focusHere || truth(callMethod(frame, n_isAncestorOf, callMethod(self, n_focusWidget)))) makeCurrent(self, pane);
    step.commit();
    c.at(AddTab::announce);
    std::vector<Ref> added;
    added.push_back(Ref::borrow(pane));
    announceChange(self, {}, added, true);
    return none();
}

}  // namespace area

// --- drag and drop ---------------------------------------------------------------------------
//
// A press on a title bar (or on a tab) notes the pane and the point; once the
// mouse has moved further than Qt's drag distance with the button held (out
// of the tab bar, for a tab), the drag starts. The area tracks it itself: the
// widget that got the press keeps getting the mouse (Qt's grab), the frame
// takes the keyboard for Escape, and an overlay, a child of the area that
// lets the mouse through, shows the nine zones and the place the pane would
// take. A release drops the pane with one operation of the area (a split of
// the pane or of the area's edge, or addTab); Escape, a release outside the
// zones or on the pane's own place change nothing.

namespace area {

PyObject* splitTowards(Direction side);

namespace {

Name c_press{"_press"};
Name c_drag{"_drag"};
Name c_dragPane{"_dragPane"};
Name c_dropOverlay{"_dropOverlay"};
Name c_dropPreview{"_dropPreview"};
Name c_dropZones{"_dropZones"};
Name c_globalPosition{"globalPosition"};
Name c_buttons{"buttons"};
Name c_startDragDistance{"startDragDistance"};
Name c_QApplication{"QApplication"};
Name c_mapFromGlobal{"mapFromGlobal"};
Name c_setGeometry{"setGeometry"};
Name c_raise{"raise_"};
Name c_moveTab{"moveTab"};
Name c_setAttribute{"setAttribute"};
Name c_WidgetAttribute{"WidgetAttribute"};
Name c_WA_TransparentForMouseEvents{"WA_TransparentForMouseEvents"};
Name c_setStyleSheet{"setStyleSheet"};
Name c_palette{"palette"};
Name c_color{"color"};
Name c_red{"red"};
Name c_green{"green"};
Name c_blue{"blue"};
Name c_Key_Escape{"Key_Escape"};
Name c_Key{"Key"};
Name c_key{"key"};
Name c_value{"value"};
Name c_addTabName{"addTab"};
Name c_dropMarker{"_dropMarker"};

Constant overlayName{[] { return check(PyUnicode_FromString("paneDropOverlay")); }};
Constant previewName{[] { return check(PyUnicode_FromString("paneDropPreview")); }};
Constant zoneName{[] { return check(PyUnicode_FromString("paneDropZone")); }};
Constant activeZoneName{[] { return check(PyUnicode_FromString("paneDropZoneActive")); }};

enum class Zone { None, Edge, Side, Centre };

struct Drop {
    Zone zone = Zone::None;
    Direction side = Direction::Left;
    Ref leaf;      // the place under the cursor (Side, Centre)
    Rect preview{0, 0, 0, 0};
    Rect place{0, 0, 0, 0};
};

Ref attrOr(PyObject* o, PyObject* name) {
    Ref v;
    if (!check(cpython::lookupAttr(o, name, v.out()))) return none();
    return v;
}


std::pair<long long, long long> xy(PyObject* p) { return {asSize(callMethod(p, n_x)), asSize(callMethod(p, n_y))}; }

Ref globalPoint(PyObject* event) { return callMethod(callMethod(event, c_globalPosition), c_toPoint); }

void place(PyObject* w, const Rect& r) {
    callMethod(w, c_setGeometry, newInt(r.x), newInt(r.y), newInt(std::max(1LL, r.w)), newInt(std::max(1LL, r.h)));
}

// The overlay of the area's drags, made on the first: a preview of the place
// and the nine zones (the side zones and the centre of the place under the
// cursor, then the area's edges: left, right, up, down).
Ref overlayOf(PyObject* area) {
    Ref overlay = attrOr(area, c_dropOverlay);
    if (overlay.get() != Py_None && truth(call(isValid.get(), overlay))) return overlay;
    overlay = call(QWidget.get(), area);
    callMethod(overlay, n_setObjectName, overlayName.get());
    callMethod(overlay, c_setAttribute, getAttr(getAttr(Qt.get(), c_WidgetAttribute), c_WA_TransparentForMouseEvents),
               Py_True);
    Ref colour = callMethod(callMethod(area, c_palette), c_color, role(c_Highlight));
    long long r = asSize(callMethod(colour, c_red)), g = asSize(callMethod(colour, c_green)),
              b = asSize(callMethod(colour, c_blue));
    char sheet[512];
    snprintf(sheet, sizeof sheet,
             "#paneDropPreview { background-color: rgba(%lld, %lld, %lld, 70); border: 2px solid rgb(%lld, %lld, %lld); }\n"
             "#paneDropZone { background-color: palette(base); border: 1px solid rgb(%lld, %lld, %lld); border-radius: 3px; }\n"
             "#paneDropZoneActive { background-color: rgb(%lld, %lld, %lld); border-radius: 3px; }",
             r, g, b, r, g, b, r, g, b, r, g, b);
    callMethod(overlay, c_setStyleSheet, check(PyUnicode_FromString(sheet)));
    Ref preview = call(QWidget.get(), overlay);
    callMethod(preview, n_setObjectName, previewName.get());
    Ref zones = check(PyList_New(0));
    for (int i = 0; i < 9; ++i) {
        Ref zone = call(QWidget.get(), overlay);
        callMethod(zone, n_setObjectName, zoneName.get());
        check(PyList_Append(zones, zone));
    }
    // The zone under the cursor is marked by a widget of its own laid over
    // it: a style that changed with a property would be polished again on
    // every move.
    Ref marker = call(QWidget.get(), overlay);
    callMethod(marker, n_setObjectName, activeZoneName.get());
    callMethod(marker, n_hide);
    setAttr(overlay, c_dropMarker, marker);
    setAttr(overlay, c_dropPreview, preview);
    setAttr(overlay, c_dropZones, zones);
    callMethod(overlay, n_hide);
    setAttr(area, c_dropOverlay, overlay);
    return overlay;
}

int sideIndex(Direction d) {
    switch (d) {
        case Direction::Left: return 0;
        case Direction::Right: return 1;
        case Direction::Up: return 2;
        default: return 3;
    }
}

// What a release at `global` would do.
Drop dropAt(PyObject* area, PyObject* source, PyObject* global) {
    Drop d;
    auto [x, y] = xy(callMethod(area, c_mapFromGlobal, global).get());
    long long w = asSize(callMethod(area, n_width)), h = asSize(callMethod(area, n_height));
    if (x < 0 || y < 0 || x >= w || y >= h) return d;
    long long band = std::max(6LL, lineHeight(area));
    auto edge = [&](Direction side) {
        d.zone = Zone::Edge;
        d.side = side;
        d.place = {0, 0, w, h};
        d.preview = side == Direction::Left    ? Rect{0, 0, w / 2, h}
                    : side == Direction::Right ? Rect{w - w / 2, 0, w / 2, h}
                    : side == Direction::Up    ? Rect{0, 0, w, h / 2}
                                               : Rect{0, h - h / 2, w, h / 2};
    };
    if (x < band || x >= w - band || y < band || y >= h - band) {
        // The area's only place, alone in it, has nowhere to go.
        if (source == getAttr(area, paneTree::root).get() && pageCount(source) == 1) return d;
        edge(x < band ? Direction::Left : x >= w - band ? Direction::Right : y < band ? Direction::Up : Direction::Down);
        return d;
    }
    // The place under the cursor, found down the tree by the geometry of
    // each splitter's widgets: only the tree's own widgets are asked.
    Ref leaf = getAttr(area, paneTree::root);
    while (isSplitter(leaf)) {
        Ref next;
        for (Py_ssize_t i = 0, n = childCount(leaf); i < n && !next; ++i) {
            Ref child = childAt(leaf, i);
            if (child.get() == Py_None || truth(callMethod(child, n_isHidden))) continue;
            Rect r = rectIn(area, child);
            if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) next = std::move(child);
        }
        if (!next) return d;  // on a handle
        leaf = std::move(next);
    }
    if (!isFrame(leaf)) return d;
    Rect r = rectIn(area, leaf);
    if (r.w <= 0 || r.h <= 0) return d;
    double fx = double(x - r.x) / double(r.w), fy = double(y - r.y) / double(r.h);
    double left = fx, right = 1 - fx, up = fy, down = 1 - fy;
    double nearest = std::min(std::min(left, right), std::min(up, down));
    d.leaf = std::move(leaf);
    d.place = r;
    if (nearest >= 0.25) {
        d.zone = Zone::Centre;
        d.preview = r;
    } else {
        d.zone = Zone::Side;
        d.side = nearest == left ? Direction::Left : nearest == right ? Direction::Right : nearest == up ? Direction::Up : Direction::Down;
        d.preview = d.side == Direction::Left    ? Rect{r.x, r.y, r.w / 2, r.h}
                    : d.side == Direction::Right ? Rect{r.x + r.w - r.w / 2, r.y, r.w / 2, r.h}
                    : d.side == Direction::Up    ? Rect{r.x, r.y, r.w, r.h / 2}
                                                 : Rect{r.x, r.y + r.h - r.h / 2, r.w, r.h / 2};
    }
    // Onto its own place: nothing to do.
    if (d.leaf.get() == source && (d.zone == Zone::Centre || pageCount(source) == 1)) d.zone = Zone::None;
    return d;
}

void showDrop(PyObject* area, const Drop& d) {
    Ref overlay = overlayOf(area);
    Ref preview = getAttr(overlay, c_dropPreview);
    Ref zones = getAttr(overlay, c_dropZones);
    long long s = std::max(12LL, lineHeight(area) * 2), gap = s / 4;
    long long w = asSize(callMethod(area, n_width)), h = asSize(callMethod(area, n_height));
    // The pane's five zones around the centre of the place; the area's four
    // at the middle of its edges.
    Rect rects[9];
    int active = -1;
    bool paneZones = d.leaf && d.zone != Zone::Edge;
    if (paneZones) {
        long long cx = d.place.x + d.place.w / 2, cy = d.place.y + d.place.h / 2;
        rects[4] = {cx - s / 2, cy - s / 2, s, s};
        rects[0] = {cx - s / 2 - s - gap, cy - s / 2, s, s};
        rects[1] = {cx + s / 2 + gap, cy - s / 2, s, s};
        rects[2] = {cx - s / 2, cy - s / 2 - s - gap, s, s};
        rects[3] = {cx - s / 2, cy + s / 2 + gap, s, s};
    }
    rects[5] = {gap, h / 2 - s / 2, s, s};
    rects[6] = {w - s - gap, h / 2 - s / 2, s, s};
    rects[7] = {w / 2 - s / 2, gap, s, s};
    rects[8] = {w / 2 - s / 2, h - s - gap, s, s};
    if (d.zone == Zone::Centre) active = 4;
    if (d.zone == Zone::Side) active = sideIndex(d.side);
    if (d.zone == Zone::Edge) active = 5 + sideIndex(d.side);
    for (int i = 0; i < 9; ++i) {
        PyObject* zone = PyList_GET_ITEM(zones.get(), i);
        bool shown = i >= 5 || paneZones;
        if (!shown) {
            callMethod(zone, n_hide);
            continue;
        }
        place(zone, rects[i]);
        callMethod(zone, n_show);
    }
    Ref marker = getAttr(overlay, c_dropMarker);
    if (active < 0) {
        callMethod(marker, n_hide);
    } else {
        place(marker, rects[active]);
        callMethod(marker, c_raise);
        callMethod(marker, n_show);
    }
    if (d.zone == Zone::None) {
        callMethod(preview, n_hide);
    } else {
        place(preview, d.preview);
        callMethod(preview, n_show);
    }
}

void endDrag(PyObject* area) {
    Ref frame = attrOr(area, c_drag);
    setAttr(area, c_drag, Py_None);
    Ref overlay = attrOr(area, c_dropOverlay);
    if (overlay.get() != Py_None && truth(call(isValid.get(), overlay))) callMethod(overlay, n_hide);
    if (frame.get() != Py_None && truth(call(isValid.get(), frame))) {
        setAttr(frame, c_press, Py_None);
        if (truth(callMethod(frame, n_hasFocus))) {
            Ref pane = attrOr(area, c_dragPane);
            if (pane.get() == Py_None || !truth(call(isValid.get(), pane)) || !isPaneOf(area, pane)) pane = shownOf(frame);
            if (pane.get() != Py_None) makeCurrent(area, pane);
        }
    }
    setAttr(area, c_dragPane, Py_None);
}

// The drop: one operation of the area.
void drop(PyObject* area, PyObject* source, PyObject* pane, const Drop& d) {
    if (d.zone == Zone::None || !truth(call(isValid.get(), pane)) || !isPaneOf(area, pane)) return;
    if (d.zone == Zone::Edge) {
        callMethod(area, splitTowards(d.side), area, pane);
    } else if (d.zone == Zone::Centre) {
        callMethod(area, c_addTabName, pane, shownOf(d.leaf));
    } else {
        // Beside a page of that place that is not the pane itself (a tab
        // dragged to a side of its own group).
        Ref target;
        for (Ref& page : pagesOf(d.leaf))
            if (page.get() != pane) {
                target = std::move(page);
                break;
            }
        if (!target) return;
        callMethod(area, splitTowards(d.side), target, pane);
    }
    (void)source;
    makeCurrent(area, pane);
}

}  // namespace

void pressOn(PyObject* frame, PyObject* page, PyObject* event) {
    setAttr(frame, c_press, check(PyTuple_Pack(2, page, globalPoint(event).get())));
}

// A move with the button held: answers whether the drag has it.
bool dragMove(PyObject* frame, PyObject* event, PyObject* tabs) {
    Ref press = attrOr(frame, c_press);
    if (press.get() == Py_None) return false;
    Ref area = areaOf(frame);
    if (!area) return false;
    Ref global = globalPoint(event);
    PyObject* page = PyTuple_GET_ITEM(press.get(), 0);
    if (attrOr(area, c_drag).get() != frame) {
        Ref left = getAttr(getAttr(Qt.get(), c_MouseButton), c_LeftButton);
        if (!truth(check(PyNumber_And(callMethod(event, c_buttons), left))) || !truth(call(isValid.get(), page))) {
            setAttr(frame, c_press, Py_None);
            return false;
        }
        auto [px, py] = xy(PyTuple_GET_ITEM(press.get(), 1));
        auto [gx, gy] = xy(global.get());
        long long distance = std::llabs(gx - px) + std::llabs(gy - py);
        Ref app = getAttr(widgets(), c_QApplication);
        if (distance < asSize(call(getAttr(app, c_startDragDistance).get()))) return false;
        if (tabs) {
            // Along the tab bar the tab moves within it, to the tab under
            // the cursor; out of it, the drag starts.
            Ref local = callMethod(tabs, c_mapFromGlobal, global);
            auto [lx, ly] = xy(local.get());
            if (ly >= 0 && ly < asSize(callMethod(tabs, n_height))) {
                Py_ssize_t to = asSize(callMethod(tabs, c_tabAt, local));
                Py_ssize_t from = pageIndex(frame, page);
                if (to >= 0 && from >= 0 && to != from) callMethod(tabs, c_moveTab, newInt(from), newInt(to));
                return true;
            }
        }
        if (!isPaneOf(area, page)) {
            setAttr(frame, c_press, Py_None);
            return false;
        }
        setAttr(area, c_drag, frame);
        setAttr(area, c_dragPane, page);
        Ref overlay = overlayOf(area);
        callMethod(overlay, c_setGeometry, zero.get(), zero.get(), callMethod(area, n_width), callMethod(area, n_height));
        callMethod(overlay, c_raise);
        callMethod(overlay, n_show);
        // The frame has the keyboard while the drag lasts, for Escape: it
        // takes the focus (a grab of the keyboard is not there on every
        // platform), and gives it back to the pane at the end.
        callMethod(frame, n_setFocus);
    }
    showDrop(area, dropAt(area, frame, global));
    return true;
}

// A failure of the drop (a subclass's split that raises, say) has no caller
// to go to: Qt called the release. It goes to sys.excepthook, as the
// bindings report what a Python event handler raises, and the event ends
// normally.
void reportFailure() {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback && value) PyException_SetTraceback(value, traceback);
    Ref t = Ref::steal(type), v = Ref::steal(value), tb = Ref::steal(traceback);
    PyObject* hook = PySys_GetObject("excepthook");  // borrowed
    if (hook) {
        PyObject* out = PyObject_CallFunctionObjArgs(hook, t ? t.get() : Py_None, v ? v.get() : Py_None,
                                                     tb ? tb.get() : Py_None, nullptr);
        if (out) {
            Py_DECREF(out);
            return;
        }
    }
    PyErr_WriteUnraisable(nullptr);
}

// The release: answers whether it ended a drag (and dropped, if it could).
bool dragRelease(PyObject* frame, PyObject* event) {
    Ref area = areaOf(frame);
    if (!area || attrOr(area, c_drag).get() != frame) {
        setAttr(frame, c_press, Py_None);
        return false;
    }
    Ref pane = attrOr(area, c_dragPane);
    Drop d = dropAt(area, frame, globalPoint(event));
    endDrag(area);
    try {
        drop(area, frame, pane, d);
    } catch (const PyFailure&) {
        reportFailure();
    }
    return true;
}

// Escape during a drag cancels it.
bool dragKey(PyObject* frame, PyObject* event) {
    Ref area = areaOf(frame);
    if (!area || attrOr(area, c_drag).get() != frame) return false;
    Ref escape = getAttr(getAttr(getAttr(Qt.get(), c_Key), c_Key_Escape), c_value);
    Ref key = callMethod(event, c_key);
    if (!check(PyObject_RichCompareBool(key, escape, Py_EQ))) return false;
    endDrag(area);
    callMethod(event, c_accept);
    return true;
}

}  // namespace area
