#!/usr/bin/env python3
# Writes the web app's home-screen icons engine/platform/web/icon-192.png and icon-512.png
# (motocity_content/app_icons.py).
# Run it by hand from anywhere and commit what it writes:
#     python3 content/generator/make_app_icons.py [--out FOLDER]
# --out writes into another folder instead (the content check compares that with the committed one).
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from motocity_content import command_line, app_icons  # noqa: E402

if __name__ == "__main__":
    command_line.run(app_icons.main, "Writes the web app's home-screen icons.", app_icons.WEB)
