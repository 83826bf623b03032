#!/usr/bin/env python3
# Writes the riding scene content/scenes/GamePlayFinal.json and its own assets
# content/assets/gameplay_*.json: the open city, the fifteen bikes, every mode's levels and the
# riding interface. Run it by hand from anywhere and commit what it writes:
#     python3 content/generator/make_gameplay.py
# Standard library only. Shared assets (meshes, engine sounds, effects, music, the sandbox ramp and
# tree) are named, never copied: a second asset of the same name would stop the content load.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_kit import CONTENT, FILL, button, call, hide, label, obj, r1, rect, show, text, vec  # noqa: E402
from scene_kit import RIDER_SUIT, SHOE_COUNT, outfit_worn, shoe_material  # noqa: E402
from scene_kit import write_assets, write_scene as write_scene_file  # noqa: E402
import vehicle_fx as fx  # noqa: E402
from scene_kit import device_object  # noqa: E402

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
# Glossy paint on every body panel: the sun's highlight and the sky mirrored along the curves.
PAINT = {"specular": 0.45, "glossiness": 48}
WALLS = ["GameplayWallSand", "GameplayWallSlate", "GameplayWallBrick", "GameplayWallCream",
         "GameplayWallTeal", "GameplayWallRose"]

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


# ---- UI builders ---------------------------------------------------------------------------


def gm(op):
    return call("#gm", "GameManger", op)


def panel(name, oid, size, title, title_color, children, active=False, color="#141A26E6"):
    kids = [
        obj("Header", comps=[rect([0, 0], [0, 0], [0, 0], [0, 64], [1, 0]), {"type": "Image", "color": title_color}],
            children=[label("Title", title, 34)]),
    ] + children
    # The backdrop dims the whole screen behind a panel (past the safe area) and catches stray taps.
    return obj(name, oid=oid, active=active,
               comps=[dict(FILL, ignoreSafeArea=True), {"type": "Image", "color": "#00000088"}],
               children=[obj("Window", comps=[rect([0.5, 0.5], [0.5, 0.5], [0, 0], size),
                                              {"type": "Image", "color": color}], children=kids)])


# ---- assets --------------------------------------------------------------------------------

BIKES = [
    # name, body colour, accent, group style, rear only?
    ("Scooter", "#2E86DE", "#F4F4F0", "rules"),
    ("Commuter", "#27AE60", "#1C1C1E", "rules"),
    ("Courier", "#F39C12", "#1C1C1E", "rules"),
    ("Patrol", "#ECF0F1", "#2E5FD8", "rules"),
    ("Tourer", "#8E44AD", "#D8D8D8", "rules"),
    ("Dirt", "#E74C3C", "#F4F4F0", "stunt"),
    ("Enduro", "#F1C40F", "#1C1C1E", "stunt"),
    ("Trials", "#1ABC9C", "#1C1C1E", "stunt"),
    ("Motocross", "#FF6F1A", "#2B2B2B", "stunt"),
    ("Freestyle", "#C0392B", "#F1C40F", "stunt"),
    ("Sport", "#D81E1E", "#1C1C1E", "free"),
    ("Racer", "#3949AB", "#F4F4F0", "free"),
    ("Cruiser", "#2C3E50", "#C9A227", "free"),
    ("Naked", "#7F8C8D", "#E67E22", "free"),
    ("Hyper", "#16A085", "#F4F4F0", "free"),
]
# Each bike's record, physical figures the bike is ridden by and the bike screen's bars are drawn
# from: top speed (km/h), power at the rear wheel (kW), front brake torque (N·m), tyre grip (friction
# coefficient) and mass with its rider (kg). The pricier a bike of its group, the quicker it is.
FIGURES = ("topSpeed", "power", "brakeTorque", "grip", "mass")
BIKE_RECORDS = [
    (70, 7, 240, 0.95, 190),   # Scooter
    (80, 9, 260, 1.0, 200),    # Commuter
    (88, 11, 260, 1.0, 205),   # Courier
    (96, 14, 290, 1.05, 215),  # Patrol
    (105, 17, 320, 1.05, 230),  # Tourer
    (90, 12, 250, 1.05, 170),  # Dirt
    (98, 15, 280, 1.1, 172),   # Enduro
    (104, 17, 300, 1.12, 168),  # Trials
    (112, 20, 320, 1.15, 175),  # Motocross
    (120, 23, 340, 1.18, 178),  # Freestyle
    (140, 28, 370, 1.1, 225),  # Sport
    (152, 34, 400, 1.15, 220),  # Racer
    (160, 38, 420, 1.15, 240),  # Cruiser
    (172, 45, 450, 1.2, 222),  # Naked
    (190, 55, 480, 1.25, 230),  # Hyper
]
# By group: how far the riders lean at most, and the share of the tyres' grip the steering asks
# for at speed (stunt bikes are the nimblest, the city bikes the calmest).
GROUP_LEAN = {"rules": 38, "stunt": 42, "free": 48}
GROUP_CORNERING = {"rules": 0.62, "stunt": 0.76, "free": 0.7}


def bike_record(i):
    """Bike i's figures as its BikeController and Rigidbody take them (the mass is the body's)."""
    style = BIKES[i][3]
    return dict(zip(FIGURES, BIKE_RECORDS[i]), maxLean=GROUP_LEAN[style], cornering=GROUP_CORNERING[style])


def tyres(oid, base=1.4, radius=0.33):
    """The two wheel colliders a bike or car rides on, `base` metres apart, hubs `radius` above the
    road at rest, and the controller's references to them."""
    def tyre(name, z):
        return obj(name, [0, 0, z], comps=[{"type": "WheelCollider", "center": [0, radius + 0.17, 0], "radius": radius,
                                            "suspensionDistance": 0.25}], oid=oid + name)
    parts = [tyre("FrontTyre", base / 2), tyre("RearTyre", -base / 2)]
    return parts, {"frontTyre": "#" + oid + "FrontTyre", "rearTyre": "#" + oid + "RearTyre"}


RIDERS = [  # jacket, second jacket colour, trousers, knee pads
    ("#243B73", "#F2F2F2", "#2B2B33", "#D81E1E"),
    ("#B03A2E", "#1C1C1E", "#1F2A44", "#F1C40F"),
    ("#1E8449", "#F4D03F", "#2B2B33", "#1C1C1E"),
    ("#F5F5F5", "#2E86DE", "#34495E", "#2E86DE"),
    ("#E67E22", "#1C1C1E", "#3B3B3B", "#ECF0F1"),
]


def bike_front_lamps(i):
    # Every bike has rear indicators (the left-turn levels need them); every other one has front
    # ones too.
    return i % 2 == 0


def limb(name, mesh, material, a, b, thickness, x=0.0):
    """A part from point a to point b (y, z in the bike's side view) along its Y axis: a capsule
    (or cylinder) `thickness` wide at side position x."""
    dy, dz = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dy, dz)
    pitch = math.degrees(math.atan2(dz, dy))  # from +Y towards +Z
    return {"name": name, "mesh": mesh, "material": material, "position": [x, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2],
            "rotation": [r1(pitch), 0, 0], "scale": [thickness, length + (thickness if mesh == "Limb" else 0), thickness]}


def bike_model(i, name, body, accent, style):
    m = f"GameplayBike{i:02d}Paint"
    a = f"GameplayBike{i:02d}Accent"
    tall = 0.12 if style == "stunt" else 0.0
    low = -0.06 if style == "free" else 0.0
    ball = "SmoothSphere"
    parts = [
        {"name": "Engine", "mesh": "UnitBox", "material": "BikeMetal", "position": [0, 0.42 + tall, 0.02], "scale": [0.28, 0.28, 0.42]},
        {"name": "EngineCase", "mesh": "SmoothCylinder", "material": "BikeMetal", "position": [0, 0.38 + tall, -0.04], "rotation": [0, 0, 90], "scale": [0.3, 0.34, 0.3]},
        {"name": "Frame", "mesh": "UnitBox", "material": m, "position": [0, 0.62 + tall, 0.05], "rotation": [-8, 0, 0], "scale": [0.14, 0.16, 1.05]},
    ]
    if style == "rules":
        parts += [
            {"name": "Shield", "mesh": ball, "material": m, "position": [0, 0.72, 0.5], "rotation": [-20, 0, 0], "scale": [0.46, 0.62, 0.16]},
            {"name": "Floor", "mesh": "UnitBox", "material": a, "position": [0, 0.42, 0.1], "scale": [0.4, 0.06, 0.5]},
            {"name": "Seat", "mesh": "Limb", "material": "BikeBlack", "position": [0, 0.86, -0.25], "rotation": [90, 0, 0], "scale": [0.34, 0.6, 0.12]},
            {"name": "Tail", "mesh": ball, "material": m, "position": [0, 0.72, -0.52], "rotation": [8, 0, 0], "scale": [0.46, 0.34, 0.66]},
            {"name": "TopBox", "mesh": "UnitBox", "material": a, "position": [0, 1.0, -0.78], "scale": [0.38, 0.26, 0.3]},
        ]
    elif style == "stunt":
        parts += [
            {"name": "Tank", "mesh": ball, "material": m, "position": [0, 0.98, 0.24], "rotation": [-6, 0, 0], "scale": [0.32, 0.26, 0.48]},
            {"name": "NumberPlate", "mesh": "UnitBox", "material": a, "position": [0, 1.04, 0.62], "rotation": [-25, 0, 0], "scale": [0.3, 0.26, 0.04]},
            {"name": "Seat", "mesh": "Limb", "material": "BikeBlack", "position": [0, 1.02, -0.28], "rotation": [90, 0, 0], "scale": [0.26, 0.74, 0.09]},
            {"name": "Tail", "mesh": ball, "material": m, "position": [0, 0.98, -0.72], "rotation": [18, 0, 0], "scale": [0.26, 0.1, 0.46]},
            {"name": "FrontFender", "mesh": "UnitBox", "material": a, "position": [0, 0.86, 0.8], "rotation": [-10, 0, 0], "scale": [0.16, 0.04, 0.4]},
        ]
    else:
        parts += [
            {"name": "Fairing", "mesh": ball, "material": m, "position": [0, 0.8 + low, 0.44], "rotation": [-30, 0, 0], "scale": [0.46, 0.5, 0.46]},
            {"name": "Windscreen", "mesh": ball, "material": "BikeVisor", "position": [0, 1.02 + low, 0.5], "rotation": [-40, 0, 0], "scale": [0.34, 0.26, 0.06]},
            {"name": "Tank", "mesh": ball, "material": m, "position": [0, 0.86 + low, 0.12], "rotation": [-6, 0, 0], "scale": [0.42, 0.3, 0.56]},
            {"name": "Stripe", "mesh": ball, "material": a, "position": [0, 0.99 + low, 0.12], "rotation": [-6, 0, 0], "scale": [0.12, 0.06, 0.5]},
            {"name": "Seat", "mesh": "Limb", "material": "BikeBlack", "position": [0, 0.86 + low, -0.26], "rotation": [90, 0, 0], "scale": [0.3, 0.46, 0.09]},
            {"name": "Tail", "mesh": ball, "material": m, "position": [0, 0.88 + low, -0.6], "rotation": [14, 0, 0], "scale": [0.36, 0.24, 0.5]},
            {"name": "SidePanelLeft", "mesh": ball, "material": m, "position": [-0.2, 0.62 + low, 0.3], "rotation": [-30, 0, 0], "scale": [0.06, 0.4, 0.5]},
            {"name": "SidePanelRight", "mesh": ball, "material": m, "position": [0.2, 0.62 + low, 0.3], "rotation": [-30, 0, 0], "scale": [0.06, 0.4, 0.5]},
        ]
    seat = next(p["position"][1] for p in parts if p["name"] == "Seat")
    seat_z = next(p["position"][2] for p in parts if p["name"] == "Seat")
    lean = 28 if style != "rules" else 10
    bar = (1.02 + tall, 0.44)
    # The seated rider in the bike's side view (y, z): hips on the seat, the back leaning to the
    # bars, hands on the grips, knees forward against the tank, feet on the pegs.
    hip = (seat + 0.1, seat_z + 0.04)
    back = 0.52
    shoulder = (hip[0] + back * math.cos(math.radians(lean)), hip[1] + back * math.sin(math.radians(lean)))
    elbow = ((shoulder[0] + bar[0]) / 2 - 0.06, (shoulder[1] + bar[1]) / 2 - 0.02)
    knee = (seat + 0.02, 0.2)
    foot = (seat - 0.42, 0.1)
    torso_mid = ((hip[0] + shoulder[0]) / 2, (hip[1] + shoulder[1]) / 2)
    parts += [
        {"name": "ForkLeft", "mesh": "SmoothCylinder", "material": "BikeMetal", "position": [-0.09, 0.66 + tall / 2, 0.6], "rotation": [-22, 0, 0], "scale": [0.05, 0.66 + tall, 0.05]},
        {"name": "ForkRight", "mesh": "SmoothCylinder", "material": "BikeMetal", "position": [0.09, 0.66 + tall / 2, 0.6], "rotation": [-22, 0, 0], "scale": [0.05, 0.66 + tall, 0.05]},
        {"name": "Handlebar", "mesh": "SmoothCylinder", "material": "BikeBlack", "position": [0, bar[0], bar[1]], "rotation": [0, 0, 90], "scale": [0.045, 0.76 if style == "stunt" else 0.66, 0.045]},
        {"name": "Headlight", "mesh": "SmoothCylinder", "material": "BikeHeadlight", "position": [0, 0.9 + tall + low, 0.66], "rotation": [80, 0, 0], "scale": [0.17, 0.05, 0.15]},
        {"name": "HeadlightBezel", "mesh": ball, "material": "BikeMetal", "position": [0, 0.9 + tall + low, 0.62], "scale": [0.2, 0.18, 0.12]},
        {"name": "Exhaust", "mesh": "SmoothCylinder", "material": "BikeMetal", "position": [0.2, 0.4 + tall * 2, -0.45], "rotation": [80, 0, 0], "scale": [0.1, 0.62, 0.1]},
        {"name": "ExhaustTip", "mesh": "SmoothCylinder", "material": "BikeBlack", "position": [0.2, 0.35 + tall * 2, -0.77], "rotation": [80, 0, 0], "scale": [0.08, 0.04, 0.08]},
        # The rider, seated: the suit the rider dresser puts on, and the outfit worn over it.
        limb("LegLeft", "Limb", RIDER_SUIT["trousers"], hip, knee, 0.16, -0.18),
        limb("LegRight", "Limb", RIDER_SUIT["trousers"], hip, knee, 0.16, 0.18),
        limb("ShinLeft", "Limb", outfit_worn("Trousers"), knee, foot, 0.13, -0.21),
        limb("ShinRight", "Limb", outfit_worn("Trousers"), knee, foot, 0.13, 0.21),
        limb("ShinGuardLeft", ball, RIDER_SUIT["kneepads"], (knee[0] - 0.05, knee[1] + 0.05), (foot[0] + 0.14, foot[1] + 0.06), 0.1, -0.21),
        limb("ShinGuardRight", ball, RIDER_SUIT["kneepads"], (knee[0] - 0.05, knee[1] + 0.05), (foot[0] + 0.14, foot[1] + 0.06), 0.1, 0.21),
        {"name": "KneeLeft", "mesh": ball, "material": outfit_worn("Knees"), "position": [-0.2, knee[0], knee[1] + 0.02], "scale": [0.16, 0.16, 0.14]},
        {"name": "KneeRight", "mesh": ball, "material": outfit_worn("Knees"), "position": [0.2, knee[0], knee[1] + 0.02], "scale": [0.16, 0.16, 0.14]},
        {"name": "Torso", "mesh": ball, "material": RIDER_SUIT["jacket"], "position": [0, torso_mid[0], torso_mid[1]], "rotation": [lean, 0, 0], "scale": [0.42, 0.64, 0.3]},
        {"name": "Collar", "mesh": "Limb", "material": outfit_worn("Jacket"), "position": [0, shoulder[0] - 0.02, shoulder[1]], "rotation": [lean, 0, 90], "scale": [0.12, 0.4, 0.16]},
        limb("ArmLeft", "Limb", outfit_worn("Jacket"), (shoulder[0] - 0.04, shoulder[1]), elbow, 0.11, -0.24),
        limb("ArmRight", "Limb", outfit_worn("Jacket"), (shoulder[0] - 0.04, shoulder[1]), elbow, 0.11, 0.24),
        limb("ElbowLeft", "Limb", outfit_worn("Elbows"), elbow, bar, 0.1, -0.26),
        limb("ElbowRight", "Limb", outfit_worn("Elbows"), elbow, bar, 0.1, 0.26),
        {"name": "HandLeft", "mesh": ball, "material": outfit_worn("Gloves"), "position": [-0.27, bar[0], bar[1]], "scale": [0.11, 0.1, 0.13]},
        {"name": "HandRight", "mesh": ball, "material": outfit_worn("Gloves"), "position": [0.27, bar[0], bar[1]], "scale": [0.11, 0.1, 0.13]},
        {"name": "Neck", "mesh": "SmoothCylinder", "material": outfit_worn("Skin"), "position": [0, shoulder[0] + 0.06, shoulder[1] + 0.02], "scale": [0.11, 0.1, 0.11]},
        {"name": "Helmet", "mesh": ball, "material": outfit_worn("Helmet"), "position": [0, shoulder[0] + 0.2, shoulder[1] + 0.04], "scale": [0.3, 0.3, 0.33]},
        {"name": "Visor", "mesh": ball, "material": "BikeVisor", "position": [0, shoulder[0] + 0.2, shoulder[1] + 0.15], "scale": [0.25, 0.12, 0.14]},
    ]
    for p in parts:
        p["position"] = vec(p["position"])
        p["scale"] = vec(p["scale"])
    return {"kind": "model", "name": f"GameplayBike{i:02d}", "parts": parts}


