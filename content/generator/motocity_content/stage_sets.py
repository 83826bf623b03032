# Staged 3-D sets outside the ride: the showroom's studio (turntable, backdrop, spot lamps), the
# standing rider beside the bike, the story's four shots of the city and the sets the house ads
# photograph. Every piece is built from the game's own meshes and materials; nothing is a picture.
import math

from .scene_kit import obj, r1, RIDER_SUIT, SHOE_COUNT, shoe_material

# ---- materials ---------------------------------------------------------------------------------

SPOT_WARM = "#FFF1D6"


def stage_materials():
    """The studio's and the sets' own materials (the city's and the bikes' are the ride's)."""
    return [
        # The floor and the turntable's top fill most of the screen: matt, so they shade per vertex.
        {"kind": "material", "name": "MenuShowroomFloor", "color": "#1B202B"},
        {"kind": "material", "name": "MenuShowroomWall", "color": "#243049"},
        {"kind": "material", "name": "MenuBackdropLow", "color": "#2C3A57"},
        {"kind": "material", "name": "MenuTurntable", "color": "#C9CED6"},
        {"kind": "material", "name": "MenuTurntableBase", "color": "#2A2F38", "specular": 0.7, "glossiness": 96},
        {"kind": "material", "name": "MenuTurntableRing", "color": "#FB923C", "emission": "#EA580C", "unlit": True},
        {"kind": "material", "name": "MenuTruss", "color": "#30343C", "specular": 0.6, "glossiness": 80},
        {"kind": "material", "name": "MenuSpotHousing", "color": "#16191F", "specular": 0.6, "glossiness": 80},
        {"kind": "material", "name": "MenuSpotLens", "color": SPOT_WARM, "emission": "#FFE7B0", "unlit": True},
        {"kind": "material", "name": "MenuSpotBeam", "color": SPOT_WARM + "14", "unlit": True},
        {"kind": "texture", "name": "MenuLightPoolBlob", "pattern": "blob", "width": 64, "height": 64,
         "color": SPOT_WARM, "filter": "bilinear"},
        {"kind": "material", "name": "MenuLightPool", "color": "#FFFFFF30", "mainTexture": "MenuLightPoolBlob", "unlit": True},
    ]


def part(name, pos, scale, material, mesh="SmoothSphere", rot=None):
    return obj(name, pos, rot, scale=scale, comps=[{"type": "MeshRenderer", "mesh": mesh, "material": material,
                                                    "castShadows": mesh != "UnitCone"}])


def bike_on_show(name, i, pos, yaw, rider=True, pitch=0.0):
    """A showroom bike (wheels on) with the ride's seated rider on it, as the city sees them."""
    kids = [obj("Rider", comps=[{"type": "MeshRenderer", "model": f"GameplayBike{i:02d}Rider"}])] if rider else None
    return obj(name, pos, [pitch, yaw, 0], comps=[{"type": "MeshRenderer", "model": f"MenuBike{i:02d}"}], children=kids)


# ---- the showroom's studio ------------------------------------------------------------------------


def spot_lamp(name, at, aim, height):
    """A lamp on the truss shining down on `aim`: its housing, a glowing lens, a faint beam to the
    floor and a pool of light where it lands. No point light: one in view is paid for on every
    pixel of the floor and backdrop (it doubled the menu's frame on a software rasteriser); the sun
    lights the bike."""
    dx, dz = aim[0] - at[0], aim[1] - at[1]
    reach = math.hypot(dx, dz)
    tilt = math.degrees(math.atan2(reach, height))
    yaw = math.degrees(math.atan2(dx, dz))
    length = math.hypot(reach, height)
    beam = obj("Beam", [0, -length / 2 - 0.2, 0], scale=[1.1, length, 1.1],
               comps=[{"type": "MeshRenderer", "mesh": "UnitCone", "material": "MenuSpotBeam", "castShadows": False}])
    head = obj("Head", rot=[tilt, 0, 0], children=[
        part("Housing", [0, 0, 0], [0.34, 0.44, 0.34], "MenuSpotHousing", "SmoothCylinder"),
        part("Lens", [0, -0.23, 0], [0.28, 0.03, 0.28], "MenuSpotLens", "SmoothCylinder"),
        beam])
    return obj(name, [at[0], height, at[1]], [0, yaw, 0], children=[
        head,
        obj("Pool", [dx, 0.02 - height, dz], scale=[2.6, 0.01, 2.6],
            comps=[{"type": "MeshRenderer", "mesh": "ShadowQuad", "material": "MenuLightPool", "castShadows": False}]),
    ])


