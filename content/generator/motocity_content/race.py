# The race's three circuits, each its own scene (Race, RaceWestEnd, RaceEastNight), and their shared
# assets race_*.json: a closed circuit in the riding scene's city, a start grid and a finish line,
# the player's bike on the riding controls and five computer riders of their own looks, names and
# skills. The city, the bikes' shapes and their handling are the riding scene's (named, not copied,
# so the race streets are the riding streets); everything of the race's own is named Race*.
import math

from . import city
from .bikes import (bike_model, bike_record, BIKES, body_behaviour_components, body_behaviour_parts,
                    contact_shadow, headlight_beam, rider_object, split_rider, tyres, wheel_rim)
from .gameplay_scene import safety_net
from .riding_hud import BRAKE_FACE, DARK, icon, key_twin, speedometer, THROTTLE_FACE
from .scene_kit import button, call, device_object, FILL, label, obj, outfit_worn, rect, RIDER_SUIT, text, vec
from .scene_kit import write_assets, write_scene
from .trackside import make_trackside, trackside_assets
from . import vehicle_fx as fx

# ---- the circuits ---------------------------------------------------------------------------
# Each a loop of the city's streets (its corners on the junctions), ridden in waypoint order, with
# the lap line on the leg from the last waypoint to the first and the grid behind it. The city's
# wall encloses every one of them.
SOUTH, NORTH = -160, 160
DAY = {"sun": "#FFF4E0", "sunIntensity": 1.0, "clearColor": "#BFE3F2", "skyColor": "#3E7FC8"}
# The one switch between a day race and a night one: the scene's "Night" lighting preset (moonlight,
# street lamps, headlights, lit windows, the night sky) and the camera's dark clear colours.
NIGHT = {"clearColor": "#0B1324", "skyColor": "#03060F"}


