"""Exact binding calls of every PaneArea method on a small tree, and a
failure injected at each of those calls in turn.

As for PaneTree (tests/fake/test_calls.py), each scenario is a table of rows
(call, entries): the binding call the method makes and the traceback
entries, outermost first, that an exception raised by exactly that call
carries. A run must make these calls and no others; a failure at row k
must leave these entries after the calls of rows 0..k alone. A refusal
(``raises``) names the entries of the module's own exception, and its
``check`` that nothing changed.
"""

import pytest

from support import fake, messages
from support.tracebacks import raised_by_module
from support.paneareafake import (
    AREA, META_CALL, TIMER, A, H, PaneArea, Injected, P, V, adopt, announce, area_refresh, assert_calls,
    entries_then_fake, find, make_area, module_entries, own_changes, path_up, settle, shape, tree_refresh, walk, watch,
)

# [A | [B / C]]: R horizontal, T vertical
SMALL = ("R", H, ["A", ("T", V, ["B", "C"])])
SIZES = {"R": [300, 601], "T": [298, 299]}
AFTER_TAKE_B = ("R", H, ["A", "C"])


class Scenario:
    def __init__(self, sid, act, rows, plan=SMALL, sizes=SIZES, prepare=None, result=None, raises=None,
                 check=None, own_area=False):
        self.id, self.act, self.rows, self.plan, self.sizes = sid, act, rows, plan, sizes
        self.prepare, self.result, self.raises, self.check, self.own_area = prepare, result, raises, check, own_area

    def setup(self):
        if self.own_area:
            _, ws = fake.build(self.plan, self.sizes)
        else:
            _, ws = make_area(self.plan, self.sizes)
        for extra in ("N", "X"):  # a new pane, a widget outside the area
            ws.update(fake.build(extra)[1])
        if self.prepare is not None:
            with fake.quiet():
                self.prepare(ws)
        return ws


SCENARIOS = []


def scenario(*a, **k):
    SCENARIOS.append(Scenario(*a, **k))


def unchanged(plan=SMALL, maximized=None):
    """A refusal: the tree, the sizes, the layout and the maximised pane
    as they were."""
    def check(ws, res):
        area = ws["area"]
        assert shape(area._root) == shape(fake.build(plan)[0])
        for s, sizes in SIZES.items():
            assert ws[s].fk_sizes == sizes
        assert [w.fk_name for w in area.fk_layout.fk_items] == [plan[0]]
        assert area.maximizedPane() is (ws[maximized] if maximized else None)
        assert not any(w.fk_hidden for w in ws.values() if isinstance(w, fake.QWidget))
    return check


def call(method, *names, **kw):
    """The act: area.method(ws[name], ...); a non-name passes as it is."""
    def act(ws):
        args = [ws[n] if isinstance(n, str) and n in ws else n for n in names]
        return getattr(ws["area"], method)(*args, **kw)
    return act


def widgets(*names):
    return lambda ws: [ws[n] for n in names]


# -- __init__ ----------------------------------------------------------------------------

I = lambda step: A("__init__", step)  # noqa: E731


def _init(ws):
    ws["area"] = PaneArea(ws["R"], chrome=False)


def _check_init(ws, res):
    area = ws["area"]
    assert area._root is ws["R"] and area.panes() == [ws["A"], ws["B"], ws["C"]]
    assert list(area._knownPanes) == [ws["A"], ws["B"], ws["C"]]
    assert area.maximizedPane() is None


# The watch: a zero-time single-shot timer, then every handle of the tree
# connected to its start.
scenario("init", _init, own_area=True, check=_check_init, rows=[
    (("QWidget.__init__", AREA), [I("super"), P("__init__", "super")]),
    (("QHBox", "L1", "R"), [I("super"), P("__init__", "layout")]),
    (("setLayout", AREA, "L1"), [I("super"), P("__init__", "layout")]),
    (("QTimer", TIMER, AREA), [I("collapse timer")]),
    (("setSingleShot", TIMER, True), [I("collapse timer")]),
    (("setInterval", TIMER, 0), [I("collapse timer")]),
    (("connect", TIMER, "timeout", "partial(_collapseDue)", None), [I("collapse timer")]),
] + adopt(SMALL, [I("known panes")]) + [
    (("instance", None), [I("current")]),  # no application: no focus to follow
])

# -- panes -------------------------------------------------------------------------------

scenario("panes", call("panes"), result=widgets("A", "B", "C"), check=unchanged(),
         rows=settle([A("panes", "walk")]) + walk(SMALL, [A("panes", "walk")]))

# -- neighbour: the fake places the panes as a shown area would ---------------------------

GEOMETRY = {"A": (0, 0, 300, 600), "T": (304, 0, 300, 600), "B": (0, 0, 300, 298), "C": (0, 302, 300, 298)}


def placed(ws):
    for n, (x, y, w, h) in GEOMETRY.items():
        ws[n].fk_x, ws[n].fk_y, ws[n].fk_width, ws[n].fk_height = x, y, w, h


