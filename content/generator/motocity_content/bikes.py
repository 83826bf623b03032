# The fifteen bikes and their riders: handling figures, the models (bike and seated rider halves),
# tyres, shoes, the body's behaviours and the riding scene's bike objects.
import math

from .scene_kit import obj, outfit_worn, r1, RIDER_SUIT, SHOE_COUNT, shoe_material, vec
from . import vehicle_fx as fx

# ---- the bikes and their riders -------------------------------------------------------------

# Glossy paint on every body panel: the sun's highlight and the sky mirrored along the curves.
PAINT = {"specular": 0.45, "glossiness": 48}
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


def bike_assets():
    """The riders' suits and their textures, the body behaviours' materials, each bike's paint and the
    shade under every bike and car; and every bike's model, split from its seated rider."""
    assets = []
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
    return assets, models


# ---- the riding scene's bike objects --------------------------------------------------------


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
