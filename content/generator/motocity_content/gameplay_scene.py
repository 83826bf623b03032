# The riding scene put together: its asset lists, the controller with the levels, spawns and mode
# zones, and the files it writes.
from .bikes import bike_assets, make_bikes, RIDERS
from .city import (bobbing, BOUNDARY, city_assets, decal, EAST, make_city, make_signals, NORTH, scene_lighting,
                   SOUTH, STREET, trigger, WEST)
from .levels import (checkpoint_levels, free_levels, lane, marker, REWARDS, rules_levels, speed_levels,
                     STAR_BONUS)
from .pedestrians import pedestrian_assets
from .riding_hud import make_canvas
from .stunt_yard import make_stunt_yard, stunt_yard_assets
from .scene_kit import device_object, FILL, label, obj, rect, text, write_assets, write_scene
from .stunt_courses import course_band, stunt_levels
from .traffic import make_traffic, traffic_assets
from . import vehicle_fx as fx

# ---- assets --------------------------------------------------------------------------------


def make_assets():
    city_materials, city_models = city_assets()
    bike_materials, bike_models = bike_assets()
    traffic_materials, traffic_models = traffic_assets()
    yard_materials, yard_models = stunt_yard_assets()
    assets = city_materials + bike_materials + pedestrian_assets() + traffic_materials + yard_materials
    models = bike_models + city_models + traffic_models + yard_models
    # The interface's pictures (the objective kinds among them) are drawn by icons.py.
    return {"gameplay_materials.json": assets, "gameplay_models.json": models}


# ---- the controller ------------------------------------------------------------------------