def rect_rows(pane, pre):
    """rectIn(area, pane): the rectangle, its corner mapped to the area."""
    x, y, w, h = GEOMETRY[pane]
    if pane in "BC":
        ox, oy = x + GEOMETRY["T"][0], y + GEOMETRY["T"][1]
    else:
        ox, oy = x, y
    r, corner = fake.QRect(0, 0, w, h), fake.QPoint(0, 0)
    at = fake.QPoint(ox, oy)
    return [(("rect", pane), pre), (("topLeft", r), pre), (("mapTo", pane, AREA, corner), pre),
            (("x", at), pre), (("y", at), pre), (("width", r), pre), (("height", r), pre)]


NB = lambda step: [A("neighbour", step)]  # noqa: E731


def neighbour_start(pane):
    """The check that ``pane`` is a pane of the area, and whether it is shown."""
    return [*settle(NB("walk")), *find(SMALL, pane, NB("walk"))[0], (("isVisibleTo", pane, AREA), NB("hidden"))]


def up(node, parent, along, index=None, count=None):
    """A step up from ``node``: its splitter, which is along the side's
    axis or not; along it, the place of ``node`` among ``count`` children."""
    rows = [(("parentWidget", node), NB("nearest")), (("orientation", parent), NB("nearest"))]
    if along:
        rows += [(("count", parent), NB("nearest")), (("indexOf", parent, node), NB("nearest"))]
    return rows


def shown(splitter, i, child, hidden=False):
    return [(("widget", splitter, i), NB("nearest")), (("isHidden", child), NB("nearest"))]


# Up from the pane to the splitter along the side's axis with a shown
# widget beside it, then down that widget along its edge: only the panes
# there are measured.
# C's nearest on the left is A: up through T (across) to R, and A beside T.
scenario("neighbour-left", call("neighbour", "C", "left"), prepare=placed, result=lambda ws: ws["A"],
         check=unchanged(), rows=[*neighbour_start("C"), *rect_rows("C", NB("rect")),
                                  *up("C", "T", False), *up("T", "R", True), *shown("R", 0, "A"),
                                  *rect_rows("A", NB("nearest"))])
# Of B and C to the right of A (both touch its edge), the first that
# overlaps most: they overlap equally, B comes first.
scenario("neighbour-right-tie", call("neighbour", "A", "right"), prepare=placed, result=lambda ws: ws["B"],
         check=unchanged(), rows=[*neighbour_start("A"), *rect_rows("A", NB("rect")),
                                  *up("A", "R", True), *shown("R", 1, "T"),
                                  (("count", "T"), NB("nearest")), (("orientation", "T"), NB("nearest")),
                                  *shown("T", 0, "B"), *rect_rows("B", NB("nearest")),
                                  *shown("T", 1, "C"), *rect_rows("C", NB("nearest"))])
scenario("neighbour-down", call("neighbour", "B", "down"), prepare=placed, result=lambda ws: ws["C"],
         check=unchanged(), rows=[*neighbour_start("B"), *rect_rows("B", NB("rect")),
                                  *up("B", "T", True), *shown("T", 1, "C"), *rect_rows("C", NB("nearest"))])
scenario("neighbour-edge", call("neighbour", "A", "left"), prepare=placed, result=lambda ws: None,
         check=unchanged(), rows=[*neighbour_start("A"), *rect_rows("A", NB("rect")), *up("A", "R", True)])


def hide_a(ws):
    placed(ws)
    ws["A"].hide()


def _check_a_hidden(ws, res):
    assert ws["A"].fk_hidden and shape(ws["area"]._root) == shape(fake.build(SMALL)[0])


# A hidden pane has no neighbour, and is no one's.
scenario("neighbour-of-hidden", call("neighbour", "A", "right"), prepare=hide_a, result=lambda ws: None,
         check=_check_a_hidden, rows=neighbour_start("A"))
scenario("neighbour-past-hidden", call("neighbour", "B", "left"), prepare=hide_a, result=lambda ws: None,
         check=_check_a_hidden, rows=[*neighbour_start("B"), *rect_rows("B", NB("rect")), *up("B", "T", False),
                                      *up("T", "R", True), *shown("R", 0, "A")])
scenario("neighbour-bad-direction", call("neighbour", "A", "forward"), check=unchanged(), rows=[],
         raises=(ValueError, "Direction must be 'left', 'right', 'up' or 'down', not 'forward'",
                 [A("neighbour", "direction")]))
scenario("neighbour-not-a-pane", call("neighbour", "T", "up"), check=unchanged(), rows=settle(NB("walk")),
         raises=(ValueError, messages.PANE_NOT_IN_AREA, [A("neighbour", "walk")]))

# -- saveState ------------------------------------------------------------------------------

SAVED = {"version": 3, "tree": {"orientation": "horizontal", "sizes": [3330, 6670], "children": [
    {"pane": "A"}, {"orientation": "vertical", "sizes": [4992, 5008], "children": [{"pane": "B"}, {"pane": "C"}]}]},
    "current": None, "maximized": None}