# The seated rider's parts of a riding bike model. On the riding bikes they are a model of their
# own on a "Rider" object (a crash throws it off); the showroom bikes go without them.
SEATED_RIDER = {"LegLeft", "LegRight", "ShinLeft", "ShinRight", "ShinGuardLeft", "ShinGuardRight", "KneeLeft",
                "KneeRight", "Torso", "Collar", "ArmLeft", "ArmRight", "ElbowLeft", "ElbowRight", "HandLeft",
                "HandRight", "Neck", "Helmet", "Visor"}


def split_rider(model):
    """A riding bike's model as two: the bike, and its seated rider named after it ("...Rider")."""
    names = {p["name"] for p in model["parts"]}
    assert SEATED_RIDER <= names, "the riding bike's rider parts were renamed"
    rider = [p for p in model["parts"] if p["name"] in SEATED_RIDER or p["name"].startswith("Shoe")]
    bike = [p for p in model["parts"] if p not in rider]
    return [{**model, "parts": bike}, {"kind": "model", "name": model["name"] + "Rider", "parts": rider}]


def rider_object(model, oid, children=None):
    """The rider on a bike's "Body": the rider half of `model` (see split_rider)."""
    return obj("Rider", comps=[{"type": "MeshRenderer", "model": model + "Rider"}], children=children, oid=oid + "Rider")


def make_assets():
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
    # The rider's suit: the dresser puts one texture set of RIDERS on these (the first until then).
    assets += [
        {"kind": "material", "name": RIDER_SUIT["jacket"], "color": "#FFFFFF", "mainTexture": "GameplayJacket0"},
        {"kind": "material", "name": RIDER_SUIT["trousers"], "color": "#FFFFFF", "mainTexture": "GameplayPants0"},
        {"kind": "material", "name": RIDER_SUIT["kneepads"], "color": "#FFFFFF", "mainTexture": "GameplayKneepad0"},
    ]
    assets += BODY_MATERIALS
    for i, (j, j2, p, k) in enumerate(RIDERS):
        assets += [
            {"kind": "texture", "name": f"GameplayJacket{i}", "pattern": "stripes", "width": 32, "height": 32,
             "color": j, "color2": j2, "count": 2},
            {"kind": "texture", "name": f"GameplayPants{i}", "pattern": "solid", "color": p},
            {"kind": "texture", "name": f"GameplayKneepad{i}", "pattern": "solid", "color": k},
        ]
    for i, (name, body, accent, style) in enumerate(BIKES):
        assets += [
            {"kind": "material", "name": f"GameplayBike{i:02d}Paint", "color": body, **PAINT},
            {"kind": "material", "name": f"GameplayBike{i:02d}Accent", "color": accent, **PAINT},
        ]
    # The soft shade under every bike and car.
    assets += [
        {"kind": "texture", "name": "ContactShadowBlob", "pattern": "blob", "width": 64, "height": 64,
         "color": "#000000", "filter": "bilinear"},
        {"kind": "material", "name": "ContactShadow", "color": "#FFFFFF9E", "mainTexture": "ContactShadowBlob",
         "unlit": True},
    ]
    models = [half for i, b in enumerate(BIKES) for half in split_rider(bike_model(i, *b))]
    models.append({"kind": "model", "name": "GameplaySignalHead", "parts": [
        {"name": "Pole", "mesh": "UnitCylinder", "material": "GameplayPole", "position": [0, 2.1, 0], "scale": [0.16, 4.2, 0.16]},
        {"name": "Housing", "mesh": "UnitBox", "material": "GameplayPole", "position": [0, 4.6, 0], "scale": [0.44, 1.3, 0.3]},
        {"name": "RedLens", "mesh": "UnitBox", "material": "GameplayLampOff", "position": [0, 5.0, 0.16], "scale": [0.3, 0.3, 0.04]},
        {"name": "YellowLens", "mesh": "UnitBox", "material": "GameplayLampOff", "position": [0, 4.6, 0.16], "scale": [0.3, 0.3, 0.04]},
        {"name": "GreenLens", "mesh": "UnitBox", "material": "GameplayLampOff", "position": [0, 4.2, 0.16], "scale": [0.3, 0.3, 0.04]},
    ]})
    assets += pedestrian_assets()
    traffic_mats, traffic_models = traffic_assets()
    assets += traffic_mats
    models += traffic_models
    # The interface's pictures (the objective kinds among them) are drawn by make_icons.py.
    return {"gameplay_materials.json": assets, "gameplay_models.json": models}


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


# ---- levels --------------------------------------------------------------------------------
# Headings: yaw 0 rides north (+Z), 90 east, 180 south, -90 west. Right-hand traffic: a rider
# going north keeps to x = street + 3.
NORTH, EAST, SOUTH, WEST = 0, 90, 180, -90


def lane(street_x=None, street_z=None, along=0.0, heading=NORTH):
    """A point in the riding lane: on avenue `street_x` (north/south) at z = along, or on
    street `street_z` (east/west) at x = along."""
    if street_x is not None:
        off = 3 if heading == NORTH else -3
        return (street_x + off, along)
    off = -3 if heading == EAST else 3
    return (along, street_z + off)


def marker(name, p, yaw):
    return obj(name, [p[0], 0.02, p[1]], [0, yaw, 0])


def arch(material, width, veil=False):
    """Two posts and a banner over the road: what a checkpoint or finish looks like; a checkpoint
    also hangs a veil of light between its posts."""
    return [
        decal("PostLeft", [-width / 2, 2.5, 0], [0.4, 5, 0.4], "GameplayPole"),
        decal("PostRight", [width / 2, 2.5, 0], [0.4, 5, 0.4], "GameplayPole"),
        decal("Banner", [0, 5.2, 0], [width + 0.4, 0.9, 0.3], material),
        decal("Line", [0, 0.02, 0], [width, 0.01, 0.8], material),
    ] + ([decal("Veil", [0, 2.6, 0], [width, 4.8, 0.04], material + "Veil")] if veil else [])


def checkpoint(name, p, yaw, width=STREET):
    return trigger(name, "CheckPoint", [p[0], 0, p[1]], yaw, [width, 4, 3], children=arch("GameplayCheckPoint", width, veil=True))


def finish(name, p, yaw, width=STREET):
    return trigger(name, "Finish", [p[0], 0, p[1]], yaw, [width, 4, 3], children=arch("GameplayFinish", width))


def zone_gate(material, width, length):
    """A zone on the road: a glowing see-through floor, a veil of light across its entry and two
    glowing posts, so it reads as a gate to ride through."""
    return [decal("Paint", [0, 0.02, 0], [width, 0.01, length], material + "Glow"),
            decal("Veil", [0, 1.5, -length / 2], [width, 3, 0.04], material + "Veil"),
            decal("GlowLeft", [-width / 2, 1.5, -length / 2], [0.25, 3, 0.25], material + "Glow"),
            decal("GlowRight", [width / 2, 1.5, -length / 2], [0.25, 3, 0.25], material + "Glow")]


def objective(name, p, yaw, material="GameplayObjective", width=STREET, length=4, sign=None):
    kids = zone_gate(material, width, length)
    if sign:
        kids += [decal("SignPole", [width / 2 + 0.6, 1.3, 0], [0.12, 2.6, 0.12], "GameplayPole"),
                 decal("Sign", [width / 2 + 0.6, 2.8, 0], [1.1, 1.1, 0.08], sign)]
    return trigger(name, "objective", [p[0], 0, p[1]], yaw, [width, 4, length], children=kids)


def no_entry(name, p, yaw):
    """A street that must not be entered: red paint, a barrier sign and the zone itself."""
    kids = zone_gate("GameplayNoEntry", STREET, 5) + [
            decal("SignPole", [STREET / 2 + 0.6, 1.3, 0], [0.12, 2.6, 0.12], "GameplayPole"),
            decal("Sign", [STREET / 2 + 0.6, 2.8, 0], [1.2, 1.2, 0.08], "GameplayNoEntry"),
            decal("SignBar", [STREET / 2 + 0.6, 2.8, -0.06], [0.9, 0.24, 0.02], "GameplaySignWhite"),
            decal("SignPole2", [-STREET / 2 - 0.6, 1.3, 0], [0.12, 2.6, 0.12], "GameplayPole"),
            decal("Sign2", [-STREET / 2 - 0.6, 2.8, 0], [1.2, 1.2, 0.08], "GameplayNoEntry")]
    return trigger(name, "objective", [p[0], 0, p[1]], yaw, [STREET, 4, 5], children=kids)


