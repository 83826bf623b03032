# The open city the riding and race scenes share: the street grid and its compass, the small
# builders of solid and painted boxes and trigger zones, the blocks, the outer wall and the signals.

from .scene_kit import obj, r1, vec

# ---- the city grid --------------------------------------------------------------------------
# Five streets each way, 80 m apart, 12 m wide: a 4 x 4 grid of blocks. North is +Z, east +X.
LINES = [-160, -80, 0, 80, 160]
STREET = 12.0
HALF = STREET / 2
EDGE = LINES[-1] + HALF  # outer kerb line of the city
GROUND = 250  # half size of the grass under everything
BOUNDARY = 236  # the city's outer wall, which no bike passes (its inner face)
HORIZON = 700  # half size of the grass beyond the wall, out past the camera's far clip

BAY, FLOOR = 3.0, 4.0  # a building front's window bay: metres across and up
# The wall between a front's windows, by wall colour (plain render for the rest).
FACADE_WALLS = {"GameplayWallBrick": "brick", "GameplayWallSlate": "concrete", "GameplayWallTeal": "glass",
                "GameplayWallRose": "brick"}
WALLS = ["GameplayWallSand", "GameplayWallSlate", "GameplayWallBrick", "GameplayWallCream",
         "GameplayWallTeal", "GameplayWallRose"]

# Headings: yaw 0 rides north (+Z), 90 east, 180 south, -90 west. Right-hand traffic: a rider
# going north keeps to x = street + 3.
NORTH, EAST, SOUTH, WEST = 0, 90, 180, -90

# ---- small builders ------------------------------------------------------------------------


def box(name, pos, scale, material, collide=True, rot=None, children=None):
    comps = [{"type": "MeshRenderer", "mesh": "UnitBox", "material": material}]
    if collide:
        comps.append({"type": "BoxCollider"})
    return obj(name, pos, rot, scale, comps, children)


def decal(name, pos, scale, material, rot=None):
    """A flat painted mark: drawn, never collided with."""
    return box(name, pos, scale, material, collide=False, rot=rot)


def bobbing(thing):
    """Floats the object up and down over its place, to catch a rider's eye from down the street."""
    thing.setdefault("components", []).append({"type": "arrowMovement"})
    return thing


def trigger(name, tag, pos, yaw, size, comps=None, children=None, active=None):
    """A zone: an unscaled object standing on the road with its trigger box above it, so a
    teleport to the zone puts the bike on the road inside the box, facing the way through."""
    c = [{"type": "BoxCollider", "isTrigger": True, "size": vec(size), "center": [0, r1(size[1] / 2), 0]}]
    return obj(name, pos, [0, yaw, 0], None, c + (comps or []), children, tag=tag, active=active)


# ---- assets --------------------------------------------------------------------------------