class Circuit:
    def __init__(self, scene, title, short, waypoints, finish, lighting, best_lap_key, ghost_file):
        """`title` heads the race's screen, `short` names it on the menu's circuit button."""
        self.scene, self.title, self.short, self.waypoints, self.finish = scene, title, short, waypoints, finish
        self.lighting, self.best_lap_key, self.ghost_file = lighting, best_lap_key, ghost_file
        (px, pz), (x, z) = waypoints[-1], waypoints[0]
        length = math.hypot(x - px, z - pz)
        self.direction = ((x - px) / length, (z - pz) / length)  # along the lap line's leg
        self.yaw = math.degrees(math.atan2(*self.direction))
        dx, dz = self.direction
        right = (dz, -dx)
        fx_, fz = finish
        # Grid slots: two abreast, 7 m between rows, 6 m behind the line; the player at the back.
        self.grid = [(fx_ - dx * (6 + 7 * (k // 2)) - right[0] * (2.5 if k % 2 == 0 else -2.5),
                      fz - dz * (6 + 7 * (k // 2)) - right[1] * (2.5 if k % 2 == 0 else -2.5)) for k in range(6)]
        # The sponsor's tyre stands on the pavement to the right of the line.
        self.sign = (fx_ + right[0] * (city.STREET / 2 + 4), fz + right[1] * (city.STREET / 2 + 4))
        # The race's checkpoints: the riders' waypoints and one more just past the lap line.
        self.checkpoints = waypoints + [(fx_ + dx * 20, fz + dz * 20)]


CIRCUITS = [
    # Round the outer streets with an S through the east side, clockwise seen from above: east
    # along the south edge, a jog up the south-east, west to the centre and back east a block
    # further north, then round the north, west and south edges. 1600 m a lap, so in the first
    # minute no rider comes round to the waypoints it started on.
    Circuit("Race", "CITY LOOP", "CITY LOOP", [
        (0, SOUTH), (80, SOUTH), (80, -80), (160, -80), (160, 0), (0, 0), (0, 80), (160, 80), (160, NORTH),
        (40, NORTH), (-80, NORTH), (-160, NORTH), (-160, 40), (-160, -80), (-160, SOUTH), (-100, SOUTH)],
        (-40, SOUTH), DAY, "RaceBestLap", "race_ghost.bin"),
    # The west side: down the west edge, along the south, a zig-zag back up through the blocks west
    # of the centre avenue and home along the north-west street. 960 m.
    Circuit("RaceWestEnd", "WEST END", "WEST END", [
        (-160, SOUTH), (0, SOUTH), (0, -80), (-80, -80), (-80, 0), (0, 0), (0, 80), (-160, 80)],
        (-160, -40), DAY, "RaceBestLapWestEnd", "race_ghost_west_end.bin"),
    # The east side by night: up the east edge, back along the north, a dog-leg down the avenue
    # east of the centre and out along the south. 960 m.
    Circuit("RaceEastNight", "EAST BY NIGHT", "EAST NIGHT", [
        (160, NORTH), (0, NORTH), (0, 80), (80, 80), (80, SOUTH), (160, SOUTH)],
        (160, -40), NIGHT, "RaceBestLapEastNight", "race_ghost_east_night.bin"),
]

# ---- the field -----------------------------------------------------------------------------
# (name, bike number of the riding scene, share of its top speed, line accuracy, seconds of its
#  speed it looks ahead along its line, jacket, second jacket colour, trousers, helmet). Every rival races on the player's bike (the bike number gives only its looks), so the
# skills alone split the field: the first three close enough that the form on the day picks the
# winner, the last two a step behind. Looking further ahead is a rounder, faster line.
RIVALS = [
    ("Marco", 11, 1.0, 0.90, 0.95, "#B03A2E", "#1C1C1E", "#1F2A44", "#F1C40F"),
    ("Ines", 13, 1.0, 0.90, 0.95, "#1E8449", "#F4D03F", "#2B2B33", "#ECF0F1"),
    ("Kenji", 14, 0.99, 0.95, 0.94, "#F5F5F5", "#2E86DE", "#34495E", "#2E86DE"),
    ("Amara", 8, 0.97, 0.75, 0.85, "#E67E22", "#1C1C1E", "#3B3B3B", "#7D3C98"),
    ("Lukas", 3, 0.95, 0.80, 0.8, "#5B2C6F", "#F2F2F2", "#2B2B33", "#D81E1E"),
]
# Every rival keeps its line's aim at least this far ahead (m). It takes bends and plans its
# braking on shares of what its bike's tyres hold, as a rider feels them, never beyond a share of
# the brakes nor past these m/s²: the same pace against a player on a scooter or a superbike.
RIVAL_MIN_LOOK_AHEAD = 10
RIVAL_BEND_GRIP_SHARE, RIVAL_BRAKING_GRIP_SHARE, RIVAL_BRAKING_SHARE = 0.556, 0.37, 0.8
RIVAL_MOST_GRIP = 9
PLAYER_BIKE = 10
# Coins by place on NORMAL: the race is the best pay a minute in the game (tests/game/economy).
RACE_PLACE_COINS, RACE_OTHER_COINS = [1800, 1200, 800], 400
# EASY, NORMAL, HARD: the share of their pace the rivals ride at; and how far a rival's form on the
# day moves it either way.
RACE_PACE = [0.9, 1.0, 1.06]
# ... and the share (percent) of the place's coins paid at each: an easy win pays less.
RACE_DIFFICULTY_COINS = [60, 100, 125]
RIVAL_FORM = 0.03


# ---- assets --------------------------------------------------------------------------------


def rival_materials(k):
    return {part: f"RaceRival{k}{part}" for part in ("Jacket", "Pants", "Helmet", "Skin", "Gloves")}


def race_model(name, i, suit=None):
    """Bike i of the riding scene with its rider; a rival's rider wears its own colours instead of
    the player's suit and outfit. Shoes are parts of the model (the player's shoe choice is the
    riding scene's business)."""
    model = bike_model(i, *BIKES[i])
    model["name"] = name
    parts = model["parts"]
    if suit:
        swap = {RIDER_SUIT["jacket"]: suit["Jacket"], RIDER_SUIT["trousers"]: suit["Pants"],
                RIDER_SUIT["kneepads"]: "BikeBlack", outfit_worn("Jacket"): suit["Jacket"],
                outfit_worn("Trousers"): suit["Pants"], outfit_worn("Knees"): "BikeBlack",
                outfit_worn("Elbows"): "BikeBlack", outfit_worn("Gloves"): suit["Gloves"],
                outfit_worn("Skin"): suit["Skin"], outfit_worn("Helmet"): suit["Helmet"]}
        for p in parts:
            p["material"] = swap.get(p["material"], p["material"])
    seat = next(p["position"][1] for p in parts if p["name"] == "Seat")
    for side, x in (("Left", -0.22), ("Right", 0.22)):
        parts.append({"name": "Shoe" + side, "mesh": "UnitBox", "material": "BikeBlack",
                      "position": vec([x, seat - 0.45, 0.22]), "scale": vec([0.12, 0.1, 0.26])})
    return model


def make_assets():
    mats = [{"kind": "material", "name": "RaceGridPaint", "color": "#F4F4F0"},
            {"kind": "material", "name": "RaceBannerBlue", "color": "#1D4ED8", "emission": "#0B2A7A"}]
    models = [half for i in range(len(BIKES)) for half in split_rider(race_model(player_model(i), i))]
    # The ghost of the best lap rides the whole bike and rider as one model, all in its own paint.
    models.append(race_model(GHOST_MODEL, PLAYER_BIKE))
    for k, (name, bike, _share, _acc, _look, jacket, jacket2, pants, helmet) in enumerate(RIVALS):
        m = rival_materials(k)
        mats += [
            {"kind": "texture", "name": f"RaceRival{k}JacketStripes", "pattern": "stripes", "width": 32, "height": 32,
             "color": jacket, "color2": jacket2, "count": 2},
            {"kind": "material", "name": m["Jacket"], "color": "#FFFFFF", "mainTexture": f"RaceRival{k}JacketStripes"},
            {"kind": "material", "name": m["Pants"], "color": pants},
            {"kind": "material", "name": m["Helmet"], "color": helmet},
            {"kind": "material", "name": m["Skin"], "color": ["#E0AC69", "#8D5524", "#F1C27D", "#5C3A1E", "#FFDBAC"][k]},
            {"kind": "material", "name": m["Gloves"], "color": "#1C1C1E"},
        ]
        models += split_rider(race_model(f"RaceRival{k}Bike", bike, m))
    mats += standings_materials()
    models += standings_models()
    trackside_materials, trackside_models = trackside_assets()
    return {"race_materials.json": mats + trackside_materials, "race_models.json": models + trackside_models}


# ---- the scene -----------------------------------------------------------------------------


def waypoint_name(k):
    return f"Waypoint{k:02d}"


def line_reach(c, side):
    """How far the lap line's trigger reaches from the street's middle to its `side` (+1 right, -1
    left): a rider pushed wide onto the pavement or the grass outside the city still crosses it.
    Past the city's edge it runs to the wall; into a block, to the block's middle, well short of the
    next street along."""
    dx, dz = c.direction
    ax, az = dz * side, -dx * side
    along = c.finish[0] * ax + c.finish[1] * az  # the street's place on that axis
    if along >= city.LINES[-1]:
        return city.BOUNDARY - along
    return (city.LINES[1] - city.LINES[0]) / 2


def make_circuit(c):
    points = [obj(waypoint_name(k), [x, 0, z]) for k, (x, z) in enumerate(c.waypoints)]
    w = city.STREET
    left, right = line_reach(c, -1), line_reach(c, 1)
    finish = obj("FinishLine", [c.finish[0], 0, c.finish[1]], [0, c.yaw, 0], comps=[
        {"type": "BoxCollider", "isTrigger": True, "size": [left + right, 4, 3], "center": [(right - left) / 2, 2, 0]},
        {"type": "FinishLine"}], children=[
        city.decal("PostLeft", [-w / 2, 2.5, 0], [0.4, 5, 0.4], "GameplayPole"),
        city.decal("PostRight", [w / 2, 2.5, 0], [0.4, 5, 0.4], "GameplayPole"),
        city.decal("Banner", [0, 5.2, 0], [w + 0.4, 0.9, 0.3], "GameplayFinish"),
        city.decal("Line", [0, 0.03, 0], [w, 0.01, 1.2], "GameplayFinish")])
    # Each slot a painted bracket on the road, open towards the line.
    slots = []
    for k, (x, z) in enumerate(c.grid):
        slots.append(obj(f"Slot{k}", [x, 0, z], [0, c.yaw, 0], children=[
            city.decal("Front", [0, 0.03, 1.2], [1.6, 0.01, 0.15], "RaceGridPaint"),
            city.decal("Left", [-0.8, 0.03, 0.6], [0.15, 0.01, 1.2], "RaceGridPaint"),
            city.decal("Right", [0.8, 0.03, 0.6], [0.15, 0.01, 1.2], "RaceGridPaint")]))
    return obj("Circuit", comps=[{"type": "WaypointRoute", "waypoints": [f"/Circuit/Waypoints/{waypoint_name(k)}" for k in range(len(c.waypoints))]}],
               children=[obj("Waypoints", children=points), finish, obj("Grid", children=slots)])


def bike_object(name, oid, model, i, c, slot, comps, tag=None):
    """A bike as the riding scene builds one: the body, its capsule, the controller and the engine
    note, its model leaning on a "Body" child with two wheels that spin and ride their springs."""
    h = bike_record(i)
    tyre_parts, tyre_refs = tyres(oid)
    x, z = c.grid[slot]
    wheel = [{"type": "MeshRenderer", "mesh": "BikeWheel", "material": "BikeTyre"}]
    stunt = BIKES[i][3] == "stunt"
    body_kids = [
        obj("FrontWheel", [0, 0.33, 0.72], [0, 0, 90], [1.15, 1.3, 1.15] if stunt else None, wheel,
            children=[wheel_rim()], oid=oid + "Front"),
        obj("RearWheel", [0, 0.33, -0.7], [0, 0, 90], [1.15, 1.3, 1.15] if stunt else None, wheel,
            children=[wheel_rim()], oid=oid + "Rear"),
        rider_object(model, oid),
        headlight_beam(),
    ]
    return obj(name, [x, 0, z], [0, c.yaw, 0], None, [
        {"type": "Rigidbody", "mass": h.pop("mass"), "angularDrag": 0.05},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "direction": 2, "center": [0, 0.7, 0]},
        {"type": "BikeController", "body": "#" + oid, "leanBody": "#" + oid + "Body", "frontWheel": "#" + oid + "Front",
         "rearWheel": "#" + oid + "Rear", "wheelRadius": 0.33, "wheelsFollowSuspension": True, **tyre_refs, **h},
        {"type": "AudioSource", "clip": "EngineLowAccel", "loop": True, "playOnAwake": True, "volume": 0.5,
         "spatialBlend": 1 if tag is None else 0, "minDistance": 4, "maxDistance": 120},
        {"type": "BikeEngineSound", "bike": "#" + oid, "source": "#" + oid},
    ] + comps + body_behaviour_components(player=tag is not None),
        tyre_parts + [obj("Body", comps=[{"type": "MeshRenderer", "model": model}], children=body_kids + body_behaviour_parts(oid, BIKES[i][3]),
             oid=oid + "Body"), contact_shadow(0.95, 2.3)],
        tag=tag, oid=oid)


def make_riders(c):
    riders = []
    for k, (name, bike, share, accuracy, look, *_look) in enumerate(RIVALS):
        driver = {"type": "WaypointDriver", "route": "/Circuit", "topSpeedShare": share, "lineAccuracy": accuracy,
                  "cornerGrip": RIVAL_MOST_GRIP, "cornerGripShare": RIVAL_BEND_GRIP_SHARE,
                  "plannedBraking": RIVAL_MOST_GRIP, "brakingShare": RIVAL_BRAKING_SHARE,
                  "brakingGripShare": RIVAL_BRAKING_GRIP_SHARE, "lookAheadTime": look,
                  "minLookAhead": RIVAL_MIN_LOOK_AHEAD, "currentWaypoint": 0}
        riders.append(fx.fit_crash(fx.fit_car_audio(fx.fit_wheel_effects(bike_object(name, f"rival{k}", f"RaceRival{k}Bike", bike, c, k, [driver])))))
    # The difficulty chosen on the bike screen and each rival's form for this race set the pace.
    return obj("Riders", comps=[{"type": "RivalForm", "paceByDifficulty": RACE_PACE, "formSpread": RIVAL_FORM}],
               children=riders)


def make_tyre_sign(c):
    """Beside the finish: a sponsor's giant tyre on a pole, the pole turning on a kinematic body and
    the tyre spinning on it, as if rolling, so the line reads from far down the street."""
    tyre = obj("Tyre", [0, 7.5, 0], [0, 0, 90], [5, 2.5, 5], [
        {"type": "MeshRenderer", "mesh": "BikeWheel", "material": "BikeTyre"},
        {"type": "RareTyreRotation", "rotationType": 0, "constantRotationSpeed": 90}],
        children=[obj("Rim", comps=[{"type": "MeshRenderer", "mesh": "WheelRim", "material": "BikeMetal"}])])
    board = city.decal("Board", [0, 4.2, 0], [3.2, 1.2, 0.2], "RaceBannerBlue")
    return obj("TyreSign", [c.sign[0], 0, c.sign[1]], comps=[
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "BoxCollider", "size": [0.5, 5, 0.5], "center": [0, 2.5, 0]},
        {"type": "RigidbodyRotator", "rb": "/TyreSign", "velocity": [0, 40, 0]}],
        children=[city.decal("Pole", [0, 2.5, 0], [0.5, 5, 0.5], "GameplayPole"), board, tyre])


def make_canvas(c):
    """The riding controls: steering bottom left, throttle, brake and hand brake bottom right,
    each with its keys, all pressing the on-screen pedals of the player's bike."""
    pedal = lambda op: call("#canvas", "BikePedals", op)  # noqa: E731

    def held(name, sprite, icon_size, r, color, op, key, alt=None):
        down, up = [pedal(op + "Down")], [pedal(op + "Up")]
        kids = [icon(sprite, [icon_size, icon_size])] + ([key_twin(alt, down, up)] if alt else [])
        return button(name, None, r, color, key=key, on_down=down, on_up=up, children=kids)

    # The riding scene's pictograms and places: steering bottom left, the pedals bottom right.
    hud = [
        held("Left", "IconSteerLeft", 84, rect([0, 1], [0, 1], [36, -36], [130, 130]), DARK, "Left", "left", "a"),
        held("Right", "IconSteerRight", 84, rect([0, 1], [0, 1], [182, -36], [130, 130]), DARK, "Right", "right", "d"),
        held("Throttle", "IconThrottle", 96, rect([1, 1], [1, 1], [-36, -36], [140, 160]), THROTTLE_FACE, "Throttle",
             "up", "w"),
        held("Brake", "IconBrake", 84, rect([1, 1], [1, 1], [-192, -36], [140, 130]), BRAKE_FACE, "Brake", "down", "s"),
        held("HandBrake", "IconHandBrake", 64, rect([1, 1], [1, 1], [-192, -182], [140, 76]), DARK, "HandBrake",
             "space"),
        # Narrow enough to stay clear of the pause button at 4:3.
        obj("Title", comps=[rect([0.5, 0], [0.5, 0], [0, 36], [340, 56]), {"type": "Image", "color": "#141A26B0"}],
            children=[label("Label", f"{c.title}  -  {len(RIVALS) + 1} RIDERS", 24)]),
        speedometer("/Canvas/RidingControls"),
    ]
    return obj("Canvas", oid="canvas", comps=[{"type": "Canvas"}, {"type": "BikePedals", "bikeTag": "Player"}],
               children=[obj("RidingControls", comps=[FILL], children=hud)])


def finish_posts(c):
    """Where the finish line's posts stand, either side of the street: the trackside keeps clear."""
    (fx, fz), (dx, dz), half = c.finish, c.direction, city.STREET / 2
    return [(fx - dz * half, fz + dx * half), (fx + dz * half, fz - dx * half)]


def make_scene(c):
    player = make_player_bikes(c)
    cx, cz = c.grid[-1]
    light = c.lighting
    objects = [
        # The night circuit's moonlight, lamps and lit windows come from the scene's lighting preset;
        # its sun keeps the day's direction and colour, as the riding scene's night does.
        obj("Sun", rot=[50, -35, 0], comps=[{"type": "Light", "color": DAY["sun"], "intensity": DAY["sunIntensity"]}]),
        city.scene_lighting("Night" if c.lighting is NIGHT else "Day"),
        city.make_city(),
        make_circuit(c),
        make_trackside(c.waypoints, keep_clear=finish_posts(c)),
        make_tyre_sign(c),
        make_riders(c),
        player,
        obj("Main Camera", tag="MainCamera", pos=[cx - 6 * c.direction[0], 2.4, cz - 6 * c.direction[1]], comps=[
            {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 700, "clearColor": light["clearColor"],
             "skyColor": light["skyColor"]},
            {"type": "AudioListener"},
            {"type": "BikeCamera", "targetTag": "Player", "distance": 5.6, "height": 2.5, "lookHeight": 1.0, "lookAhead": 6,
             "fovWidening": 14}]),
        make_canvas(c),
        device_object(),
        safety_net(),
    ] + make_race_objects(c)
    return {"objects": objects, "templates": fx.templates() + make_race_templates()}


# ---- the race: standings, laps, the finish ---------------------------------------------------
# The race's checkpoints are the riders' waypoints and one more just past the lap line: a lap
# counts when a rider heading for that last one crosses the line, so the grid behind the line
# starts heading for checkpoint 0 and the first crossing counts nothing.
RACE_LAPS = 3
CHECKPOINT_RADIUS = 15
RACE_HUD = "/RaceCanvas/Hud"
GOLD = "#F2C230"
PANEL = "#141A26D8"


GHOST_MODEL = "RaceGhostBike"


def player_model(i):
    return f"RacePlayerBike{i:02d}"


def checkpoint_name(k):
    return f"Checkpoint{k:02d}"


def standings_materials():
    return [
        {"kind": "material", "name": "RaceGatePaint", "color": "#22D3EE66", "emission": "#0E7490", "unlit": True},
        {"kind": "material", "name": "RaceArrowPaint", "color": "#FFB21A", "emission": "#B86A00", "specular": 0.5},
        # The ghost: every part of the bike in one see-through pale blue.
        {"kind": "material", "name": "RaceGhostPaint", "color": "#A5D8FF66", "unlit": True},
    ]


def standings_models():
    w = city.STREET
    gate = {"kind": "model", "name": "RaceCheckpointGate", "parts": [
        {"name": "PostLeft", "mesh": "UnitBox", "material": "RaceGatePaint", "position": [-w / 2, 2.5, 0], "scale": [0.5, 5, 0.5]},
        {"name": "PostRight", "mesh": "UnitBox", "material": "RaceGatePaint", "position": [w / 2, 2.5, 0], "scale": [0.5, 5, 0.5]},
        {"name": "Beam", "mesh": "UnitBox", "material": "RaceGatePaint", "position": [0, 5.2, 0], "scale": [w + 0.5, 0.6, 0.5]}]}
    # The cone's tip on the arrow's forward axis, so turning the arrow to look at a checkpoint points it there.
    # A flat arrow standing up and leaning away down the road, its broad face to the chase camera:
    # from behind it reads as an arrow pointing ahead, not as a cone seen end on.
    tilt = 30
    axis = (math.cos(math.radians(tilt)), math.sin(math.radians(tilt)))
    arrow = {"kind": "model", "name": "RacePointerArrow", "parts": [
        {"name": "Head", "mesh": "UnitCone", "material": "RaceArrowPaint", "position": [0, 0.12 * axis[0], 0.12 * axis[1]],
         "rotation": [tilt, 0, 0], "scale": [0.44, 0.26, 0.1]},
        {"name": "Shaft", "mesh": "UnitBox", "material": "RaceArrowPaint", "position": [0, -0.14 * axis[0], -0.14 * axis[1]],
         "rotation": [tilt, 0, 0], "scale": [0.17, 0.3, 0.07]}]}
    return [gate, arrow]


def make_player_bikes(c):
    """Every bike the player may own, on the back slot of the grid; only the one chosen on the bike
    screen is shown."""
    bikes = [fx.fit_crash(fx.fit_wheel_effects(bike_object(f"Bike{i:02d}", f"player{i:02d}", player_model(i), i, c, len(c.grid) - 1, [], tag="Player")), player=True)
             for i in range(len(BIKES))]
    for b in bikes:
        b["active"] = False
    return obj("PlayerBikes", comps=[{"type": "RaceBikeChoice", "bikes": [f"/PlayerBikes/Bike{i:02d}" for i in range(len(bikes))],
                                      "race": "/Race", "fallbackBike": PLAYER_BIKE}], children=bikes)


def make_checkpoints(c):
    gates = []
    for k, (x, z) in enumerate(c.checkpoints):
        px, pz = c.checkpoints[k - 1]
        yaw = math.degrees(math.atan2(x - px, z - pz))
        gates.append(obj(checkpoint_name(k), [x, 0, z], [0, yaw, 0], comps=[
            {"type": "MeshRenderer", "model": "RaceCheckpointGate", "castShadows": False, "enabled": False}]))
    return obj("RaceCheckpoints", comps=[{"type": "SCPSContainer", "WaypointRadius": CHECKPOINT_RADIUS,
                                          "wp": [f"/RaceCheckpoints/{checkpoint_name(k)}" for k in range(len(c.checkpoints))]}],
               children=gates)


def car_record(name, path, player=False):
    # A start distance past the radius: waypoint 0 is reached by riding there, not by standing still.
    return {"Player": player, "Name": name, "CarTransform": path, "CarHeight": 2.15, "CurrentPosition": 0,
            "distance": 1000, "CurrentLap": 1}


def make_race_manager(c):
    hud = RACE_HUD
    cars = [car_record(r[0], f"/Riders/{r[0]}") for r in RIVALS]
    cars.append(car_record("You", f"/PlayerBikes/Bike{PLAYER_BIKE:02d}", True))
    ghost_parts = len(race_model(GHOST_MODEL, PLAYER_BIKE)["parts"])
    ghost = obj("GhostBike", active=False, comps=[
        {"type": "MeshRenderer", "model": GHOST_MODEL, "castShadows": False,
         "materials": ["RaceGhostPaint"] * ghost_parts}])
    return obj("Race", comps=[
        {"type": "SCPSManager", "Cars": cars, "_WaypointContainer": "/RaceCheckpoints",
         "PlayerPosition": f"{hud}/Place/Number", "NumberOfPlayers": f"{hud}/Place/Of",
         "EnemyPositionText": "#racePlaceLabel", "WorldCanvas": "/RaceLabels",
         "PlayerPositionList": f"{hud}/Standings/List", "CountDownText": "/RaceCanvas/CountDown", "CountDown": True,
         "DistanceText": f"{hud}/Distance", "LastLapTime": f"{hud}/Times/Last", "CurrentLapTime": f"{hud}/Times/Current",
         "MaxLaps": RACE_LAPS, "LapTracker": f"{hud}/Lap",
         "finishedPanel": {"Finished_Panel": "/RaceCanvas/Finished", "FinishedText": "/RaceCanvas/Finished/Window/Place",
                           "Standings": "/RaceCanvas/Finished/Window/Standings"},
         "map": {"CarArrow": "#raceCarArrow", "PlayerArrowColor": "#38BDF8", "EnemyArrowColor": "#F43F3A"},
         "UsesFinishLapCollider": True, "ArrowGb": "#racePointer", "ArrowCameraOffset": [0, 0.62, 2.4],
         "ShowNextCheckpoint": True, "rewards": "/Race", "ghost": "/Race"},
        {"type": "RaceRewards", "bestLapKey": c.best_lap_key, "placeCoins": RACE_PLACE_COINS, "otherCoins": RACE_OTHER_COINS, "difficultyShare": RACE_DIFFICULTY_COINS,
         "coinsText": "/RaceCanvas/Finished/Window/Coins",
         "bestLapTexts": [f"{hud}/Times/Best", "/RaceCanvas/Finished/Window/Best"]},
        {"type": "RaceGhost", "race": "/Race", "ghostBike": "/Race/GhostBike", "fileName": c.ghost_file},
    ], children=[ghost])


def race_minimap():
    """The riding scene's round map of the streets; the race puts its riders' arrows on it."""
    return obj("Minimap", comps=[rect([0, 0], [0, 0], [24, 24], [210, 210]), {
        "type": "Minimap", "targetTag": "Player", "metresAcross": 260, "round": True, "texelsPerMetre": 1.5,
        "groundColor": "#141A22EB", "frameColor": "#E8ECF2", "arrowColor": "#38BDF8", "arrowSize": 26,
        "layers": [{"material": "GameplayPavement", "color": "#3A434F"},
                   {"material": "GameplayRoad", "color": "#DCE1E7"}]}])


def panel_box(name, r, children):
    return obj(name, comps=[r, {"type": "Image", "color": PANEL, "raycastTarget": False}], children=children)


def make_race_canvas():
    top_right = lambda y, h, w=240: rect([1, 0], [1, 0], [-24, y], [w, h])  # noqa: E731
    place = panel_box("Place", top_right(24, 96, 180), [
        label("Caption", "POS", 20, "#94A3B8", "topLeft", rect([0, 0], [0, 0], [14, 8], [80, 26])),
        # The place stands right of the caption, clear of it even with the caption grown to a
        # phone's least text size.
        label("Number", "-", 64, "#FFFFFF", "middleRight", rect([0, 0], [0, 0], [10, 14], [120, 80])),
        label("Of", "/6", 34, "#CBD5E1", "middleLeft", rect([0, 0], [0, 0], [132, 30], [48, 60]))])
    # The times stop short of the captions, which grow on a phone's minimum text size.
    times = panel_box("Times", top_right(178, 112, 330), [
        label("Current", "Lap Time: --:--:--", 24, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [14, 4], [240, 34])),
        label("Last", "", 20, "#CBD5E1", "middleLeft", rect([0, 0], [0, 0], [14, 40], [240, 30])),
        label("Best", "Best lap: --:--:--", 20, GOLD, "middleLeft", rect([0, 0], [0, 0], [14, 74], [280, 30])),
        # Both lap times read "Lap time: ..."; small captions at the right tell them apart.
        label("NowCaption", "NOW", 14, "#94A3B8", "middleRight", rect([1, 0], [1, 0], [-12, 4], [60, 34])),
        label("LastCaption", "LAST", 14, "#94A3B8", "middleRight", rect([1, 0], [1, 0], [-12, 40], [60, 30]))])
    # Tall enough for the six riders' lines at a phone's least text size.
    standings = panel_box("Standings", rect([0, 0], [0, 0], [24, 246], [210, 290]), [
        label("List", "", 20, "#FFFFFF", "topLeft", rect([0, 0], [0, 0], [14, 10], [190, 272]))])
    hud = obj("Hud", comps=[FILL], children=[
        race_minimap(), place,
        label("Lap", "Lap: 1/3", 28, "#FFFFFF", "middleRight", top_right(126, 44)),
        times, standings,
        label("Distance", "", 24, "#FFFFFF", r=rect([0.5, 0], [0.5, 0], [0, 86], [360, 34]))])
    # On a dark badge: the pointer arrow stands right behind the number, in much the same gold.
    countdown = obj("CountDown", active=False, comps=[rect([0.5, 0.5], [0.5, 0.5], [0, -60], [260, 170]),
                                                    {"type": "Image", "color": "#0B1220A6", "raycastTarget": False},
                                                    text("3", 130, GOLD)])
    manager = lambda op: call("/Race", "SCPSManager", op)  # noqa: E731
    # At the top, above the hand brake and the pedals even at 4:3: the place, the pay, the best
    # lap and the field in finishing order.
    window = panel_box("Window", rect([0.5, 0], [0.5, 0], [0, 12], [620, 440]), [
        label("Title", "RACE OVER", 28, GOLD, r=rect([0.5, 0], [0.5, 0], [0, 10], [560, 36])),
        label("Place", "", 44, "#FFFFFF", r=rect([0.5, 0], [0.5, 0], [0, 46], [580, 56])),
        label("Coins", "", 28, GOLD, r=rect([0.5, 0], [0.5, 0], [0, 104], [560, 38])),
        label("Best", "", 20, "#CBD5E1", r=rect([0.5, 0], [0.5, 0], [0, 144], [560, 28])),
        label("Standings", "", 20, "#E5E7EB", "topCenter", r=rect([0.5, 0], [0.5, 0], [0, 178], [560, 164])),
        button("Restart", "RACE AGAIN", rect([0.5, 1], [1, 1], [-12, -20], [250, 64]), "#15803DF5", [manager("Restart")],
               key="return", first=True),
        button("MainMenu", "MAIN MENU", rect([0.5, 1], [0, 1], [12, -20], [250, 64]), "#1F2937F0", [manager("MainMenu")],
               key="escape")])
    finished = obj("Finished", active=False, comps=[FILL, {"type": "Image", "color": "#00000066"}], children=[window])
    pause = lambda op: call("/RaceCanvas", "RacePause", op)  # noqa: E731
    hud["children"].append(button("Pause", None, rect([1, 0], [1, 0], [-216, 24], [72, 64]), "#1F2937F0", [pause("Pause")],
                                  key="p", children=[icon("IconPause", [42, 42])]))
    paused = obj("Paused", active=False, comps=[FILL, {"type": "Image", "color": "#00000088"}], children=[
        # The buttons a phone's thumb height apart.
        panel_box("Window", rect([0.5, 0.5], [0.5, 0.5], [0, 0], [460, 380]), [
            label("Title", "PAUSED", 40, "#FFFFFF", r=rect([0.5, 0], [0.5, 0], [0, 24], [400, 56])),
            button("Resume", "RESUME", rect([0.5, 0], [0.5, 0], [0, 96], [300, 64]), "#15803DF5", [pause("Resume")],
                   key="p", first=True),
            button("Restart", "RACE AGAIN", rect([0.5, 0], [0.5, 0], [0, 188], [300, 64]), "#1F2937F0", [manager("Restart")]),
            button("MainMenu", "MAIN MENU", rect([0.5, 0], [0.5, 0], [0, 280], [300, 64]), "#1F2937F0", [manager("MainMenu")])])])
    return obj("RaceCanvas", comps=[{"type": "Canvas", "sortOrder": 1},
                                    {"type": "RacePause", "pausePanel": "/RaceCanvas/Paused", "ridingControls": "/Canvas/RidingControls"}],
               children=[hud, countdown, finished, paused])


def make_race_objects(c):
    labels = obj("RaceLabels", comps=[{"type": "Canvas", "worldSpace": True}])
    return [make_checkpoints(c), make_race_manager(c), labels, make_race_canvas()]


def make_race_templates():
    place_label = obj("PlaceLabel", oid="racePlaceLabel", comps=[
        {"type": "Canvas", "worldSpace": True, "worldScale": 0.01, "faceCamera": True},
        {"type": "Rect", "size": [260, 56]}], children=[
        obj("Back", comps=[FILL, {"type": "Image", "color": "#0B1220A0", "raycastTarget": False}]),
        label("Text", "", 34, "#FFFFFF")])
    pointer = obj("PointerArrow", oid="racePointer", comps=[
        {"type": "MeshRenderer", "model": "RacePointerArrow", "castShadows": False}])
    # Lies flat 20 m over its rider; the minimap draws it, turning with the rider.
    car_arrow = obj("CarArrow", oid="raceCarArrow", comps=[{"type": "Image", "color": "#FFFFFF", "raycastTarget": False}])
    return [place_label, pointer, car_arrow]


def main(folder):
    for name, assets in make_assets().items():
        write_assets(folder, name, assets)
    for c in CIRCUITS:
        write_scene(make_scene(c), folder, c.scene,
                    f"// The race on the {c.title.lower()} circuit, written by content/generator/make_race.py: edit the "
                    "generator, not this file.")