# Par times: the route at a brisk, clean pace, plus the time each stop on it holds a careful rider.
PAR_SPEED = 16.0  # m/s, 58 km/h
PAR_LEAST = 10.0  # s: no level is over quicker than this
PAR_STOP = {"light": 10.0, "stop": 4.0, "parking": 5.0, "crossing": 10.0}


class Level:
    def __init__(self, mode, number, objective_text, icon):
        self.mode, self.number = mode, number
        self.name = f"Level{number:02d}"
        self.path = f"/Levels/Mode{mode}/{self.name}"
        self.objective_text, self.icon = objective_text, icon
        self.children = []
        self.start = None
        self.finish = None
        self.checkpoints = []
        self.respawn = None
        self.timer = 0.0
        self.max_speed = 0.0
        self.route = []  # start, checkpoints, finish: the par time follows the streets between them
        self.stops = 0.0

    def hold(self, kind):
        self.stops += PAR_STOP[kind]

    def par_time(self):
        length = sum(abs(b[0] - a[0]) + abs(b[1] - a[1]) for a, b in zip(self.route, self.route[1:]))
        return float(max(PAR_LEAST, math.ceil(length / PAR_SPEED + self.stops)))

    def add(self, o):
        self.children.append(o)
        return self.path + "/" + o["name"]

    def set_start(self, p, yaw):
        self.route.insert(0, p)
        self.start = self.add(marker("Start", p, yaw))

    def set_respawn(self, p, yaw):
        self.respawn = self.add(marker("Respawn", p, yaw))

    def add_checkpoint(self, p, yaw, width=STREET):
        self.route.append(p)
        self.checkpoints.append(self.add(checkpoint(f"CheckPoint{len(self.checkpoints)}", p, yaw, width)))

    def set_finish(self, p, yaw, width=STREET):
        self.route.append(p)
        self.finish = self.add(finish("Finish", p, yaw, width))

    def build(self):
        if self.respawn is None:
            self.respawn = self.start
        le = {"type": "LevelElements", "startPoint": self.start, "endPoint": self.finish,
              "levelObjective": self.objective_text, "checkPoints": self.checkpoints,
              "respawningPoints": [self.respawn], "RespawnPoint": self.respawn,
              "lvl_icon": self.icon, "timer": self.timer, "maxSpeed": self.max_speed,
              "parTime": self.par_time()}
        return obj(self.name, comps=[le], children=self.children, active=False)


def traffic_zone(level, name, jx, jz, approach):
    """The stop-line box of one approach; leaving it into the crossing judges the light."""
    at = {"North": ((jx + 3, jz - 9), NORTH), "South": ((jx - 3, jz + 9), SOUTH),
          "East": ((jx - 9, jz - 3), EAST), "West": ((jx + 9, jz + 3), WEST)}[approach]
    (p, yaw) = at
    level.hold("light")
    level.add(trigger(name, None, [p[0], 0, p[1]], yaw, [5.5, 4, 4], comps=[{
        "type": "CheckTrafficLights", "red": signal_path(jx, jz, approach, "Red"),
        "green": signal_path(jx, jz, approach, "Green"), "yellow": signal_path(jx, jz, approach, "Yellow")}]))


def stop_point(level, name, p, yaw):
    """A stop sign: the barrier ahead lifts once the bike is inside the stop box."""
    bx = 0
    barrier = box("Barrier", [bx, 0.6, 4], [STREET, 0.3, 0.3], "GameplayBarrierPaint")
    stopper = level.path + "/" + name + "/Barrier"
    kids = [decal("StopLine", [0, 0.02, 1.8], [STREET, 0.01, 0.5], "GameplayLaneMark"), barrier,
            decal("SignPole", [STREET / 2 + 0.6, 1.3, 0], [0.12, 2.6, 0.12], "GameplayPole"),
            decal("Sign", [STREET / 2 + 0.6, 2.8, 0], [1.0, 1.0, 0.08], "GameplayBarrier")]
    # The barrier is a child of the zone so it moves with it, but it is solid; the zone is the box.
    level.hold("stop")
    z = trigger(name, None, [p[0], 0, p[1]], yaw, [STREET, 4, 3], comps=[{"type": "StopPoint", "Stopper": stopper}], children=kids)
    level.add(z)


def parking_bay(level, name, p, yaw):
    kids = [decal("Bay", [0, 0.02, 0], [3.2, 0.01, 5], "GameplayParking"),
            decal("SignPole", [2.2, 1.3, 0], [0.12, 2.6, 0.12], "GameplayPole"),
            decal("Sign", [2.2, 2.8, 0], [0.9, 0.9, 0.08], "GameplayObjective")]
    level.hold("parking")
    level.add(trigger(name, None, [p[0], 0, p[1]], yaw, [3.2, 3, 5], comps=[{"type": "ParkingScript"}], children=kids))


# ---- pedestrians -----------------------------------------------------------------------------
PEDESTRIAN_MATERIALS = [
    ("GameplayPedSkin", "#C98E6A"), ("GameplayPedHair", "#3B2A20"), ("GameplayPedTrousers", "#2B3440"),
    ("GameplayPedShirtBlue", "#2E86DE"), ("GameplayPedShirtGreen", "#27AE60"),
    ("GameplayPedDressRed", "#C0392B"), ("GameplayPedDressYellow", "#E5B82E"), ("GameplayCrossingSign", "#1D4ED8"),
]


def pedestrian_assets():
    return [{"kind": "material", "name": n, "color": c} for n, c in PEDESTRIAN_MATERIALS]


def pedestrian(path, gender, start, end, speed, top):
    """A walker standing at its start marker, facing its end: a kinematic body with a solid capsule
    the bike runs into and a trigger for its arrival zone, and limbs the walk cycle swings."""
    name = path.rsplit("/", 1)[1]
    (sx, sz), (ex, ez) = start, end
    yaw = math.degrees(math.atan2(ex - sx, ez - sz))
    lower = "GameplayPedTrousers" if gender == 0 else "GameplayPedSkin"

    def limb(lname, x, y, length, material, width=0.13):
        # The limb's object is its pivot at the hip or shoulder; the drawn part hangs below it.
        return obj(lname, [x, y, 0], children=[decal("Part", [0, -length / 2, 0], [width, length, width], material)])

    kids = [
        limb("LegLeft", -0.1, 0.9, 0.88, lower), limb("LegRight", 0.1, 0.9, 0.88, lower),
        decal("Torso", [0, 1.2, 0], [0.42, 0.62, 0.24], top),
        limb("ArmLeft", -0.27, 1.48, 0.66, top, 0.1), limb("ArmRight", 0.27, 1.48, 0.66, top, 0.1),
        decal("Head", [0, 1.68, 0], [0.24, 0.26, 0.24], "GameplayPedSkin"),
        decal("Hair", [0, 1.8, -0.02], [0.26, 0.08 if gender == 0 else 0.14, 0.26], "GameplayPedHair"),
    ]
    if gender == 1:
        kids.append(decal("Skirt", [0, 0.78, 0], [0.46, 0.34, 0.3], top))
    comps = [
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "mass": 70},
        {"type": "CapsuleCollider", "radius": 0.28, "height": 1.7, "center": [0, 0.9, 0]},
        # Clear of the road and the pavement, so it only hears zones, bikes and other walkers.
        {"type": "BoxCollider", "isTrigger": True, "size": [0.7, 1.3, 0.7], "center": [0, 1.05, 0]},
        {"type": "walk", "startMarker": f"{path}Start", "endMarker": f"{path}End", "speed": speed, "SetGender": gender},
        {"type": "WalkCycle", "legLeft": f"{path}/LegLeft", "legRight": f"{path}/LegRight",
         "armLeft": f"{path}/ArmLeft", "armRight": f"{path}/ArmRight"},
    ]
    walker = obj(name, [sx, 0.1, sz], [0, yaw, 0], None, comps, kids, active=False)
    markers = [obj(name + "Start", [sx, 0.1, sz]), obj(name + "End", [ex, 0.1, ez])]
    return walker, markers


def pedestrian_crossing(level, z):
    """A zebra crossing over avenue x = 0 at z. Riding into the release zone before it sends two
    men east and two women west across the stripes; the barrier in front of the stripes lifts
    when all four have reached the far pavements."""
    level.hold("crossing")
    base = f"{level.path}/Crossing"
    walkers, markers = [], []
    # Men walk in the southern half of the stripes, women in the northern: each band has its
    # own arrival zone, and nobody starts inside the other gender's.
    for k, (gender, lane_z, x0, speed, top) in enumerate((
            (0, z - 1.4, -7.0, 2.0, "GameplayPedShirtBlue"), (0, z - 0.4, -8.5, 2.2, "GameplayPedShirtGreen"),
            (1, z + 0.6, 7.0, 1.9, "GameplayPedDressRed"), (1, z + 1.6, 8.5, 2.1, "GameplayPedDressYellow"))):
        name = ("Man" if gender == 0 else "Woman") + str(k % 2)
        # Each walks into the middle of its arrival zone, past the kerb on the far side.
        end_x = 8.4 if gender == 0 else -8.4
        w, m = pedestrian(f"{base}/Walkers/{name}", gender, (x0, lane_z), (end_x, lane_z), speed, top)
        walkers.append(w)
        markers += m
    stripes = [decal(f"Stripe{i}", [-5.4 + 1.2 * i, 0.02, z], [0.6, 0.01, 4], "GameplayLaneMark") for i in range(10)]
    reach = [trigger("MenReach", "MenPedReachPoint", [8.4, 0.1, z - 0.9], 0, [1.0, 3, 2.0]),
             trigger("WomenReach", "GirlPedReached", [-8.4, 0.1, z + 1.1], 0, [1.0, 3, 2.0])]
    block = box("Block", [0, 0.6, z - 4], [STREET, 0.3, 0.3], "GameplayBarrierPaint")
    sign = [decal("SignPole", [STREET / 2 + 0.6, 1.3, z - 3], [0.12, 2.6, 0.12], "GameplayPole"),
            decal("Sign", [STREET / 2 + 0.6, 2.8, z - 3], [1.0, 1.0, 0.08], "GameplayCrossingSign")]
    level.add(obj("Crossing", comps=[{"type": "PedCheck", "Block": base + "/Block", "TotalPedestrians": len(walkers),
                                     "PassedPedestrian": 0}],
                  children=[block] + stripes + sign + reach + [obj("Walkers", children=walkers + markers)]))
    level.add(trigger("PedestrianRelease", None, [0, 0, z - 12], NORTH, [STREET, 4, 3],
                      comps=[{"type": "CheckCollision", "peeps": [f"{base}/Walkers/{w['name']}" for w in walkers]}]))


