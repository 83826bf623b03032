#!/usr/bin/env python3
# The city's street furniture, the stunt yard and the race circuit's trackside stand clear of where
# bikes ride: nothing solid on a street, in a junction or on the stunt track, the barriers only on
# the kerbs and never across a junction, no lamp or tree in a zone or on a level's line. Reads the
# committed riding and race scenes (the generated-content test keeps them what the generators write).
#     python3 tests/content/dressing_clear_of_the_roads_test.py [REPO]
import json
import math
import os
import sys

LINES = [-160, -80, 0, 80, 160]
HALF = 6.0  # half a street's width
STUNT_Z, STUNT_HALF, STUNT_X = -204, 27.0, 190  # the band every stunt course keeps to
DRESSING = ("/Furniture/", "/StuntYard/", "/Trackside/")


def load(path):
    with open(path, encoding="utf-8") as f:
        text = "\n".join(line for line in f if not line.lstrip().startswith("//"))
    return json.loads(text)


def placed(objects):
    """(path, x, z, object) of every object, placed through its parents' positions and headings."""
    out = []

    def walk(o, px, pz, pyaw, parent):
        t = o.get("transform", {})
        p, r = t.get("position", [0, 0, 0]), t.get("rotation", [0, 0, 0])
        c, s = math.cos(math.radians(pyaw)), math.sin(math.radians(pyaw))
        x, z = px + c * p[0] + s * p[2], pz - s * p[0] + c * p[2]
        path = parent + "/" + o["name"]
        out.append((path, x, z, o))
        for child in o.get("children", []):
            walk(child, x, z, pyaw + r[1], path)

    for o in objects:
        walk(o, 0, 0, 0, "")
    return out


def solid(o):
    return any(c["type"].endswith("Collider") and not c.get("isTrigger") for c in o.get("components", []))


def on_street(x, z, margin=0.0):
    edge = LINES[-1] + HALF
    return (any(abs(x - a) < HALF - margin for a in LINES) and abs(z) <= edge) or \
           (any(abs(z - a) < HALF - margin for a in LINES) and abs(x) <= edge)


def problems(scene):
    found = []
    everything = placed(scene["objects"])
    zones = [(x, z) for path, x, z, o in everything if path.startswith("/Levels/") or path.startswith("/ModeZones/")]
    for path, x, z, o in everything:
        if not any(d in path for d in DRESSING) or not solid(o):
            continue
        barrier = "/Barriers/" in path
        if barrier:
            # On the kerb (the road's last 0.2 m or the pavement's first), never inside a junction.
            kerb = any(5.8 < abs(x - a) < 6.6 for a in LINES) or any(5.8 < abs(z - a) < 6.6 for a in LINES)
            junction = any(abs(x - a) < 9.9 and abs(z - b) < 9.9 for a in LINES for b in LINES)
            if not kerb or junction:
                found.append(f"{path} at ({x:.1f}, {z:.1f}): a barrier off the kerb or in a junction")
        elif on_street(x, z):
            found.append(f"{path} at ({x:.1f}, {z:.1f}): on a street")
        if abs(z - STUNT_Z) < STUNT_HALF + 1.5 and abs(x) <= STUNT_X:
            found.append(f"{path} at ({x:.1f}, {z:.1f}): on the stunt track")
        if not barrier and any(math.hypot(x - zx, z - zz) < 1.0 for zx, zz in zones):
            found.append(f"{path} at ({x:.1f}, {z:.1f}): where a level's object stands")
    return found


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    failures = []
    counts = {}
    for name in ("GamePlayFinal", "Race"):
        scene = load(os.path.join(repo, "content", "scenes", name + ".json"))
        counts[name] = sum(1 for p, *_ in placed(scene["objects"]) if any(d in p for d in DRESSING))
        failures += [f"{name}: {line}" for line in problems(scene)]
    # The dressing is there at all: a change that dropped it would pass every check above.
    if counts["GamePlayFinal"] < 500 or counts["Race"] < 500:
        failures.append(f"too little dressing: {counts}")
    for line in failures[:20]:
        print(line)
    if failures:
        print(f"{len(failures)} problems")
        return 1
    print(f"dressing clear of the roads: {counts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
