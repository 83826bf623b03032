# The people who walk the city: their looks, their walks and the crossings of the levels.
import math

from .bikes import limb
from .city import box, decal, NORTH, STREET, trigger
from .scene_kit import obj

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
