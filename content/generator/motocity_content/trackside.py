# What lines the race circuit through the city: red and white barriers along the kerbs of every
# stretch it rides, tyre walls on the outside of its turns and banners across the street. The
# barriers stand on the kerb and stop 10 m short of each junction's centre, so the turns, the side
# streets and the signals stay open; the banners hang 5.6 m up, over every rider's head.

from .city import box, LINES, STREET
from .scene_kit import obj
from .street_furniture import furniture_renderer, MIDDLE, NEAR

BARRIER_PIECE = 6.0  # metres of barrier a piece (one instanced box each, with its collider)
BARRIER_REACH = 30.0  # from the middle of a stretch between junctions, either way
TYRE_CORNER = 9.0  # a tyre wall's distance from the junction's centre, along each street
BANNER_ALONG = 5.5  # from a stretch's middle: between the lamp (or tree) and the bench


def trackside_assets():
    return [
        {"kind": "texture", "name": "TrackBannerText", "pattern": "label", "text": "MOTO CITY GRAND PRIX",
         "fontSize": 48, "bold": True, "color": "#FFFFFF", "background": "#C0392B", "padding": 12},
        {"kind": "material", "name": "TrackBanner", "color": "#FFFFFF", "mainTexture": "TrackBannerText"},
        {"kind": "material", "name": "TrackTyreRubber", "color": "#4A4A50", "mainTexture": "BikeTread"},
    ], [
        {"kind": "model", "name": "TrackTyreStack", "parts": [
            {"name": f"Tyre{k}", "mesh": "BikeWheel", "material": "TrackTyreRubber", "position": [0, 0.13 + 0.25 * k, 0],
             "rotation": [0, 0, 0], "scale": [1.8, 1.9, 1.8]} for k in range(3)]},
        {"kind": "model", "name": "TrackBarrier", "parts": [
            {"name": "Block", "mesh": "UnitBox", "material": "GameplayBarrierPaint", "position": [0, 0.45, 0],
             "scale": [0.4, 0.9, BARRIER_PIECE - 0.1]},
            {"name": "Foot", "mesh": "UnitBox", "material": "GameplayPole", "position": [0, 0.05, 0],
             "scale": [0.6, 0.1, BARRIER_PIECE - 0.1]}]},
    ]


def stretches(waypoints):
    """Each stretch between neighbouring junctions that the closed route rides: (axis, line, middle),
    axis "x" for an avenue at x = line, "z" for a street at z = line, middle along it."""
    out = []
    for (ax, az), (bx, bz) in zip(waypoints, waypoints[1:] + waypoints[:1]):
        axis, line, a, b = ("x", ax, az, bz) if ax == bx else ("z", az, ax, bx)
        lo, hi = min(a, b), max(a, b)
        for j0, j1 in zip(LINES, LINES[1:]):
            if lo <= j0 and j1 <= hi:
                out.append((axis, line, (j0 + j1) / 2))
    return out


def turns(waypoints):
    """Each junction where the route turns: (junction, direction in, direction out) as unit steps."""
    out = []
    n = len(waypoints)
    for k, (x, z) in enumerate(waypoints):
        (px, pz), (qx, qz) = waypoints[k - 1], waypoints[(k + 1) % n]
        d_in = ((x > px) - (x < px), (z > pz) - (z < pz))
        d_out = ((qx > x) - (qx < x), (qz > z) - (qz < z))
        if d_in != d_out:
            out.append(((x, z), d_in, d_out))
    return out


def make_trackside(waypoints, keep_clear=(), banners_every=3):
    """The circuit's dressing along the closed route `waypoints`; no barrier piece comes within 3.5 m
    of a point of `keep_clear` (the finish line's posts)."""
    barriers, tyres, banners = [], [], []
    side = STREET / 2 + 0.2  # on the kerb, just off the road
    for s, (axis, line, middle) in enumerate(stretches(waypoints)):
        for sign in (-1, 1):
            k = 0
            along = middle - BARRIER_REACH + BARRIER_PIECE / 2
            while along < middle + BARRIER_REACH:
                pos = [line + sign * side, 0, along] if axis == "x" else [along, 0, line + sign * side]
                if any(abs(pos[0] - x) < 3.5 and abs(pos[2] - z) < 3.5 for x, z in keep_clear):
                    along += BARRIER_PIECE
                    k += 1
                    continue
                barriers.append(obj(f"Barrier{s}{'LR'[sign > 0]}{k}", pos, [0, 0 if axis == "x" else 90, 0], comps=[
                    furniture_renderer("TrackBarrier", MIDDLE),
                    {"type": "BoxCollider", "size": [0.4, 0.9, BARRIER_PIECE - 0.1], "center": [0, 0.45, 0]}]))
                along += BARRIER_PIECE
                k += 1
        if s % banners_every == 0:
            at = middle + BANNER_ALONG
            span = STREET + 2.0
            pos = [line, 0, at] if axis == "x" else [at, 0, line]
            yaw = 0 if axis == "x" else 90  # the cloth spans the street
            banners.append(obj(f"Banner{s}", pos, [0, yaw, 0], children=[
                box("PostLeft", [-span / 2, 3.0, 0], [0.16, 6.0, 0.16], "GameplayPole"),
                box("PostRight", [span / 2, 3.0, 0], [0.16, 6.0, 0.16], "GameplayPole"),
                obj("Cloth", [0, 5.6, 0], None, [span, 1.1, 0.06],
                    [{"type": "MeshRenderer", "mesh": "UnitBox", "material": "TrackBanner", "castShadows": False}])]))
    for t, ((jx, jz), (ix, iz), (ox, oz)) in enumerate(turns(waypoints)):
        # The outside of the turn: ahead of the way in, away from the way out.
        cx, cz = jx + TYRE_CORNER * (ix - ox), jz + TYRE_CORNER * (iz - oz)
        for k, (dx, dz) in enumerate(((0, 0), (1.3 * ix, 1.3 * iz), (-1.3 * ox, -1.3 * oz))):
            tyres.append(obj(f"TyreWall{t}{k}", [cx + dx, 0, cz + dz], comps=[
                furniture_renderer("TrackTyreStack", NEAR),
                {"type": "CapsuleCollider", "radius": 0.6, "height": 1.0, "center": [0, 0.5, 0]}]))
    return obj("Trackside", children=[obj("Barriers", children=barriers), obj("TyreWalls", children=tyres),
                                      obj("Banners", children=banners)])
