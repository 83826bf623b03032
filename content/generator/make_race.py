#!/usr/bin/env python3
# Writes the race scene content/scenes/Race.json and its own assets content/assets/race_*.json
# (motocity_content/race.py).
# Run it by hand from anywhere and commit what it writes:
#     python3 content/generator/make_race.py [--out FOLDER]
# --out writes into another folder instead (the content check compares that with the committed one).
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from motocity_content import command_line, race  # noqa: E402

if __name__ == "__main__":
    command_line.run(race.main, "Writes the race scene and its own assets.")