def showroom_studio():
    """The floor, a curved backdrop behind the turntable, the turntable itself and three spot lamps
    on a truss. The camera looks from the -x -z side, so the backdrop curves round +x +z."""
    backdrop = []
    for k in range(15):
        a = math.radians(-65 + k * 15)
        x, z = 9 * math.sin(a), 9 * math.cos(a)
        backdrop.append(obj(f"Panel{k}", [x, 4, z], [0, math.degrees(a), 0], scale=[2.45, 8, 0.2],
                            comps=[{"type": "MeshRenderer", "mesh": "UnitBox", "material": "MenuShowroomWall"}]))
        backdrop.append(obj(f"Cove{k}", [x * 0.97, 0.35, z * 0.97], [-35, math.degrees(a), 0], scale=[2.45, 0.9, 0.2],
                            comps=[{"type": "MeshRenderer", "mesh": "UnitBox", "material": "MenuBackdropLow"}]))
    turntable = obj("Turntable", children=[
        part("Base", [0, 0.025, 0], [3.5, 0.05, 3.5], "MenuTurntableBase", "SmoothCylinder"),
        part("Ring", [0, 0.045, 0], [3.36, 0.02, 3.36], "MenuTurntableRing", "SmoothCylinder"),
        part("Top", [0, 0.05, 0], [3.2, 0.02, 3.2], "MenuTurntable", "SmoothCylinder"),
    ])
    truss = obj("Truss", [0, 5.2, 1.2], children=[
        part("Bar", [0, 0, 0], [0.12, 7, 0.12], "MenuTruss", "SmoothCylinder", rot=[0, 0, 90]),
        part("PostLeft", [-3.5, -2.6, 0], [0.1, 5.2, 0.1], "MenuTruss", "SmoothCylinder"),
        part("PostRight", [3.5, -2.6, 0], [0.1, 5.2, 0.1], "MenuTruss", "SmoothCylinder"),
    ])
    lamps = [spot_lamp(f"Spot{k}", at, aim, 4.9) for k, (at, aim) in enumerate((
        ((-2.4, 1.2), (-0.4, 0.2)), ((0, 1.2), (0, 0)), ((2.4, 1.2), (1.9, 2.0))))]
    return [
        obj("Floor", [0, -0.05, 0], scale=[40, 0.1, 40], comps=[{"type": "MeshRenderer", "mesh": "UnitBox", "material": "MenuShowroomFloor"}]),
        obj("Backdrop", children=backdrop),
        turntable, truss, obj("Spots", children=lamps),
    ]


# ---- the standing rider --------------------------------------------------------------------------

PREVIEW = {piece: f"Menu{piece}Preview" for piece in ("Jacket", "Trousers", "Skin", "Helmet", "Elbows", "Knees", "Gloves")}