def make_scene():
    modes = [("Traffic Rules", rules_levels()), ("Stunts", stunt_levels()), ("Free Ride", free_levels()),
             ("Checkpoint Race", checkpoint_levels()), ("Speed Check", speed_levels())]
    levels_root = obj("Levels", children=[obj(f"Mode{m}", children=[l.build() for l in ls]) for m, (_, ls) in enumerate(modes)])
    mode_info = [{"modeName": name, "modeIndex": str(m), "levels": [l.path for l in ls]} for m, (name, ls) in enumerate(modes)]
    spawns = []
    for k, (p, yaw) in enumerate([(lane(street_x=0, along=-120), NORTH), (lane(street_x=-80, along=40), NORTH),
                                  (lane(street_z=80, along=-120, heading=EAST), EAST), (lane(street_z=-80, along=120, heading=WEST), WEST),
                                  (lane(street_x=160, along=100, heading=SOUTH), SOUTH), (lane(street_z=0, along=120, heading=WEST), WEST)]):
        spawns.append(marker(f"Spawn{k}", p, yaw))
    # Mode zones of the free ride: a trigger across the street with a floating marker, a glowing
    # pad and sparkles for the close-by look, and a label with the progress and the distance.
    def mode_zone(name, p, heading, mode, material):
        path = f"/ModeZones/{'CheckPointZones' if mode == 3 else 'SpeedCheckZones'}/{name}"
        label_canvas = obj("Label", [0, 8.4, 0], comps=[
            {"type": "Canvas", "worldSpace": True, "worldScale": 0.03, "faceCamera": True},
            rect([0.5, 0.5], [0.5, 0.5], [0, 0], [360, 150])], children=[
            obj("Progress", comps=[rect([0, 0], [0, 0], [0, 0], [360, 80]),
                                   text("", 64, "#FFFFFF")]),
            obj("Distance", comps=[rect([0, 0], [0, 0], [0, 84], [360, 60]), text("", 40, "#F2C230")])])
        kids = [
            obj("Marker", children=[decal("Pillar", [0, 3.2, 0], [1.2, 4.4, 1.2], material + "Glow"),
                                    bobbing(decal("Cap", [0, 5.8, 0], [2.2, 0.5, 2.2], material))]),
            obj("Reached", active=False, children=[decal("Pad", [0, 0.03, 0], [STREET, 0.01, 8], material + "Glow")]),
            obj("Sparkles", [0, 0.5, 0], active=False, comps=[{
                "type": "ParticleSystem", "rate": 30, "lifetime": 1.2, "speed": 3, "spread": 25, "size": 0.3,
                "endSize": 0.05, "startColor": "#FFFFFFFF", "endColor": "#FFFFFF00", "gravity": -0.5}]),
            label_canvas,
        ]
        return trigger(name, None, [p[0], 0, p[1]], heading, [STREET, 4, 8], comps=[{
            "type": "ModeSelection", "levelText": path + "/Label/Progress", "mode": mode,
            "icon": path + "/Marker", "complete_img": path + "/Reached", "particle": path + "/Sparkles",
            "dist_Text": path + "/Label/Distance"}], children=kids)

    check_zones = obj("CheckPointZones", children=[
        mode_zone("Zone0", lane(street_x=-160, along=40), NORTH, 3, "GameplayCheckPoint"),
        mode_zone("Zone1", lane(street_z=160, along=40, heading=EAST), EAST, 3, "GameplayCheckPoint")])
    speed_zones = obj("SpeedCheckZones", children=[
        mode_zone("Zone0", lane(street_x=160, along=-40), NORTH, 4, "GameplayModeZone"),
        mode_zone("Zone1", lane(street_z=-160, along=-40, heading=EAST), EAST, 4, "GameplayModeZone")])
    bikes = make_bikes()
    manager = {
        "type": "GameManger", "minimap": "#minimap", "timeScript": "#time", "timeBar": "/TimerCanvas/TimeBar",
        "char_script": "/Rider", "carSelection": [f"#bike{i:02d}" for i in range(15)], "modeInfo": mode_info,
        "randomSpawnPos": [f"/SpawnPoints/Spawn{k}" for k in range(len(spawns))], "levelReward": REWARDS,
        "earnedCoinsTxt": "#earned", "gamePlayUI": "#hud", "race": "/Canvas/GamePlayUI/Throttle",
        "brake": "/Canvas/GamePlayUI/Brake", "left": "/Canvas/GamePlayUI/Left", "right": "/Canvas/GamePlayUI/Right",
        "handBreak": "/Canvas/GamePlayUI/HandBrake", "blinkerL": "/Canvas/GamePlayUI/IndicatorLeft/Lit",
        "blinkerR": "/Canvas/GamePlayUI/IndicatorRight/Lit", "resetBikeButton": "/Canvas/GamePlayUI/ResetBike",
        "levelComplete": "#complete", "levelFailPanel": "#failed", "rulesNotFollowedPanel": "#rules",
        "levelObjectiveText": "#objectiveText", "level_icon": "#levelIcon", "levelObjective": "#objective",
        "wearHelmet": "#helmet", "soundControl": "#soundSlider", "soundMusic": "#musicSlider",
        "modeSelection": "#modeSelection", "pause": "#pause", "checkpointLvlsContainer": "/ModeZones/CheckPointZones",
        "speedCheckContainer": "/ModeZones/SpeedCheckZones", "checkModeSprite": "GameplayIconCheckPoint",
        "speedCheckSprite": "GameplayIconSpeed", "modeNameText": "#modeName", "modeLevel": "#modeLevel",
        "levelCompleted": "#levelNumber", "coinButton": "#coinButton", "double_Coins_Panel": "#double",
        "Sound": "#soundSlider", "Music": "#musicSlider", "HornClip": "Horn",
        "TimmerForNewBike": "#newBikeTimer", "TimeManager": "#timeManager", "TimmerButton": "#timmerButton",
        "UnlockBikeButton": "#unlockBike", "rulesNotFollowedReason": "#ruleReason", "levelFailReason": "#failReason",
        "levelFailHeadline": "#failHeadline", "speedTarget": "#speedTarget", "speedTargetText": "#speedTargetText",
        "tutorial": "#tutorial", "levelStars": "#levelStars", "starNote": "#starNote", "redLightWarning": "#redLight",
        "starBonus": STAR_BONUS, "freeRideIcon": "GameplayIconFree",
        "freeRideObjective": "Free ride: the open city is yours. Ride into a glowing zone for a checkpoint race or a speed check.",
    }
    sound = obj("SoundManager", comps=[{"type": "SoundManager", "bg": "/SoundManager/Music", "effects": "/SoundManager/Effects",
                                        "mainMenu": "MenuMusic", "gamePlay": "RideMusic", "levelComplete": "LevelComplete",
                                        "levelFail": "LevelFail", "buttonClick": "ButtonClick", "purchased": "Purchased",
                                        "letsGo": "LetsGo", "checkPoint": "CheckPoint", "coin": "Coin", "parked": "Parked",
                                        "noMoney": "NoMoney", "carChange": "CarChange", "Horn": "Horn"}],
                children=[obj("Music", comps=[{"type": "AudioSource", "clip": "RideMusic", "loop": True, "playOnAwake": True, "volume": 1, "spatialBlend": 0}]),
                          obj("Effects", comps=[{"type": "AudioSource", "clip": "ButtonClick", "volume": 1, "spatialBlend": 0}])])
    rider = obj("Rider", comps=[{"type": "CharTextures", "jacketMat": "GameplayRiderJacket", "pantMat": "GameplayRiderPants",
                                 "kneepadMat": "GameplayRiderKneepad",
                                 "jackets": [f"GameplayJacket{i}" for i in range(len(RIDERS))],
                                 "pants": [f"GameplayPants{i}" for i in range(len(RIDERS))],
                                 "kneepads": [f"GameplayKneepad{i}" for i in range(len(RIDERS))]}])
    objects = [
        obj("Sun", rot=[50, -35, 0], comps=[{"type": "Light", "color": "#FFF4E0", "intensity": 1.0}]),
        scene_lighting(),
        make_city(), make_signals(), make_stunt_yard(*course_band(), -190, 190), levels_root, obj("SpawnPoints", children=spawns),
        obj("ModeZones", children=[check_zones, speed_zones]), bikes, make_traffic(), rider, sound,
        obj("Main Camera", tag="MainCamera", pos=[3, 2.4, -156], comps=[
            {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 700, "clearColor": "#BFE3F2",
             "skyColor": "#3E7FC8"},
            {"type": "AudioListener"},
            {"type": "BikeCamera", "targetTag": "Player", "distance": 5.6, "height": 2.5, "lookHeight": 1.0, "lookAhead": 6,
             "fovWidening": 14},
            # Drives the camera in place of the kit's (which keeps the hand brake), following the
            # bike that one would.
            {"type": "Cam"}]),
        make_canvas(),
        device_object(),
        # Last, so every panel and bike it points at already exists when it wakes.
        obj("GameManager", oid="gm", comps=[manager, {"type": "HandleCurrentRigidBody"},
                                             {"type": "AudioSource", "clip": "Horn", "volume": 1, "spatialBlend": 0}]),
        # The checkpoint clock wakes after the controller has chosen the level whose limit it
        # loads, and on a canvas of its own so that the pause, which hides the riding controls,
        # holds the clock instead of resetting it.
        # The checkpoint clock: a panel at the top centre (its captions fit at a phone's smallest text), under the outcome panels and their
        # dimming like the rest of the ride. The clock shows it in checkpoint levels only.
        obj("TimerCanvas", comps=[{"type": "Canvas", "sortOrder": -1}], children=[
            obj("TimeBar", comps=[rect([0.5, 0], [0.5, 0], [0, 36], [360, 84])], children=[
                obj("Panel", oid="timePanel", active=False, comps=[FILL, {"type": "Image", "color": "#0B1220C8", "raycastTarget": False}],
                    children=[label("TimeCaption", "TIME LEFT", 14, "#94A3B8", "topLeft", rect([0, 0], [0, 0], [14, 6], [140, 24])),
                              label("CheckpointCaption", "CHECKPOINTS", 14, "#94A3B8", "topRight", rect([1, 0], [1, 0], [-14, 6], [190, 24])),
                              obj("Checkpoints", oid="timeCheckpoints", comps=[rect([1, 0], [1, 0], [-14, 32], [100, 44]),
                                                                               text("0/0", 32, "#FFFFFF", "middleRight")])]),
                obj("Time", oid="time", comps=[rect([0, 0], [0, 0], [14, 32], [130, 44]), text("", 32, "#FFFFFF", "middleLeft"),
                                               {"type": "Timer", "timerText": "#time", "checkpointsText": "#timeCheckpoints",
                                                "panel": "#timePanel", "warningColor": "#EF4444"}])])]),
        commercial_break(),
        safety_net(),
    ]
    return {"objects": objects, "templates": fx.templates()}


