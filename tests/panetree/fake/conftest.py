"""Tests of Orvex_Window.panetree against the recording fake binding
(support/fake.py); the helpers are support/panetreefake.py, the ``fk``
fixture support/fixtures.py.

The fake ``Melko`` must be in ``sys.modules`` before the compiled module is
imported: its body runs once per process and binds the Qt names then.
"""

from support import fake

fake.install()

import Orvex_Window.panetree  # noqa: E402,F401