def rules_levels():
    levels = []
    # 0: a first ride up the central avenue through two checkpoints.
    L = Level(0, 0, "Ride up the avenue through the checkpoints to the finish.", "GameplayIconRide")
    L.set_start(lane(street_x=0, along=-150), NORTH)
    L.add_checkpoint(lane(street_x=0, along=-110), NORTH)
    L.add_checkpoint(lane(street_x=0, along=-40), NORTH)
    L.set_respawn(lane(street_x=0, along=-100), NORTH)
    L.set_finish(lane(street_x=0, along=40), NORTH)
    traffic_zone(L, "TrafficLightSouth", 0, -80, "North")
    pedestrian_crossing(L, -18)
    levels.append(L)
    # 1, 2: a left turn at a junction; the left indicator must be on when reaching it.
    for n, sx, sz, jz in ((1, 80, -150, -80), (2, -80, -70, 0)):
        L = Level(0, n, "Turn left at the junction. Switch on the LEFT indicator before you turn!", "GameplayIconLeftTurn")
        L.set_start(lane(street_x=sx, along=sz), NORTH)
        L.add(objective("TurnLeft", lane(street_x=sx, along=jz - 12), NORTH, sign="GameplayObjective"))
        L.add_checkpoint(lane(street_z=jz, along=sx - 30, heading=WEST), WEST)
        L.set_finish(lane(street_z=jz, along=sx - 60, heading=WEST), WEST)
        levels.append(L)
    # 3, 4: a slow zone (school street): at most 8 m/s inside.
    for n, (sx, z0) in ((3, (-160 + 0, -150)), (4, (160, -70))):
        heading = NORTH
        L = Level(0, n, "School street ahead: ride through the orange zone at 28 km/h or less.", "GameplayIconSlow")
        L.set_start(lane(street_x=sx, along=z0), heading)
        L.add(objective("SlowZone", lane(street_x=sx, along=z0 + 45), heading, material="GameplaySlowZone", length=10, sign="GameplaySlowZone"))
        L.add_checkpoint(lane(street_x=sx, along=z0 + 75), heading)
        L.set_finish(lane(street_x=sx, along=z0 + 125), heading)
        levels.append(L)
    # 5: no rule: stop at the stop sign, then park in the bay at the end.
    L = Level(0, 5, "Stop at the barrier until it lifts, then park in the blue bay.", "GameplayIconPark")
    L.set_start(lane(street_z=-80, along=-150, heading=EAST), EAST)
    stop_point(L, "StopSign", lane(street_z=-80, along=-110, heading=EAST), EAST)
    L.add(objective("Objective", lane(street_z=-80, along=-60, heading=EAST), EAST))
    # The bay comes before the finish: the two seconds of parking must be over before it closes the level.
    parking_bay(L, "ParkingBay", lane(street_z=-80, along=-40, heading=EAST), EAST)
    L.set_finish(lane(street_z=-80, along=-20, heading=EAST), EAST)
    levels.append(L)
    # 6: a 60 km/h limit on the avenue, with a traffic light on the way.
    L = Level(0, 6, "Speed limit 60 km/h in the red zone. Stop at red lights.", "GameplayIconLimit")
    L.set_start(lane(street_x=0, along=-60), NORTH)
    traffic_zone(L, "TrafficLight", 0, 0, "North")
    L.add(objective("SpeedLimit", lane(street_x=0, along=40), NORTH, material="GameplayNoEntry", length=12, sign="GameplayNoEntry"))
    L.add_checkpoint(lane(street_x=0, along=100), NORTH)
    L.set_finish(lane(street_x=0, along=140), NORTH)
    levels.append(L)
    # 7-10: no-entry streets beside the route; entering one breaks the rule.
    routes = {
        7: ((-80, -150), [(-80 - 14, -80, WEST)], -40),
        8: ((80, -70), [(80 + 14, 0, EAST), (80 - 14, 0, WEST)], 60),
        9: ((-160, -70), [(-160 + 14, 0, EAST)], 60),
        10: ((160, 10), [(160 - 14, 80, WEST)], 140),
    }
    for n, ((sx, z0), forbidden, zf) in routes.items():
        L = Level(0, n, "Some streets are one-way: never ride into a red NO ENTRY street.", "GameplayIconNoEntry")
        L.set_start(lane(street_x=sx, along=z0), NORTH)
        for k, (fx, fz, fy) in enumerate(forbidden):
            L.add(no_entry(f"NoEntry{k}", (fx, fz), fy))
        L.add_checkpoint(lane(street_x=sx, along=(z0 + zf) / 2), NORTH)
        L.set_finish(lane(street_x=sx, along=zf), NORTH)
        if n == 10:
            parking_bay(L, "ParkingBay", lane(street_x=sx, along=zf - 20), NORTH)
        levels.append(L)
    # A light on level 9's road and a stop on level 8's.
    stop_point(levels[8], "StopSign", lane(street_x=80, along=-40), NORTH)
    traffic_zone(levels[2], "TrafficLight", -80, 0, "North")
    return levels


# Stunt course: a tarmac strip on the grass south of the city, ridden east.
STUNT_Z = -208


def stunt_levels():
    levels = []
    for n in range(10):
        L = Level(1, n, ["Jump the ramp and reach the finish.", "Hold the green pedal to ride. Jump the ramps!",
                         "Clear the gap: falling in ends the run.", "Two gaps in a row.",
                         "Climb onto the platforms and jump off.", "Float through the purple zone: no gravity!",
                         "Ramps, gaps and a floating zone.", "Long gap: full throttle!",
                         "Up, over and down the towers.", "The final course: everything at once."][n],
                  "GameplayIconStunt")
        L.set_start((-180, STUNT_Z), EAST)
        L.add(box("Track", [0, 0.02, STUNT_Z], [380, 0.1, 14], "GameplayRoad"))
        x = -140
        gaps = {2: 1, 3: 2, 6: 1, 7: 1, 9: 2}.get(n, 0)
        ramps = 1 + n % 3
        for r in range(ramps):
            L.add(obj(f"Ramp{r}", [x, 0.6 + 0.2 * r, STUNT_Z], [0, 90, 0], [6, 1.2 + 0.4 * r, 8],
                      [{"type": "MeshRenderer", "mesh": "UnitRamp", "material": "GameplayRamp"}, {"type": "RampCollider"}]))
            x += 40
        for g in range(gaps):
            # Take-off ramp, a pit with a "Ground" floor, and a landing deck.
            L.add(obj(f"GapRamp{g}", [x, 1.0, STUNT_Z], [0, 90, 0], [6, 2.0, 10],
                      [{"type": "MeshRenderer", "mesh": "UnitRamp", "material": "GameplayRamp"}, {"type": "RampCollider"}]))
            gap = 8 + 2 * (n == 7)
            L.add(trigger(f"Pit{g}", "Ground", [x + 5 + gap / 2, -0.3, STUNT_Z], 90, [14, 1.2, gap + 0.5],
                          children=[decal("Floor", [0, 0.05, 0], [14, 0.05, gap], "GameplayGroundZone")]))
            L.add(box(f"Landing{g}", [x + 5 + gap + 6, 1.0, STUNT_Z], [12, 2.0, 10], "GameplayPlatform"))
            L.add(obj(f"LandingDown{g}", [x + 5 + gap + 16, 1.0, STUNT_Z], [0, -90, 0], [6, 2.0, 8],
                      [{"type": "MeshRenderer", "mesh": "UnitRamp", "material": "GameplayRamp"}, {"type": "RampCollider"}]))
            x += 60
        if n in (4, 8, 9):
            L.add(obj("TowerUp", [x, 1.5, STUNT_Z], [0, 90, 0], [6, 3, 12],
                      [{"type": "MeshRenderer", "mesh": "UnitRamp", "material": "GameplayRamp"}, {"type": "RampCollider"}]))
            L.add(box("TowerDeck", [x + 16, 1.5, STUNT_Z], [20, 3, 10], "GameplayPlatform"))
            x += 40
        if n in (5, 6, 9):
            L.add(trigger("NoGravityZone", "NoGravity", [x, 0, STUNT_Z], 90, [14, 12, 20],
                          children=[decal("Glow", [0, 0.03, 0], [14, 0.01, 20], "GameplayNoGravity")]))
            x += 30
        cp = (min(x, 120) - 10, STUNT_Z)
        L.add_checkpoint(cp, EAST, width=14)
        L.set_respawn((cp[0] + 4, STUNT_Z), EAST)
        L.set_finish((165, STUNT_Z), EAST, width=14)
        levels.append(L)
    return levels


def free_levels():
    # The menu's quick ride: a set of short rides through the city, each opened by the one before.
    levels = []
    straight = [  # (avenue or street, start, checkpoints, finish) along one road
        ("x", -80, -150, [-60], 40, "A warm-up up the west avenue: through the checkpoint to the finish."),
        ("x", 80, -150, [-80, 40], 120, "Up the east avenue: two checkpoints, then the finish."),
    ]
    for n, (kind, street, start, cps, fin, goal) in enumerate(straight):
        L = Level(2, n, goal, "GameplayIconFree")
        L.set_start(point_of(kind, street, start, NORTH), NORTH)
        for c in cps:
            L.add_checkpoint(point_of(kind, street, c, NORTH), NORTH)
        L.set_finish(point_of(kind, street, fin, NORTH), NORTH)
        levels.append(L)
    # 2: the open loop round the central blocks.
    L = Level(2, 2, "Ride round the central blocks through every checkpoint.", "GameplayIconFree")
    L.set_start(lane(street_x=-80, along=-70), NORTH)
    L.add_checkpoint(lane(street_z=80, along=-40, heading=EAST), EAST)
    L.add_checkpoint(lane(street_x=80, along=40, heading=SOUTH), SOUTH)
    L.set_finish(lane(street_z=-80, along=20, heading=WEST), WEST)
    levels.append(L)
    # 3: across the south of the city, then north up the east edge.
    L = Level(2, 3, "Across the south street, then turn left up the east edge.", "GameplayIconFree")
    L.set_start(lane(street_z=-80, along=-150, heading=EAST), EAST)
    L.add_checkpoint(lane(street_z=-80, along=40, heading=EAST), EAST)
    L.add_checkpoint(lane(street_x=160, along=0), NORTH)
    L.set_finish(lane(street_x=160, along=120), NORTH)
    levels.append(L)
    # 4: the finale, flat out: the whole central avenue from the south edge to the north.
    L = Level(2, 4, "The finale: the whole central avenue, south to north, flat out.", "GameplayIconFree")
    L.set_start(lane(street_x=0, along=-150), NORTH)
    for along in (-80, 0, 80):
        L.add_checkpoint(lane(street_x=0, along=along), NORTH)
    L.set_finish(lane(street_x=0, along=150), NORTH)
    levels.append(L)
    return levels


CHECKPOINT_ROUTES = [
    # start (avenue x, z), then the checkpoint positions as (kind, street, along, heading)
    (60.0, [("x", 80, -120, NORTH), ("x", 80, -40, NORTH), ("x", 80, 40, NORTH)], ("x", 80, 120, NORTH), (80, -150)),
    (55.0, [("x", -80, -100, NORTH), ("z", 0, -40, EAST), ("z", 0, 40, EAST)], ("x", 80, 40, NORTH), (-80, -150)),
    (65.0, [("x", 160, -40, NORTH), ("z", 80, 120, WEST), ("z", 80, 40, WEST)], ("x", 0, 120, NORTH), (160, -150)),
    (70.0, [("x", -160, -40, NORTH), ("z", 80, -120, EAST), ("x", -80, 120, NORTH), ("z", 160, -40, EAST)], ("z", 160, 40, EAST), (-160, -150)),
    (75.0, [("x", 0, -120, NORTH), ("z", -80, 40, EAST), ("x", 80, -40, NORTH), ("z", 0, 120, EAST)], ("x", 160, 40, NORTH), (0, -150)),
    (80.0, [("x", 160, -100, NORTH), ("z", 0, 120, WEST), ("z", 0, 40, WEST), ("x", 0, 40, NORTH), ("z", 80, -40, WEST)], ("x", -80, 120, NORTH), (160, -150)),
]


def point_of(kind, street, along, heading):
    return lane(street_x=street, along=along, heading=heading) if kind == "x" else lane(street_z=street, along=along, heading=heading)


def checkpoint_levels():
    levels = []
    for n, (limit, cps, fin, start) in enumerate(CHECKPOINT_ROUTES):
        L = Level(3, n, f"Reach all {len(cps)} checkpoints before the clock runs out: {int(limit)} seconds!", "GameplayIconCheckPoint")
        L.set_start(lane(street_x=start[0], along=start[1]), NORTH)
        for c in cps:
            L.add_checkpoint(point_of(*c), c[3])
        L.set_finish(point_of(*fin), fin[3])
        L.timer = limit
        levels.append(L)
    return levels


# Multiples of 9 km/h: 2.5 m/s steps, which a scripted run can hit exactly.
SPEED_LIMITS = [36.0, 45.0, 54.0, 63.0, 72.0, 81.0]


def speed_levels():
    levels = []
    for n, limit in enumerate(SPEED_LIMITS):
        x = LINES[n % 5]
        L = Level(4, n, f"Speed trap: cross the finish at {int(limit)} km/h or faster!", "GameplayIconSpeed")
        L.set_start(lane(street_x=x, along=-150), NORTH)
        L.add_checkpoint(lane(street_x=x, along=-40), NORTH)
        L.set_finish(lane(street_x=x, along=60), NORTH)
        L.max_speed = limit
        levels.append(L)
    return levels


# Coins per level number, shared by the modes: a replay never pays better than the race (tests/game/economy).
REWARDS = [60, 65, 70, 75, 80, 85, 90, 95, 100, 105, 110]
# Twenty minutes in one visit of the riding scene gives the next locked bike away: a gift for a long
# session, not a way round the prices.
NEW_BIKE_SECONDS = 1200
# Each star above the first pays this share (percent) of the level's reward, once.
STAR_BONUS = 50


# ---- bikes ---------------------------------------------------------------------------------


def rider_shoes(model, body_path):
    """The seated rider's shoe models, one per outfit item, on the foot pegs; the worn pair shows."""
    seat = next(p["position"][1] for p in model["parts"] if p["name"] == "Seat")
    y = seat - 0.45

    def shoe(side, x, k):
        return obj(side, [x, y + 0.02, 0.16], None, [0.13, 0.14, 0.3],
                   [{"type": "MeshRenderer", "mesh": "SmoothSphere", "material": shoe_material(k)}])
    pairs = [obj(f"Shoe{k}", active=k == 0, children=[shoe("Left", -0.22, k), shoe("Right", 0.22, k)])
             for k in range(SHOE_COUNT)]
    return obj("RiderShoes", comps=[{"type": "CurrentShoes", "Shoes": [f"{body_path}/RiderShoes/Shoe{k}" for k in range(SHOE_COUNT)]}],
               children=pairs)


# ---- body behaviours -----------------------------------------------------------------------
# What every bike carries besides its model: a brake lamp, a front mudguard that turns with the
# bars, fork sliders and a rear shock that ride with their wheels, and self-righting. The riding
# scene, the race and the traffic all build their bikes' bodies with these.

BODY_MATERIALS = [
    {"kind": "material", "name": "GameplayBrakeLamp", "color": "#FF2A2A", "emission": "#E00000"},
]


