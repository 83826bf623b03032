# The ambient traffic: cars and bikes looping the blocks, their assets, and the signals they heed.
import math

from .bikes import (bike_model, BIKES, body_behaviour_components, body_behaviour_parts, contact_shadow, PAINT,
                    rider_object, split_rider, tyres, wheel_rim)
from .city import head_name, signal_path, SIGNALS
from .scene_kit import obj, outfit_worn, r1, RIDER_SUIT
from . import vehicle_fx as fx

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
