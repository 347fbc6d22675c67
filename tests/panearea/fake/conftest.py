"""PaneArea against the recording fake binding (support/fake.py): the exact
order of binding calls and signal emissions. The fake ``Melko`` must be in
``sys.modules`` before the compiled modules are imported: their bodies bind
its names once per process. The helpers are support/paneareafake.py, the
``fk`` fixture support/fixtures.py's."""

from support import fake

fake.install()

import Orvex_Window.panearea  # noqa: E402,F401
