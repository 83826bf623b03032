#!/usr/bin/env python3
# Writes the scenes around the ride: content/scenes/Splash.json, MainMenu.json and CutScene.json,
# and their own assets content/assets/menu_*.json (motocity_content/menu.py).
# Run it by hand from anywhere and commit what it writes:
#     python3 content/generator/make_menu.py [--out FOLDER]
# --out writes into another folder instead (the content check compares that with the committed one).
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from motocity_content import command_line, menu  # noqa: E402

if __name__ == "__main__":
    command_line.run(menu.main, "Writes the splash, main menu and cut scenes and their own assets.")