def body_behaviour_parts(oid, style):
    """Children of a bike's leaning "Body" (ids `oid`Front and `oid`Rear name its wheels)."""
    tall = style == "stunt"
    reach = 0.38 if tall else 0.33  # the wheel's radius
    rear_y = 0.78 + (0.18 if tall else 0)
    lamp = obj("BrakeLamp", [0, rear_y + 0.07, -0.88], None, [0.18, 0.06, 0.04], [
        {"type": "MeshRenderer", "mesh": "UnitBox", "material": "GameplayBrakeLamp", "castShadows": False, "enabled": False},
        {"type": "BrakeLight2", "car": "#" + oid}])
    guard = obj("FrontMudguard", [0, 0.33 + reach + 0.06, 0.72], None, [0.16, 0.04, 0.44], [
        {"type": "MeshRenderer", "mesh": "UnitBox", "material": "BikeBlack"},
        {"type": "Mudguard2", "carController": "#" + oid}])
    leg = lambda n, x: obj(n, [x, 0, 0], [-22, 0, 0], [0.07, 0.3, 0.07], [  # noqa: E731
        {"type": "MeshRenderer", "mesh": "UnitCylinder", "material": "BikeMetal"}])
    sliders = obj("ForkSliders", [0, 0.5, 0.66], comps=[{"type": "Suspension2", "wheel": "#" + oid + "Front"}],
                  children=[leg("Left", -0.09), leg("Right", 0.09)])
    shock = obj("RearShock", [0.14, 0.55, -0.42], [30, 0, 0], [0.06, 0.34, 0.06], [
        {"type": "MeshRenderer", "mesh": "UnitCylinder", "material": "BikeMetal"},
        {"type": "Suspension2", "wheel": "#" + oid + "Rear"}])
    return [lamp, guard, sliders, shock]


def body_behaviour_components(player):
    """Components on a bike's root object: self-righting, and the player's body inertia."""
    comps = [{"type": "CarSelfRighting2", "m_WaitTime": 3, "m_VelocityThreshold": 1}]
    if player:
        comps.append({"type": "PlayerHandling", "inertiaTensor": [60, 60, 25], "smoothing": 0.5})
    return comps


def make_bikes():
    bikes = []
    for i, (name, body, accent, style) in enumerate(BIKES):
        h = bike_record(i)
        bid = f"bike{i:02d}"
        front = bike_front_lamps(i)
        lamps = []

        def lamp(lname, pos):
            return obj(lname, pos, None, [0.08, 0.06, 0.05], [
                {"type": "MeshRenderer", "mesh": "UnitBox", "material": "BikeIndicator"},
                {"type": "Light", "lightType": 1, "color": "#FF8A00", "intensity": 2.0, "range": 3.0},
                {"type": "Blinker"}], active=False)

        rear_y = 0.78 + (0.18 if style == "stunt" else 0)
        lamps.append(lamp("RearLeftLamp", [-0.22, rear_y, -0.86]))
        lamps.append(lamp("RearRightLamp", [0.22, rear_y, -0.86]))
        if front:
            lamps.append(lamp("FrontLeftLamp", [-0.26, 0.92, 0.6]))
            lamps.append(lamp("FrontRightLamp", [0.26, 0.92, 0.6]))
        path = f"/Bikes/Bike{i:02d}"
        pc = {"type": "PlayerController", "leftBlinker": path + "/Body/RearLeftLamp",
              "rightBlinker": path + "/Body/RearRightLamp", "HaveRearIntegators": True,
              "haveFrontIntegators": front, "needle": "/Canvas/GamePlayUI/Speedo/Needle"}
        if front:
            pc["FrontleftBlinker"] = path + "/Body/FrontLeftLamp"
            pc["FrontRightBlinker"] = path + "/Body/FrontRightLamp"
        wheel = [{"type": "MeshRenderer", "mesh": "BikeWheel", "material": "BikeTyre"}]
        body_kids = [
            obj("FrontWheel", [0, 0.33, 0.72], [0, 0, 90], [1.15, 1.3, 1.15] if style == "stunt" else None, wheel,
                children=[wheel_rim()], oid=bid + "Front"),
            obj("RearWheel", [0, 0.33, -0.7], [0, 0, 90], [1.15, 1.3, 1.15] if style == "stunt" else None, wheel,
                children=[wheel_rim()], oid=bid + "Rear"),
        ] + lamps + [rider_object(f"GameplayBike{i:02d}", bid, [rider_shoes(bike_model(i, name, body, accent, style),
                                                                            f"/Bikes/Bike{i:02d}/Body/Rider")])]
        body_kids += body_behaviour_parts(bid, style)
        tyre_parts, tyre_refs = tyres(bid)
        bikes.append(obj(f"Bike{i:02d}", [0, 0, -150 + i * 3], None, None, [
            {"type": "Rigidbody", "mass": h.pop("mass"), "angularDrag": 0.05},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "direction": 2, "center": [0, 0.7, 0]},
            {"type": "BikeController", "body": "#" + bid, "leanBody": "#" + bid + "Body", "frontWheel": "#" + bid + "Front",
             "rearWheel": "#" + bid + "Rear", "wheelRadius": 0.33, "wheelsFollowSuspension": True, **tyre_refs, **h},
            {"type": "AudioSource", "clip": "EngineLowAccel", "loop": True, "playOnAwake": True, "volume": 0.4, "spatialBlend": 0},
            {"type": "BikeEngineSound", "bike": "#" + bid, "source": "#" + bid},
            pc,
        ] + body_behaviour_components(player=True), tyre_parts + [obj("Body", comps=[{"type": "MeshRenderer", "model": f"GameplayBike{i:02d}"}], children=body_kids, oid=bid + "Body"),
                                                    contact_shadow(0.95, 2.3)],
            tag="Player", active=False, oid=bid))
    return obj("Bikes", children=[fx.fit_crash(fx.fit_wheel_effects(b), player=True) for b in bikes])


def wheel_rim():
    """The chrome rim and hub inside a tyre; it turns with its wheel."""
    return obj("Rim", comps=[{"type": "MeshRenderer", "mesh": "WheelRim", "material": "BikeMetal", "castShadows": False}])


def contact_shadow(width, length):
    """The soft shade on the road under a vehicle, on its upright root (not the leaning body)."""
    return obj("ContactShadow", [0, 0.03, 0], None, [width, 1, length],
               [{"type": "MeshRenderer", "mesh": "ShadowQuad", "material": "ContactShadow", "castShadows": False}])


# ---- ambient traffic -------------------------------------------------------------------------
# The free ride's cars and scooters: clockwise lane loops round blocks (every turn a right turn),
# through signalised junctions, each vehicle on the waypoint driver with a calm skill and its
# place in the queue kept. They carry no "Player" tag, so no zone of a level reacts to them.

# (x0, x1, z0, z1) of each loop's streets, and the vehicles on it: kind and the corner it starts
# behind (it starts on the leg into that corner, `back` metres short of it).
TRAFFIC_LOOPS = [
    ((-80, 0, -80, 0), [("car", 1, 60), ("scooter", 1, 75), ("car", 3, 40)]),
    ((0, 80, 0, 80), [("car", 2, 50), ("scooter", 0, 30)]),
    ((-80, 80, -80, 80), [("car", 0, 60), ("car", 2, 90)]),
]
CAR_COLOURS = ["#C0392B", "#2E86DE", "#F4F4F0", "#27AE60", "#8E44AD", "#F1C40F", "#34495E"]
TRAFFIC_HANDLING = {
    "car": dict(mass=1100, topSpeed=50, power=40, brakeTorque=2400, grip=0.9, maxLean=0, maxSteerAngle=30),
    "scooter": dict(mass=180, topSpeed=45, power=6, brakeTorque=260, grip=0.95, maxLean=25),
}


def traffic_assets():
    assets = [{"kind": "material", "name": f"TrafficCarPaint{k}", "color": c, **PAINT} for k, c in enumerate(CAR_COLOURS)]
    assets += [{"kind": "material", "name": "TrafficGlass", "color": "#2B3A4A", "specular": 0.8, "glossiness": 96},
               {"kind": "material", "name": "TrafficRiderJacket", "color": "#5D6D7E"},
               {"kind": "material", "name": "TrafficRiderPants", "color": "#2B2B33"},
               {"kind": "material", "name": "TrafficRiderHelmet", "color": "#F4F4F0"},
               {"kind": "material", "name": "TrafficRiderSkin", "color": "#C68642"}]
    models = []
    for k in range(len(CAR_COLOURS)):
        paint = f"TrafficCarPaint{k}"
        parts = [{"name": "Body", "mesh": "UnitBox", "material": paint, "position": [0, 0.62, 0], "scale": [1.8, 0.7, 4.1]},
                 {"name": "Cabin", "mesh": "UnitBox", "material": paint, "position": [0, 1.22, -0.25], "scale": [1.6, 0.55, 2.2]},
                 {"name": "Windscreen", "mesh": "UnitBox", "material": "TrafficGlass", "position": [0, 1.2, 0.87], "rotation": [-30, 0, 0], "scale": [1.5, 0.5, 0.05]},
                 {"name": "SideGlass", "mesh": "UnitBox", "material": "TrafficGlass", "position": [0, 1.25, -0.25], "scale": [1.62, 0.4, 2.0]},
                 {"name": "Headlights", "mesh": "UnitBox", "material": "BikeHeadlight", "position": [0, 0.7, 2.06], "scale": [1.5, 0.14, 0.04]}]
        for n, (x, z) in {"WheelFL": (-0.85, 1.35), "WheelFR": (0.85, 1.35), "WheelRL": (-0.85, -1.3), "WheelRR": (0.85, -1.3)}.items():
            parts.append({"name": n, "mesh": "BikeWheel", "material": "BikeTyre", "position": [x, 0.34, z], "rotation": [0, 0, 90], "scale": [1.1, 0.7, 1.1]})
        models.append({"kind": "model", "name": f"TrafficCar{k}", "parts": parts})
    scooter = bike_model(0, *BIKES[0])
    swap = {RIDER_SUIT["jacket"]: "TrafficRiderJacket", RIDER_SUIT["trousers"]: "TrafficRiderPants", outfit_worn("Jacket"): "TrafficRiderJacket",
            outfit_worn("Trousers"): "TrafficRiderPants", outfit_worn("Helmet"): "TrafficRiderHelmet", outfit_worn("Skin"): "TrafficRiderSkin"}
    for p in scooter["parts"]:
        p["material"] = swap.get(p["material"], p["material"])
        if p["material"] not in ("TrafficRiderJacket", "TrafficRiderPants", "TrafficRiderHelmet", "TrafficRiderSkin") and p["material"].startswith(("Outfit", "GameplayRider")):
            p["material"] = "BikeBlack"
    scooter["name"] = "TrafficScooter"
    models += split_rider(scooter)
    return assets, models


def loop_corners(x0, x1, z0, z1):
    """The lane loop's corners, clockwise from the north-west: east, south, west and north legs."""
    return [(x0 + 3, z1 - 3), (x1 - 3, z1 - 3), (x1 - 3, z0 + 3), (x0 + 3, z0 + 3)]


def loop_points(corners):
    """The corners with the middle of each leg between them: corner c is waypoint 2c."""
    pts = []
    for (ax, az), (bx, bz) in zip(corners, corners[1:] + corners[:1]):
        pts += [(ax, az), ((ax + bx) / 2, (az + bz) / 2)]
    return pts


def traffic_vehicle(name, kind, k, path, route, at, yaw):
    h = dict(TRAFFIC_HANDLING[kind])
    vid = f"traffic{k}"
    if kind == "car":
        model = f"TrafficCar{k % len(CAR_COLOURS)}"
        collider = {"type": "BoxCollider", "size": [1.8, 1.3, 4.1], "center": [0, 0.95, 0]}
        lamps = [obj(f"BrakeLamp{side}", [x, 0.78, -2.06], None, [0.34, 0.14, 0.04], [
            {"type": "MeshRenderer", "mesh": "UnitBox", "material": "GameplayBrakeLamp", "castShadows": False, "enabled": False},
            {"type": "BrakeLight2", "car": "#" + vid}]) for side, x in (("Left", -0.62), ("Right", 0.62))]
        body = obj("Body", comps=[{"type": "MeshRenderer", "model": model}], children=lamps, oid=vid + "Body")
        wheels = {}
    else:
        collider = {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "direction": 2, "center": [0, 0.7, 0]}
        wheel = [{"type": "MeshRenderer", "mesh": "BikeWheel", "material": "BikeTyre"}]
        kids = [obj("FrontWheel", [0, 0.33, 0.72], [0, 0, 90], None, wheel, children=[wheel_rim()], oid=vid + "Front"),
                obj("RearWheel", [0, 0.33, -0.7], [0, 0, 90], None, wheel, children=[wheel_rim()], oid=vid + "Rear"),
                rider_object("TrafficScooter", vid)] + body_behaviour_parts(vid, "rules")
        body = obj("Body", comps=[{"type": "MeshRenderer", "model": "TrafficScooter"}], children=kids, oid=vid + "Body")
        wheels = {"frontWheel": "#" + vid + "Front", "rearWheel": "#" + vid + "Rear", "wheelRadius": 0.33, "wheelsFollowSuspension": True}
    tyre_parts, tyre_refs = tyres(vid, 2.6, 0.34) if kind == "car" else tyres(vid)
    return obj(name, [at[0], 0, at[1]], [0, yaw, 0], None, [
        {"type": "Rigidbody", "mass": h.pop("mass"), "angularDrag": 0.05},
        collider,
        {"type": "BikeController", "body": "#" + vid, "leanBody": "#" + vid + "Body", **wheels, **tyre_refs, **h},
        {"type": "WaypointDriver", "route": route, "currentWaypoint": path, "topSpeedShare": 0.8, "lineAccuracy": 1,
         "passWidth": 2.5, "followGap": 4, "followTime": 0.9, "queueTime": 40, "cornerGrip": 4, "plannedBraking": 5},
    ] + body_behaviour_components(player=False), tyre_parts + [body, contact_shadow(2.3, 4.9) if kind == "car" else contact_shadow(0.95, 2.3)],
        oid=vid)


