#!/usr/bin/env python3
# The committed content is what the generators write today: runs every content generator into a
# temporary folder and compares each file it writes, byte for byte, with the one under content/.
# Fails naming the files that differ, and any committed scene that says a generator wrote it when
# none writes it any more. The web app's icons (make_app_icons.py) are not content and take seconds
# to draw, so they are left out.
#     python3 tests/content/generated_content_test.py [REPO]
import os
import subprocess
import sys
import tempfile

GENERATORS = ["make_icons.py", "make_gameplay.py", "make_menu.py", "make_race.py"]
SHOWN = 10  # differing files named before the rest are only counted
WRITTEN_BY = b"written by content/generator/"


def written_files(folder):
    for root, _, files in os.walk(folder):
        for name in files:
            yield os.path.relpath(os.path.join(root, name), folder)


def first_difference(a, b):
    """The first line (from 1) where two texts differ."""
    for n, (x, y) in enumerate(zip(a.split(b"\n"), b.split(b"\n")), 1):
        if x != y:
            return n
    return min(a.count(b"\n"), b.count(b"\n")) + 1


def compare(fresh, committed):
    """Problems with the committed folder, one line each, sorted by file."""
    problems = []
    written = sorted(written_files(fresh))
    for rel in written:
        path = os.path.join(committed, rel)
        if not os.path.exists(path):
            problems.append(f"{rel}: written by the generators, not committed")
            continue
        with open(os.path.join(fresh, rel), "rb") as f:
            new = f.read()
        with open(path, "rb") as f:
            old = f.read()
        if new != old:
            problems.append(f"{rel}: differs from what the generators write (first at line {first_difference(new, old)})")
    scenes = os.path.join(committed, "scenes")
    for name in sorted(os.listdir(scenes)):
        rel = os.path.join("scenes", name)
        with open(os.path.join(scenes, name), "rb") as f:
            claims = WRITTEN_BY in f.readline()
        if claims and rel not in written:
            problems.append(f"{rel}: says a generator wrote it, but none writes it")
    return problems


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    generators = os.path.join(repo, "content", "generator")
    with tempfile.TemporaryDirectory(prefix="motocity-content-") as fresh:
        for script in GENERATORS:
            run = subprocess.run([sys.executable, "-B", os.path.join(generators, script), "--out", fresh],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print(f"{script} failed ({run.returncode}):\n{run.stdout}{run.stderr}")
                return 1
        problems = compare(fresh, os.path.join(repo, "content"))
    if not problems:
        print(f"content/ is what {len(GENERATORS)} generators write")
        return 0
    print(f"content/ is not what the generators write ({len(problems)} files); re-run them and commit:")
    for line in problems[:SHOWN]:
        print("  " + line)
    if len(problems) > SHOWN:
        print(f"  ... and {len(problems) - SHOWN} more")
    return 1


if __name__ == "__main__":
    sys.exit(main())
