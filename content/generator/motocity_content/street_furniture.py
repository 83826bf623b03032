# The city's street furniture: lamp posts whose lamps light the road at night, trees, benches, bins,
# street-name signs and cars parked along the pavements. Each kind is one model of shared meshes and
# materials, so the renderer draws a whole street of them in one instanced draw per part.
# Everything stands on the pavements, 26 m at most either side of the middle of a block's side:
# clear of the roads, of the junctions' corners (signals, crossings, the turns of the levels' lines)
# and of the zones, which all lie on the streets.

from .scene_kit import obj

# Along every side of a block, lamps and trees alternate every 11 m, staggered across the street:
# the north and east sides start with a lamp in the middle, the south and west with a tree.
STEP = 11
REACH = 26  # furthest from the middle of a side, clear of the corner's signal and crossing
LAMP_IN, TREE_IN, BENCH_IN, PARKED_IN = 0.8, 1.7, 3.2, 2.9  # metres in from the kerb's edge
LAMP_HEIGHT = 5.8
CAR_KINDS = 6  # the traffic's car models, parked too
# How far away each kind is still drawn: past these few pixels' worth every one of the city's
# hundreds would cost the frame its vertices for nothing.
NEAR, MIDDLE, FAR = 70, 100, 120


def furniture_renderer(model, reach):
    """Small pieces (of the NEAR kind) cast no sun shadow: too small to see, they would cost the
    shadow map its vertices all the same."""
    r = {"type": "MeshRenderer", "model": model, "drawDistance": reach}
    if reach <= NEAR:
        r["castShadows"] = False
    return r


def furniture_assets():
    """The street furniture's materials and models."""
    materials = [
        # Fewer facets than the shared unit shapes: hundreds of these line the streets.
        {"kind": "mesh", "name": "StreetPost", "shape": "cylinder", "radius": 0.5, "height": 1, "segments": 8},
        # Far away a crown keeps its outline with fewer facets (the distances are for a crown 1 m
        # across; the trees' are 2.8 m, so theirs change at about 40 and 80 m).
        {"kind": "mesh", "name": "StreetCrown", "shape": "sphere", "radius": 0.5, "segments": 9, "rings": 6,
         "simpler": [{"beyond": 14, "segments": 7, "rings": 5}, {"beyond": 28, "segments": 6, "rings": 4}]},
        {"kind": "material", "name": "StreetTrunk", "color": "#6B4A2F"},
        {"kind": "material", "name": "StreetLeaves", "color": "#3F7F3A"},
        # The lamp's glass: pale by day and lit after dark (its texture's alpha is the glow's mask).
        {"kind": "texture", "name": "StreetLampMask", "pattern": "solid", "color": "#FFFFFF00"},
        {"kind": "material", "name": "StreetLampGlass", "color": "#F4ECD8", "mainTexture": "StreetLampMask",
         "windowGlow": 1},
        {"kind": "material", "name": "StreetBenchWood", "color": "#8A5A35"},
        {"kind": "material", "name": "StreetBinGreen", "color": "#31503A"},
        {"kind": "material", "name": "StreetSignGreen", "color": "#1E6B45", "emission": "#0A1A10"},
    ]
    lamp = {"kind": "model", "name": "StreetLamp", "parts": [
        {"name": "Base", "mesh": "StreetPost", "material": "GameplayPole", "position": [0, 0.3, 0], "scale": [0.3, 0.6, 0.3]},
        {"name": "Post", "mesh": "StreetPost", "material": "GameplayPole", "position": [0, 3.0, 0], "scale": [0.14, 6.0, 0.14]},
        {"name": "Arm", "mesh": "UnitBox", "material": "GameplayPole", "position": [0, LAMP_HEIGHT + 0.15, 0.8], "scale": [0.1, 0.1, 1.7]},
        {"name": "Head", "mesh": "UnitBox", "material": "GameplayPole", "position": [0, LAMP_HEIGHT + 0.1, 1.6], "scale": [0.36, 0.16, 0.7]},
        {"name": "Glass", "mesh": "UnitBox", "material": "StreetLampGlass", "position": [0, LAMP_HEIGHT, 1.6], "scale": [0.3, 0.06, 0.6]},
    ]}
    bench = {"kind": "model", "name": "StreetBench", "parts": [
        {"name": "Seat", "mesh": "UnitBox", "material": "StreetBenchWood", "position": [0, 0.45, 0], "scale": [1.8, 0.08, 0.45]},
        {"name": "Back", "mesh": "UnitBox", "material": "StreetBenchWood", "position": [0, 0.8, -0.22], "rotation": [-10, 0, 0], "scale": [1.8, 0.35, 0.06]},
        {"name": "LegLeft", "mesh": "UnitBox", "material": "GameplayPole", "position": [-0.75, 0.22, 0], "scale": [0.08, 0.44, 0.45]},
        {"name": "LegRight", "mesh": "UnitBox", "material": "GameplayPole", "position": [0.75, 0.22, 0], "scale": [0.08, 0.44, 0.45]},
    ]}
    bin_ = {"kind": "model", "name": "StreetBin", "parts": [
        {"name": "Can", "mesh": "StreetPost", "material": "StreetBinGreen", "position": [0, 0.45, 0], "scale": [0.5, 0.9, 0.5]},
        {"name": "Lid", "mesh": "StreetPost", "material": "GameplayPole", "position": [0, 0.93, 0], "scale": [0.54, 0.06, 0.54]},
    ]}
    sign = {"kind": "model", "name": "StreetNameSign", "parts": [
        {"name": "Post", "mesh": "StreetPost", "material": "GameplayPole", "position": [0, 1.4, 0], "scale": [0.08, 2.8, 0.08]},
        {"name": "Plate", "mesh": "UnitBox", "material": "StreetSignGreen", "position": [0, 2.65, 0.45], "scale": [0.05, 0.3, 0.9]},
        {"name": "Edge", "mesh": "UnitBox", "material": "GameplaySignWhite", "position": [0, 2.65, 0.45], "scale": [0.04, 0.34, 0.94]},
    ]}
    tree_ = {"kind": "model", "name": "StreetTree", "parts": [
        {"name": "Trunk", "mesh": "StreetPost", "material": "StreetTrunk", "position": [0, 1.2, 0], "scale": [0.32, 2.4, 0.32]},
        {"name": "Crown", "mesh": "StreetCrown", "material": "StreetLeaves", "position": [0, 3.4, 0], "scale": [2.8, 2.6, 2.8]},
    ]}
    return materials, [lamp, bench, bin_, sign, tree_]