def city_assets():
    """The materials of the ground, the walls and their fronts, the lamps and what the levels lay on
    the streets (zones, finish line, barrier, parking bay); and the signal head's model."""
    mats = [
        ("GameplayGrass", "#4F9A2E"), ("GameplayRoad", "#51555B"), ("GameplayLaneMark", "#F4F4F0"),
        ("GameplayLaneYellow", "#F2C230"), ("GameplayPavement", "#B3AEA3"), ("GameplayKerb", "#DCD8CE"),
        ("GameplayWallSand", "#D9C7A3"), ("GameplayWallSlate", "#7D8594"), ("GameplayWallBrick", "#9C6B4E"),
        ("GameplayWallCream", "#EEE6D2"), ("GameplayWallTeal", "#5E9C9A"), ("GameplayWallRose", "#C98F8A"),
        ("GameplayRoof", "#4A4744"), ("GameplayGlass", "#35506B"), ("GameplayPole", "#2F3338"),
        ("GameplayLampOff", "#202224"), ("GameplaySignWhite", "#F4F4F0"), ("GameplayPlatform", "#7A6F66"),
        ("GameplayBarrier", "#D81E1E"),
    ]
    assets = [
        {"kind": "texture", "name": "GameplayFinishChecks", "pattern": "checker", "width": 64, "height": 64,
         "color": "#F4F4F0", "color2": "#1C1C1E", "cells": 8, "filter": "point"},
        {"kind": "texture", "name": "GameplayBarrierStripes", "pattern": "stripes", "width": 64, "height": 64,
         "color": "#F4F4F0", "color2": "#D81E1E", "count": 6},
        {"kind": "texture", "name": "GameplayParkingStripes", "pattern": "stripes", "width": 64, "height": 64,
         "color": "#2E5FD8", "color2": "#F4F4F0", "count": 4, "vertical": True},
        # Stripes across the slope, in shade at the foot and bright at the lip: from the chase
        # camera the ramp reads as a rise, not as paint on the road.
        {"kind": "texture", "name": "GameplayRampStripes", "pattern": "stripes", "width": 64, "height": 64,
         "color": "#F2C230", "color2": "#2B2B2B", "count": 6, "vertical": True, "shade": 0.45},
    ]
    # The ground's surfaces, each a picture made at load and laid by the size of the box it covers.
    surfaces = {
        "GameplayRoad": ({"pattern": "asphalt", "width": 256, "height": 256, "color": "#4E5257", "color2": "#8E8E88",
                          "grain": 0.7, "wear": 0.6, "seed": 11}, 0.25),
        "GameplayGrass": ({"pattern": "grass", "width": 256, "height": 256, "color": "#356B25", "color2": "#5E9B3C",
                           "grain": 0.8, "wear": 0.35, "seed": 5}, 0.125),
        "GameplayPavement": ({"pattern": "paving", "width": 128, "height": 128, "color": "#BDB8AD", "color2": "#8D877C",
                              "count": 4, "grain": 0.5, "wear": 0.4, "seed": 3}, 0.5),
        "GameplayKerb": ({"pattern": "concrete", "width": 64, "height": 64, "color": "#DCD8CE", "grain": 0.6,
                          "wear": 0.5, "seed": 8}, 1.0),
    }
    for n, c in mats:
        if n in surfaces:
            recipe, per_metre = surfaces[n]
            assets.append({"kind": "texture", "name": n + "Surface", **recipe})
            assets.append({"kind": "material", "name": n, "color": "#FFFFFF", "mainTexture": n + "Surface",
                           "tiling": [per_metre, per_metre], "tileBySize": True})
        elif n == "GameplayGlass":
            assets.append({"kind": "material", "name": n, "color": c, "specular": 0.7, "glossiness": 96})
        else:
            assets.append({"kind": "material", "name": n, "color": c})
    assets.append({"kind": "material", "name": "GameplayRamp", "color": "#FFFFFF", "mainTexture": "GameplayRampStripes"})
    # Building fronts: one window bay (3 m wide, a 4 m floor) per wall colour, laid by the wall's size.
    for n in WALLS:
        c = dict(mats)[n]
        assets.append({"kind": "texture", "name": n + "Bay", "pattern": "facade", "width": 64, "height": 64,
                       "color": c, "color2": "#3E5F80", "wall": FACADE_WALLS.get(n, "plain"), "grain": 0.5,
                       "wear": 0.3, "seed": len(n)})
        assets.append({"kind": "material", "name": n + "Front", "color": "#FFFFFF", "mainTexture": n + "Bay",
                       "tiling": [r1(1 / BAY), r1(1 / FLOOR)], "tileBySize": True})
    glow = [
        ("GameplayLightRed", "#FF2A1A", "#E01800"), ("GameplayLightYellow", "#FFC21A", "#C08000"),
        ("GameplayLightGreen", "#2AFF5A", "#00B030"), ("GameplayCheckPoint", "#22D3EE", "#0E7490"),
        ("GameplayObjective", "#3B82F6", "#1D4ED8"), ("GameplayNoEntry", "#E11D2E", "#7F0A14"),
        ("GameplayNoGravity", "#B05CFF", "#6A1FB8"), ("GameplayGroundZone", "#3A2A20", "#000000"),
        ("GameplaySlowZone", "#F59E0B", "#7A4A00"), ("GameplayModeZone", "#F43F5E", "#9F1239"),
    ]
    for n, c, e in glow:
        assets.append({"kind": "material", "name": n, "color": c, "emission": e})
        # The zone itself: a see-through glow over the road and a veil across it, not a slab of paint.
        assets.append({"kind": "material", "name": n + "Glow", "color": c + "59", "emission": e, "unlit": True})
        assets.append({"kind": "material", "name": n + "Veil", "color": c + "26", "emission": e, "unlit": True})
    assets += [
        {"kind": "material", "name": "GameplayFinish", "color": "#FFFFFF", "mainTexture": "GameplayFinishChecks", "tiling": [4, 1]},
        {"kind": "material", "name": "GameplayBarrierPaint", "color": "#FFFFFF", "mainTexture": "GameplayBarrierStripes"},
        {"kind": "material", "name": "GameplayParking", "color": "#FFFFFF", "mainTexture": "GameplayParkingStripes"},
    ]
    signal_head = {"kind": "model", "name": "GameplaySignalHead", "parts": [
        {"name": "Pole", "mesh": "UnitCylinder", "material": "GameplayPole", "position": [0, 2.1, 0], "scale": [0.16, 4.2, 0.16]},
        {"name": "Housing", "mesh": "UnitBox", "material": "GameplayPole", "position": [0, 4.6, 0], "scale": [0.44, 1.3, 0.3]},
        {"name": "RedLens", "mesh": "UnitBox", "material": "GameplayLampOff", "position": [0, 5.0, 0.16], "scale": [0.3, 0.3, 0.04]},
        {"name": "YellowLens", "mesh": "UnitBox", "material": "GameplayLampOff", "position": [0, 4.6, 0.16], "scale": [0.3, 0.3, 0.04]},
        {"name": "GreenLens", "mesh": "UnitBox", "material": "GameplayLampOff", "position": [0, 4.2, 0.16], "scale": [0.3, 0.3, 0.04]},
    ]}
    return assets, [signal_head]