# Traffic is heard only close by: a street of engines would drown the player's own.
TRAFFIC_ENGINE_RANGE = 40


def make_traffic():
    routes, vehicles, k = [], [], 0
    for n, (rect_, riders) in enumerate(TRAFFIC_LOOPS):
        corners = loop_corners(*rect_)
        pts = loop_points(corners)
        rname = f"Loop{n}"
        routes.append(obj(rname, comps=[{"type": "WaypointRoute", "waypoints": [f"/Traffic/Routes/{rname}/W{i}" for i in range(len(pts))]}],
                          children=[obj(f"W{i}", [x, 0, z]) for i, (x, z) in enumerate(pts)]))
        for kind, target, back in riders:
            (ax, az), (bx, bz) = corners[target - 1], corners[target]
            length = math.hypot(bx - ax, bz - az)
            t = max(0.0, 1 - back / length)
            at = (ax + (bx - ax) * t, az + (bz - az) * t)
            yaw = math.degrees(math.atan2(bx - ax, bz - az))
            name = f"{'Car' if kind == 'car' else 'Scooter'}{k}"
            # Heading for the leg's middle while short of it, else for the corner.
            ahead = (2 * target - 1) % len(pts) if back > length / 2 else 2 * target
            vehicle = traffic_vehicle(name, kind, k, ahead, f"/Traffic/Routes/{rname}", (r1(at[0]), r1(at[1])), r1(yaw))
            if kind != "car":  # a car's wheels are part of its body model, and it does not fall over
                fx.fit_crash(fx.fit_wheel_effects(vehicle))
            vehicles.append(fx.fit_car_audio(vehicle, TRAFFIC_ENGINE_RANGE))
            k += 1
    # Stop lines where the signals stand: each approach's lane, 7.2 m before the junction's centre.
    lines = []
    for jx, jz in SIGNALS:
        for ap, (x, z) in (("North", (jx + 3, jz - 7.2)), ("South", (jx - 3, jz + 7.2)),
                           ("East", (jx - 7.2, jz - 3)), ("West", (jx + 7.2, jz + 3))):
            lines.append(obj(head_name(jx, jz, ap), [x, 0, z], comps=[
                {"type": "TrafficStopLine", "light": signal_path(jx, jz, ap, "").rstrip("/")}]))
    return obj("Traffic", comps=[{"type": "AmbientTraffic", "vehicles": "/Traffic/Vehicles",
                                  "stopLines": [f"/Traffic/StopLines/{l['name']}" for l in lines]}],
               children=[obj("Routes", children=routes), obj("StopLines", children=lines),
                         obj("Vehicles", active=False, children=vehicles)])


# ---- the interface -------------------------------------------------------------------------

# Button faces are opaque so the pictograms read over sky, road or grass alike (and a software
# rasteriser fills opaque colour fastest).
DARK = "#1F2937"
THROTTLE_FACE, BRAKE_FACE = "#15803D", "#B91C1C"
LIT = "#FFB020"


def icon(sprite, size, name="Icon", color="#FFFFFF", active=None, pos=(0, 0)):
    """A pictogram centred on its parent; it lets touches through to the button under it."""
    return obj(name, active=active, comps=[rect([0.5, 0.5], [0.5, 0.5], pos, size),
                                           {"type": "Image", "sprite": sprite, "color": color, "raycastTarget": False}])


def key_twin(key, on_down, on_up):
    """A second key on the same pedal (WASD beside the arrows)."""
    return obj(f"Key_{key}", comps=[{"type": "Rect", "size": [0, 0]}, {"type": "Button", "key": key, "onDown": on_down, "onUp": on_up}])


def camera_view_button():
    """Beside the reset button: switches the follow camera between its near and its far view."""
    return button("CameraView", "VIEW", rect([1, 0], [1, 0], [-208, 24], [80, 64]), DARK, key="c",
                  on_click=[call("/Main Camera", "Cam", "ChangeCamera")], size=22)


def speedometer(base="/Canvas/GamePlayUI"):
    """The dial at the bottom centre, between the thumbs: needle and whole km/h, turned by the bike kit."""
    d = 176
    return obj("Speedo", comps=[
        rect([0.5, 1], [0.5, 1], [0, -14], [d, d]),
        {"type": "Image", "sprite": "IconSpeedoDial", "raycastTarget": False},
        {"type": "Speedometer", "bikeTag": "Player", "needle": f"{base}/Speedo/Needle",
         "readout": f"{base}/Speedo/Speed", "fullScale": 160, "zeroAngle": 120, "fullAngle": -120}],
        # The needle under the figures, so the reading stays legible as it sweeps past.
        children=[
            obj("Needle", comps=[rect([0.5, 0.5], [0.5, 0.5], [0, 0], [d, d]),
                                 {"type": "Image", "sprite": "IconSpeedoNeedle", "raycastTarget": False}]),
            obj("Speed", comps=[rect([0.5, 0.5], [0.5, 0.5], [0, 38], [120, 40]), text("0", 34)]),
            obj("Unit", comps=[rect([0.5, 0.5], [0.5, 0.5], [0, 70], [80, 20]), text("km/h", 15, "#94A3B8")])])


# Where the pedals sit; the tutorial's buttons lie over them at the same places.
PEDAL_RECTS = {
    "Left": ([0, 1], [36, -36], [130, 130]),
    "Right": ([0, 1], [182, -36], [130, 130]),
    "Throttle": ([1, 1], [-36, -36], [140, 160]),
    "Brake": ([1, 1], [-192, -36], [140, 130]),
}


def pedal_rect(name):
    corner, position, size = PEDAL_RECTS[name]
    return rect(corner, corner, position, size)


def tutorial_overlay(pedal, pedals):
    """The tutorial of the first stunt ride: a button of its own over each of the brake, the
    throttle and the steering, taught in that order, each with its hint as first child. The
    pedals underneath are never locked; when the last button is taught the tutorial goes and
    every pedal is back. Its closing note is the tutorial's mask panel."""
    base = "/Canvas/GamePlayUI/Tutorial/"

    def hint(caption, side, lift):
        # Beside the button towards the screen's middle and `lift` above its top: clear of the
        # other controls (the indicators, horn and hand brake stand over the pedals) and of the
        # speedometer between the thumbs; touches go through it to whatever is under it.
        r = rect([0, 0], [1, 1], [-8, -lift], [200, 56]) if side < 0 else rect([1, 0], [0, 1], [8, -lift], [200, 56])
        return obj("Hint", comps=[r, {"type": "Image", "color": "#F2C230EE", "raycastTarget": False}],
                   children=[label("Label", caption, 22, "#1C1C1E")])

    def lesson(name, pedal_name, face, sprite, size, key, down, up, handler, caption, side, lift, first=False):
        b = button(name, None, pedal_rect(pedal_name), face, key=key, on_down=down, on_up=up,
                   on_click=[call("#tutorial", "Tutorial", handler)], active=first,
                   children=[hint(caption, side, lift), icon(sprite, size)])
        # One lesson at a time: the layout check shows each alone.
        b["tag"] = "Page"
        return b

    # Each of the tutorial's buttons works its pedal too, so the bike answers while it is taught.
    lessons = [
        lesson("Brake", "Brake", BRAKE_FACE, "IconBrake", [84, 84], "down", [pedal("BrakeDown"), pedals("BrakeClick")],
               [pedal("BrakeUp"), pedals("BrakeReleased")], "BrakeBtnPressed", "TAP TO BRAKE", -1, 40, first=True),
        lesson("Race", "Throttle", THROTTLE_FACE, "IconThrottle", [96, 96], "up", [pedal("ThrottleDown"), pedals("RaceClicked")],
               [pedal("ThrottleUp"), pedals("RaceReleased")], "RaceBtnPressed", "TAP TO RIDE", -1, 68),
        lesson("Right", "Right", DARK, "IconSteerRight", [84, 84], "right", [pedal("RightDown")], [pedal("RightUp")],
               "RightBtnPressed", "TAP TO STEER RIGHT", 1, 40),
        lesson("Left", "Left", DARK, "IconSteerLeft", [84, 84], "left", [pedal("LeftDown")], [pedal("LeftUp")],
               "LeftPressed", "TAP TO STEER LEFT", 1, 96),
    ]
    tutorial = obj("Tutorial", oid="tutorial", active=False, children=lessons, comps=[FILL, {
        "type": "Tutorial", "race": base + "Race", "brake": base + "Brake", "right": base + "Right",
        "left": base + "Left", "mskPanel": "#tutorialDone"}])
    done = button("TutorialDone", "ALL SET! EVERY CONTROL IS YOURS NOW", rect([0.5, 0], [0.5, 0], [0, 100], [600, 64]),
                  "#1E7A3AEE", on_click=[hide("#tutorialDone")], size=26, active=False, oid="tutorialDone")
    return [tutorial, done]