def save_rows(last="C", kept=False):
    """saveState of SMALL; ``kept``: a pane is maximised, and the sizes it
    kept are saved (sizes() is not asked)."""
    S = lambda step: [A("saveState", step)]  # noqa: E731
    rows = settle(S("walk"))
    for s, (first, second) in (("R", ("A", "T")), ("T", ("B", "C"))):
        rows += [(("count", s), S("splitter")), (("orientation", s), S("orientation"))]
        rows += [] if kept else [(("sizes", s), S("sizes"))]
        rows += [(("widget", s, 0), S("sizes")), (("widget", s, 1), S("sizes"))]
        if s == "R":
            rows.append((("objectName", "A"), S("key")))
    rows += [(("objectName", "B"), S("key"))]
    if last:
        rows.append((("objectName", last), S("key")))
    return rows


scenario("saveState", call("saveState"), result=lambda ws: SAVED, check=unchanged(), rows=save_rows())
scenario("saveState-key", call("saveState", key=lambda w: w.fk_name.lower()), check=unchanged(),
         result=lambda ws: {**SAVED, "tree": {**SAVED["tree"], "children": [
             {"pane": "a"}, {**SAVED["tree"]["children"][1], "children": [{"pane": "b"}, {"pane": "c"}]}]}},
         rows=[r for r in save_rows() if r[0][0] != "objectName"])


def maximize_c(ws):
    ws["area"].setMaximized(ws["C"])
    ws["R"].fk_sizes, ws["T"].fk_sizes = [0, 905], [0, 601]  # what Qt gives the one pane shown


# While a pane is maximised, the sizes saved are those it keeps.
scenario("saveState-maximized", call("saveState"), prepare=maximize_c, result=lambda ws: {**SAVED, "maximized": "C"},
         rows=save_rows(kept=True))


def same_names(ws):
    ws["C"].setObjectName("B")


scenario("saveState-same-key", call("saveState"), prepare=same_names, check=lambda ws, res: None,
         rows=save_rows(last="B"),
         raises=(ValueError, "tree.children[1].children[1]: the key 'B' is also the key of tree.children[1].children[0]",
                 [A("saveState", "unique key")]))
scenario("saveState-key-not-str", call("saveState", key=lambda w: 1), check=unchanged(),
         rows=[r for r in save_rows() if r[0][0] not in ("objectName", "count", "orientation", "sizes", "widget")]
         + [(("count", "R"), [A("saveState", "splitter")]), (("orientation", "R"), [A("saveState", "orientation")]),
            (("sizes", "R"), [A("saveState", "sizes")]), (("widget", "R", 0), [A("saveState", "sizes")]),
            (("widget", "R", 1), [A("saveState", "sizes")])],
         raises=(TypeError, "A pane key must be a str, not int", [A("saveState", "key")]))

# -- restoreState ----------------------------------------------------------------------------

RS = lambda step: [A("restoreState", step)]  # noqa: E731
GROWN = {"version": 1, "tree": {"orientation": "horizontal", "sizes": [40, 60], "children": [
    {"pane": "A"}, {"pane": "N"}]}}


def factory(ws):
    def make(key):
        ws.setdefault("asked", []).append(key)
        return ws[key]
    return make


def restore(state, with_factory=True):
    return lambda ws: ws["area"].restoreState(state, factory=factory(ws) if with_factory else None)


def _check_grown(ws, res):
    area = ws["area"]
    assert res == [] and shape(area._root) == ("S1", ["A", "N"]) and ws["S1"].fk_sizes == [40, 60]
    assert list(area._knownPanes) == [ws["A"], ws["N"]] and ws["asked"] == ["N"]


def _made_s1(ws):
    ws["S1"] = fake.STATE.last_widget


# One pane grows to two: the factory makes the second before anything
# changes; the new splitter is made a hidden child of the area, gets its
# panes while empty and its sizes, and is swapped in; then it announces.
scenario("restoreState-grow", lambda ws: (restore(GROWN)(ws), _made_s1(ws))[0], plan="A", sizes=None,
         check=_check_grown, rows=[
             *settle(RS("validate")),
             (("objectName", "A"), RS("area keys")),
             (("isAncestorOf", "N", AREA), RS("factory answer")),
             (("isAncestorOf", AREA, "N"), RS("factory answer")),
             (("focusWidget", AREA), RS("tree now")), (("focusWidget", AREA), RS("tree now")),
             (("QSplitter", "S1", H), RS("build")), (("setParent", "S1", AREA), RS("build")),
             (("addWidget", "S1", "A"), RS("build")), (("addWidget", "S1", "N"), RS("build")),
             (("setSizes", "S1", [40, 60]), RS("sizes")),
             *area_refresh(RS("swap"), 0, "S1"),
             *adopt(("S1", H, ["A", "N"]), RS("announce")),
             *announce(RS("announce"), added="N"),
         ])
scenario("restoreState-refused", restore({"version": 1, "tree": {"pane": ""}}), check=unchanged(), rows=[],
         raises=(ValueError, "tree.pane: expected a non-empty str, got ''", RS("validate")))
scenario("restoreState-no-factory", restore(GROWN, with_factory=False), plan="A", sizes=None,
         check=lambda ws, res: ws["area"]._root is ws["A"] and ws["N"].fk_parent is None,
         rows=[*settle(RS("validate")), (("objectName", "A"), RS("area keys"))],
         raises=(ValueError, "No pane of the area has the key 'N', and no factory was given", RS("no factory")))