def standing_rider_parts():
    """The rider on foot, in the seated rider's rounded parts: capsule limbs, a rounded torso and
    helmet, gloves and boots, standing with the feet on the floor (y = 0)."""
    limb = "Limb"
    kids = []
    for side, x in (("Left", -0.11), ("Right", 0.11)):
        # The arms hang from rounded shoulders, their tops leaning in to meet them.
        arm, lean = x * 2.5, -6 if x < 0 else 6
        kids += [
            part("Shoulder" + side, [x * 1.95, 1.43, 0], [0.15, 0.14, 0.15], PREVIEW["Jacket"]),
            part("Leg" + side, [x, 0.74, 0], [0.17, 0.5, 0.18], RIDER_SUIT["trousers"], limb),
            part("Shin" + side, [x, 0.3, 0], [0.14, 0.5, 0.15], PREVIEW["Trousers"], limb),
            part("ShinGuard" + side, [x, 0.3, 0.07], [0.1, 0.3, 0.05], RIDER_SUIT["kneepads"]),
            part("Knee" + side, [x, 0.52, 0.06], [0.15, 0.14, 0.1], PREVIEW["Knees"]),
            part("Arm" + side, [arm, 1.18, 0], [0.11, 0.64, 0.11], PREVIEW["Jacket"], limb, rot=[0, 0, lean]),
            part("Elbow" + side, [arm * 1.02, 1.13, -0.05], [0.12, 0.12, 0.08], PREVIEW["Elbows"]),
            part("Hand" + side, [arm * 1.12, 0.84, 0.01], [0.11, 0.14, 0.12], PREVIEW["Gloves"]),
        ]
    shoes = [obj(f"Shoe{k}", active=k == 0, children=[
        part(side, [x, 0.05, 0.05], [0.13, 0.1, 0.3], shoe_material(k)) for side, x in (("Left", -0.11), ("Right", 0.11))])
        for k in range(SHOE_COUNT)]
    kids += [
        part("Hips", [0, 0.96, 0], [0.38, 0.24, 0.24], RIDER_SUIT["trousers"]),
        part("Torso", [0, 1.24, 0], [0.46, 0.62, 0.28], RIDER_SUIT["jacket"]),
        part("Collar", [0, 1.5, 0], [0.12, 0.36, 0.16], PREVIEW["Jacket"], limb, rot=[0, 0, 90]),
        part("Neck", [0, 1.57, 0], [0.11, 0.1, 0.11], PREVIEW["Skin"], "SmoothCylinder"),
        part("Helmet", [0, 1.76, 0], [0.32, 0.32, 0.34], PREVIEW["Helmet"]),
        part("Visor", [0, 1.77, 0.11], [0.26, 0.12, 0.14], "BikeVisor"),
        obj("Shoes", children=shoes),
        obj("ContactShadow", [0, 0.012, 0.03], scale=[0.75, 1, 0.6],
            comps=[{"type": "MeshRenderer", "mesh": "ShadowQuad", "material": "ContactShadow", "castShadows": False}]),
    ]
    return kids


# ---- the story's shots -----------------------------------------------------------------------------

STORY_SHOTS = [
    # where the camera stands, where it looks (x, y, z)
    ((-11, 5.5, -30), (3, 0.5, 0)),     # the city wakes: a junction with its lights
    ((7.5, 2.2, -17), (2.5, 1.2, -6)),  # the rules: a bike waiting at the red light
    ((38, 2.4, -8), (50, 2.2, 4)),     # the stunt yard: a bike over a ramp
    ((-3.5, 2.2, 36), (0, 0.8, 44)),   # the streets are yours: bikes lined up on the avenue
]


def look_rotation(eye, at):
    dx, dy, dz = at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return [r1(pitch), r1(yaw), 0]


def shot_camera(k):
    """The camera of story page k: a child of the page, so it is live only while the page is."""
    eye, at = STORY_SHOTS[k]
    # The pages sit on a canvas at the origin; the camera's place is in the world all the same.
    return obj("Shot", eye, look_rotation(eye, at), tag="MainCamera", comps=[
        {"type": "Camera", "fieldOfView": 50, "nearClip": 0.3, "farClip": 400, "clearColor": "#A9CBE8", "skyColor": "#4F86C6"}])


def building(name, pos, size, wall):
    w, h, d = size
    return obj(name, [pos[0], h / 2, pos[1]], scale=size, comps=[{"type": "MeshRenderer", "mesh": "UnitBox", "material": wall + "Front"}])


def box(name, pos, scale, material, rot=None):
    return obj(name, pos, rot, scale=scale, comps=[{"type": "MeshRenderer", "mesh": "UnitBox", "material": material}])


