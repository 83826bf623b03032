#!/usr/bin/env python3
# Writes the riding scene content/scenes/GamePlayFinal.json and its own assets
# content/assets/gameplay_*.json: the open city, the fifteen bikes, every mode's levels and the
# riding interface (motocity_content: city, bikes, levels, traffic, riding_hud, gameplay_scene).
# Run it by hand from anywhere and commit what it writes:
#     python3 content/generator/make_gameplay.py [--out FOLDER]
# --out writes into another folder instead (the content check compares that with the committed one).
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from motocity_content import command_line, gameplay_scene  # noqa: E402

if __name__ == "__main__":
    command_line.run(gameplay_scene.main, "Writes the riding scene and its own assets.")