def make_canvas():
    pedal = lambda op: call("#canvas", "BikePedals", op)  # noqa: E731
    pedals = lambda op: call("#gm", "HandleCurrentRigidBody", op)  # noqa: E731
    # ---- riding controls: steering and its row in the bottom-left corner, the pedals and theirs
    # in the bottom-right, where the thumbs rest at every screen shape; the dial between them ----
    hud = []
    hud.append(button("Left", None, pedal_rect("Left"), DARK, key="left", on_down=[pedal("LeftDown")], on_up=[pedal("LeftUp")],
                      children=[icon("IconSteerLeft", [84, 84]), key_twin("a", [pedal("LeftDown")], [pedal("LeftUp")])]))
    hud.append(button("Right", None, pedal_rect("Right"), DARK, key="right", on_down=[pedal("RightDown")], on_up=[pedal("RightUp")],
                      children=[icon("IconSteerRight", [84, 84]), key_twin("d", [pedal("RightDown")], [pedal("RightUp")])]))
    # The pointer sits on the throttle's own face, under its arrows: beside it, the tutorial's
    # buttons and their hints take the brake's place.
    pointer = obj("TutorialPointer", active=False, comps=[rect([0.5, 1], [0.5, 1], [0, -6], [128, 26]),
                                                          {"type": "Image", "color": "#F2C230EE", "raycastTarget": False}],
                  children=[label("Label", "HOLD TO RIDE", 16, "#1C1C1E")])
    # Riding on after the tutorial puts its closing note away.
    throttle_down = [pedal("ThrottleDown"), pedals("RaceClicked"), hide("#tutorialDone")]
    throttle_up = [pedal("ThrottleUp"), pedals("RaceReleased")]
    # The tutorial pointer must be the throttle's first child.
    hud.append(button("Throttle", None, pedal_rect("Throttle"), THROTTLE_FACE, key="up",
                      on_down=throttle_down, on_up=throttle_up,
                      children=[pointer, icon("IconThrottle", [96, 96]), key_twin("w", throttle_down, throttle_up)]))
    brake_down = [pedal("BrakeDown"), pedals("BrakeClick")]
    brake_up = [pedal("BrakeUp"), pedals("BrakeReleased")]
    hud.append(button("Brake", None, pedal_rect("Brake"), BRAKE_FACE, key="down",
                      on_down=brake_down, on_up=brake_up,
                      children=[icon("IconBrake", [84, 84]), key_twin("s", brake_down, brake_up)]))
    hud.append(button("HandBrake", None, rect([1, 1], [1, 1], [-192, -182], [140, 76]), DARK, key="space",
                      on_down=[pedal("HandBrakeDown")], on_up=[pedal("HandBrakeUp")], children=[icon("IconHandBrake", [64, 64])]))
    # An indicator's arrow turns amber while it blinks: "Lit" is its amber copy laid over it.
    hud.append(button("IndicatorLeft", None, rect([0, 1], [0, 1], [36, -182], [130, 76]), DARK, key="q",
                      on_click=[gm("EnableLeftBlinker")],
                      children=[icon("IconIndicatorLeft", [64, 64]), icon("IconIndicatorLeft", [64, 64], "Lit", LIT, False)]))
    hud.append(button("Horn", None, rect([0, 1], [0, 1], [182, -182], [130, 76]), DARK, key="h",
                      on_down=[gm("Hornn")], on_up=[gm("HornnStop")], children=[icon("IconHorn", [62, 62])]))
    hud.append(button("IndicatorRight", None, rect([1, 1], [1, 1], [-36, -212], [140, 76]), DARK, key="e",
                      on_click=[gm("EnableRightBlinker")],
                      children=[icon("IconIndicatorRight", [64, 64]), icon("IconIndicatorRight", [64, 64], "Lit", LIT, False)]))
    hud.append(button("Pause", None, rect([1, 0], [1, 0], [-24, 24], [80, 64]), DARK, key="escape",
                      on_click=[gm("PauseButton")], children=[icon("IconPause", [46, 46])]))
    hud.append(button("ResetBike", None, rect([1, 0], [1, 0], [-116, 24], [80, 64]), DARK, key="r",
                      on_click=[gm("ReSpawnAtCheckPoint"), hide("#hud"), show("#objective")], children=[icon("IconReset", [50, 50])]))
    hud.append(camera_view_button())
    # A light run on a rules level: a few seconds' notice over the ride, which goes on.
    hud.append(obj("RedLight", oid="redLight", active=False, comps=[rect([0.5, 0], [0.5, 0], [0, 150], [560, 56]), {"type": "Image", "color": "#B91C1CE6"}],
                   children=[label("Text", "RED LIGHT RUN: top stars lost", 28)]))
    hud.append(speedometer())
    # A speed check's target, over the speedometer, from the start to the trap.
    hud.append(obj("SpeedTarget", oid="speedTarget", active=False,
                   comps=[rect([0.5, 1], [0.5, 1], [0, -196], [220, 40]), {"type": "Image", "color": "#0B1220C8", "raycastTarget": False}],
                   children=[label("Caption", "TARGET", 16, "#94A3B8", "middleLeft", rect([0, 0], [0, 0], [12, 0], [80, 40])),
                             obj("Speed", oid="speedTargetText", comps=[rect([1, 0], [1, 0], [-12, 0], [120, 40]),
                                                                        text("", 24, "#F2C230", "middleRight")])]))
    hud += tutorial_overlay(pedal, pedals)
    # ---- minimap: the kit paints the surfaces drawn in these materials, and marks the objects
    # these rules find; it follows the ridden bike (the active "Player") in every mode ----
    minimap = obj("Minimap", oid="minimap", comps=[rect([0, 0], [0, 0], [24, 24], [220, 220]), {
        "type": "Minimap", "targetTag": "Player", "metresAcross": 240, "round": True, "texelsPerMetre": 1.5,
        "groundColor": "#141A22EB", "frameColor": "#E8ECF2", "arrowColor": "#F43F3A", "arrowSize": 30,
        "layers": [{"material": "GameplayPavement", "color": "#3A434F"},
                   {"material": "GameplayRoad", "color": "#DCE1E7"},
                   {"material": "GameplayPlatform", "color": "#B8A898"},
                   {"material": "SandboxRamp", "color": "#F2C230"}],
        "markerRules": [
            {"tag": "CheckPoint", "shape": "dot", "color": "#22D3EE", "size": 16},
            {"tag": "Finish", "shape": "flag", "color": "#FFFFFF", "size": 18},
            # a street not to be entered is a warning, not a goal
            {"tag": "objective", "name": "NoEntry", "shape": "diamond", "color": "#E11D2E", "size": 14},
            {"tag": "objective", "shape": "diamond", "color": "#F2C230", "size": 16},
            {"component": "ModeSelection", "shape": "ring", "color": "#F43F5E", "size": 22}]}])
    hud.insert(0, minimap)
    hud_obj = obj("GamePlayUI", oid="hud", active=False, comps=[FILL], children=hud)

    def row(y, buttons, w=170, h=64):
        n = len(buttons)
        gap = 16
        total = n * w + (n - 1) * gap
        out = []
        for k, (name, cap, color, binds) in enumerate(buttons):
            x = -total / 2 + k * (w + gap) + w / 2
            # Escape paused the ride (the pause button goes with the controls), so it resumes it too;
            # the keyboard focus starts on the last, green button: the one that carries on.
            out.append(button(name, cap, rect([0.5, 1], [0.5, 1], [x, y], [w, h]), color, on_click=binds, size=24,
                              key="escape" if name == "Resume" else None, first=k == n - 1))
        return out

    GREEN, BLUE, GREY, GOLD, RED = "#1E7A3A", "#1D4ED8", "#4B5563", "#B7791F", "#B91C1C"
    objective = panel("Objective", "objective", [720, 420], "OBJECTIVE", "#1D4ED8", [
        # Stunt levels hide the level's own picture, so the frame under it shows the stunt picture.
        obj("IconFrame", comps=[rect([0, 0], [0, 0], [32, 96], [200, 200]), {"type": "Image", "sprite": "GameplayIconStunt"}],
            # a little larger than the frame, so no sliver of the frame shows round its edge
            children=[obj("Icon", oid="levelIcon", comps=[dict(FILL, size=[4, 4]), {"type": "Image", "color": "#FFFFFF"}])]),
        obj("ObjectiveText", oid="objectiveText", comps=[rect([0, 0], [0, 0], [256, 96], [432, 200]),
                                                         text("", 28, "#FFFFFF", "middleLeft")]),
        button("Helmet", "WEAR HELMET & RIDE", rect([0.5, 1], [0.5, 1], [0, -28], [420, 76]), GREEN, key="return",
               on_click=[gm("WearHelmet"), hide("#objective"), call("#minimap", "Minimap", "show")], size=30, oid="helmet"),
    ], active=False)
    complete = panel("LevelComplete", "complete", [720, 440], "LEVEL COMPLETE!", "#1E7A3A", [
        label("LevelCaption", "LEVEL", 30, "#C8CDD6", "middleRight", rect([0.5, 0], [1, 0.5], [-12, 110], [260, 56])),
        obj("LevelNumber", oid="levelNumber", comps=[rect([0.5, 0], [0, 0.5], [12, 110], [200, 56]), text("00", 44, "#F2C230", "middleLeft", True)]),
        label("CoinsCaption", "COINS EARNED", 30, "#C8CDD6", "middleRight", rect([0.5, 0], [1, 0.5], [-12, 180], [300, 56])),
        # Counts up to the coins the level paid, and on again when they are doubled.
        obj("EarnedCoins", oid="earned", comps=[rect([0.5, 0], [0, 0.5], [12, 180], [200, 56]), text("0", 44, "#F2C230", "middleLeft"),
                                                 {"type": "CountUp", "seconds": 0.8}]),
        # The stars this ride earned, and beside them the time against the par and what cost one.
        obj("Stars", oid="levelStars", comps=[rect([0.5, 0], [1, 0.5], [-12, 234], [220, 44]), text("", 40, "#F2C230", "middleRight")]),
        obj("StarNote", oid="starNote", comps=[rect([0.5, 0], [0, 0.5], [12, 234], [330, 44]), text("", 22, "#C8CDD6", "middleLeft")]),
        button("DoubleCoins", "DOUBLE COINS (AD)", rect([0.5, 1], [0.5, 1], [0, -118], [360, 60]), GOLD,
               on_click=[gm("CoinsDoubleLevelComplete")], size=24, oid="coinButton"),
    ] + row(-32, [("Restart", "RESTART", GREY, [gm("ReStartButtonClick")]),
                  ("MainMenu", "MAIN MENU", GREY, [gm("Main_Menu")]),
                  ("Next", "NEXT", GREEN, [gm("Next")])]))
    failed = panel("LevelFailed", "failed", [720, 360], "LEVEL FAILED", "#B91C1C", [
        label("Message", "", 34, "#FFFFFF", "middleCenter", rect([0.5, 0], [0.5, 0], [0, 96], [640, 60]), oid="failHeadline"),
        label("Reason", "", 26, "#FCA5A5", "middleCenter", rect([0.5, 0], [0.5, 0], [0, 150], [640, 44]), oid="failReason"),
    ] + row(-40, [("Restart", "RESTART", GREY, [gm("ReStartButtonClick")]),
                  ("MainMenu", "MAIN MENU", GREY, [gm("Main_Menu")]),
                  # back on the course, frozen: the objective panel's helmet button rides on
                  ("Respawn", "RESPAWN", GREEN, [hide("#failed"), gm("OpenModeElements"), gm("ReSpawnAtCheckPoint")])]))
    rules = panel("RulesNotFollowed", "rules", [720, 360], "RULE BROKEN!", "#C2410C", [
        label("Message", "You did not follow the traffic rule.", 28, "#FFFFFF", "middleCenter", rect([0.5, 0], [0.5, 0], [0, 100], [640, 60])),
        label("Reason", "", 26, "#FDBA74", "middleCenter", rect([0.5, 0], [0.5, 0], [0, 150], [640, 44]), oid="ruleReason"),
    ] + row(-40, [("Restart", "RESTART", GREY, [gm("ReStartButtonClick")]),
                  ("MainMenu", "MAIN MENU", GREY, [gm("Main_Menu")]),
                  # the broken rule left the bike braked: back to the start, then on through the helmet
                  ("CarryOn", "CARRY ON", GREEN, [hide("#rules"), gm("SetBikePosition"), gm("ReSpawnAtCheckPoint"), hide("#hud"), show("#objective")])]))
    pause = panel("Pause", "pause", [640, 440], "PAUSED", "#4B5563", [
        label("SoundCaption", "SOUND", 28, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [48, 96], [160, 48])),
        obj("SoundSlider", oid="soundSlider", comps=[rect([0, 0], [0, 0], [210, 96], [380, 48]), {"type": "Image", "color": "#3B82F6"},
                                                     {"type": "Slider", "value": 1, "onValueChanged": [gm("SetSound")]}]),
        label("MusicCaption", "MUSIC", 28, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [48, 176], [160, 48])),
        obj("MusicSlider", oid="musicSlider", comps=[rect([0, 0], [0, 0], [210, 176], [380, 48]), {"type": "Image", "color": "#3B82F6"},
                                                     {"type": "Slider", "value": 1, "onValueChanged": [gm("SetMusic")]}]),
    ] + row(-40, [("Restart", "RESTART", GREY, [gm("ReStartButtonClick")]),
                  ("MainMenu", "MAIN MENU", GREY, [gm("Main_Menu")]),
                  ("Resume", "RESUME", GREEN, [gm("ReumeButton")])]))
    double = panel("DoubleCoins", "double", [560, 300], "COINS DOUBLED!", "#B7791F", [
        label("Message", "Thanks for watching: your reward is doubled.", 24, "#FFFFFF", "middleCenter", rect([0.5, 0], [0.5, 0], [0, 100], [520, 60])),
        button("Ok", "OK", rect([0.5, 1], [0.5, 1], [0, -32], [200, 64]), GREEN, on_click=[gm("Ok_DoubleCoins")], size=28),
    ])
    # The offer panel is the mode's picture itself (the zone puts the picture on the panel's own
    # image); its name, progress and buttons hang beside it.
    modes = obj("ModeSelection", oid="modeSelection", active=False,
                comps=[rect([0.5, 1], [0.5, 1], [-190, -330], [160, 160]), {"type": "Image", "sprite": "GameplayIconCheckPoint"}],
                children=[obj("Info", comps=[rect([1, 0], [0, 0], [8, 0], [380, 160]), {"type": "Image", "color": "#141A26E6"}], children=[
                    obj("ModeName", oid="modeName", comps=[rect([0, 0], [0, 0], [16, 8], [350, 44]), text("", 30, "#FFFFFF", "middleLeft")]),
                    # The saved progress of the mode, which the offer shows as a bare figure: captioned.
                    label("LevelCaption", "LEVELS DONE", 18, "#94A3B8", "middleLeft", rect([0, 0], [0, 0], [16, 52], [130, 36])),
                    obj("ModeLevel", oid="modeLevel", comps=[rect([0, 0], [0, 0], [150, 52], [214, 36]), text("", 26, "#F2C230", "middleLeft")]),
                    # Return takes the offer while riding (the objective panel, Return's other owner, covers it)
                    button("Play", "PLAY", rect([1, 1], [1, 1], [-12, -12], [170, 56]), GREEN, on_click=[gm("OpenModesInEnv")],
                           key="return", first=True),
                    button("Close", "NOT NOW", rect([0, 1], [0, 1], [12, -12], [170, 56]), GREY, on_click=[hide("#modeSelection")])])])
    # The free-bike countdown: a small tag under the top-right buttons, clear of the thumbs, and
    # under every panel (their backdrops dim it like the rest of the ride).
    newbike = obj("NewBikeTimer", oid="newBikeTimer", active=False,
                  comps=[rect([1, 0], [1, 0], [-24, 100], [220, 44]), {"type": "Image", "color": "#0B1220B8"}],
                  children=[label("Caption", "FREE BIKE IN", 16, "#C8CDD6", "middleLeft", rect([0, 0], [0, 0], [12, 0], [120, 0], [0, 1])),
                            obj("TimmerButton", oid="timmerButton", comps=[rect([1, 0.5], [1, 0.5], [0, 0], [84, 44]), {"type": "Image", "color": "#B7791F"}, {"type": "Button"}],
                                children=[obj("Time", oid="timeManager", active=False, comps=[FILL, text("20:00", 20), {"type": "TimManager", "text": "#timeManager", "RemainingTime": NEW_BIKE_SECONDS}])]),
                            # Under the tag once the countdown is over.
                            button("UnlockBike", "NEW BIKE!", rect([1, 1], [1, 0], [0, 6], [150, 44]), GREEN,
                                   on_click=[hide("#newBikeTimer")], size=18, active=False, oid="unlockBike")])
    return obj("Canvas", oid="canvas", comps=[{"type": "Canvas"}, {"type": "BikePedals", "bikeTag": "Player"}],
               children=[hud_obj, newbike, modes, objective, complete, failed, rules, pause, double])


