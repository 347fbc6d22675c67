// What the files of the panearea module share: the names it reads, the
// tree it walks, the upkeep of an area between and after its operations,
// and the saved layout. Every Qt call goes through the binding.
#pragma once
#include "../frame/cpython.hpp"
#include "../frame/function.hpp"
#include "../frame/runtime.hpp"
#include "../panetree/names.hpp"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace area {

using namespace frame;


inline Name n_init{"__init__"};
// PaneArea's own state.
inline Name n_knownPanes{"_knownPanes"};
inline Name n_maximized{"_maximized"};
inline Name n_maximizeHidden{"_maximizeHidden"};
inline Name n_maximizeSizes{"_maximizeSizes"};
inline Name n_collapseTimer{"_collapseTimer"};
inline Name n_paneAdded{"paneAdded"};
inline Name n_paneRemoved{"paneRemoved"};
inline Name n_layoutChanged{"layoutChanged"};
inline Name n_emit{"emit"};
inline Name n_eventFilter{"eventFilter"};
inline Name n_timerEvent{"timerEvent"};
// Qt.
inline Name n_count{"count"};
inline Name n_widget{"widget"};
inline Name n_sizes{"sizes"};
inline Name n_setSizes{"setSizes"};
inline Name n_orientation{"orientation"};
inline Name n_handleWidth{"handleWidth"};
inline Name n_setChildrenCollapsible{"setChildrenCollapsible"};
inline Name n_installEventFilter{"installEventFilter"};
inline Name n_objectName{"objectName"};
inline Name n_isHidden{"isHidden"};
inline Name n_isVisibleTo{"isVisibleTo"};
inline Name n_isAncestorOf{"isAncestorOf"};
inline Name n_focusWidget{"focusWidget"};
inline Name n_hasFocus{"hasFocus"};
inline Name n_setFocus{"setFocus"};
inline Name n_hide{"hide"};
inline Name n_show{"show"};
inline Name n_parent{"parent"};
inline Name n_parentWidget{"parentWidget"};
inline Name n_setParent{"setParent"};
inline Name n_rect{"rect"};
inline Name n_topLeft{"topLeft"};
inline Name n_mapTo{"mapTo"};
inline Name n_x{"x"};
inline Name n_y{"y"};
inline Name n_width{"width"};
inline Name n_height{"height"};
inline Name n_type{"type"};
inline Name n_timerId{"timerId"};
inline Name n_startTimer{"startTimer"};
inline Name n_killTimer{"killTimer"};
inline Name n_Orientation{"Orientation"};
inline Name n_Horizontal{"Horizontal"};
inline Name n_Vertical{"Vertical"};
inline Name n_Type{"Type"};
inline Name n_DeferredDelete{"DeferredDelete"};
inline Name n_ChildRemoved{"ChildRemoved"};
inline Name n_MetaCall{"MetaCall"};
inline Name n_value{"value"};
inline Name n_QCoreApplication{"QCoreApplication"};
inline Name n_sendPostedEvents{"sendPostedEvents"};
inline Name n_childEvent{"childEvent"};
inline Name n_layout{"layout"};
inline Name n_takeAt{"takeAt"};
inline Name n_before{"before"};
// The saved layout.
inline Name n_version{"version"};
inline Name n_tree{"tree"};
inline Name n_pane{"pane"};
inline Name n_sizesKey{"sizes"};
inline Name n_children{"children"};
inline Name n_currentKey{"current"};
inline Name n_maximizedKey{"maximized"};
inline Name n_path{"path"};
inline Name n_problem{"problem"};
inline Name n_action{"action"};
inline Name n_sharesAttr{"_shares"};
inline Name n_placeholdersAttr{"_placeholders"};
inline Name n_placeholdersChanged{"placeholdersChanged"};
inline Name n_setText{"setText"};
inline Name n_addWidget{"addWidget"};
inline Name n_horizontal{"horizontal"};
inline Name n_vertical{"vertical"};
// Directions.
inline Name n_left{"left"};
inline Name n_right{"right"};
inline Name n_up{"up"};
inline Name n_down{"down"};
inline Name n_indexOf{"indexOf"};
inline Name n_insertWidget{"insertWidget"};
inline Name n_instance{"instance"};
inline Name n_focusChanged{"focusChanged"};
inline Name n_connect{"connect"};
inline Name n_current{"_current"};
inline Name n_shownOnce{"_shownOnce"};
inline Name n_splitSizingAttr{"_splitSizing"};
inline Name n_focusChangedSlot{"_focusChanged"};
inline Name n_focusMoved{"_focusMoved"};
inline Name n_undoLimit{"_undoLimit"};
inline Name n_historyChanged{"historyChanged"};
inline Name n_restoreState{"restoreState"};
inline Name n_setMaximized{"setMaximized"};
inline Name n_getitem{"__getitem__"};
inline Name n_Close{"Close"};
inline Name n_closing{"_closing"};
inline Name n_QAction{"QAction"};
inline Name n_QKeySequence{"QKeySequence"};
inline Name n_setObjectName{"setObjectName"};
inline Name n_setShortcut{"setShortcut"};
inline Name n_setShortcutContext{"setShortcutContext"};
inline Name n_ShortcutContext{"ShortcutContext"};
inline Name n_WidgetWithChildrenShortcut{"WidgetWithChildrenShortcut"};
inline Name n_triggered{"triggered"};
inline Name n_addAction{"addAction"};
inline Name n_setEnabled{"setEnabled"};
inline Name n_setToolTip{"setToolTip"};
inline Name n_actionsAttr{"_actions"};
inline Name n_paneFactory{"_paneFactory"};
inline Name n_runAction{"_runAction"};
inline Name n_currentPaneName{"currentPane"};
inline Name n_neighbourName{"neighbour"};
inline Name n_movePaneName{"movePane"};
inline Name n_swapPanesName{"swapPanes"};
inline Name n_maximizedPaneName{"maximizedPane"};
inline Name n_equalizeName{"equalize"};
inline Name n_undoName{"undo"};
inline Name n_redoName{"redo"};
inline Name n_close{"close"};
inline Name n_panesName{"panes"};
inline Name n_currentPaneChanged{"currentPaneChanged"};
inline Name n_showEvent{"showEvent"};
inline Name n_keyPressEvent{"keyPressEvent"};
inline Name n_key{"key"};
inline Name n_modifiers{"modifiers"};
inline Name n_accept{"accept"};
inline Name n_handle{"handle"};
inline Name n_Key{"Key"};
inline Name n_KeyboardModifier{"KeyboardModifier"};
inline Name n_ShiftModifier{"ShiftModifier"};
inline Name n_NoModifier{"NoModifier"};
inline Name n_KeypadModifier{"KeypadModifier"};
inline Name n_fontMetrics{"fontMetrics"};
inline Name n_setAccessibleName{"setAccessibleName"};
inline Name n_setAccessibleDescription{"setAccessibleDescription"};
inline Name n_split{"split"};
inline Name n_distribute{"distribute"};
inline Name n_destroyed{"destroyed"};
inline Name n_start{"start"};
inline Name n_stop{"stop"};
inline Name n_isActive{"isActive"};
inline Name n_setSingleShot{"setSingleShot"};
inline Name n_setInterval{"setInterval"};
inline Name n_timeout{"timeout"};
inline Name n_QTimer{"QTimer"};
inline Name n_ConnectionType{"ConnectionType"};
inline Name n_UniqueConnection{"UniqueConnection"};
inline Name n_collapseDue{"_collapseDue"};
inline Name n_laidOut{"_laidOut"};
inline Name n_window{"window"};
inline Name n_isVisible{"isVisible"};
inline Name n_SIGNAL{"SIGNAL"};
inline Name n_SLOT{"SLOT"};
inline Name n_QObject{"QObject"};