def _check_factory_refused(ws, res):
    assert ws["area"]._root is ws["A"] and list(ws["area"]._knownPanes) == [ws["A"]]


scenario("restoreState-factory-answers-area-pane", restore({**GROWN, "tree": {**GROWN["tree"], "children": [
    {"pane": "N"}, {"pane": "A"}]}}), plan="A", sizes=None, prepare=lambda ws: ws.update(N=ws["A"]),
    check=_check_factory_refused, rows=[
        *settle(RS("validate")),
        (("objectName", "A"), RS("area keys")), (("isAncestorOf", "A", AREA), RS("factory answer")),
    ], raises=(ValueError, "factory('N') answered a pane that the state already places", RS("factory answer")))

# -- placeholders: B stands for a pane not made yet --------------------------------------------

FP = lambda step: [A("fillPlaceholder", step)]  # noqa: E731


def b_waits(ws):
    ws["area"]._placeholders = {"B": ws["B"]}


def _check_filled(ws, res):
    area = ws["area"]
    assert shape(area._root) == ("R", ["A", ("T", ["N", "C"])]) and ws["T"].fk_sizes == [298, 299]
    assert area.placeholders() == [] and ws["B"].fk_parent is None


# The widget takes the placeholder's position and its splitter's sizes.
scenario("fillPlaceholder", lambda ws: ws["area"].fillPlaceholder("B", ws["N"]), prepare=b_waits,
         check=_check_filled, rows=[
             *settle(FP("find")),
             *walk(SMALL, FP("find")),
             (("isAncestorOf", "N", AREA), FP("check")), (("isAncestorOf", AREA, "N"), FP("check")),
             (("focusWidget", AREA), FP("check")),
             (("parentWidget", "B"), FP("place")), (("sizes", "T"), FP("place")), (("widget", "T", 0), FP("place")),
             (("insertWidget", "T", 0, "N"), FP("place")), (("setParent", "B", None), FP("place")),
             (("setSizes", "T", [298, 299]), FP("place")),
             *adopt(("R", H, ["A", ("T", V, ["N", "C"])]), FP("announce")),
             *announce(FP("announce"), removed="B", added="N"),
             (("emit", AREA, "placeholdersChanged", []), FP("announce")),
         ])
scenario("fillPlaceholder-none", lambda ws: ws["area"].fillPlaceholder("Z", ws["N"]), prepare=b_waits,
         check=unchanged(), rows=[*settle(FP("find")), *walk(SMALL, FP("find"))],
         raises=(ValueError, "No placeholder of the area has the key 'Z'", FP("find")))

# -- equalize and the maximised pane ---------------------------------------------------------

E = lambda step: [A("equalize", step)]  # noqa: E731


def read_rows(s, children, pre, across=(), top=True):
    """A splitter read once for even shares: (its orientation, if it is
    where the reading starts), its children, the orientation of each child
    splitter."""
    rows = [(("orientation", s), pre)] if top else []
    rows.append((("count", s), pre))
    for i, c in enumerate(children):
        rows.append((("widget", s, i), pre))
        if c in across:
            rows.append((("orientation", c), pre))
    return rows


def set_rows(s, sizes, pre):
    """Even shares along the run of ``s`` alone: its handles, its extent,
    then its sizes set once."""
    return [(("handleWidth", s), pre), (("sizes", s), pre), (("setSizes", s, sizes), pre)]


def even_small(pre):
    """Every run of SMALL: R under the area, T across R; each splitter read
    and set once."""
    return (read_rows("R", "AT", pre, across="T") + read_rows("T", "BC", pre, top=False)
            + set_rows("R", [450, 451], pre) + set_rows("T", [298, 299], pre))


def _check_even(r, t):
    def check(ws, res):
        assert ws["R"].fk_sizes == r and ws["T"].fk_sizes == t
    return check


scenario("equalize-all", call("equalize"), check=_check_even([450, 451], [298, 299]), rows=[
    *settle(E("which")), *even_small(E("even out")), *announce(E("announce")),
])


def uneven(ws):
    ws["T"].fk_sizes = [100, 497]


# The run that holds B is T alone: R keeps its sizes.
scenario("equalize-path", call("equalize", "B"), prepare=uneven, check=_check_even([300, 601], [298, 299]), rows=[
    *settle(E("which")), *path_up(SMALL, "B", E("path")),
    (("parentWidget", "T"), E("path")), (("orientation", "R"), E("path")), (("orientation", "T"), E("path")),
    *read_rows("T", "BC", E("even out")), *set_rows("T", [298, 299], E("even out")), *announce(E("announce")),
])
scenario("equalize-path-root-pane", call("equalize", "A"), check=_check_even([450, 451], [298, 299]), rows=[
    *settle(E("which")), *path_up(SMALL, "A", E("path")), (("parentWidget", "R"), E("path")),
    *read_rows("R", "AT", E("even out"), across="T"), *set_rows("R", [450, 451], E("even out")),
    *announce(E("announce")),
])
scenario("equalize-not-in-area", call("equalize", "X"), check=unchanged(),
         rows=settle(E("which")) + path_up(SMALL, "X", E("path")),
         raises=(ValueError, messages.PANE_NOT_IN_AREA, E("path")))