# ---- the controller ------------------------------------------------------------------------


def make_scene():
    modes = [("Traffic Rules", rules_levels()), ("Stunts", stunt_levels()), ("Free Ride", free_levels()),
             ("Checkpoint Race", checkpoint_levels()), ("Speed Check", speed_levels())]
    levels_root = obj("Levels", children=[obj(f"Mode{m}", children=[l.build() for l in ls]) for m, (_, ls) in enumerate(modes)])
    mode_info = [{"modeName": name, "modeIndex": str(m), "levels": [l.path for l in ls]} for m, (name, ls) in enumerate(modes)]
    spawns = []
    for k, (p, yaw) in enumerate([(lane(street_x=0, along=-120), NORTH), (lane(street_x=-80, along=40), NORTH),
                                  (lane(street_z=80, along=-120, heading=EAST), EAST), (lane(street_z=-80, along=120, heading=WEST), WEST),
                                  (lane(street_x=160, along=100, heading=SOUTH), SOUTH), (lane(street_z=0, along=120, heading=WEST), WEST)]):
        spawns.append(marker(f"Spawn{k}", p, yaw))
    # Mode zones of the free ride: a trigger across the street with a floating marker, a glowing
    # pad and sparkles for the close-by look, and a label with the progress and the distance.
    def mode_zone(name, p, heading, mode, material):
        path = f"/ModeZones/{'CheckPointZones' if mode == 3 else 'SpeedCheckZones'}/{name}"
        label_canvas = obj("Label", [0, 8.4, 0], comps=[
            {"type": "Canvas", "worldSpace": True, "worldScale": 0.03, "faceCamera": True},
            rect([0.5, 0.5], [0.5, 0.5], [0, 0], [360, 150])], children=[
            obj("Progress", comps=[rect([0, 0], [0, 0], [0, 0], [360, 80]),
                                   text("", 64, "#FFFFFF")]),
            obj("Distance", comps=[rect([0, 0], [0, 0], [0, 84], [360, 60]), text("", 40, "#F2C230")])])
        kids = [
            obj("Marker", children=[decal("Pillar", [0, 3.2, 0], [1.2, 4.4, 1.2], material + "Glow"),
                                    bobbing(decal("Cap", [0, 5.8, 0], [2.2, 0.5, 2.2], material))]),
            obj("Reached", active=False, children=[decal("Pad", [0, 0.03, 0], [STREET, 0.01, 8], material + "Glow")]),
            obj("Sparkles", [0, 0.5, 0], active=False, comps=[{
                "type": "ParticleSystem", "rate": 30, "lifetime": 1.2, "speed": 3, "spread": 25, "size": 0.3,
                "endSize": 0.05, "startColor": "#FFFFFFFF", "endColor": "#FFFFFF00", "gravity": -0.5}]),
            label_canvas,
        ]
        return trigger(name, None, [p[0], 0, p[1]], heading, [STREET, 4, 8], comps=[{
            "type": "ModeSelection", "levelText": path + "/Label/Progress", "mode": mode,
            "icon": path + "/Marker", "complete_img": path + "/Reached", "particle": path + "/Sparkles",
            "dist_Text": path + "/Label/Distance"}], children=kids)

    check_zones = obj("CheckPointZones", children=[
        mode_zone("Zone0", lane(street_x=-160, along=40), NORTH, 3, "GameplayCheckPoint"),
        mode_zone("Zone1", lane(street_z=160, along=40, heading=EAST), EAST, 3, "GameplayCheckPoint")])
    speed_zones = obj("SpeedCheckZones", children=[
        mode_zone("Zone0", lane(street_x=160, along=-40), NORTH, 4, "GameplayModeZone"),
        mode_zone("Zone1", lane(street_z=-160, along=-40, heading=EAST), EAST, 4, "GameplayModeZone")])
    bikes = make_bikes()
    manager = {
        "type": "GameManger", "minimap": "#minimap", "timeScript": "#time", "timeBar": "/TimerCanvas/TimeBar",
        "char_script": "/Rider", "carSelection": [f"#bike{i:02d}" for i in range(15)], "modeInfo": mode_info,
        "randomSpawnPos": [f"/SpawnPoints/Spawn{k}" for k in range(len(spawns))], "levelReward": REWARDS,
        "earnedCoinsTxt": "#earned", "gamePlayUI": "#hud", "race": "/Canvas/GamePlayUI/Throttle",
        "brake": "/Canvas/GamePlayUI/Brake", "left": "/Canvas/GamePlayUI/Left", "right": "/Canvas/GamePlayUI/Right",
        "handBreak": "/Canvas/GamePlayUI/HandBrake", "blinkerL": "/Canvas/GamePlayUI/IndicatorLeft/Lit",
        "blinkerR": "/Canvas/GamePlayUI/IndicatorRight/Lit", "resetBikeButton": "/Canvas/GamePlayUI/ResetBike",
        "levelComplete": "#complete", "levelFailPanel": "#failed", "rulesNotFollowedPanel": "#rules",
        "levelObjectiveText": "#objectiveText", "level_icon": "#levelIcon", "levelObjective": "#objective",
        "wearHelmet": "#helmet", "soundControl": "#soundSlider", "soundMusic": "#musicSlider",
        "modeSelection": "#modeSelection", "pause": "#pause", "checkpointLvlsContainer": "/ModeZones/CheckPointZones",
        "speedCheckContainer": "/ModeZones/SpeedCheckZones", "checkModeSprite": "GameplayIconCheckPoint",
        "speedCheckSprite": "GameplayIconSpeed", "modeNameText": "#modeName", "modeLevel": "#modeLevel",
        "levelCompleted": "#levelNumber", "coinButton": "#coinButton", "double_Coins_Panel": "#double",
        "Sound": "#soundSlider", "Music": "#musicSlider", "HornClip": "Horn",
        "TimmerForNewBike": "#newBikeTimer", "TimeManager": "#timeManager", "TimmerButton": "#timmerButton",
        "UnlockBikeButton": "#unlockBike", "rulesNotFollowedReason": "#ruleReason", "levelFailReason": "#failReason",
        "levelFailHeadline": "#failHeadline", "speedTarget": "#speedTarget", "speedTargetText": "#speedTargetText",
        "tutorial": "#tutorial", "levelStars": "#levelStars", "starNote": "#starNote", "redLightWarning": "#redLight",
        "starBonus": STAR_BONUS, "freeRideIcon": "GameplayIconFree",
        "freeRideObjective": "Free ride: the open city is yours. Ride into a glowing zone for a checkpoint race or a speed check.",
    }
    sound = obj("SoundManager", comps=[{"type": "SoundManager", "bg": "/SoundManager/Music", "effects": "/SoundManager/Effects",
                                        "mainMenu": "MenuMusic", "gamePlay": "RideMusic", "levelComplete": "LevelComplete",
                                        "levelFail": "LevelFail", "buttonClick": "ButtonClick", "purchased": "Purchased",
                                        "letsGo": "LetsGo", "checkPoint": "CheckPoint", "coin": "Coin", "parked": "Parked",
                                        "noMoney": "NoMoney", "carChange": "CarChange", "Horn": "Horn"}],
                children=[obj("Music", comps=[{"type": "AudioSource", "clip": "RideMusic", "loop": True, "playOnAwake": True, "volume": 1, "spatialBlend": 0}]),
                          obj("Effects", comps=[{"type": "AudioSource", "clip": "ButtonClick", "volume": 1, "spatialBlend": 0}])])
    rider = obj("Rider", comps=[{"type": "CharTextures", "jacketMat": "GameplayRiderJacket", "pantMat": "GameplayRiderPants",
                                 "kneepadMat": "GameplayRiderKneepad",
                                 "jackets": [f"GameplayJacket{i}" for i in range(len(RIDERS))],
                                 "pants": [f"GameplayPants{i}" for i in range(len(RIDERS))],
                                 "kneepads": [f"GameplayKneepad{i}" for i in range(len(RIDERS))]}])
    objects = [
        obj("Sun", rot=[50, -35, 0], comps=[{"type": "Light", "color": "#FFF4E0", "intensity": 1.0}]),
        make_city(), make_signals(), levels_root, obj("SpawnPoints", children=spawns),
        obj("ModeZones", children=[check_zones, speed_zones]), bikes, make_traffic(), rider, sound,
        obj("Main Camera", tag="MainCamera", pos=[3, 2.4, -156], comps=[
            {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 700, "clearColor": "#BFE3F2",
             "skyColor": "#3E7FC8"},
            {"type": "AudioListener"},
            {"type": "BikeCamera", "targetTag": "Player", "distance": 5.6, "height": 2.5, "lookHeight": 1.0, "lookAhead": 6,
             "fovWidening": 14},
            # Drives the camera in place of the kit's (which keeps the hand brake), following the
            # bike that one would.
            {"type": "Cam"}]),
        make_canvas(),
        device_object(),
        # Last, so every panel and bike it points at already exists when it wakes.
        obj("GameManager", oid="gm", comps=[manager, {"type": "HandleCurrentRigidBody"},
                                             {"type": "AudioSource", "clip": "Horn", "volume": 1, "spatialBlend": 0}]),
        # The checkpoint clock wakes after the controller has chosen the level whose limit it
        # loads, and on a canvas of its own so that the pause, which hides the riding controls,
        # holds the clock instead of resetting it.
        # The checkpoint clock: a panel at the top centre, under the outcome panels and their
        # dimming like the rest of the ride. The clock shows it in checkpoint levels only.
        obj("TimerCanvas", comps=[{"type": "Canvas", "sortOrder": -1}], children=[
            obj("TimeBar", comps=[rect([0.5, 0], [0.5, 0], [0, 12], [264, 76])], children=[
                obj("Panel", oid="timePanel", active=False, comps=[FILL, {"type": "Image", "color": "#0B1220C8", "raycastTarget": False}],
                    children=[label("TimeCaption", "TIME LEFT", 14, "#94A3B8", "topLeft", rect([0, 0], [0, 0], [14, 6], [130, 20])),
                              label("CheckpointCaption", "CHECKPOINTS", 14, "#94A3B8", "topRight", rect([1, 0], [1, 0], [-14, 6], [110, 20])),
                              obj("Checkpoints", oid="timeCheckpoints", comps=[rect([1, 0], [1, 0], [-14, 26], [100, 44]),
                                                                               text("0/0", 32, "#FFFFFF", "middleRight")])]),
                obj("Time", oid="time", comps=[rect([0, 0], [0, 0], [14, 26], [130, 44]), text("", 32, "#FFFFFF", "middleLeft"),
                                               {"type": "Timer", "timerText": "#time", "checkpointsText": "#timeCheckpoints",
                                                "panel": "#timePanel", "warningColor": "#EF4444"}])])]),
        commercial_break(),
        safety_net(),
    ]
    return {"objects": objects, "templates": fx.templates()}


def safety_net():
    """Sets a lost bike back on the streets, and a crashed one on a street or its level's checkpoint."""
    return obj("SafetyNet", comps=[{"type": "SafetyNet", "roads": "/City/Streets", "areaHalfSize": BOUNDARY + 2}])


def commercial_break():
    """The commercial break: every two minutes of play a card thanks the rider with 200 coins for
    four seconds, under the checkpoint clock. It lets touches through, so the ride goes on beneath
    it, and lies under the outcome panels and their dimming like the rest of the ride."""
    card = obj("CommercialBreakPanel", oid="commercialBreak", active=False,
               comps=[rect([0.5, 0], [0.5, 0], [0, 100], [380, 128]), {"type": "Image", "color": "#111827E6", "raycastTarget": False}],
               children=[label("Title", "COMMERCIAL BREAK", 30, "#F2C230", r=rect([0, 0], [0, 0], [0, 6], [0, 46], [1, 0])),
                         label("Coins", "+200 coins for riding with us", 22, "#FFFFFF", r=rect([0, 0], [0, 0], [0, 52], [0, 36], [1, 0])),
                         label("Sponsor", "brought to you by the Moto City bike shop", 16, "#9CA3AF",
                               r=rect([0, 0], [0, 0], [0, 92], [0, 28], [1, 0]))])
    return obj("CommercialBreak", comps=[{"type": "Canvas", "sortOrder": -1},
                                         {"type": "CommercialAd", "commercialBreakPanel": "#commercialBreak", "gameManager": "#gm",
                                          "adsDelay": 120}], children=[card])


# ---- writing -------------------------------------------------------------------------------


def write_scene(scene, path):
    write_scene_file(scene, path, "// The riding scene, written by content/generator/make_gameplay.py: edit the generator, not this file.")


def main():
    for name, assets in make_assets().items():
        write_assets(name, assets)
    write_scene(make_scene(), os.path.join(CONTENT, "scenes", "GamePlayFinal.json"))


if __name__ == "__main__":
    main()
