# The stunt levels: each lays its own course on the grass south of the city, between the city's
# edge (z -166) and its wall (z -236), ridden east. From the fourth level on the course asks for
# more than the throttle: a bend across to another lane with a ditch straight ahead, braked for; a
# gap cleared only at speed; a ramp and its landing deck met with the bike straight after a bend.
# Props round the courses stand outside `course_band()`.
import math

from .city import box, decal, EAST, trigger
from .levels import Level
from .scene_kit import obj

STUNT_Z = -204  # the lane every course starts on
STUNT_ROAD = 14.0
RAMP = [{"type": "MeshRenderer", "mesh": "UnitRamp", "material": "GameplayRamp"}, {"type": "RampCollider"}]


class Course:
    """Lays one stunt level's road from its start eastwards: `x` is how far the road has got and `z`
    the lane it is on. Pieces are named by kind, counted from 0 along the course."""

    def __init__(self, level):
        self.L, self.x, self.z, self.count = level, -186.0, STUNT_Z, {}
        level.set_start((-180, STUNT_Z), EAST)

    def name(self, kind):
        n = self.count.get(kind, 0)
        self.count[kind] = n + 1
        return f"{kind}{n}"

    def road(self, length):
        self.L.add(box(self.name("Road"), [self.x + length / 2, 0.02, self.z], [length, 0.1, STUNT_ROAD], "GameplayRoad"))
        self.x += length

    def pit(self, x0, x1, z, top=0.3, kind="Pit"):
        """A "Ground" zone from x0 to x1: a bike that falls (or rides) into it is off the course."""
        self.L.add(trigger(self.name(kind), "Ground", [(x0 + x1) / 2, top - 1.2, z], 90, [STUNT_ROAD, 1.2, x1 - x0],
                           children=[decal("Floor", [0, 1.24 - top, 0], [STUNT_ROAD, 0.02, x1 - x0], "GameplayGroundZone")]))

    def bend(self, dz, length):
        """The road bends across to the lane `dz` metres north (south when negative) over `length`
        and runs straight on from there; a ditch lies straight ahead on the old lane."""
        z0, z1 = self.z, self.z + dz
        span = math.hypot(dz, length)
        self.L.add(box(self.name("Bend"), [self.x + length / 2, 0.02, (z0 + z1) / 2],
                       [span + STUNT_ROAD * abs(dz) / span, 0.1, STUNT_ROAD], "GameplayRoad",
                       rot=[0, -math.degrees(math.atan2(dz, length)), 0]))
        # The ditch begins where a bike in the middle of the bend is clear of it.
        clear = (STUNT_ROAD / 2 + 2.5) / abs(dz) * length
        self.pit(self.x + clear, self.x + length + 24, z0, top=0.6, kind="Ditch")
        self.x += length
        self.z = z1

    def ramp(self, height, length=8):
        self.L.add(obj(self.name("Ramp"), [self.x + length / 2, height / 2, self.z], [0, 90, 0], [6, height, length], RAMP))
        self.x += length

    def gap(self, gap, height=2.0, deck=12):
        """A take-off ramp, a pit `gap` metres long, a landing deck and a ramp back down."""
        x = self.x
        self.L.add(obj(self.name("GapRamp"), [x + 5, height / 2, self.z], [0, 90, 0], [6, height, 10], RAMP))
        self.pit(x + 10, x + 10 + gap, self.z)
        self.L.add(box(self.name("Landing"), [x + 10 + gap + deck / 2, height / 2, self.z], [deck, height, 10], "GameplayPlatform"))
        self.L.add(obj(self.name("LandingDown"), [x + 14 + gap + deck, height / 2, self.z], [0, -90, 0], [6, height, 8], RAMP))
        self.x = x + 18 + gap + deck

    def tower(self, height=3.0, deck=20):
        """A ramp up onto a high deck, left by its far end."""
        self.L.add(obj("TowerUp", [self.x + 6, height / 2, self.z], [0, 90, 0], [6, height, 12], RAMP))
        self.L.add(box("TowerDeck", [self.x + 12 + deck / 2, height / 2, self.z], [deck, height, 10], "GameplayPlatform"))
        self.x += 12 + deck

    def floating(self, length=20):
        """A zone without gravity where the road leaves the ramp before it: the bike sails on."""
        self.L.add(trigger("NoGravityZone", "NoGravity", [self.x + length / 2, 0, self.z], 90, [STUNT_ROAD, 12, length],
                           children=[decal("Glow", [0, 0.03, 0], [STUNT_ROAD, 0.01, length], "GameplayNoGravity")]))

    def checkpoint(self):
        self.L.add_checkpoint((self.x, self.z), EAST, width=STUNT_ROAD)
        self.L.set_respawn((self.x + 4, self.z), EAST)

    def finish(self):
        self.road(max(0.0, 175 - self.x))
        self.L.set_finish((165, self.z), EAST, width=STUNT_ROAD)


