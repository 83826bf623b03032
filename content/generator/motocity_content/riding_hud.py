# The riding interface: the game manager's calls, panels, pedals and buttons, the speedometer, the
# tutorial overlay and the canvas that holds them.

from .scene_kit import button, call, FILL, hide, label, obj, rect, show, text
from .levels import NEW_BIKE_SECONDS

# ---- UI builders ---------------------------------------------------------------------------


def gm(op):
    return call("#gm", "GameManger", op)


def panel(name, oid, size, title, title_color, children, active=False, color="#141A26E6"):
    kids = [
        obj("Header", comps=[rect([0, 0], [0, 0], [0, 0], [0, 64], [1, 0]), {"type": "Image", "color": title_color}],
            children=[label("Title", title, 34)]),
    ] + children
    # The backdrop dims the whole screen behind a panel (past the safe area) and catches stray taps.
    return obj(name, oid=oid, active=active,
               comps=[dict(FILL, ignoreSafeArea=True), {"type": "Image", "color": "#00000088"}],
               children=[obj("Window", comps=[rect([0.5, 0.5], [0.5, 0.5], [0, 0], size),
                                              {"type": "Image", "color": color}], children=kids)])


# ---- the interface -------------------------------------------------------------------------

# Button faces are opaque so the pictograms read over sky, road or grass alike (and a software
# rasteriser fills opaque colour fastest).
DARK = "#1F2937"
THROTTLE_FACE, BRAKE_FACE = "#15803D", "#B91C1C"
LIT = "#FFB020"


def icon(sprite, size, name="Icon", color="#FFFFFF", active=None, pos=(0, 0)):
    """A pictogram centred on its parent; it lets touches through to the button under it."""
    return obj(name, active=active, comps=[rect([0.5, 0.5], [0.5, 0.5], pos, size),
                                           {"type": "Image", "sprite": sprite, "color": color, "raycastTarget": False}])


def key_twin(key, on_down, on_up):
    """A second key on the same pedal (WASD beside the arrows)."""
    return obj(f"Key_{key}", comps=[{"type": "Rect", "size": [0, 0]}, {"type": "Button", "key": key, "onDown": on_down, "onUp": on_up}])


def camera_view_button():
    """Beside the reset button: switches the follow camera between its near and its far view."""
    return button("CameraView", "VIEW", rect([1, 0], [1, 0], [-208, 24], [80, 64]), DARK, key="c",
                  on_click=[call("/Main Camera", "Cam", "ChangeCamera")], size=22)


def speedometer(base="/Canvas/GamePlayUI"):
    """The dial at the bottom centre, between the thumbs: needle and whole km/h, turned by the bike kit."""
    d = 176
    return obj("Speedo", comps=[
        rect([0.5, 1], [0.5, 1], [0, -14], [d, d]),
        {"type": "Image", "sprite": "IconSpeedoDial", "raycastTarget": False},
        {"type": "Speedometer", "bikeTag": "Player", "needle": f"{base}/Speedo/Needle",
         "readout": f"{base}/Speedo/Speed", "fullScale": 160, "zeroAngle": 120, "fullAngle": -120}],
        # The needle under the figures, so the reading stays legible as it sweeps past.
        children=[
            obj("Needle", comps=[rect([0.5, 0.5], [0.5, 0.5], [0, 0], [d, d]),
                                 {"type": "Image", "sprite": "IconSpeedoNeedle", "raycastTarget": False}]),
            # Room under the figures for the unit at a phone's smallest text.
            obj("Speed", comps=[rect([0.5, 0.5], [0.5, 0.5], [0, 34], [120, 40]), text("0", 34)]),
            obj("Unit", comps=[rect([0.5, 0.5], [0.5, 0.5], [0, 72], [80, 28]), text("km/h", 15, "#94A3B8")])])


# Where the pedals sit; the tutorial's buttons lie over them at the same places.
PEDAL_RECTS = {
    "Left": ([0, 1], [36, -36], [130, 130]),
    "Right": ([0, 1], [182, -36], [130, 130]),
    "Throttle": ([1, 1], [-36, -36], [140, 160]),
    "Brake": ([1, 1], [-192, -36], [140, 130]),
}


def pedal_rect(name):
    corner, position, size = PEDAL_RECTS[name]
    return rect(corner, corner, position, size)


