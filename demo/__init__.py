"""Demo application for Orvex_Window: a window of panes that split and close.

Run it with ``python -m demo``. Without a display it renders itself offscreen,
writes a PNG screenshot and exits (see ``demo.app.main``).
"""
