"""The exact messages that the compiled modules give, written once for every
test that expects one. A test compares with ``==``, or with
``pytest.raises(..., match=exactly(message))``."""

import re


def exactly(message):
    """A ``match`` pattern for ``message`` and nothing else."""
    return "^%s$" % re.escape(message)


# -- argument binding, every method of every module --------------------------

KEYWORDS_NOT_STRINGS = "keywords must be strings"


def keywords_not_strings(function):
    """The fast path's form, which names the function."""
    return "%s() %s" % (function, KEYWORDS_NOT_STRINGS)


def positional_count(function, kind, expected, given):
    """``kind``: "exactly", "at least" or "at most"."""
    return "%s() takes %s %d positional argument%s (%d given)" % (
        function, kind, expected, "" if expected == 1 else "s", given)


def multiple_values(function, keyword):
    return "%s() got multiple values for keyword argument '%s'" % (function, keyword)


def unexpected_keyword(function, keyword):
    return "%s() got an unexpected keyword argument '%s'" % (function, keyword)


def incorrect_type(parameter, expected, got):
    """A "str" or "int" parameter given another type (a str subclass gets a
    note after this text)."""
    return "Argument '%s' has incorrect type (expected %s, got %s)" % (parameter, expected, got)


def not_defined(name):
    """A module global that a method looks up and does not find."""
    return "name '%s' is not defined" % name


# -- PaneTree ---------------------------------------------------------------

TARGET_NOT_IN_TREE = "Target is not in this PaneTree"
SIBLING_CONTAINS_TARGET = "Sibling must not be the target or contain it"
TARGET_OR_SIBLING_NONE = "Target and sibling must not be None"
ORIENTATION_IS_WIDGET = "Orientation must not be a widget"

# -- PaneArea ---------------------------------------------------------------

PANE_NOT_IN_AREA = "Pane is not in this PaneArea"
AREA_EMPTY = "The PaneArea is empty (its panes were deleted): restoreState() gives it a layout again"

# -- TimeInfolineItem -------------------------------------------------------

#: The intervals Qt's timers take, in milliseconds.
INTERVAL_RANGE = (0, 2**31 - 1)
INTERVAL_REFUSED = "Interval must be between %d and %d milliseconds" % INTERVAL_RANGE