# ---- the city ------------------------------------------------------------------------------


def make_city():
    ground = []
    for gx in (-1, 1):
        for gz in (-1, 1):
            ground.append(box(f"Grass{'W' if gx < 0 else 'E'}{'S' if gz < 0 else 'N'}",
                              [gx * GROUND / 2, -0.5, gz * GROUND / 2], [GROUND, 1, GROUND], "GameplayGrass"))
    streets, marks = [], []
    # Each street in two halves: Bullet's ray tests misbehave on very long boxes.
    half_len = EDGE
    for x in LINES:
        for side, zc in (("S", -half_len / 2), ("N", half_len / 2)):
            streets.append(box(f"Avenue{x:+d}{side}".replace("+", "E").replace("-", "W"),
                               [x, -0.04, zc], [STREET, 0.1, half_len], "GameplayRoad"))
    for z in LINES:
        for side, xc in (("W", -half_len / 2), ("E", half_len / 2)):
            streets.append(box(f"Street{z:+d}{side}".replace("+", "N").replace("-", "S"),
                               [xc, -0.03, z], [half_len, 0.1, STREET], "GameplayRoad"))
    # Dashed centre lines between junctions (the stop lines belong to the signals).
    n = 0
    for a in LINES:
        for b0, b1 in zip(LINES, LINES[1:]):
            s, e = b0 + HALF + 4, b1 - HALF - 4
            p = s
            while p <= e:
                marks.append(decal(f"DashNS{n}", [a, 0.015, p], [0.18, 0.01, 3], "GameplayLaneMark"))
                marks.append(decal(f"DashEW{n}", [p, 0.025, a], [3, 0.01, 0.18], "GameplayLaneMark"))
                n += 1
                p += 10
    # Pavements, buildings and two parks.
    blocks = []
    parks = {(1, 2), (2, 1)}
    bi = 0
    for ix, (x0, x1) in enumerate(zip(LINES, LINES[1:])):
        for iz, (z0, z1) in enumerate(zip(LINES, LINES[1:])):
            cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
            size = (x1 - x0) - STREET
            kids = []
            name = f"Block{ix}{iz}"
            if (ix, iz) in parks:
                kids.append(decal("Lawn", [0, 0.13, 0], [size - 8, 0.02, size - 8], "GameplayGrass"))
                for t in range(5):
                    tx = [-20, 18, -6, 22, -22][t]
                    tz = [-18, -20, 4, 16, 20][t]
                    kids.append(obj(f"Tree{t}", [tx, 0.12, tz], comps=[
                        {"type": "MeshRenderer", "model": "SandboxTree"},
                        {"type": "CapsuleCollider", "radius": 0.3, "height": 4, "center": [0, 2, 0]}]))
            else:
                for q, (qx, qz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
                    # Whole floors and whole window bays, so every front ends on a full window.
                    h = 8 + ((bi * 7 + q * 5) % 6) * FLOOR
                    w = 21 + ((bi + q) % 3) * BAY
                    d = 21 + ((bi + 2 * q) % 3) * BAY
                    mat = WALLS[(bi * 3 + q) % len(WALLS)] + "Front"
                    pos = [qx * 15, h / 2 + 0.12, qz * 15]
                    roof = decal("Roof", [0, 0.5 + 0.2 / h, 0], [1.03, 0.4 / h, 1.03], "GameplayRoof")
                    kids.append(box(f"Building{q}", pos, [w, h, d], mat, children=[roof]))
                    bi += 1
            # The pavement is a sibling of the buildings: children would inherit its flat scale.
            pavement = box("Pavement", [0, 0.06, 0], [size, 0.12, size], "GameplayPavement")
            # Kerbs: a pale edge standing 6 cm proud of the pavement, so the street's edge reads at
            # speed. Drawn only; the pavement's own box is what the wheels meet.
            k, e = 0.35, size / 2 - 0.175
            kerbs = [decal("KerbS", [0, 0.09, -e], [size, 0.18, k], "GameplayKerb"),
                     decal("KerbN", [0, 0.09, e], [size, 0.18, k], "GameplayKerb"),
                     decal("KerbW", [-e, 0.09, 0], [k, 0.18, size - 2 * k], "GameplayKerb"),
                     decal("KerbE", [e, 0.09, 0], [k, 0.18, size - 2 * k], "GameplayKerb")]
            blocks.append(obj(name, [cx, 0, cz], children=[pavement] + kerbs + kids))
    return obj("City", children=[obj("Ground", children=ground), obj("Streets", children=streets),
                                 obj("Markings", children=marks), obj("Blocks", children=blocks), make_boundary()])


def make_boundary():
    """The edge of the world: a wall round the city, too high to jump, and grass beyond it out to the
    horizon so no view ever ends in the void. The wall is in short pieces (Bullet misses contacts
    with very long boxes) of an odd count, so no seam lies on an avenue ridden straight at it."""
    walls = []
    height, thick, pieces = 4.0, 3.0, 25
    span = 2 * (BOUNDARY + thick)
    for side, (ax, az) in {"N": (0, 1), "S": (0, -1), "E": (1, 0), "W": (-1, 0)}.items():
        for k in range(pieces):
            along = -span / 2 + span * (k + 0.5) / pieces
            at = BOUNDARY + thick / 2
            pos = [ax * at + az * along, height / 2, az * at + ax * along]
            size = [thick if ax else span / pieces, height, span / pieces if ax else thick]
            walls.append(box(f"Wall{side}{k}", pos, size, "GameplayWallSlate"))
    far = (HORIZON - GROUND) / 2 + GROUND
    depth = HORIZON - GROUND
    beyond = [decal("FarN", [0, -0.55, far], [2 * HORIZON, 1, depth], "GameplayGrass"),
              decal("FarS", [0, -0.55, -far], [2 * HORIZON, 1, depth], "GameplayGrass"),
              decal("FarE", [far, -0.55, 0], [depth, 1, 2 * GROUND], "GameplayGrass"),
              decal("FarW", [-far, -0.55, 0], [depth, 1, 2 * GROUND], "GameplayGrass")]
    return obj("Boundary", children=walls + beyond)


# Signalised junctions: each approach has a head; north-south heads run half a cycle apart from
# east-west ones so a crossing never shows green both ways.
SIGNALS = [(0, -80), (0, 0), (-80, 0), (80, 80)]
CYCLE = dict(greenTime=8.0, yellowTime=2.0, redTime=10.0)


def head_name(jx, jz, approach):
    return f"J{jx:+d}{jz:+d}".replace("+", "p").replace("-", "m") + approach


def make_signals():
    juncs = []
    for jx, jz in SIGNALS:
        jname = head_name(jx, jz, "")
        kids = []
        # approach: pole position and the way its riders travel; east-west heads run half a
        # cycle behind north-south ones.
        for ap, (px, pz), yaw, off in (
                # each head stands on the far right corner of its riders' crossing
                ("North", (jx + 7.5, jz + 7.5), NORTH, 0.0),
                ("South", (jx - 7.5, jz - 7.5), SOUTH, 0.0),
                ("East", (jx + 7.5, jz - 7.5), EAST, 10.0),
                ("West", (jx - 7.5, jz + 7.5), WEST, 10.0)):
            # The lit lenses sit just in front of the dark ones; the cycle shows one at a time.
            lenses = [decal(c, [0, y, 0.19], [0.34, 0.34, 0.04], "GameplayLight" + c)
                      for c, y in (("Red", 5.0), ("Yellow", 4.6), ("Green", 4.2))]
            for lens in lenses:
                lens["active"] = False
            base = f"/Signals/{jname}/{ap}/"
            # The head faces the riders coming towards it: its +Z side, where the lenses are.
            kids.append(obj(ap, [px, 0.12, pz], [0, yaw + 180, 0], None, [
                {"type": "MeshRenderer", "model": "GameplaySignalHead"},
                {"type": "TrafficLightCycle", "red": base + "Red", "yellow": base + "Yellow",
                 "green": base + "Green", "offset": off, **CYCLE}], lenses))
        kids += [decal("StopLineNorth", [jx + 3, 0.03, jz - 7.2], [6, 0.01, 0.5], "GameplayLaneMark"),
                 decal("StopLineSouth", [jx - 3, 0.03, jz + 7.2], [6, 0.01, 0.5], "GameplayLaneMark"),
                 decal("StopLineEast", [jx - 7.2, 0.03, jz - 3], [0.5, 0.01, 6], "GameplayLaneMark"),
                 decal("StopLineWest", [jx + 7.2, 0.03, jz + 3], [0.5, 0.01, 6], "GameplayLaneMark")]
        juncs.append(obj(jname, children=kids))
    return obj("Signals", children=juncs)


def signal_path(jx, jz, approach, lamp):
    return f"/Signals/{head_name(jx, jz, '')}/{approach}/{lamp}"
