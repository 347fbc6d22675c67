"""An operation on one pane costs binding calls in proportion to how deep the
pane is, not to how many panes the area holds: the same operation on the
same pane makes the very same calls whether the rest of the area is two
panes or three hundred."""

import pytest

from support import fake
from support.paneareafake import H, V, make_area


def plan(others):
    """T at depth 3 on the right; ``others`` panes on the left, in a column
    of rows of columns, as repeated splits leave them."""
    left = "L0"
    for i in range(1, others):
        left = ("Y%d" % i, V if i % 2 else H, [left, "L%d" % i])
    return ("R", H, [left, ("X1", V, ["P1", ("X2", H, ["P2", "T"])])])


OPERATIONS = {
    "split": lambda area, ws: area.splitRight(ws["T"], fake.leaf("N")),
    "split a pane that moves": lambda area, ws: area.splitDown(ws["T"], ws["P1"]),
    "take": lambda area, ws: area.take(ws["P2"]),
    "take a splitter": lambda area, ws: area.take(ws["X2"]),
    "maximise and restore": lambda area, ws: (area.setMaximized(ws["T"]), area.setMaximized(None)),
    "equalize a pane's run": lambda area, ws: area.equalize(ws["T"]),
    "lookup": lambda area, ws: area._findParentSplitter(area._root, ws["T"]),
}


def calls_of(operation, others):
    area, ws = make_area(plan(others))
    fake.reset()
    OPERATIONS[operation](area, ws)
    return [call[0] for call in fake.calls()]


@pytest.mark.parametrize("operation", OPERATIONS)
def test_the_calls_do_not_grow_with_the_other_panes(fk, operation):
    few, many = calls_of(operation, 2), calls_of(operation, 300)
    assert few == many and len(few) < 80