def unmaximize_rows(pre, hidden=("A", "B"), kept=(("R", [300, 601]), ("T", [298, 299]))):
    """The path checked from the root down (each splitter in the one above),
    what was hidden shown again where it still stands on the path, the
    sizes given back."""
    parents = {"A": "R", "T": "R", "B": "T", "C": "T"}
    rows = []
    for s, _ in kept[1:]:
        rows += [(("isValid", s), pre), (("parentWidget", s), pre)]
    for w in hidden:
        rows += [(("isValid", w), pre), (("parentWidget", w), pre), (("show", w), pre)]
    for s, sizes in kept:
        rows += [(("count", s), pre), (("setSizes", s, sizes), pre)]
    return rows


# Equalizing a maximised area shows the panes again first, with their sizes.
scenario("equalize-maximized", call("equalize"), prepare=maximize_c, check=_check_even([450, 451], [298, 299]),
         rows=[*settle(E("which")), *unmaximize_rows(E("unmaximize")),
               *even_small(E("even out")), *announce(E("announce"))])

M = lambda step: [A("setMaximized", step)]  # noqa: E731


def _check_maximized(ws, res):
    area = ws["area"]
    assert area.maximizedPane() is ws["C"]
    assert [n for n in "ABC" if ws[n].fk_hidden] == ["A", "B"]
    assert area._maximizeSizes == [(ws["R"], [300, 601]), (ws["T"], [298, 299])]


scenario("setMaximized", call("setMaximized", "C"), check=_check_maximized, rows=[
    *settle(M("which")),
    *path_up(SMALL, "C", M("refuse")),
    (("sizes", "R"), M("keep sizes")), (("count", "R"), M("hide")), (("widget", "R", 0), M("hide")),
    (("isHidden", "A"), M("hide")), (("hide", "A"), M("hide")),
    (("sizes", "T"), M("keep sizes")), (("count", "T"), M("hide")), (("widget", "T", 0), M("hide")),
    (("isHidden", "B"), M("hide")), (("hide", "B"), M("hide")),
    *announce(M("announce")),
])


def _check_shown_again(ws, res):
    assert ws["area"].maximizedPane() is None and not any(ws[n].fk_hidden for n in "ABC")
    assert ws["R"].fk_sizes == [300, 601] and ws["T"].fk_sizes == [298, 299]


scenario("setMaximized-none", call("setMaximized", None), prepare=maximize_c, check=_check_shown_again,
         rows=[*settle(M("which")), *unmaximize_rows(M("restore")), *announce(M("restore"))])
scenario("setMaximized-none-when-none", call("setMaximized", None), check=unchanged(), rows=settle(M("which")))
scenario("setMaximized-same", call("setMaximized", "C"), prepare=maximize_c,
         check=lambda ws, res: _check_maximized_kept(ws),
         rows=settle(M("which")) + path_up(SMALL, "C", M("refuse")))


def _check_maximized_kept(ws):
    assert ws["area"].maximizedPane() is ws["C"] and ws["A"].fk_hidden and ws["B"].fk_hidden


# A pane beside the maximised one: the first shown again, then the second
# maximised; what stays hidden is only what the second needs hidden.
scenario("setMaximized-other", call("setMaximized", "A"), prepare=maximize_c, rows=[
    *settle(M("which")),
    *path_up(SMALL, "A", M("refuse")),
    *unmaximize_rows(M("unmaximize"), kept=(("R", [300, 601]), ("T", [298, 299]))),
    (("sizes", "R"), M("keep sizes")), (("count", "R"), M("hide")), (("widget", "R", 1), M("hide")),
    (("isHidden", "T"), M("hide")), (("hide", "T"), M("hide")), *announce(M("announce")),
], check=lambda ws, res: _check_other(ws))


def _check_other(ws):
    assert ws["area"].maximizedPane() is ws["A"]
    assert [n for n in "ABCT" if ws[n].fk_hidden] == ["T"]


scenario("setMaximized-splitter", call("setMaximized", "T"), check=unchanged(), rows=settle(M("which")),
         raises=(ValueError, messages.PANE_NOT_IN_AREA, M("refuse")))
scenario("setMaximized-not-in-area", call("setMaximized", "X"), check=unchanged(),
         rows=settle(M("which")) + path_up(SMALL, "X", M("refuse")),
         raises=(ValueError, messages.PANE_NOT_IN_AREA, M("refuse")))
scenario("maximizedPane", call("maximizedPane"), prepare=maximize_c, result=lambda ws: ws["C"],
         rows=settle([A("maximizedPane", "answer")]))

# -- take ---------------------------------------------------------------------------------------

T = lambda step: [A("take", step)]  # noqa: E731
PT = lambda step: T("take") + [P("take", step)]  # noqa: E731


def take_site(target, parent, grand, pre=T("take")):
    """Where the take will change the number of children: the target's
    splitter and the one above it, with its place there."""
    return [(("parentWidget", target), pre), (("parentWidget", parent), pre), (("indexOf", grand, parent), pre)]


