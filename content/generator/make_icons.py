#!/usr/bin/env python3
# Writes content/assets/ui_icons.json, every pictogram of the menus and the ride
# (motocity_content/icons.py).
# Run it by hand from anywhere and commit what it writes:
#     python3 content/generator/make_icons.py [--out FOLDER]
# --out writes into another folder instead (the content check compares that with the committed one).
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from motocity_content import command_line, icons  # noqa: E402

if __name__ == "__main__":
    command_line.run(icons.main, "Writes the pictograms of the menus and the ride.")
