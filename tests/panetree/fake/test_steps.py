"""The modules' step tables and the tests' table of source lines agree.

Every method's C++ names the lines of its statements in a step table
(``struct Take { enum : int { def = 43, isRoot = 45, ... }; };``) and reads
them as ``c.at(Take::isRoot)``; support/source.py names the same steps for
the tests ("is root"). Renumbering a method is then one edit on each side,
and this test finds the side that was forgotten."""

import re

import pytest

from support.processes import ROOT
from support.source import LINES

MODULES = {"panetree": ["PaneTree"], "infoline": ["InfolineItem", "TimeInfolineItem", "MemoryStatus"],
           "panearea": ["PaneArea", "PaneFrame"]}
STEP_TABLE = re.compile(r"^struct (\w+) \{\s*enum : int \{([^}]*)\};\s*\};", re.M)


def identifier(step):
    """The C++ name of a step: "lookup grandparent" is lookupGrandparent."""
    words = [w for w in re.split(r"[^A-Za-z0-9]+", step) if w]
    return words[0] + "".join(w[0].upper() + w[1:] for w in words[1:])


def table_name(module, key):
    """The step table of a method: Take for PaneTree.take, and the class
    first in a module of several classes (TimeInfolineItemSetInterval)."""
    if "." not in key:
        return "TopLevel"
    cls, method = key.split(".")
    name = method.strip("_")
    name = name[0].upper() + name[1:]
    # PaneArea's tables carry the method's name alone; the other classes of
    # a module of several classes carry the class first.
    return cls + name if len(MODULES[module]) > 1 and cls != "PaneArea" else name


def step_tables(module):
    source = "\n".join(f.read_text() for f in sorted((ROOT / module).glob("*.[ch]pp")))
    tables = {}
    for name, body in STEP_TABLE.findall(source):
        steps = {}
        for item in body.split(","):
            step, line = item.split("=")
            steps[step.strip()] = int(line)
        tables[name] = steps
    return source, tables


@pytest.mark.parametrize("module", sorted(MODULES))
def test_the_step_tables_are_the_tests_table_of_lines(module):
    source, tables = step_tables(module)
    expected = {table_name(module, key): {identifier(step): line for step, line in steps.items()}
                for key, steps in LINES.items()
                if key == module or key.split(".")[0] in MODULES[module]}
    assert tables == expected
    # no statement line written as a bare number
    assert re.findall(r"\b[ce](?:\.|->)at\(\d+\)", source) == []