def story_set():
    """A corner of the city: two crossing streets with their signal, blocks of buildings, a bike at
    the stop line, a stunt yard down the street and a row of bikes on the avenue."""
    walls = ["GameplayWallBrick", "GameplayWallSand", "GameplayWallSlate", "GameplayWallCream", "GameplayWallTeal", "GameplayWallRose"]
    ground = [
        box("Grass", [0, -0.55, 0], [400, 1, 400], "GameplayGrass"),
        box("Avenue", [0, -0.04, 0], [12, 0.1, 200], "GameplayRoad"),
        box("Street", [0, -0.03, 0], [200, 0.1, 12], "GameplayRoad"),
        box("StopLine", [3, 0.02, -7], [6, 0.01, 0.4], "GameplayLaneMark"),
    ]
    dashes = [box(f"Dash{n}", [0, 0.02, 12 + n * 10], [0.18, 0.01, 3], "GameplayLaneMark") for n in range(8)]
    dashes += [box(f"DashS{n}", [0, 0.02, -14 - n * 10], [0.18, 0.01, 3], "GameplayLaneMark") for n in range(8)]
    blocks = []
    n = 0
    for qx in (-1, 1):
        for qz in (-1, 1):
            cx, cz = qx * 38, qz * 38
            blocks.append(box(f"Pavement{n}", [cx, 0.06, cz], [64, 0.12, 64], "GameplayPavement"))
            for j, (ox, oz) in enumerate(((-15, -15), (15, -15), (-15, 15), (15, 15))):
                h = 12 + ((n * 5 + j * 3) % 5) * 4
                blocks.append(building(f"Building{n}{j}", (cx + ox, cz + oz), [24, h, 24], walls[(n * 2 + j) % len(walls)]))
            n += 1
    # The stunt yard stands in the street's east arm, where shot 3 looks.
    yard = [
        obj("Ramp", [50, 0.8, 0], [0, 0, 0], scale=[5, 1.6, 7], comps=[{"type": "MeshRenderer", "mesh": "UnitRamp", "material": "GameplayRamp"}]),
        obj("Landing", [50, 0.6, 16], [0, 180, 0], scale=[5, 1.2, 6], comps=[{"type": "MeshRenderer", "mesh": "UnitRamp", "material": "GameplayRamp"}]),
        bike_on_show("Flyer", 9, (50, 3.6, 7), 0, pitch=-14),
        box("BarrierL", [46.5, 0.5, 8], [0.4, 1, 20], "GameplayBarrierPaint"),
        box("BarrierR", [53.5, 0.5, 8], [0.4, 1, 20], "GameplayBarrierPaint"),
    ]
    cast = [
        obj("Signal", [6.6, 0, -7.2], [0, 180, 0], comps=[{"type": "MeshRenderer", "model": "GameplaySignalHead"}], children=[
            box("Red", [0, 5.0, 0.19], [0.3, 0.3, 0.04], "GameplayLightRed")]),
        bike_on_show("Waiting", 3, (3, 0, -9.2), 0),
        obj("Car", [-3, 0, 9], [0, 180, 0], comps=[{"type": "MeshRenderer", "model": "TrafficCar1"}]),
        obj("Car2", [3, 0, 24], comps=[{"type": "MeshRenderer", "model": "TrafficCar4"}]),
    ]
    row = [bike_on_show(f"Row{k}", i, (-3 + k * 1.6, 0, 44 + k * 0.3), 150, rider=k == 1) for k, i in enumerate((14, 12, 10, 7))]
    return obj("City", children=[obj("Ground", children=ground + dashes), obj("Blocks", children=blocks),
                                 obj("Yard", children=yard), obj("Cast", children=cast), obj("Row", children=row)])


# ---- the house ads' sets ------------------------------------------------------------------------------

# Far off in every scene and each out of the others' sight; their cameras see no further than 60 m.
AD_STAGE_ORIGIN = (6000, 0, 6000)