inline Global QWidget{"QWidget"};
inline Global QSplitter{"QSplitter"};
inline Global QEvent{"QEvent"};
inline Global Qt{"Qt"};
inline Global Signal{"Signal"};
inline Global QtCore{"QtCore"};
inline Global isValid{"isValid"};
inline Global PaneAreaClass{"PaneArea"};
inline Global QtGui{"QtGui"};
inline Global partial{"partial"};
inline Global weakref{"ref"};
inline Global QLabel{"QLabel"};

// The largest size Qt gives a widget (QWIDGETSIZE_MAX).
inline constexpr long long kMaxSize = 16777215;
// The most splitters a saved layout may nest, one inside the other. Qt's
// cost of showing nested splitters grows steeply with their depth (seconds
// at a hundred and fifty levels), and no layout a person uses comes near.
inline constexpr int kMaxDepth = 64;
// The version of the saved layout that saveState writes; restoreState reads
// it and every version before it.
inline constexpr int kSavedVersion = 3;
// A splitter's sizes in a saved layout: each child's share of the extent, in
// ten-thousandths, the shares adding up to kShareTotal.
inline constexpr long long kShareTotal = 10000;

// Made once, at execution, and kept for the life of the process.
// Of the states that the history writes for its snapshots: version 1, whose
// sizes are pixels, restored as they are.
inline Constant layoutVersion{[] { return newInt(1); }};
inline Constant savedVersion{[] { return newInt(kSavedVersion); }};  // what saveState writes
inline Constant undoSteps{[] { return newInt(100); }};  // kept once the history is on
inline Constant zero{[] { return newInt(0); }};
inline Constant handleName{[] { return check(PyUnicode_FromString("Resize handle")); }};
inline Constant handleAcross{
    [] { return check(PyUnicode_FromString("Left and Right move it, Escape goes back to the pane")); }};