def take_b_rows():
    """take(B) of SMALL: PaneTree's take, quiet, with the area's lookups and
    clean-up, then the one announcement."""
    F = lambda step: PT(step)  # noqa: E731
    return [
        *settle(T("nested")),
        (("focusWidget", AREA), T("nested")),
        (("focusWidget", AREA), T("successor")),  # neither focused nor current: no successor
        *take_site("B", "T", "R"),
        *find(SMALL, "B", F("lookup"))[0],
        (("widget", "T", 1), F("sibling")),
        (("setParent", "B", None), F("detach target")),
        (("count", "T"), F("count")),
        *find(SMALL, "T", F("lookup grandparent"))[0],
        (("sizes", "R"), F("grandparent sizes")),
        (("insertWidget", "R", 1, "C"), F("promote")),
        (("setParent", "T", None), F("detach splitter")),
        (("setSizes", "R", [300, 601]), F("restore sizes")),
        # T went, R kept its two children: nothing to clean up
        (("parentWidget", "T"), F("cleanup") + [A("_cleanupSplitters", "site")]),
        (("count", "R"), F("cleanup") + [A("_cleanupSplitters", "site")]),
        # the layout holds R already: PaneTree's refresh is not needed
        *watch("R", 1, "C", T("take")),  # C's new place in R
        *own_changes(T("announce")),
        *announce(T("announce"), removed="B", layout=False),
    ]


def _check_took_b(ws, res):
    area = ws["area"]
    assert res is None and shape(area._root) == ("R", ["A", "C"])
    assert ws["B"].fk_parent is None and list(area._knownPanes) == [ws["A"], ws["C"]]
    assert ws["R"].fk_sizes == [300, 601]


scenario("take", call("take", "B"), check=_check_took_b, rows=take_b_rows())


def _check_took_b_shown(ws, res):
    _check_took_b(ws, res)
    assert area_shown(ws)


def area_shown(ws):
    return ws["area"].maximizedPane() is None and not any(ws[n].fk_hidden for n in "AC")


# Taking a pane out of a maximised area shows the others first.
scenario("take-maximized", call("take", "B"), prepare=maximize_c, check=_check_took_b_shown, rows=[
    *settle(T("nested")),
    (("focusWidget", AREA), T("nested")),
    *find(SMALL, "B", T("nested"))[0],
    *unmaximize_rows(T("nested")),
] + take_b_rows()[2:])
scenario("take-not-in-area", call("take", "X"), check=unchanged(), rows=[
    *settle(T("nested")),
    (("focusWidget", AREA), T("nested")),
    (("focusWidget", AREA), T("successor")),
    (("parentWidget", "X"), T("take")),
    *find(SMALL, "X", PT("lookup"))[0],
    *own_changes(T("announce")),
])

# -- splits: _insertSplitter ----------------------------------------------------------------------

S = lambda step: [P("splitRight", "insert"), A("_insertSplitter", step)]  # noqa: E731
PI = lambda step: S("insert") + [P("_insertSplitter", step)]  # noqa: E731


def _check_split(ws, res):
    area = ws["area"]
    assert shape(area._root) == ("R", ["A", ("T", [("S1", ["B", "N"]), "C"])])
    assert list(area._knownPanes) == [ws["A"], ws["B"], ws["C"], ws["N"]]
    assert ws["T"].fk_sizes == [298, 299]


# The new splitter, and the place it took in T, are all that the area
# adopts and watches.
IS = S("in place")
# A pane in a splitter split with a new widget: the area's own split, which
# PaneTree's makes the same, without taking B out of the window on the way.
scenario("split", call("splitRight", "B", "N"), check=_check_split, rows=[
    *settle(S("edge")),
    (("focusWidget", AREA), S("nested")),
    (("parentWidget", "N"), IS),
    (("isAncestorOf", "N", "B"), IS), (("window", "B"), IS), (("parentWidget", AREA), IS),
    *find(SMALL, "B", IS)[0],
    (("sizes", "T"), IS),
    (("QSplitter", "S1", H), IS),
    (("isVisible", AREA), IS),
    (("insertWidget", "T", 0, "S1"), IS),
    (("addWidget", "S1", "B"), IS),
    (("addWidget", "S1", "N"), IS),
    (("setSizes", "S1", [149, 149]), IS),
    (("setSizes", "T", [298, 299]), IS),
    (("parentWidget", "N"), S("distribute")),
    (("setChildrenCollapsible", "S1", False), S("announce")), (("count", "S1"), S("announce")),
    *watch("S1", 0, "B", S("announce")), *watch("S1", 1, "N", S("announce")),
    (("parentWidget", "S1"), S("announce")), (("indexOf", "T", "S1"), S("announce")),
    *watch("T", 0, "S1", S("announce")),
    *own_changes(S("announce")),
    *announce(S("announce"), added="N"),
])


def _check_no_split(ws, res):
    unchanged()(ws, res)
    assert "S" not in fake.STATE.counters