def street_lamp(name, pos, yaw):
    """A lamp post leaning its lamp out over the road; its light shines only at night. Its thin
    shadow would cost the shadow map more than it shows, so it casts none."""
    return obj(name, pos, [0, yaw, 0], None, [
        dict(furniture_renderer("StreetLamp", FAR), castShadows=False),
        {"type": "CapsuleCollider", "radius": 0.16, "height": 6, "center": [0, 3, 0]}], children=[
        obj("Light", [0, LAMP_HEIGHT - 0.3, 1.6], comps=[
            {"type": "Light", "lightType": 1, "color": "#FFD9A0", "intensity": 1.4, "range": 15, "nightOnly": True}])])


def tree(name, pos):
    return obj(name, pos, comps=[furniture_renderer("StreetTree", FAR),
                                 {"type": "CapsuleCollider", "radius": 0.3, "height": 4, "center": [0, 2, 0]}])


def parked_car(name, pos, yaw, k):
    return obj(name, pos, [0, yaw, 0], comps=[
        furniture_renderer(f"TrafficCar{k % CAR_KINDS}", MIDDLE),
        {"type": "BoxCollider", "size": [1.8, 1.3, 4.1], "center": [0, 0.95, 0]}])


def block_furniture(half, seed, park, clear):
    """The furniture along the four sides of a block `half` metres from its centre to the road's edge,
    in the block's own frame (its centre at the origin). A park has no cars parked along it; `seed`
    picks the parked cars' colours; nothing stands within 4.5 m of a point of `clear`."""
    kids = []
    top = 0.12
    # side: the outward direction (x, z) from the block's centre, and whether it starts with a lamp.
    sides = {"N": ((0, 1), True), "E": ((1, 0), True), "S": ((0, -1), False), "W": ((-1, 0), False)}
    for sname, ((ox, oz), lamp_first) in sides.items():
        # `along` runs along the side; the lamp's arm points out over the road.
        yaw = {(0, 1): 0, (1, 0): 90, (0, -1): 180, (-1, 0): -90}[(ox, oz)]

        def at(along, inset):
            d = half - inset
            return [ox * d + oz * along, top, oz * d + ox * along]

        n = 0
        for along in range(-2 * STEP, 2 * STEP + 1, STEP):
            lamp = (along // STEP) % 2 == (0 if lamp_first else 1)
            if lamp:
                kids.append(street_lamp(f"Lamp{sname}{n}", at(along, LAMP_IN), yaw))
            else:
                kids.append(tree(f"Tree{sname}{n}", at(along, TREE_IN)))
            n += 1
        # A bench and a bin beside the middle of each side, facing the street.
        kids.append(obj(f"Bench{sname}", at(-STEP / 2 + 1.5, BENCH_IN), [0, yaw, 0],
                        comps=[furniture_renderer("StreetBench", NEAR)]))
        kids.append(obj(f"Bin{sname}", at(-STEP / 2 - 0.5, BENCH_IN), comps=[
            furniture_renderer("StreetBin", NEAR),
            {"type": "CapsuleCollider", "radius": 0.25, "height": 0.9, "center": [0, 0.45, 0]}]))
        # Street-name signs near the corners.
        kids.append(obj(f"Sign{sname}", at(REACH, LAMP_IN), [0, yaw, 0],
                        comps=[furniture_renderer("StreetNameSign", NEAR)]))
        # Parked cars on the building blocks' south and west sides, between the trees.
        if not park and not lamp_first:
            for c, along in enumerate((-STEP / 2 - STEP, STEP / 2 + STEP)):
                kids.append(parked_car(f"Parked{sname}{c}", at(along, PARKED_IN), yaw + 90, seed + c))

    def free(o):
        x, _, z = o["transform"]["position"]
        return all((x - cx) ** 2 + (z - cz) ** 2 >= 4.5 ** 2 for cx, cz in clear)

    return obj("Furniture", children=[o for o in kids if free(o)])