inline Constant handleUpDown{
    [] { return check(PyUnicode_FromString("Up and Down move it, Escape goes back to the pane")); }};
inline Constant beforeKw{[] { return check(PyTuple_Pack(1, n_before.get())); }};

// The one tree walk of the module: depth-first pre-order with a stack of its
// own, not recursion, so that a deep tree cannot run the C stack out.
// `visit(item, children)` handles one item and appends its children, in
// order, to `children`; they are visited first to last, each with all that
// is under it before the next.
template <class Item, class Visit>
void preorder(Item root, Visit visit) {
    std::vector<Item> stack, children;
    stack.push_back(std::move(root));
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        children.clear();
        visit(item, children);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(std::move(*it));
    }
}

// --- the tree, through public Qt calls (tree.cpp) ------------------------------------------

bool isSplitter(PyObject* w);
Py_ssize_t childCount(PyObject* splitter);
Ref childAt(PyObject* splitter, Py_ssize_t i);
bool contains(const std::vector<Ref>& widgets, PyObject* w);
Ref toList(const std::vector<Ref>& items);

// The panes (leaves) and splitters below `root`, both in depth-first
// pre-order: panes left to right and top to bottom, every splitter before
// the splitters inside it. A loop with its own stack, not recursion, so
// that a deep tree cannot run the C stack out.
struct Tree {
    std::vector<Ref> panes, splitters;
    bool has(PyObject* w) const { return contains(panes, w) || contains(splitters, w); }
};

Tree walkTree(PyObject* root);
Tree walkArea(PyObject* self);
// The splitter of the tree below `node` that holds `target`, and the
// target's position in it, found through the target's parents: a pair, or
// (None, None). What PaneArea's `_findParentSplitter` answers.
Ref lookUp(PyObject* node, PyObject* target);
// The splitters from the one that holds `node` up to the root, each with
// the position of the node below it, found through the node's parents.
// Empty for the root itself and for a widget that is not in the tree.
std::vector<std::pair<Ref, Ref>> pathUp(PyObject* self, PyObject* node);
bool isBelowRoot(PyObject* self, PyObject* w);  // what take can take out
bool isInTree(PyObject* self, PyObject* w);
bool isPaneOf(PyObject* self, PyObject* w);

long long asSize(PyObject* value);
Ref sizesOf(PyObject* splitter);
bool sameOrientation(PyObject* a, PyObject* b);
Ref runTop(PyObject* splitter);
// Even shares along the run of splitters of one orientation that `top` is
// the outermost of; evenAll: along every run below `root`, each splitter
// read and set once.
void evenRun(PyObject* top);
void evenAll(PyObject* root);

struct Rect {
    long long x, y, w, h;
};

Rect rectIn(PyObject* area, PyObject* w);  // in the area's coordinates