SD = lambda step: [P("splitDown", "insert"), A("_insertSplitter", step)]  # noqa: E731
scenario("split-not-in-area", call("splitDown", "X", "N"), check=_check_no_split, rows=[
    *settle(SD("edge")),
    (("focusWidget", AREA), SD("nested")),
    (("parentWidget", "N"), SD("in place")),
    (("isAncestorOf", "N", "X"), SD("in place")), (("window", "X"), SD("in place")),
    (("parentWidget", "X"), SD("in place")),
    *find(SMALL, "X", SD("in place"))[0],
    (("isAncestorOf", "N", "X"), SD("insert") + [P("_insertSplitter", "refuse")]),
    (("window", "X"), SD("insert") + [P("_insertSplitter", "refuse")]),
    (("parentWidget", "X"), SD("insert") + [P("_insertSplitter", "refuse")]),
    *find(SMALL, "X", SD("insert") + [P("_insertSplitter", "lookup")])[0],
], raises=(ValueError, messages.TARGET_NOT_IN_TREE, SD("insert") + [P("_insertSplitter", "not in tree")]))

# -- _refresh ---------------------------------------------------------------------------------------

scenario("_refresh", call("_refresh"), check=unchanged(), rows=[
    *area_refresh([], 1, "R", after=SMALL),
])


def outside_root(ws):
    ws["area"]._root = ws["N"]  # set by other code


def _check_outside_root(ws, res):
    area = ws["area"]
    assert area._root is ws["N"] and list(area._knownPanes) == [ws["N"]]
    assert [w.fk_name for w in area.fk_layout.fk_items] == ["N"]


# A root set by outside code is adopted and announced.
scenario("_refresh-outside-root", call("_refresh"), prepare=outside_root, check=_check_outside_root, rows=[
    *tree_refresh([A("_refresh", "refresh")], 1, "N", outside=True),
    (("sendPostedEvents", "N", META_CALL), [A("_refresh", "show root")]),
    *own_changes([A("_refresh", "adopt")]),
    *announce([A("_refresh", "adopt")], removed="ABC", added="N", layout=False),
])

# -- events ----------------------------------------------------------------------------------------

TYPE = fake.QEvent.Type
EF = lambda step: [A("eventFilter", step)]  # noqa: E731


def event(kind):
    def prepare(ws):
        ws["event"] = fake.QEvent(kind)
    return prepare


def filter_event(watched):
    return lambda ws: ws["area"].eventFilter(ws[watched], ws["event"])


def _check_pending(ws, res):
    assert res is False and ws["area"]._collapseTimer.fk_active
    unchanged()(ws, res)


# The area installs its filter nowhere; an application may, on a pane of
# its own choice.
scenario("eventFilter-child-removed", filter_event("T"), prepare=event(TYPE.ChildRemoved), check=_check_pending, rows=[
    (("type", "QEvent1"), EF("type")),
    (("start", TIMER), EF("child removed")),
    (("eventFilter", AREA, "T", "QEvent1"), EF("base")),
])
scenario("eventFilter-child-removed-pane", filter_event("B"), prepare=event(TYPE.ChildRemoved),
         check=lambda ws, res: res is False and not ws["area"]._collapseTimer.fk_active, rows=[
             (("type", "QEvent1"), EF("type")),
             (("eventFilter", AREA, "B", "QEvent1"), EF("base")),
         ])
scenario("eventFilter-other", filter_event("B"), prepare=event(TYPE.MetaCall), check=unchanged(), rows=[
    (("type", "QEvent1"), EF("type")),
    (("eventFilter", AREA, "B", "QEvent1"), EF("base")),
])


def _check_deferred_b(ws, res):
    area = ws["area"]
    assert res is False and shape(area._root) == ("R", ["A", "C"])
    assert ws["B"].fk_parent is area and list(area._knownPanes) == [ws["A"], ws["C"]]


# A pane about to be deleted leaves as take would, and stays the area's
# child for Qt to delete.
scenario("eventFilter-deferred-delete", filter_event("B"), prepare=event(TYPE.DeferredDelete), check=_check_deferred_b,
         rows=[
             (("type", "QEvent1"), EF("type")),
             *find(SMALL, "B", EF("quiet"))[0],
             *[(c, EF("take") + e) for c, e in take_b_rows()],
             (("parentWidget", "B"), EF("keep for qt")),
             (("setParent", "B", AREA), EF("keep for qt")),
             (("eventFilter", AREA, "B", "QEvent1"), EF("base")),
         ])


def _check_empty(ws, res):
    area = ws["area"]
    assert res is False and area._root is None and list(area._knownPanes) == []
    assert area.fk_layout.fk_items == [] and ws["R"].fk_parent is area


scenario("eventFilter-deferred-delete-root", filter_event("R"), prepare=event(TYPE.DeferredDelete),
         check=_check_empty, rows=[
             (("type", "QEvent1"), EF("type")),
             (("layout", AREA), EF("root")), (("count", "L1"), EF("root")), (("takeAt", "L1", 0), EF("root")),
             (("count", "L1"), EF("root")),
             (("isValid", "R"), EF("root")), (("count", "R"), EF("root")),
             *announce(EF("root"), removed="ABC"),
             (("eventFilter", AREA, "R", "QEvent1"), EF("base")),
         ])

CD = lambda step: [A("_collapseDue", step)]  # noqa: E731


def b_gone(ws):
    """B left T behind the area's back: its handle went, and the watch runs."""
    ws["B"].setParent(None)
    assert ws["area"]._collapseTimer.fk_active