def tutorial_overlay(pedal, pedals):
    """The tutorial of the first stunt ride: a button of its own over each of the brake, the
    throttle and the steering, taught in that order, each with its hint as first child. The
    pedals underneath are never locked; when the last button is taught the tutorial goes and
    every pedal is back. Its closing note is the tutorial's mask panel."""
    base = "/Canvas/GamePlayUI/Tutorial/"

    def hint(caption, side, lift):
        # Beside the button towards the screen's middle and `lift` above its top: clear of the
        # other controls (the indicators, horn and hand brake stand over the pedals) and of the
        # speedometer between the thumbs (the hand brake and the horn grown to a phone's target size
        # too); touches go through it to whatever is under it.
        r = rect([0, 0], [1, 1], [-8, -lift], [200, 56]) if side < 0 else rect([1, 0], [0, 1], [8, -lift], [200, 56])
        return obj("Hint", comps=[r, {"type": "Image", "color": "#F2C230EE", "raycastTarget": False}],
                   children=[label("Label", caption, 22, "#1C1C1E")])

    def lesson(name, pedal_name, face, sprite, size, key, down, up, handler, caption, side, lift, first=False):
        b = button(name, None, pedal_rect(pedal_name), face, key=key, on_down=down, on_up=up,
                   on_click=[call("#tutorial", "Tutorial", handler)], active=first,
                   children=[hint(caption, side, lift), icon(sprite, size)])
        # One lesson at a time: the layout check shows each alone.
        b["tag"] = "Page"
        return b

    # Each of the tutorial's buttons works its pedal too, so the bike answers while it is taught.
    lessons = [
        lesson("Brake", "Brake", BRAKE_FACE, "IconBrake", [84, 84], "down", [pedal("BrakeDown"), pedals("BrakeClick")],
               [pedal("BrakeUp"), pedals("BrakeReleased")], "BrakeBtnPressed", "TAP TO BRAKE", -1, 40, first=True),
        lesson("Race", "Throttle", THROTTLE_FACE, "IconThrottle", [96, 96], "up", [pedal("ThrottleDown"), pedals("RaceClicked")],
               [pedal("ThrottleUp"), pedals("RaceReleased")], "RaceBtnPressed", "TAP TO RIDE", -1, 76),
        lesson("Right", "Right", DARK, "IconSteerRight", [84, 84], "right", [pedal("RightDown")], [pedal("RightUp")],
               "RightBtnPressed", "TAP TO STEER RIGHT", 1, 40),
        lesson("Left", "Left", DARK, "IconSteerLeft", [84, 84], "left", [pedal("LeftDown")], [pedal("LeftUp")],
               "LeftPressed", "TAP TO STEER LEFT", 1, 108),
    ]
    tutorial = obj("Tutorial", oid="tutorial", active=False, children=lessons, comps=[FILL, {
        "type": "Tutorial", "race": base + "Race", "brake": base + "Brake", "right": base + "Right",
        "left": base + "Left", "mskPanel": "#tutorialDone"}])
    done = button("TutorialDone", "ALL SET! EVERY CONTROL IS YOURS NOW", rect([0.5, 0], [0.5, 0], [0, 100], [600, 64]),
                  "#1E7A3AEE", on_click=[hide("#tutorialDone")], size=26, active=False, oid="tutorialDone")
    return [tutorial, done]