def safety_net():
    """Sets a lost bike back on the streets, and a crashed one on a street or its level's checkpoint."""
    return obj("SafetyNet", comps=[{"type": "SafetyNet", "roads": "/City/Streets", "areaHalfSize": BOUNDARY + 2}])


def commercial_break():
    """The commercial break: every two minutes of play a card thanks the rider with 200 coins for
    four seconds, under the checkpoint clock. It lets touches through, so the ride goes on beneath
    it, and lies under the outcome panels and their dimming like the rest of the ride. Its lines
    are spaced and sized for a phone's smallest text."""
    card = obj("CommercialBreakPanel", oid="commercialBreak", active=False,
               comps=[rect([0.5, 0], [0.5, 0], [0, 128], [560, 136]), {"type": "Image", "color": "#111827E6", "raycastTarget": False}],
               children=[label("Title", "COMMERCIAL BREAK", 30, "#F2C230", r=rect([0, 0], [0, 0], [0, 6], [0, 46], [1, 0])),
                         label("Coins", "+200 coins for riding with us", 22, "#FFFFFF", r=rect([0, 0], [0, 0], [0, 54], [0, 36], [1, 0])),
                         label("Sponsor", "brought to you by the Moto City bike shop", 16, "#9CA3AF",
                               r=rect([0, 0], [0, 0], [0, 96], [0, 32], [1, 0]))])
    return obj("CommercialBreak", comps=[{"type": "Canvas", "sortOrder": -1},
                                         {"type": "CommercialAd", "commercialBreakPanel": "#commercialBreak", "gameManager": "#gm",
                                          "adsDelay": 120}], children=[card])


# ---- writing -------------------------------------------------------------------------------


def main(folder):
    for name, assets in make_assets().items():
        write_assets(folder, name, assets)
    write_scene(make_scene(), folder, "GamePlayFinal",
                "// The riding scene, written by content/generator/make_gameplay.py: edit the generator, not this file.")
