"""The demo application, headless (offscreen). The project root goes last on
sys.path, so that ``demo`` is found there and the installed Orvex_Window
before the source folder of the same name."""

import os
import sys
from pathlib import Path

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

ROOT = Path(__file__).resolve().parents[2]
if str(ROOT) not in sys.path:
    sys.path.append(str(ROOT))
