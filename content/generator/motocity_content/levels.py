# Every mode's levels of the riding scene: lanes and markers, checkpoints and finishes, the zones
# each rule is checked in, the par times and the rewards.
import math

from .city import box, decal, EAST, LINES, NORTH, signal_path, SOUTH, STREET, trigger, WEST
from .pedestrians import pedestrian_crossing
from .scene_kit import obj
from . import vehicle_fx as fx

# ---- levels --------------------------------------------------------------------------------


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