def make_canvas():
    pedal = lambda op: call("#canvas", "BikePedals", op)  # noqa: E731
    pedals = lambda op: call("#gm", "HandleCurrentRigidBody", op)  # noqa: E731
    # ---- riding controls: steering and its row in the bottom-left corner, the pedals and theirs
    # in the bottom-right, where the thumbs rest at every screen shape; the dial between them ----
    hud = []
    hud.append(button("Left", None, pedal_rect("Left"), DARK, key="left", on_down=[pedal("LeftDown")], on_up=[pedal("LeftUp")],
                      children=[icon("IconSteerLeft", [84, 84]), key_twin("a", [pedal("LeftDown")], [pedal("LeftUp")])]))
    hud.append(button("Right", None, pedal_rect("Right"), DARK, key="right", on_down=[pedal("RightDown")], on_up=[pedal("RightUp")],
                      children=[icon("IconSteerRight", [84, 84]), key_twin("d", [pedal("RightDown")], [pedal("RightUp")])]))
    # The pointer sits on the throttle's own face, under its arrows (the indicator stands just above
    # the throttle): one short word, so a phone's smallest text fits the strip below the arrows.
    # Beside it, the tutorial's buttons and their hints take the brake's place.
    pointer = obj("TutorialPointer", active=False, comps=[rect([0.5, 1], [0.5, 1], [0, -2], [128, 30]),
                                                          {"type": "Image", "color": "#F2C230EE", "raycastTarget": False}],
                  children=[label("Label", "HOLD", 16, "#1C1C1E")])
    # Riding on after the tutorial puts its closing note away.
    throttle_down = [pedal("ThrottleDown"), pedals("RaceClicked"), hide("#tutorialDone")]
    throttle_up = [pedal("ThrottleUp"), pedals("RaceReleased")]
    # The tutorial pointer must be the throttle's first child.
    hud.append(button("Throttle", None, pedal_rect("Throttle"), THROTTLE_FACE, key="up",
                      on_down=throttle_down, on_up=throttle_up,
                      children=[pointer, icon("IconThrottle", [96, 96]), key_twin("w", throttle_down, throttle_up)]))
    brake_down = [pedal("BrakeDown"), pedals("BrakeClick")]
    brake_up = [pedal("BrakeUp"), pedals("BrakeReleased")]
    hud.append(button("Brake", None, pedal_rect("Brake"), BRAKE_FACE, key="down",
                      on_down=brake_down, on_up=brake_up,
                      children=[icon("IconBrake", [84, 84]), key_twin("s", brake_down, brake_up)]))
    hud.append(button("HandBrake", None, rect([1, 1], [1, 1], [-192, -182], [140, 76]), DARK, key="space",
                      on_down=[pedal("HandBrakeDown")], on_up=[pedal("HandBrakeUp")], children=[icon("IconHandBrake", [64, 64])]))
    # An indicator's arrow turns amber while it blinks: "Lit" is its amber copy laid over it.
    hud.append(button("IndicatorLeft", None, rect([0, 1], [0, 1], [36, -182], [130, 76]), DARK, key="q",
                      on_click=[gm("EnableLeftBlinker")],
                      children=[icon("IconIndicatorLeft", [64, 64]), icon("IconIndicatorLeft", [64, 64], "Lit", LIT, False)]))
    hud.append(button("Horn", None, rect([0, 1], [0, 1], [182, -182], [130, 76]), DARK, key="h",
                      on_down=[gm("Hornn")], on_up=[gm("HornnStop")], children=[icon("IconHorn", [62, 62])]))
    hud.append(button("IndicatorRight", None, rect([1, 1], [1, 1], [-36, -212], [140, 76]), DARK, key="e",
                      on_click=[gm("EnableRightBlinker")],
                      children=[icon("IconIndicatorRight", [64, 64]), icon("IconIndicatorRight", [64, 64], "Lit", LIT, False)]))
    hud.append(button("Pause", None, rect([1, 0], [1, 0], [-24, 24], [80, 64]), DARK, key="escape",
                      on_click=[gm("PauseButton")], children=[icon("IconPause", [46, 46])]))
    hud.append(button("ResetBike", None, rect([1, 0], [1, 0], [-116, 24], [80, 64]), DARK, key="r",
                      on_click=[gm("ReSpawnAtCheckPoint"), hide("#hud"), show("#objective")], children=[icon("IconReset", [50, 50])]))
    hud.append(camera_view_button())
    # A light run on a rules level: a few seconds' notice over the ride, which goes on.
    hud.append(obj("RedLight", oid="redLight", active=False, comps=[rect([0.5, 0], [0.5, 0], [0, 150], [560, 56]), {"type": "Image", "color": "#B91C1CE6"}],
                   children=[label("Text", "RED LIGHT RUN: top stars lost", 28)]))
    hud.append(speedometer())
    # A speed check's target, over the speedometer, from the start to the trap.
    hud.append(obj("SpeedTarget", oid="speedTarget", active=False,
                   comps=[rect([0.5, 1], [0.5, 1], [0, -196], [220, 40]), {"type": "Image", "color": "#0B1220C8", "raycastTarget": False}],
                   children=[label("Caption", "TARGET", 16, "#94A3B8", "middleLeft", rect([0, 0], [0, 0], [12, 0], [80, 40])),
                             obj("Speed", oid="speedTargetText", comps=[rect([1, 0], [1, 0], [-12, 0], [120, 40]),
                                                                        text("", 24, "#F2C230", "middleRight")])]))
    hud += tutorial_overlay(pedal, pedals)
    # ---- minimap: the kit paints the surfaces drawn in these materials, and marks the objects
    # these rules find; it follows the ridden bike (the active "Player") in every mode ----
    minimap = obj("Minimap", oid="minimap", comps=[rect([0, 0], [0, 0], [24, 24], [220, 220]), {
        "type": "Minimap", "targetTag": "Player", "metresAcross": 240, "round": True, "texelsPerMetre": 1.5,
        "groundColor": "#141A22EB", "frameColor": "#E8ECF2", "arrowColor": "#F43F3A", "arrowSize": 30,
        "layers": [{"material": "GameplayPavement", "color": "#3A434F"},
                   {"material": "GameplayRoad", "color": "#DCE1E7"},
                   {"material": "GameplayPlatform", "color": "#B8A898"},
                   {"material": "SandboxRamp", "color": "#F2C230"}],
        "markerRules": [
            {"tag": "CheckPoint", "shape": "dot", "color": "#22D3EE", "size": 16},
            {"tag": "Finish", "shape": "flag", "color": "#FFFFFF", "size": 18},
            # a street not to be entered is a warning, not a goal
            {"tag": "objective", "name": "NoEntry", "shape": "diamond", "color": "#E11D2E", "size": 14},
            {"tag": "objective", "shape": "diamond", "color": "#F2C230", "size": 16},
            {"component": "ModeSelection", "shape": "ring", "color": "#F43F5E", "size": 22}]}])
    hud.insert(0, minimap)
    hud_obj = obj("GamePlayUI", oid="hud", active=False, comps=[FILL], children=hud)

    def row(y, buttons, w=170, h=64):
        n = len(buttons)
        gap = 16
        total = n * w + (n - 1) * gap
        out = []
        for k, (name, cap, color, binds) in enumerate(buttons):
            x = -total / 2 + k * (w + gap) + w / 2
            # Escape paused the ride (the pause button goes with the controls), so it resumes it too;
            # the keyboard focus starts on the last, green button: the one that carries on.
            out.append(button(name, cap, rect([0.5, 1], [0.5, 1], [x, y], [w, h]), color, on_click=binds, size=24,
                              key="escape" if name == "Resume" else None, first=k == n - 1))
        return out

    GREEN, BLUE, GREY, GOLD, RED = "#1E7A3A", "#1D4ED8", "#4B5563", "#B7791F", "#B91C1C"
    objective = panel("Objective", "objective", [720, 420], "OBJECTIVE", "#1D4ED8", [
        # Stunt levels hide the level's own picture, so the frame under it shows the stunt picture.
        obj("IconFrame", comps=[rect([0, 0], [0, 0], [32, 96], [200, 200]), {"type": "Image", "sprite": "GameplayIconStunt"}],
            # a little larger than the frame, so no sliver of the frame shows round its edge
            children=[obj("Icon", oid="levelIcon", comps=[dict(FILL, size=[4, 4]), {"type": "Image", "color": "#FFFFFF"}])]),
        obj("ObjectiveText", oid="objectiveText", comps=[rect([0, 0], [0, 0], [256, 96], [432, 200]),
                                                         text("", 28, "#FFFFFF", "middleLeft")]),
        button("Helmet", "WEAR HELMET & RIDE", rect([0.5, 1], [0.5, 1], [0, -28], [420, 76]), GREEN, key="return",
               on_click=[gm("WearHelmet"), hide("#objective"), call("#minimap", "Minimap", "show")], size=30, oid="helmet"),
    ], active=False)
    # The coins' offer clear of the stars and the not-saved notice above it and the row below it at a
    # phone's target size.
    complete = panel("LevelComplete", "complete", [720, 560], "LEVEL COMPLETE!", "#1E7A3A", [
        label("LevelCaption", "LEVEL", 30, "#C8CDD6", "middleRight", rect([0.5, 0], [1, 0.5], [-12, 110], [260, 56])),
        obj("LevelNumber", oid="levelNumber", comps=[rect([0.5, 0], [0, 0.5], [12, 110], [200, 56]), text("00", 44, "#F2C230", "middleLeft", True)]),
        label("CoinsCaption", "COINS EARNED", 30, "#C8CDD6", "middleRight", rect([0.5, 0], [1, 0.5], [-12, 180], [300, 56])),
        # Counts up to the coins the level paid, and on again when they are doubled.
        obj("EarnedCoins", oid="earned", comps=[rect([0.5, 0], [0, 0.5], [12, 180], [200, 56]), text("0", 44, "#F2C230", "middleLeft"),
                                                 {"type": "CountUp", "seconds": 0.8}]),
        # The stars this ride earned, and beside them the time against the par and what cost one.
        obj("Stars", oid="levelStars", comps=[rect([0.5, 0], [1, 0.5], [-12, 234], [220, 44]), text("", 40, "#F2C230", "middleRight")]),
        obj("StarNote", oid="starNote", comps=[rect([0.5, 0], [0, 0.5], [12, 234], [330, 44]), text("", 22, "#C8CDD6", "middleLeft")]),
        # Said while progress cannot be saved: this ride's coins and stars are not kept either.
        obj("SaveNotice", comps=[{"type": "SaveNotice", "notice": "#rideSaveNotice"}], children=[
            obj("NotSaved", oid="rideSaveNotice", active=False,
                comps=[rect([0.5, 0], [0.5, 0], [0, 264], [700, 44]), {"type": "Image", "color": "#7F1D1DE6", "raycastTarget": False}],
                children=[label("Text", "Progress cannot be saved: the save cannot be written.", 18, "#FFFFFF")])]),
        button("DoubleCoins", "DOUBLE COINS (AD)", rect([0.5, 1], [0.5, 1], [0, -160], [360, 60]), GOLD,
               on_click=[gm("CoinsDoubleLevelComplete")], size=24, oid="coinButton"),
    ] + row(-32, [("Restart", "RESTART", GREY, [gm("ReStartButtonClick")]),
                  ("MainMenu", "MAIN MENU", GREY, [gm("Main_Menu")]),
                  ("Next", "NEXT", GREEN, [gm("Next")])]))
    failed = panel("LevelFailed", "failed", [720, 360], "LEVEL FAILED", "#B91C1C", [
        label("Message", "", 34, "#FFFFFF", "middleCenter", rect([0.5, 0], [0.5, 0], [0, 96], [640, 60]), oid="failHeadline"),
        label("Reason", "", 26, "#FCA5A5", "middleCenter", rect([0.5, 0], [0.5, 0], [0, 150], [640, 44]), oid="failReason"),
    ] + row(-40, [("Restart", "RESTART", GREY, [gm("ReStartButtonClick")]),
                  ("MainMenu", "MAIN MENU", GREY, [gm("Main_Menu")]),
                  # back on the course, frozen: the objective panel's helmet button rides on
                  ("Respawn", "RESPAWN", GREEN, [hide("#failed"), gm("OpenModeElements"), gm("ReSpawnAtCheckPoint")])]))
    rules = panel("RulesNotFollowed", "rules", [720, 360], "RULE BROKEN!", "#C2410C", [
        label("Message", "You did not follow the traffic rule.", 28, "#FFFFFF", "middleCenter", rect([0.5, 0], [0.5, 0], [0, 100], [640, 60])),
        label("Reason", "", 26, "#FDBA74", "middleCenter", rect([0.5, 0], [0.5, 0], [0, 150], [640, 44]), oid="ruleReason"),
    ] + row(-40, [("Restart", "RESTART", GREY, [gm("ReStartButtonClick")]),
                  ("MainMenu", "MAIN MENU", GREY, [gm("Main_Menu")]),
                  # the broken rule left the bike braked: back to the start, then on through the helmet
                  ("CarryOn", "CARRY ON", GREEN, [hide("#rules"), gm("SetBikePosition"), gm("ReSpawnAtCheckPoint"), hide("#hud"), show("#objective")])]))
    # The sliders a phone's thumb height apart.
    pause = panel("Pause", "pause", [640, 440], "PAUSED", "#4B5563", [
        label("SoundCaption", "SOUND", 28, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [48, 92], [160, 48])),
        obj("SoundSlider", oid="soundSlider", comps=[rect([0, 0], [0, 0], [210, 92], [380, 48]), {"type": "Image", "color": "#3B82F6"},
                                                     {"type": "Slider", "value": 1, "onValueChanged": [gm("SetSound")]}]),
        label("MusicCaption", "MUSIC", 28, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [48, 188], [160, 48])),
        obj("MusicSlider", oid="musicSlider", comps=[rect([0, 0], [0, 0], [210, 188], [380, 48]), {"type": "Image", "color": "#3B82F6"},
                                                     {"type": "Slider", "value": 1, "onValueChanged": [gm("SetMusic")]}]),
    ] + row(-40, [("Restart", "RESTART", GREY, [gm("ReStartButtonClick")]),
                  ("MainMenu", "MAIN MENU", GREY, [gm("Main_Menu")]),
                  ("Resume", "RESUME", GREEN, [gm("ReumeButton")])]))
    double = panel("DoubleCoins", "double", [560, 300], "COINS DOUBLED!", "#B7791F", [
        label("Message", "Thanks for watching: your reward is doubled.", 24, "#FFFFFF", "middleCenter", rect([0.5, 0], [0.5, 0], [0, 100], [520, 60])),
        button("Ok", "OK", rect([0.5, 1], [0.5, 1], [0, -32], [200, 64]), GREEN, on_click=[gm("Ok_DoubleCoins")], size=28),
    ])
    # The offer panel is the mode's picture itself (the zone puts the picture on the panel's own
    # image); its name, progress and buttons hang beside it, with room for the buttons at a phone's
    # target size under the progress.
    modes = obj("ModeSelection", oid="modeSelection", active=False,
                comps=[rect([0.5, 1], [0.5, 1], [-190, -330], [160, 160]), {"type": "Image", "sprite": "GameplayIconCheckPoint"}],
                children=[obj("Info", comps=[rect([1, 0], [0, 0], [8, 0], [380, 200]), {"type": "Image", "color": "#141A26E6"}], children=[
                    obj("ModeName", oid="modeName", comps=[rect([0, 0], [0, 0], [16, 8], [350, 44]), text("", 30, "#FFFFFF", "middleLeft")]),
                    # The saved progress of the mode, which the offer shows as a bare figure: captioned.
                    label("LevelCaption", "LEVELS DONE", 18, "#94A3B8", "middleLeft", rect([0, 0], [0, 0], [16, 52], [170, 36])),
                    obj("ModeLevel", oid="modeLevel", comps=[rect([0, 0], [0, 0], [190, 52], [174, 36]), text("", 26, "#F2C230", "middleLeft")]),
                    # Return takes the offer while riding (the objective panel, Return's other owner, covers it)
                    button("Play", "PLAY", rect([1, 1], [1, 1], [-12, -12], [170, 56]), GREEN, on_click=[gm("OpenModesInEnv")],
                           key="return", first=True),
                    button("Close", "NOT NOW", rect([0, 1], [0, 1], [12, -12], [170, 56]), GREY, on_click=[hide("#modeSelection")])])])
    # The free-bike countdown: a small tag under the top-right buttons (clear of them at a phone's
    # target size too), clear of the thumbs, and under every panel (their backdrops dim it like the rest of the ride).
    newbike = obj("NewBikeTimer", oid="newBikeTimer", active=False,
                  comps=[rect([1, 0], [1, 0], [-24, 140], [300, 44]), {"type": "Image", "color": "#0B1220B8"}],
                  children=[label("Caption", "FREE BIKE IN", 16, "#C8CDD6", "middleLeft", rect([0, 0], [0, 0], [12, 0], [190, 0], [0, 1])),
                            obj("TimmerButton", oid="timmerButton", comps=[rect([1, 0.5], [1, 0.5], [0, 0], [84, 44]), {"type": "Image", "color": "#B7791F"}, {"type": "Button"}],
                                children=[obj("Time", oid="timeManager", active=False, comps=[FILL, text("20:00", 20), {"type": "TimManager", "text": "#timeManager", "RemainingTime": NEW_BIKE_SECONDS}])]),
                            # Under the tag once the countdown is over.
                            button("UnlockBike", "NEW BIKE!", rect([1, 1], [1, 0], [0, 30], [150, 44]), GREEN,
                                   on_click=[hide("#newBikeTimer")], size=18, active=False, oid="unlockBike")])
    return obj("Canvas", oid="canvas", comps=[{"type": "Canvas"}, {"type": "BikePedals", "bikeTag": "Player"}],
               children=[hud_obj, newbike, modes, objective, complete, failed, rules, pause, double])