enum class Direction { Left, Right, Up, Down };
// "left", "right", "up" or "down"; ValueError for anything else.
Direction parseDirection(PyObject* direction);
inline bool alongRows(Direction d) { return d == Direction::Left || d == Direction::Right; }
inline bool towardsStart(Direction d) { return d == Direction::Left || d == Direction::Up; }
// Of the visible panes of `tree` wholly on that side of `pane` whose span
// overlaps the pane's, the nearest; of equally near ones, the one that
// overlaps most. None at the edge of the area.
Ref beside(PyObject* self, PyObject* pane, const Rect& p, Direction side, const Tree& tree);
// The same answer, found from the splitter where the pane's side of the area
// meets the widget beside it: only the panes along that edge are measured.
// Falls back to measuring every pane where the geometry is degenerate (an
// area not laid out yet).
Ref besideOf(PyObject* self, PyObject* pane, const Rect& p, Direction side);
// The first (or last) pane under `node`, going down its first (last) children.
Ref endPane(PyObject* node, bool last);

// --- upkeep of the area (upkeep.cpp) -----------------------------------------------------------

std::unordered_map<PyObject*, int>& quietCounts();
bool isQuiet(PyObject* self);

// While an operation of the area runs, the operations it calls on `self`
// announce nothing and the splitters' child events are its own doing.
class Quiet {
public:
    explicit Quiet(PyObject* self) : self_(self) { ++quietCounts()[self]; }
    ~Quiet() {
        auto it = quietCounts().find(self_);
        if (--it->second == 0) quietCounts().erase(it);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    PyObject* self_;
};

// Qt clears the focus of a widget that moves to another parent, so a pane
// that a split or take moves (a promoted sibling, a split target) would lose
// it. An operation notes the focused widget first and gives the focus back
// to it afterwards if it is still in the area.
class KeepFocus {
public:
    explicit KeepFocus(PyObject* self) : self_(self) {
        Ref w = callMethod(self, n_focusWidget);
        if (w.get() != Py_None && truth(callMethod(w, n_hasFocus))) focused_ = std::move(w);
    }
    // The focused widget may be gone by then (a splitter's handle goes with
    // the widget it stood before).
    void restore() {
        if (focused_ && truth(call(isValid.get(), focused_)) && truth(callMethod(self_, n_isAncestorOf, focused_)) &&
            !truth(callMethod(focused_, n_hasFocus)))
            callMethod(focused_, n_setFocus);
    }

private:
    PyObject* self_;
    Ref focused_;
};

// The area's watch on its splitters: a zero-time single-shot QTimer
// (`_collapseTimer`) that the `destroyed` signal of every splitter handle of
// the tree starts, Qt to Qt. A splitter deletes a child's handle whenever
// the child leaves it (deleted, deleted later, closed, moved by other code),
// so that an ordinary event costs the area nothing. Its timeout runs the
// collapse (`_collapseDue`). The area's own operations make and drop
// handles too: they stop the timer once done (`ownChangesDone`).
void makeWatch(PyObject* self);
void watchHandle(PyObject* self, PyObject* splitter, PyObject* index);
void ownChangesDone(PyObject* self);
// Every splitter of the tree keeps its panes above zero size and is
// watched, every handle of it: the whole tree, after changes the area did
// not make itself (a restore, a collapse, a subclass's own splitters).
// Answers the walk.
Tree adopt(PyObject* self);
// After a split by PaneTree's algorithm: the new splitter (the one that
// holds the sibling), and its place in its parent.
void adoptSplit(PyObject* self, PyObject* splitter);
void emitSignal(PyObject* self, PyObject* name, PyObject* arg = nullptr);
// Compares the panes after an operation with the panes the area knew
// before (`_knownPanes`, a dict in the order they came), then emits
// paneRemoved and paneAdded for the difference and layoutChanged once.
void announce(PyObject* self, const std::vector<Ref>& after, bool layoutChanged);
// The same, for an operation that knows what it added and removed: the
// removed ones that the area knew, the added ones it did not.
void announceChange(PyObject* self, const std::vector<Ref>& removed, const std::vector<Ref>& added,
                    bool layoutChanged);
bool isKnown(PyObject* self, PyObject* pane);
bool unmaximize(PyObject* self);
Ref keptSizes(PyObject* self, PyObject* splitter);

extern const char* const kEmpty;
// Whether the layout holds `root`, as the last full _refresh left it
// (`_laidOut`, a weak reference).
bool isLaidOut(PyObject* self, PyObject* root);
void emptyLayout(PyObject* self);
bool isEmpty(PyObject* self);
void refuseEmpty(PyObject* self);
void becomeEmpty(PyObject* self);
void scheduleCollapse(PyObject* self);
void collapseOrphans(PyObject* self);

// Around PaneTree's take of `target`: where the take changes the number of
// children of a splitter (the target's splitter, and the one above it),
// noted before, so that the area's `_cleanupSplitters` looks there alone,
// and the handle that a promoted widget gets is watched.
class TakeSite {
public:
    TakeSite(PyObject* self, PyObject* target);
    ~TakeSite();
    // After the take: watches the promoted widget's handle.
    void done();
    // While the take runs: whether the splitters it touched keep two
    // children or more (the clean-up has nothing to do then).
    static bool clean(PyObject* self, PyObject* node);
    TakeSite(const TakeSite&) = delete;
    TakeSite& operator=(const TakeSite&) = delete;

private:
    PyObject* self_;
    Ref parent_, grand_, index_;  // the target's splitter, the one above it, its position there
    bool known_ = false, dissolved_ = false;  // whether the clean-up found the target's splitter gone
};

// The current pane: the one that holds the focus, or last held it.
// The pane of the area that holds `widget` (itself, or a widget inside it),
// or NULL.
Ref paneHolding(PyObject* self, PyObject* widget);
// Before `target` is taken out: the pane that will take its space, when
// `target` holds the focus or is the current pane; else NULL.
Ref successor(PyObject* self, PyObject* target);
// Gives `pane` the focus and makes it the current pane.
void makeCurrent(PyObject* self, PyObject* pane);
void settle(PyObject* self);

// --- pane frames (chrome.cpp) ----------------------------------------------------------------

// With chrome (the default), each leaf of the tree is a PaneFrame: a title
// bar over a stack of the application's panes, its pages. The area's
// internals work on leaves; its methods map panes to leaves on the way in
// and leaves to panes on the way out.
inline Global PaneFrameClass{"PaneFrame"};
inline Name n_deleteLater{"deleteLater"};
inline Name n_mousePressEvent{"mousePressEvent"};
inline Name n_mouseDoubleClickEvent{"mouseDoubleClickEvent"};
bool chromeOn(PyObject* self);
bool isFrame(PyObject* w);
Py_ssize_t pageCount(PyObject* frame);
// A frame's pages in tab order; [leaf] for a bare pane.
std::vector<Ref> pagesOf(PyObject* leaf);
// The page a frame shows (None for an empty one); the leaf itself for a bare pane.
Ref shownOf(PyObject* leaf);
// The panes of leaves: every page of each frame.
std::vector<Ref> flatten(const std::vector<Ref>& leaves);
// The frame whose page `pane` is, or NULL.
Ref frameHolding(PyObject* pane);
// The leaf of `w`: its frame when it is a page (and the area has chrome), else `w`.
Ref leafOf(PyObject* self, PyObject* w);
// The pane a leaf shows: a frame's shown page, or the leaf.
Ref paneOf(PyObject* self, PyObject* leaf);
void addPage(PyObject* frame, PyObject* pane, Py_ssize_t index);
void releasePage(PyObject* frame, PyObject* pane);
// A new frame of the area's (`self` may be NULL: owned later) holding `pane`.
Ref makeFrame(PyObject* self, PyObject* pane);
void ownFrame(PyObject* self, PyObject* frame);
void discardFrame(PyObject* self, PyObject* frame);
Py_ssize_t pageIndex(PyObject* frame, PyObject* pane);
// The frame that a restore places `pane` in: its own when it holds no other
// page, else a new one.
Ref frameFor(PyObject* self, const std::vector<Ref>& panes, Py_ssize_t shown);
void showPage(PyObject* self, PyObject* frame, PyObject* page);
inline Name n_chromeAttr{"_chrome"};
inline Name n_tabsKey{"tabs"};
// The frames whose pages changed behind the area's back, brought up to date.
void syncDirtyFrames(PyObject* self);
void markCurrent(PyObject* self, PyObject* before, PyObject* now);
// Drags of panes by their title bar or tab (the frame tracks them; `tabs`
// is the tab bar when the press was on a tab).
void pressOn(PyObject* frame, PyObject* page, PyObject* event);
bool dragMove(PyObject* frame, PyObject* event, PyObject* tabs);
bool dragRelease(PyObject* frame, PyObject* event);
bool dragKey(PyObject* frame, PyObject* event);
// The current pane set, its frame marked, currentPaneChanged emitted.
void setCurrent(PyObject* self, PyObject* pane);

// --- the layout's history (history.cpp) ------------------------------------------------------

// One step of the history: the layout as it was before an operation of the
// area, kept once the operation has changed it. Inactive in operations
// nested in another, while the history itself is applied, and while the
// history is off (an undo limit of 0).
class Step {
public:
    explicit Step(PyObject* self);
    void commit();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

private:
    PyObject* self_;
    Ref before_;
};

// Undoes (or redoes) the last step whose panes all still exist; the steps
// above it, whose panes were deleted since, are dropped. Answers whether a
// step was applied.
bool applyStep(PyObject* self, bool redo);
bool hasSteps(PyObject* self, bool redo);
// Keeps at most `limit` steps each way (0: no history).
void limitSteps(PyObject* self, Py_ssize_t limit);

// --- the saved layout (format.cpp; no Qt in it) ---------------------------------------------

// One node of a state. validate() reads the state into nodes as given (with
// `kids` and the places they hold in the state, for messages), and answers
// the layout to build as nodes of two children each. A node owns what it
// took from the state, so that callbacks run later (the key function and the
// factory) cannot pull it away by changing the state's dicts.
struct StateNode {
    int parent = -1;
    int depth = 0;            // the splitters above it
    Py_ssize_t position = 0;  // in the parent's "children"
    bool leaf = false;
    Ref key;          // a leaf's pane key
    bool horizontal = false;
    Ref sizes;        // a splitter's sizes for setSizes: a new list of ints (shares, or a version 1's pixels)
    Ref shares;       // its shares, as saveState writes them
    int child[2] = {-1, -1};
    Ref widget;       // a leaf's pane, once resolved
    Ref frame;        // with chrome: the frame that holds it
    // A group of tabs: as read, the keys of its panes (the node's key is the
    // first) and the index of the one shown; in the layout, the group's first
    // node lists the nodes of all its tabs in order (itself first), and each
    // other tab is a leaf node after the tree's, that names the first one.
    std::vector<Ref> tabKeys;
    Py_ssize_t shownTab = 0;
    std::vector<int> group;
    int tabOf = -1;
    bool placeholder = false;  // a leaf that the area shows a placeholder for
    int source = -1;  // a leaf's node as read, for messages
    // As read from the state, before it is made a layout.
    std::vector<int> kids;
    bool dropped = false;
};

// A state checked (strict) or repaired, ready to build: its nodes in
// depth-first pre-order (node 0 is the root), the keys of the current and the
// maximised pane (NULL for none), and in repair mode the problems found.
struct Layout {
    std::vector<StateNode> nodes;
    std::vector<StateNode> read;  // as read, for the paths of messages
    Ref current, maximized;
    Ref problems;  // a list of {"path", "problem", "action"} dicts; NULL when strict
    void report(const std::string& path, PyObject* problem, const char* action);
};

// Checks the whole state and answers its layout. Strict, every problem is a
// ValueError naming the node; repairing, the problems that can be mended are
// reported and mended, and only what leaves nothing to restore is refused.
Layout validate(PyObject* state, bool repair);
// The shares of sizes (pixels): the one rounding of the format.
Ref sharesOf(PyObject* pixels);
// Whether `shares` give `pixels`, within a pixel each.
bool sharesFit(PyObject* shares, PyObject* pixels);
std::string decimal(Py_ssize_t v);
std::string pathOf(const std::vector<StateNode>& nodes, int index);
const char* typeName(PyObject* o);
bool sameText(PyObject* value, PyObject* text);
int firstLeaf(const std::vector<StateNode>& nodes, int index);

}  // namespace area