# Per level: the objective, the par time (seconds, from a clean ride with the controls on the
# first stunt bike, and a tenth) and the course, piece by piece.
STUNT_COURSES = [
    ("Jump the ramp and reach the finish.", 19,
     [("road", 46), ("ramp", 1.2), ("road", 150), ("checkpoint",)]),
    ("Hold the green pedal to ride. Jump the ramps!", 20,
     [("road", 46), ("ramp", 1.2), ("road", 32), ("ramp", 1.6), ("road", 100), ("checkpoint",)]),
    ("Clear the gap: falling in ends the run.", 20,
     [("road", 46), ("ramp", 1.2), ("road", 40), ("gap", 8), ("road", 60), ("checkpoint",)]),
    ("Brake and steer across to the ramp: the ditch is straight ahead.", 21,
     [("road", 70), ("bend", 20, 44), ("road", 24), ("gap", 8), ("road", 40), ("checkpoint",)]),
    ("Steer across, then climb onto the platform and jump off.", 21,
     [("road", 70), ("bend", -20, 44), ("road", 24), ("tower",), ("road", 30), ("checkpoint",)]),
    ("Float through the purple zone, then steer across after it.", 22,
     [("road", 46), ("ramp", 1.2), ("road", 30), ("ramp", 1.6), ("floating",), ("road", 70), ("checkpoint",),
      ("bend", 20, 44)]),
    ("A bend, a gap, a floating zone and a bend.", 23,
     [("road", 70), ("bend", -20, 44), ("road", 24), ("gap", 8), ("road", 16), ("checkpoint",), ("ramp", 1.6),
      ("floating",), ("road", 90), ("bend", 20, 44)]),
    ("Brake for the bend, then full throttle for the long gap!", 21,
     [("road", 70), ("bend", 20, 44), ("road", 60), ("gap", 22), ("road", 20), ("checkpoint",)]),
    ("Over the tower, then across to the gap: line the bike up straight.", 25,
     [("road", 70), ("bend", -20, 44), ("road", 24), ("tower",), ("road", 40), ("checkpoint",), ("bend", 30, 50),
      ("road", 40), ("gap", 8)]),
    ("The final course: everything at once.", 26,
     [("road", 70), ("bend", 20, 44), ("road", 24), ("gap", 8), ("ramp", 1.6), ("floating",), ("road", 70),
      ("checkpoint",), ("bend", -30, 50)]),
]


def course_band():
    """(south, north): the z of the outer edges of every course's road, bends and ditches."""
    lanes = [STUNT_Z]
    for _, _, pieces in STUNT_COURSES:
        z = STUNT_Z
        for kind, *args in pieces:
            if kind == "bend":
                z += args[0]
                lanes.append(z)
    return min(lanes) - STUNT_ROAD / 2, max(lanes) + STUNT_ROAD / 2


def stunt_levels():
    levels = []
    for n, (goal, par, pieces) in enumerate(STUNT_COURSES):
        L = Level(1, n, goal, "GameplayIconStunt")
        L.par = float(par)
        course = Course(L)
        for kind, *args in pieces:
            getattr(course, kind)(*args)
        course.finish()
        levels.append(L)
    return levels
