"""Saved layouts for the tests of saveState and restoreState: builders of
states of either version, the rounding of pixels to shares (written here
from the format's rule, independently of the module), the published schema,
and a corpus of damaged states, each with the refusal a strict restore
gives and the report of a repairing one.
"""

import copy
import json
import math
from importlib import resources

SHARES = 10000


def leaf(key):
    return {"pane": key}


def split(orientation, sizes, *children):
    return {"orientation": orientation, "sizes": list(sizes), "children": list(children)}


VERSION = 3  # what saveState writes


def saved_state(tree, current=None, maximized=None):
    """A state as saveState writes it (version 2 is the same without tabs)."""
    return {"version": VERSION, "tree": tree, "current": current, "maximized": maximized}


def shares_of(pixels):
    """Each child's running total times 10000 over the extent, rounded half
    up, less the running total before it; nothing at all gives even shares."""
    total = sum(pixels)
    if total == 0:
        pixels, total = [1] * len(pixels), len(pixels)
    out, running, given = [], 0, 0
    for p in pixels:
        running += p
        up_to = (2 * running * SHARES + total) // (2 * total)
        out.append(up_to - given)
        given = up_to
    return out


def migrated(state1):
    """What a version 1 state is once migrated."""
    def node(n):
        if "pane" in n:
            return dict(n)
        return split(n["orientation"], shares_of(n["sizes"]), *map(node, n["children"]))
    return saved_state(node(state1["tree"]))


def keys_of(node):
    if "pane" in node:
        return [node["pane"]]
    if "tabs" in node:
        return list(node["tabs"])
    return [k for child in node["children"] for k in keys_of(child)]


def schema():
    return json.loads(resources.files("Orvex_Window").joinpath("layout-state.schema.json").read_text())


def chain(depth, last="a"):
    """Splitters nested ``depth`` deep down their first child; the deepest
    pane is ``last``, the others k0, k1, ... from the inside out."""
    node = leaf(last)
    for i in range(depth):
        node = split("vertical", [5000, 5000], node, leaf("k%d" % i))
    return node


GOOD = saved_state(split("horizontal", [5000, 5000], leaf("a"), split("vertical", [2500, 7500], leaf("c"), leaf("x"))),
              current="c")
DELETE = object()


def changed(path, value, base=GOOD):
    """``base`` with the value at ``path`` (keys and indices) replaced; a
    value of DELETE removes that key."""
    state = copy.deepcopy(base)
    node = state
    for step in path[:-1]:
        node = node[step]
    if value is DELETE:
        del node[path[-1]]
    else:
        node[path[-1]] = value
    return state


def _cycle(where):
    state = copy.deepcopy(GOOD)
    tree = state["tree"]
    tree["children"][1] = tree if where == "itself" else tree["children"][0]
    return state


C1 = ("tree", "children", 1)
FLAT = ("tree.children", "put its one node in its place")
ALL = ["a", "c", "x"]