def ad_stage(k, subject, camera_eye, camera_at):
    """Set k of the house ads: a dark studio floor, a lit turntable and what the page advertises,
    with a camera that draws it over whatever scene is underneath."""
    ox, oy, oz = AD_STAGE_ORIGIN[0] + k * 200, AD_STAGE_ORIGIN[1], AD_STAGE_ORIGIN[2]
    eye = (ox + camera_eye[0], oy + camera_eye[1], oz + camera_eye[2])
    at = (ox + camera_at[0], oy + camera_at[1], oz + camera_at[2])
    return obj(f"Stage{k}", oid=f"adStage{k}", active=False, children=[
        obj("Camera", eye, look_rotation(eye, at), comps=[
            {"type": "Camera", "fieldOfView": 40, "nearClip": 0.3, "farClip": 60, "depth": 50,
             "clearColor": "#0B1220", "skyColor": "#1E293B"}]),
        obj("Set", [ox, oy, oz], children=[
            box("Floor", [0, -0.05, 0], [40, 0.1, 40], "MenuShowroomFloor"),
            part("Turntable", [0, 0.03, 0], [3.4, 0.06, 3.4], "MenuTurntable", "SmoothCylinder"),
            part("Ring", [0, 0.02, 0], [3.6, 0.04, 3.6], "MenuTurntableRing", "SmoothCylinder"),
            obj("Key", [-2.5, 3.5, -2], comps=[{"type": "Light", "lightType": 1, "color": SPOT_WARM, "intensity": 1.6, "range": 10}]),
            obj("Rim", [2.5, 2.5, 3], comps=[{"type": "Light", "lightType": 1, "color": "#93C5FD", "intensity": 1.2, "range": 10}]),
        ] + subject),
    ])


def echelon(k, yaw):
    """Bike k of a line-up on the turntable: side by side a metre apart, each a little behind the
    one before it, so no two bikes stand in each other."""
    a = math.radians(yaw)
    forward, side = (math.sin(a), math.cos(a)), (math.cos(a), -math.sin(a))
    x = side[0] * 1.0 * k - forward[0] * 0.4 * k
    z = side[1] * 1.0 * k - forward[1] * 0.4 * k
    return (r1(round(x, 2)), 0.06, r1(round(z, 2)))


def ad_stages():
    """One set per house-ad page (in HOUSE_ADS' order), then the sponsor video's."""
    front = ((-2.9, 1.35, -2.6), (0, 0.55, 0))
    three_quarter = -70  # the bikes' fronts turned 60 degrees off the camera
    line_up = -100  # nearer head-on, so a row of bikes side by side spreads across the picture
    # A bike just off the kicker's lip, heading for the landing ramp beyond it.
    ramp = [obj("Ramp", [0, 0.55, 0], [0, 180, 0], scale=[2.6, 1.1, 3.6], comps=[{"type": "MeshRenderer", "mesh": "UnitRamp", "material": "GameplayRamp"}]),
            obj("Landing", [0, 0.45, -8.3], scale=[2.6, 0.9, 3.2], comps=[{"type": "MeshRenderer", "mesh": "UnitRamp", "material": "GameplayRamp"}]),
            bike_on_show("Bike", 8, (0, 1.4, -3.6), 180, pitch=-10)]
    speed = [bike_on_show("Bike", 13, (0, 0.08, 0), three_quarter),
             box("Road", [0, 0.07, 0], [40, 0.02, 4], "GameplayRoad", rot=[0, three_quarter + 90, 0]),
             box("Line", [0, 0.085, 0], [40, 0.01, 0.16], "GameplayLaneMark", rot=[0, three_quarter + 90, 0])]
    return [
        ad_stage(0, [bike_on_show("Bike", 14, (0, 0.06, 0), three_quarter, rider=False)], *front),
        ad_stage(1, ramp, (-12, 2.4, -3.6), (0, 1.5, -4.2)),
        ad_stage(2, speed, (-3.6, 1.5, -3.9), (0, 0.7, 0.3)),
        ad_stage(3, [bike_on_show("Bike", 3, (0, 0.06, 0), three_quarter, rider=False)], *front),
        ad_stage(4, [bike_on_show(f"Bike{k}", i, echelon(k - 1, line_up), line_up, rider=False)
                     for k, i in enumerate((2, 7, 11))], (-3.9, 1.8, -3.4), (0, 0.6, 0.4)),
    ]

