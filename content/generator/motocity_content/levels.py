# Every mode's levels of the riding scene: lanes and markers, checkpoints and finishes, the zones
# each rule is checked in, the par times and the rewards.
import math

from .city import box, CROSSING_Z, decal, EAST, NORTH, signal_path, SOUTH, STREET, trigger, WEST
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
        self.par = None  # an authored par time, where a level has been ridden to set one

    def hold(self, kind):
        self.stops += PAR_STOP[kind]

    def par_time(self):
        if self.par is not None:
            return self.par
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
    pedestrian_crossing(L, CROSSING_Z)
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


# Checkpoint levels, in rising order of turns. Each limit leaves a clean ride on the first free-ride
# bike a fifth of the clock to spare; the par is that ride's time and a tenth. Their turns, and the
# speed traps' below, swing wide across the junctions at (0, 0), (0, 80), (80, 0), (80, 80),
# (-80, 0), (-80, -80) and (-160, -80): nothing may stand on the roadway there.
CHECKPOINT_ROUTES = [
    # limit, par, the checkpoints as (kind, street, along, heading), the finish, the start (avenue x, z)
    (14.0, 13, [("x", 80, -120, NORTH), ("x", 80, -40, NORTH), ("x", 80, 40, NORTH)], ("x", 80, 120, NORTH), (80, -150)),
    (18.0, 17, [("x", 0, -120, NORTH), ("x", 0, -60, NORTH), ("z", 0, 40, EAST)], ("z", 0, 120, EAST), (0, -150)),
    (24.0, 21, [("x", 0, -40, NORTH), ("x", 0, 40, NORTH), ("z", 80, 60, EAST)], ("z", 80, 140, EAST), (0, -150)),
    (22.0, 19, [("x", -160, -110, NORTH), ("z", -80, -120, EAST), ("x", -80, -40, NORTH)], ("x", -80, 40, NORTH),
     (-160, -150)),
    (25.0, 23, [("x", 0, -60, NORTH), ("z", 0, 40, EAST), ("x", 80, 40, NORTH)], ("x", 80, 120, NORTH), (0, -150)),
    (28.0, 26, [("x", 0, -60, NORTH), ("z", 0, 40, EAST), ("x", 80, 40, NORTH)], ("z", 80, 140, EAST), (0, -150)),
]


def point_of(kind, street, along, heading):
    return lane(street_x=street, along=along, heading=heading) if kind == "x" else lane(street_z=street, along=along, heading=heading)


def checkpoint_levels():
    levels = []
    for n, (limit, par, cps, fin, start) in enumerate(CHECKPOINT_ROUTES):
        L = Level(3, n, f"Reach all {len(cps)} checkpoints before the clock runs out: {int(limit)} seconds!", "GameplayIconCheckPoint")
        L.set_start(lane(street_x=start[0], along=start[1]), NORTH)
        for c in cps:
            L.add_checkpoint(point_of(*c), c[3])
        L.set_finish(point_of(*fin), fin[3])
        L.timer = limit
        L.par = float(par)
        levels.append(L)
    return levels


# Speed traps, in multiples of 9 km/h (2.5 m/s steps). The first two stand up a straight avenue;
# from the third on the trap lies round a corner: brake for the turn, then open up for the trap.
# Pars as for the checkpoint levels.
SPEED_ROUTES = [
    # limit km/h, par, the avenue ridden north from z -150, its checkpoint's z, the street turned into
    # (None: straight on) and the trap: x along that street, or z up the avenue
    (36.0, 11, -160, -40, None, 60),
    (45.0, 11, -80, -40, None, 60),
    (54.0, 15, 0, -60, 0, 70),
    (63.0, 11, -160, -110, -80, -100),
    (72.0, 14, -80, -60, 0, -35),
    (81.0, 18, 0, 0, 80, 60),
]


def speed_levels():
    levels = []
    for n, (limit, par, avenue, cp, street, trap) in enumerate(SPEED_ROUTES):
        L = Level(4, n, f"Speed trap: cross the finish at {int(limit)} km/h or faster!", "GameplayIconSpeed")
        L.set_start(lane(street_x=avenue, along=-150), NORTH)
        L.add_checkpoint(lane(street_x=avenue, along=cp), NORTH)
        if street is None:
            L.set_finish(lane(street_x=avenue, along=trap), NORTH)
        else:
            L.set_finish(lane(street_z=street, along=trap, heading=EAST), EAST)
        L.max_speed = limit
        L.par = float(par)
        levels.append(L)
    return levels


# Coins per level number, shared by the modes: a replay never pays better than the race (tests/game/economy).
REWARDS = [60, 65, 70, 75, 80, 85, 90, 95, 100, 105, 110]
# Twenty minutes in one visit of the riding scene gives the next locked bike away: a gift for a long
# session, not a way round the prices.
NEW_BIKE_SECONDS = 1200
# Each star above the first pays this share (percent) of the level's reward, once.
STAR_BONUS = 50