# (id, state, strict refusal (a regex of the ValueError), repair: None when
# it refuses as strict does, a regex when it refuses otherwise, else
# ([(path, action), ...], the keys of the panes after)).
CORPUS = [
    # cut short
    ("children cut", changed(("tree", "children"), [leaf("a")]), r"^tree\.children: expected two nodes, got 1$",
     ([FLAT, ("current", "took None")], ["a"])),
    ("no children", changed(C1 + ("children",), DELETE), r"^tree\.children\[1\]: missing 'children'$",
     ([("tree.children[1]", "dropped it"), FLAT, ("current", "took None")], ["a"])),
    ("no sizes", changed(C1 + ("sizes",), DELETE), r"^tree\.children\[1\]: missing 'sizes'$",
     ([("tree.children[1]", "evened the sizes")], ALL)),
    ("no current", changed(("current",), DELETE), r"^state: missing 'current'$", ([("state", "took None")], ALL)),
    ("no tree", changed(("tree",), DELETE), r"^state: missing 'tree'$", None),
    ("no version", changed(("version",), DELETE), r"^state: missing 'version'$", None),
    ("empty", {}, r"^state: missing 'version'$", None),
    # wrong types
    ("not a dict", [GOOD], r"^state: expected a dict, got list$", None),
    ("tree a list", changed(("tree",), []), r"^tree: expected a dict \(a pane or a splitter\), got list$",
     r"^tree: nothing of the layout is left to restore$"),
    ("version as text", changed(("version",), "2"), r"^version: expected an int from 1 to 3, got '2'$", None),
    ("version as bool", changed(("version",), True), r"^version: expected an int from 1 to 3, got True$", None),
    ("version 0", changed(("version",), 0), r"^version: expected an int from 1 to 3, got 0$", None),
    ("sizes as text", changed(("tree", "sizes"), "5000,5000"), r"^tree\.sizes: expected a list of two ints, got str$",
     ([("tree.sizes", "evened the sizes")], ALL)),
    ("float size", changed(("tree", "sizes"), [5000.0, 5000]), r"^tree\.sizes\[0\]: expected an int from 0 to 10000, "
     r"got 5000\.0$", ([("tree.sizes[0]", "evened the sizes")], ALL)),
    ("bool size", changed(("tree", "sizes"), [True, 9999]), r"^tree\.sizes\[0\]: .* got True$",
     ([("tree.sizes[0]", "evened the sizes")], ALL)),
    ("orientation an int", changed(C1 + ("orientation",), 1),
     r"^tree\.children\[1\]\.orientation: expected 'horizontal' or 'vertical', got 1$",
     ([("tree.children[1].orientation", "made it horizontal")], ALL)),
    ("children a dict", changed(C1 + ("children",), {"0": leaf("c")}),
     r"^tree\.children\[1\]\.children: expected a list of two nodes, got dict$",
     ([("tree.children[1].children", "dropped the splitter"), FLAT, ("current", "took None")], ["a"])),
    ("key an int", changed(C1 + ("children", 0, "pane"), 5),
     r"^tree\.children\[1\]\.children\[0\]\.pane: expected a non-empty str, got 5$",
     ([("tree.children[1].children[0].pane", "dropped the pane"), ("tree.children[1].children", FLAT[1]),
       ("current", "took None")], ["a", "x"])),
    ("empty key", changed(C1 + ("children", 0, "pane"), ""), r"^tree\.children\[1\]\.children\[0\]\.pane: expected a "
     r"non-empty str, got ''$",
     ([("tree.children[1].children[0].pane", "dropped the pane"), ("tree.children[1].children", FLAT[1]),
       ("current", "took None")], ["a", "x"])),
    ("a node of neither kind", changed(("tree", "children", 0), {}), r"^tree\.children\[0\]: missing 'orientation'$",
     ([("tree.children[0]", "dropped it"), FLAT], ["c", "x"])),
    ("pane and splitter in one", changed(("tree", "children", 0, "sizes"), [1, 1]),
     r"^tree\.children\[0\]: unexpected key 'sizes'$", ([("tree.children[0]", "dropped the key")], ALL)),
    ("current an int", changed(("current",), 3), r"^current: expected a pane's key or None, got 3$",
     ([("current", "took None")], ALL)),
    ("maximized unknown", changed(("maximized",), "zz"), r"^maximized: no pane of the layout has the key 'zz'$",
     ([("maximized", "took None")], ALL)),
    ("unknown key", changed(("extra",), 0), r"^state: unexpected key 'extra'$", ([("state", "dropped the key")], ALL)),
    ("unknown node key", changed(C1 + ("floating",), []), r"^tree\.children\[1\]: unexpected key 'floating'$",
     ([("tree.children[1]", "dropped the key")], ALL)),
    # sizes out of range
    ("NaN size", changed(("tree", "sizes"), [math.nan, 5000]), r"^tree\.sizes\[0\]: expected an int .* got nan$",
     ([("tree.sizes[0]", "evened the sizes")], ALL)),
    ("negative size", changed(C1 + ("sizes",), [-500, 10500]),
     r"^tree\.children\[1\]\.sizes\[0\]: expected an int from 0 to 10000, got -500$",
     ([("tree.children[1].sizes[0]", "evened the sizes")], ALL)),
    ("huge size", changed(("tree", "sizes"), [999999999, 1]), r"^tree\.sizes\[0\]: expected an int from 0 to 10000",
     ([("tree.sizes[0]", "evened the sizes")], ALL)),
    ("shares that add up to less", changed(("tree", "sizes"), [5000, 4000]),
     r"^tree\.sizes: expected shares that add up to 10000, got 9000$", ([("tree.sizes", "evened the sizes")], ALL)),
    ("three sizes", changed(("tree", "sizes"), [1, 2, 9997]), r"^tree\.sizes: expected 2 sizes, one per child, got 3$",
     ([("tree.sizes", "evened the sizes")], ALL)),
    ("version 1 pixels too large", changed(("tree", "sizes"), [2**40, 1], base={"version": 1, "tree": GOOD["tree"]}),
     r"^tree\.sizes\[0\]: expected an int from 0 to 16777215", ([("tree.sizes[0]", "evened the sizes")], ALL)),
    # shapes
    ("three children", changed(C1 + ("children",), [leaf("c"), leaf("x"), leaf("y")]),
     r"^tree\.children\[1\]\.children: expected two nodes, got 3$",
     ([("tree.children[1].children", "made splitters of two of them, sizes evened")], ["a", "c", "x", "y"])),
    ("no children at all", changed(C1 + ("children",), []), r"^tree\.children\[1\]\.children: expected two nodes, got 0$",
     ([("tree.children[1].children", "dropped the splitter"), FLAT, ("current", "took None")], ["a"])),
    ("duplicate keys", changed(C1 + ("children", 1, "pane"), "a"),
     r"^tree\.children\[1\]\.children\[1\]\.pane: the key 'a' is also the key of tree\.children\[0\]\.pane$",
     ([("tree.children[1].children[1].pane", "dropped the pane"), ("tree.children[1].children", FLAT[1])],
      ["a", "c"])),
    ("a cycle", _cycle("itself"),
     r"^tree\.children\[1\]: the same dict as tree; a layout is a tree, each node in one place$",
     ([("tree.children[1]", "dropped it"), FLAT, ("current", "took None")], ["a"])),
    ("a node twice", _cycle("sibling"), r"^tree\.children\[1\]: the same dict as tree\.children\[0\]",
     ([("tree.children[1]", "dropped it"), FLAT, ("current", "took None")], ["a"])),
    ("a depth bomb", saved_state(chain(100000)), r"^tree(\.children\[0\]){3}\(\.\.\.58 more\.\.\.\)(\.children\[0\]){3}: "
     r"splitters nested more than 64 deep; a layout may nest at most 64$",
     ([("tree" + ".children[0]" * 3 + "(...58 more...)" + ".children[0]" * 3, "dropped it with all it holds"),
       ("tree" + ".children[0]" * 3 + "(...57 more...)" + ".children[0]" * 3 + ".children", FLAT[1])],
      ["k%d" % i for i in range(100000 - 64, 100000)])),
    # versions
    ("newer version", changed(("version",), 4), r"^version: the state is of version 4, newer than this module reads "
     r"\(1 to 3\)$", None),
    ("far newer version", changed(("version",), 2**70), r"^version: the state is of version 1180591620717411303424, "
     r"newer than this module reads", None),
    ("version 1 with a current pane", {"version": 1, "tree": GOOD["tree"], "current": "a"},
     r"^state: unexpected key 'current'$", ([("state", "dropped the key")], ALL)),
]