def _check_collapsed(ws, res):
    area = ws["area"]
    assert shape(area._root) == ("R", ["A", "C"]) and not area._collapseTimer.fk_active
    assert list(area._knownPanes) == [ws["A"], ws["C"]] and ws["R"].fk_sizes == [300, 601]


GONE = ("R", H, ["A", ("T", V, ["C"])])


def C(*steps):
    """The entries of PaneTree's clean-up, called (and descending) through
    the area's _cleanupSplitters, which has no take to look at."""
    entries = CD("collapse")
    for step in steps:
        entries = entries + [A("_cleanupSplitters", "all"), P("_cleanupSplitters", step)]
    return entries


def healthy_r(*pre):
    """_cleanupSplitters' pass over R = [A, C], a healthy splitter of panes."""
    return [(("count", "R"), C(*pre, "count")), (("widget", "R", 0), C(*pre, "widget")),
            (("widget", "R", 1), C(*pre, "widget")), (("count", "R"), C(*pre, "list children")),
            *[(("widget", "R", i), C(*pre, "list children")) for i in (0, 0, 1, 1)]]


# The collapse, when the timer runs out: the splitter that B left is
# dissolved as take would have it, R keeps its sizes, and B is announced.
scenario("_collapseDue", lambda ws: ws["area"]._collapseTimer.fk_fire(), prepare=b_gone,
         check=_check_collapsed, rows=[
             (("isValid", AREA), CD("collapse")),
             (("isValid", "R"), CD("collapse")), (("parentWidget", "R"), CD("collapse")),
             *walk(GONE, CD("collapse")),
             (("count", "R"), CD("collapse")), (("count", "T"), CD("collapse")), (("widget", "T", 0), CD("collapse")),
             (("focusWidget", AREA), CD("collapse")),
             (("sizes", "R"), CD("collapse")), (("sizes", "T"), CD("collapse")),
             (("count", "R"), C("count")), (("widget", "R", 0), C("widget")),
             (("widget", "R", 1), C("widget")),
             (("count", "T"), C("descend", "count")), (("widget", "T", 0), C("descend", "widget")),
             (("count", "T"), C("descend", "list children")),
             *[(("widget", "T", 0), C("descend", "list children")) for _ in range(2)],
             *find(AFTER_TAKE_B[:2] + (["A", "T"],), "T", C("descend", "lookup"))[0],
             (("insertWidget", "R", 1, "C"), C("descend", "promote")),
             (("setParent", "T", None), C("descend", "detach")),
             *healthy_r("descend", "restart"),
             *healthy_r()[3:],  # back in the first pass: R's children listed
             *walk(AFTER_TAKE_B, CD("collapse")), *walk(AFTER_TAKE_B, CD("collapse")),
             (("count", "R"), CD("collapse")),
             *adopt(AFTER_TAKE_B, CD("collapse")),
             (("count", "R"), CD("collapse")), (("setSizes", "R", [300, 601]), CD("collapse")),
             *announce(CD("collapse"), removed="B", layout=False),
         ])

CE = lambda step: [A("childEvent", step)]  # noqa: E731
scenario("childEvent-removed", lambda ws: ws["area"].childEvent(ws["event"]), prepare=event(TYPE.ChildRemoved),
         check=lambda ws, res: ws["area"]._collapseTimer.fk_active, rows=[
             (("type", "QEvent1"), CE("child removed")),
             (("start", TIMER), CE("child removed")),
             (("childEvent", AREA, "QEvent1"), CE("base")),
         ])
scenario("childEvent-other", lambda ws: ws["area"].childEvent(ws["event"]), prepare=event(TYPE.MetaCall),
         check=unchanged(), rows=[
             (("type", "QEvent1"), CE("child removed")),
             (("childEvent", AREA, "QEvent1"), CE("base")),
         ])


# -----------------------------------------------------------------------------------------------

def _run(sc, ws):
    if sc.raises is None:
        return sc.act(ws), None
    etype, msg, _ = sc.raises
    with pytest.raises(etype) as ei:
        sc.act(ws)
    assert str(ei.value) == msg
    return None, ei.value


@pytest.mark.parametrize("sc", SCENARIOS, ids=[s.id for s in SCENARIOS])
def test_call_sequence(sc):
    ws = sc.setup()
    res, exc = _run(sc, ws)
    assert_calls([c for c, _ in sc.rows])
    if exc is not None:
        assert module_entries(exc) == sc.raises[2]
        assert raised_by_module(exc)
    if sc.result is not None:
        assert res == sc.result(ws)
    if sc.check is not None:
        sc.check(ws, res)


FAIL_CASES = [(sc, k) for sc in SCENARIOS for k in range(len(sc.rows))]


@pytest.mark.parametrize("sc,k", FAIL_CASES,
                         ids=["%s-%d-%s" % (sc.id, k, sc.rows[k][0][0]) for sc, k in FAIL_CASES])
def test_failure_at_each_call(sc, k):
    ws = sc.setup()
    boom = Injected("boom")
    fake.fail_at(k, exc=boom)
    with pytest.raises(Injected) as ei:
        sc.act(ws)
    assert ei.value is boom
    assert entries_then_fake(ei.value) == sc.rows[k][1]
    assert_calls([c for c, _ in sc.rows[:k + 1]])
