# The scenes around the ride: Splash (the first scene, which also holds the sound manager and the
# objects that outlive every load), MainMenu and CutScene, and their own assets menu_*.json. The
# bikes' models and the clips are the riding scene's own assets, named here and never copied: a
# second asset of the same name would stop the content load.
import math

from .bikes import BIKES, bike_model, bike_record, SEATED_RIDER
from .race import CIRCUITS
from .scene_kit import (call, device_object, FILL, hide, label, obj, OUTFIT_PIECES, r1, rect, RIDER_SUIT,
                        SHOE_COUNT, show)
from .scene_kit import button as kit_button
from .scene_kit import outfit_worn, shoe_material, write_assets, write_scene
from .stage_sets import ad_stages, shot_camera, showroom_studio, stage_materials, standing_rider_parts, story_set

BIKE_NAMES = ["Scooter", "Commuter", "Courier", "Patrol", "Tourer", "Dirt", "Enduro", "Trials", "Motocross",
              "Freestyle", "Sport", "Racer", "Cruiser", "Naked", "Hyper"]
# The first bike of each group is a gift; the others cost more the further down the group.
# The economy's curve (tests/game/economy): the first bike beyond the free ones after about a
# quarter of an hour of play, all of them after about five hours.
PRICES = [0, 6000, 7500, 9000, 11000, 0, 6000, 7500, 9500, 12000, 0, 6500, 8000, 10500, 13000]
RULES_LEVELS = 11
STUNT_LEVELS = 10

BLUE = "#2563EB"
GREEN = "#16A34A"
ORANGE = "#EA580C"
PURPLE = "#7C3AED"
GREY = "#4B5563"
RED = "#DC2626"
GOLD = "#F2C230"
DARK = "#111827E6"
# The layout check's tags: a page replaces the other pages of the menu's canvas while it is shown;
# what is on show in the showroom must never sit behind a panel.
PAGE = "Page"
SHOWCASE = "Showcase"

# Outfit pieces: the screen's name for it, the store prefix, its texture list field, preview and
# worn material fields, and its operations (preview, select, buy, lock refresh).
PIECES = [
    ("Jacket", "Shirt", "playerTextureSirt", "ShirtMat", "_CurrentShirtMat", "ShirtTexture", "_SetShirtTexture",
     "BuyShirtTaxure", "ShirtBuyButton", "JacketLockImages", "JacketSelectedImages", "JacketPrice", 450),
    ("Trousers", "Pent", "playerTexturePent", "PantMat", "_CurrenPanttMat", "PantTexture", "_SetPentTexture",
     "BuyPentTaxure", "PentBuyButton", "PentLockImages", "PentSelecctedImages", "PentPrice", 1500),
    ("Skin", "Skin", "playerTextureSkin", "SkinMat", "_CurrentSkinMat", "SkinTexture", "_SetSkinTexture",
     "BuySkinTaxure", "SkinBuyButton", "SkinLockImages", "SkinSelectedImages", "SkinPrice", 900),
    ("Helmet", "Helmet", "PlayerHelmetTexture", "HelmetMaterial", "_CurrentHelmetMaterial", "HelmetTexture",
     "_SetHelmetTexture", "BuyHelmetTaxure", "HelmetBuyButton", "HelmetLockImages", "HelmetSelectedImages", "HelmetPrice", 2100),
    ("Elbows", "Elbow", "playerTextureElbow", "ElbowMaterial", "_CurrentElbowMaterial", "ElbowTexture",
     "_SetElbowTexture", "BuyElbowTaxure", "ElbowBuyButton", "ElbowLockImages", "ElbowSelectedImages", "ElbowPrice", 600),
    ("Knees", "Knee", "playerTextureKnee", "KneeMaterial", "_CurrentKneeMaterial", "KneeTexture", "_SetKneeTexture",
     "BuyKneeTaxure", "KneeBuyButton", "KneeLockImages", "KneeSelectedImages", "KneePrice", 600),
    ("Gloves", "Glove", "playerTextureGlove", "GloveMaterial", "_CurrentGloveMaterial", "GloveTexture",
     "_SetGloveTexture", "BuyGloveTaxure", "GloveBuyButton", "GloveLockImages", "GloveSelectedImages", "GlovePrice", 600),
]
# Item colours per piece (second colour: a stripe). Item 1 is the look a new rider has.
OUTFIT = {
    "Jacket": [("#243B73", "#F2F2F2"), ("#B03A2E", "#1C1C1E"), ("#1E8449", "#F4D03F"), ("#F5F5F5", "#2E86DE")],
    "Trousers": [("#2B2B33", None), ("#1F2A44", None), ("#5D4037", None), ("#ECEFF1", None)],
    "Skin": [("#E0B48C", None), ("#C68642", None), ("#8D5524", None), ("#F1D1B5", None)],
    "Helmet": [("#F2F2F2", None), ("#D81E1E", "#F4F4F0"), ("#111111", "#F2C230"), ("#2E86DE", "#F4F4F0")],
    "Elbows": [("#1C1C1E", None), ("#D81E1E", None), ("#F1C40F", None), ("#2E86DE", None)],
    "Knees": [("#D81E1E", None), ("#1C1C1E", None), ("#F4F4F0", None), ("#27AE60", None)],
    "Gloves": [("#1C1C1E", None), ("#ECF0F1", None), ("#E67E22", None), ("#8E44AD", None)],
}
SHOE_COLOURS = ["#3E2723", "#F4F4F0", "#D81E1E", "#2E86DE"]
SHOE_PRICE = 1200
BODY_TEXTURES = [("#F4F4F0", "#D81E1E", "stripes"), ("#1C1C1E", "#F2C230", "checker"), ("#2E86DE", "#F4F4F0", "stripes"),
                 ("#FF6F1A", "#1C1C1E", "gradient")]
BODY_COLOURS = ["#D81E1E", "#2E86DE", "#27AE60", "#F1C40F", "#8E44AD", "#1C1C1E"]
WHEEL_COLOURS = ["#5C5C62", "#D81E1E", "#F2C230", "#2E86DE"]
RIDER_PRICES = [0, 3000, 5000, 7500, 10000]
RIDERS = [("Sam", "Rides to school and back, by the book."), ("Nadia", "A courier who knows every short cut."),
          ("Tomas", "Never misses a jump at the stunt yard."), ("Yuki", "Quickest through the city's bends."),
          ("Rosa", "Champion of the city circuit.")]
# Paint, per bike: any body texture, any body colour, any wheel colour.
TEXTURE_PRICE, COLOUR_PRICE, WHEEL_PRICE = 600, 450, 375


# ---- small builders (the ones both scenes use are in scene_kit.py) --------------------------


# A backdrop or fade: the whole screen, past the safe area's insets.
BLEED = dict(FILL, ignoreSafeArea=True)


def centre(x, y, w, h):
    """A rect placed by its centre, in pixels from the middle of its parent."""
    return rect([0.5, 0.5], [0.5, 0.5], [x, y], [w, h])


def image(name, r, color, children=None, active=None, oid=None, extra=None):
    return obj(name, comps=[r, {"type": "Image", "color": color, **(extra or {})}], children=children,
               active=active, oid=oid)


def menu(op, arg=None):
    return call("#menu", "MainManue", op, arg)


def button(name, caption, r, color, on_click=None, size=28, children=None, active=None, oid=None, key=None,
           first=False):
    """A menu button; the ones that leave a screen or a panel (Back, Close, Ok) answer Escape and the
    controller's B, and the UI lets only the one on top take it."""
    back = name in ("Back", "Close", "Ok") and not key
    return kit_button(name, caption, r, color, on_click, size, children, active, oid, key="escape" if back else key,
                      pad="pad_b" if back else None, first=first)


def panel(name, oid, size, title, title_color, children, active=False, color="#141A26F0"):
    kids = [image("Header", rect([0, 0], [0, 0], [0, 0], [0, 64], [1, 0]), title_color,
                  children=[label("Title", title, 34)])] + children
    return obj(name, oid=oid, active=active, comps=[BLEED, {"type": "Image", "color": "#000000AA"}],
               children=[image("Window", centre(0, 0, *size), color, children=kids)])


def lock_mark(r, name="Lock"):
    """The padlock pictogram (icons.py) on a locked item; it lets touches through to the item."""
    return obj(name, active=False, comps=[r, {"type": "Image", "sprite": "IconLock", "raycastTarget": False}])


def earn_panel(path, oid):
    """The not-enough-coins panel at `path`: the ways to earn that are open right now, each a button
    that takes the player there (EarnCoinsOffer keeps them up to date while it shows)."""
    ways = [("Play", "PLAY LEVEL 01", BLUE, "PlayLevel"), ("Daily", "DAILY REWARD READY", "#B45309", "ClaimDailyReward"),
            ("Ad", "WATCH AD: +2000 COINS", GREEN, "WatchAd")]
    window = f"{path}/Window"
    buttons = [button(n, caption, centre(0, -80 + k * 92, 500, 64), colour, [call("#" + oid, "EarnCoinsOffer", op)], 24)
               for k, (n, caption, colour, op) in enumerate(ways)]
    offer = {"type": "EarnCoinsOffer", "rulesLevels": RULES_LEVELS,
             "playLevel": f"{window}/Play", "playLevelText": f"{window}/Play/Label",
             "dailyReward": f"{window}/Daily", "dailyRewardText": f"{window}/Daily/Label",
             "watchAd": f"{window}/Ad", "watchAdText": f"{window}/Ad/Label"}
    p = panel(path.rsplit("/", 1)[1], oid, [580, 480], "NOT ENOUGH COINS", RED, [
        label("Text", "Earn coins any of these ways:", 24, "#FFFFFF", r=centre(0, -150, 520, 40)),
        *buttons,
        button("Ok", "NOT NOW", centre(0, 196, 220, 56), GREY, [hide("#" + oid)], 22),
    ])
    p["components"].append(offer)
    return p


# ---- assets ----------------------------------------------------------------------------------


def make_assets():
    mats = stage_materials()
    # The outfit: four items per piece, each piece with its preview material (the outfit screen's
    # rider) and its worn material (every rider model, the riding scene's too).
    assert list(OUTFIT) == OUTFIT_PIECES
    for piece, colours in OUTFIT.items():
        for k, (c1, c2) in enumerate(colours):
            pattern = {"pattern": "stripes", "width": 32, "height": 32, "color": c1, "color2": c2, "count": 2} \
                if c2 else {"pattern": "solid", "color": c1}
            mats.append({"kind": "texture", "name": f"Menu{piece}{k}", **pattern})
        mats.append({"kind": "material", "name": f"Menu{piece}Preview", "color": "#FFFFFF", "mainTexture": f"Menu{piece}0"})
        mats.append({"kind": "material", "name": outfit_worn(piece), "color": "#FFFFFF", "mainTexture": f"Menu{piece}0"})
    assert len(SHOE_COLOURS) == SHOE_COUNT
    for k, c in enumerate(SHOE_COLOURS):
        mats.append({"kind": "material", "name": shoe_material(k), "color": c})
    # Body textures offered for every bike, and each bike's worn look and wheel record.
    for k, (c1, c2, pattern) in enumerate(BODY_TEXTURES):
        extra = {"cells": 4} if pattern == "checker" else ({"count": 4} if pattern == "stripes" else {})
        mats.append({"kind": "texture", "name": f"MenuBodyTexture{k}", "pattern": pattern, "width": 32, "height": 32,
                     "color": c1, "color2": c2, **extra})
    for i in range(15):
        mats.append({"kind": "material", "name": f"MenuBike{i:02d}Worn", "color": "#FFFFFF"})
        mats.append({"kind": "material", "name": f"MenuBike{i:02d}WheelWorn", "color": "#FFFFFF"})
    return {"menu_materials.json": mats, "menu_models.json": showroom_models()}


def showroom_models():
    models = []
    for i, b in enumerate(BIKES):
        m = bike_model(i, *b)
        names = {p["name"] for p in m["parts"]}
        assert SEATED_RIDER <= names, "the riding bike's rider parts were renamed"
        parts = [p for p in m["parts"] if p["name"] not in SEATED_RIDER]
        # The riding bikes' wheels are objects of their own (they spin); the showroom's are parts.
        tyre = [1.15, 1.3, 1.15] if b[3] == "stunt" else [1, 1, 1]
        for wname, z in (("FrontWheel", 0.72), ("RearWheel", -0.7)):
            parts.append({"name": wname, "mesh": "BikeWheel", "material": "BikeTyre", "position": [0, 0.33, z],
                          "rotation": [0, 0, 90], "scale": tyre})
            parts.append({"name": wname + "Rim", "mesh": "WheelRim", "material": "BikeMetal", "position": [0, 0.33, z],
                          "rotation": [0, 0, 90], "scale": tyre})
        models.append({"kind": "model", "name": f"MenuBike{i:02d}", "parts": parts})
    return models


# ---- the splash --------------------------------------------------------------------------------


def sound_manager():
    """The one sound manager of the run: it marks itself to survive loads, so the menu's music
    plays on into the ride and the ride's own copy stands down."""
    return obj("SoundManager", comps=[{"type": "SoundManager", "bg": "/SoundManager/Music", "effects": "/SoundManager/Effects",
                                       "mainMenu": "MenuMusic", "gamePlay": "RideMusic", "levelComplete": "LevelComplete",
                                       "levelFail": "LevelFail", "buttonClick": "ButtonClick", "purchased": "Purchased",
                                       "letsGo": "LetsGo", "checkPoint": "CheckPoint", "coin": "Coin", "parked": "Parked",
                                       "noMoney": "NoMoney", "carChange": "CarChange", "Horn": "Horn"}],
               children=[obj("Music", comps=[{"type": "AudioSource", "clip": "MenuMusic", "loop": True, "volume": 1, "spatialBlend": 0}]),
                         obj("Effects", comps=[{"type": "AudioSource", "clip": "ButtonClick", "volume": 1, "spatialBlend": 0}])])


def ui_camera(clear):
    return obj("Main Camera", tag="MainCamera", comps=[{"type": "Camera", "clearColor": clear}, {"type": "AudioListener"}])


def make_splash():
    canvas = obj("Canvas", comps=[{"type": "Canvas"}], children=[
        image("Background", FILL, "#0F172A"),
        image("Stripe", centre(0, 40, 1280, 8), ORANGE),
        label("Title", "MOTO CITY", 110, "#FFFFFF", r=centre(0, -60, 1000, 140)),
        label("Subtitle", "ride the rules, ride the streets", 34, GOLD, r=centre(0, 100, 1000, 60)),
        label("Loading", "loading...", 26, "#9CA3AF", r=centre(0, 260, 600, 40)),
    ])
    objects = [
        ui_camera("#0F172A"),
        sound_manager(),
        obj("Persistent", comps=[{"type": "DoNotDestroyOnLoad"}]),
        # Pauses and resumes every sound on request, in every scene.
        obj("AudioPause", comps=[{"type": "CallBackMethodCall"}]),
        ad_service(),
        obj("GameTracking", comps=[{"type": "GameTracking"}]),
        service_startup(),
        device_object(),
        canvas,
        obj("Splash", comps=[{"type": "SplashScreen"}]),
    ]
    return {"objects": objects}


# ---- the outside services, started by the splash ---------------------------------------------

# What the house interstitial advertises, one page a showing: the game's own bikes and modes.
HOUSE_ADS = [
    ("NEW IN THE SHOP", "HYPER", "the fastest free-ride bike in Moto City", PURPLE),
    ("STUNT YARDS", "10 LEVELS OF RAMPS", "jumps, loops and a cheering crowd", ORANGE),
    ("SPEED CHECK", "BEAT THE LIMIT", "hit the finish at full speed", BLUE),
    ("RULES BIKES", "THE PATROL", "the bike the examiners ride", GREEN),
]


def service_startup():
    """The start-up components: ads with the build's key, the analytics check, the social agent."""
    return obj("Services", comps=[{"type": "AdsInitialization"}, {"type": "AnalyticsInitialization"},
                                  {"type": "SocialSdkInitialization"}])


def house_ads():
    """The house-ad screen, drawn over every scene: the interstitial (closable after 3 s), the
    rewarded sponsor panel with its 5 s countdown, and the banner strip at the top. Each page's
    picture is its staged set (stage_sets.ad_stages), drawn by the set's camera between bands of
    words; the see-through backdrop still takes every touch."""
    def bands(colour, top, bottom):
        return [image("Top", rect([0, 0], [0, 0], [0, 0], [0, 170], [1, 0]), "#0B1220D0", children=top),
                image("Stripe", rect([0, 0], [0, 0], [0, 170], [0, 8], [1, 0]), colour),
                image("Bottom", rect([0, 1], [0, 1], [0, 0], [0, 130], [1, 1]), "#0B1220D0", children=bottom)]
    pages = [obj(f"Page{k}", oid=f"adPage{k}", active=False, comps=[FILL], children=bands(colour, [
        label("Kicker", kicker, 30, GOLD, r=rect([0.5, 0], [0.5, 0], [0, 18], [1000, 44])),
        label("Headline", headline, 72, "#FFFFFF", r=rect([0.5, 0], [0.5, 0], [0, 62], [1100, 96])),
    ], [
        label("Line", line, 32, "#E5E7EB", r=rect([0.5, 0], [0.5, 0], [0, 20], [1000, 48])),
        label("Where", "in Moto City now", 24, "#9CA3AF", r=rect([0.5, 0], [0.5, 0], [0, 72], [800, 36])),
    ])) for k, (kicker, headline, line, colour) in enumerate(HOUSE_ADS)]
    interstitial = obj("Interstitial", oid="adInterstitial", active=False,
                       comps=[BLEED, {"type": "Image", "color": "#0B122001"}], children=pages + [
        button("Close", "X", rect([1, 0], [1, 0], [-24, 24], [72, 72]), RED, [call("#houseAds", "HouseAdScreen", "Close")],
               34, oid="adClose", active=False, key="escape")])
    rewarded = obj("RewardedVideo", oid="adRewarded", active=False,
                   comps=[BLEED, {"type": "Image", "color": "#11182701"}], children=bands(GOLD, [
        label("Sponsor", "SPONSORED BY MOTO CITY BIKE SHOP", 40, GOLD, r=rect([0.5, 0], [0.5, 0], [0, 22], [1100, 56])),
        label("Pitch", "Fifteen bikes, three garages, one city.", 34, "#FFFFFF", r=rect([0.5, 0], [0.5, 0], [0, 88], [1100, 50])),
    ], [
        label("Hint", "watch to the end for your reward", 26, "#9CA3AF", "middleLeft", r=rect([0, 0], [0, 0], [40, 44], [520, 40])),
    ]) + [
        obj("Countdown", comps=[rect([1, 0.5], [1, 0.5], [-40, 0], [140, 140]), {"type": "Image", "color": ORANGE}], children=[
            label("Seconds", "5", 72, "#FFFFFF", oid="adCountdown")]),
        button("Close", "CLOSE - NO REWARD", rect([1, 1], [1, 1], [-24, -35], [300, 60]), GREY,
               [call("#houseAds", "HouseAdScreen", "Close")], 22, key="escape")])
    # A slim strip on the top edge, as tall as a phone's smallest text needs: narrow enough to pass
    # between the menu's title and the ride's top buttons at 4:3, clear of the ride's clock and the
    # race's title just below it; touches pass through.
    banner = obj("Banner", oid="adBanner", active=False,
                 comps=[rect([0.5, 0], [0.5, 0], [0, 0], [380, 30]), {"type": "Image", "color": "#F2C230F0", "raycastTarget": False}],
                 children=[label("Text", "Bike shop: new paint weekly", 16, "#111827")])
    screen = {"type": "HouseAdScreen", "interstitial": "#adInterstitial", "pages": [f"#adPage{k}" for k in range(len(HOUSE_ADS))],
              "stages": [f"#adStage{k}" for k in range(len(HOUSE_ADS))], "videoStage": f"#adStage{len(HOUSE_ADS)}",
              "interstitialClose": "#adClose", "closableAfter": 3, "rewardedVideo": "#adRewarded",
              "countdown": "#adCountdown", "videoSeconds": 5, "banner": "#adBanner"}
    return obj("HouseAds", oid="houseAds", comps=[{"type": "Canvas", "sortOrder": 100}, screen],
               children=[banner, interstitial, rewarded])


def ad_service():
    """The ad wrapper, kept across every load with the house-ad screen under it; its reward is the
    2000 rewarded coins, three videos a day."""
    stages = ad_stages()
    assert len(stages) == len(HOUSE_ADS) + 1, "a set for every page and one for the video"
    return obj("AdService", comps=[{"type": "AddImplimantation", "rewardtype": 1, "videosPerDay": 3}],
               children=[house_ads(), obj("AdStages", children=stages)])


# ---- the cut-scene -----------------------------------------------------------------------------

STORY = [
    ("The city wakes", "Moto City's streets fill up at dawn: lights, junctions, busy avenues.", "#1E3A8A"),
    ("Learn the rules", "Stop at red, keep the limit, signal your turns - the examiner is watching.", "#065F46"),
    ("Hit the ramps", "Out past the blocks the stunt yards wait, ramps and all.", "#7C2D12"),
    ("Own the streets", "Earn coins, buy bikes, dress up - the city is yours.", "#581C87"),
]


# Quick enough that a reader never waits on the text, slow enough to be seen typing.
STORY_TYPING_DELAY = 0.03


def typed_line(page, line):
    """A story line that types itself; the page's NEXT button appears when it is done."""
    # As wide as the screen less a margin, and small enough to stay on one line at 4:3.
    widget = label("Line", "", 26, "#F3F4F6", r=rect([0, 1], [0.5, 1], [0, -100], [-60, 56], [1, 1]))
    widget["components"].append({"type": "TypeWriterEffect", "delay": STORY_TYPING_DELAY, "fullText": line,
                                 "nextBtn": page + "/Next"})
    return widget


def make_cutscene():
    """Four shots of the city, each page's own camera live while the page is, under a band that
    carries the page's words."""
    pages = []
    ops = ["OpenSecondImage", "OpenThirdImage", "OpenFourthImage", "LoadMainMenu"]
    for k, (title, line, colour) in enumerate(STORY):
        caption = "NEXT" if k < 3 else "PLAY"
        band = image("Band", rect([0, 1], [0, 1], [0, 0], [0, 230], [1, 1]), colour + "C8", extra={"raycastTarget": False})
        pages.append(obj(f"Image{k + 1}", tag=PAGE, active=k == 0, comps=[BLEED], children=[
            shot_camera(k),
            band,
            label("Number", f"{k + 1} / 4", 26, "#FFFFFFCC", r=rect([0, 1], [0, 1], [40, -176], [160, 40])),
            label("Title", title, 56, "#FFFFFF", r=rect([0.5, 1], [0.5, 1], [0, -150], [900, 76])),
            typed_line(f"/Canvas/Image{k + 1}", line),
            button("Next", caption, rect([1, 1], [1, 1], [-40, -24], [220, 72]), ORANGE, [call("#cut", "CutScene", ops[k])], key="return"),
        ]))
    canvas = obj("Canvas", comps=[{"type": "Canvas"}], children=pages)
    objects = [
        obj("Sun", rot=[40, -35, 0], comps=[{"type": "Light", "color": "#FFF4E0", "intensity": 1.0}]),
        story_set(),
        obj("Listener", comps=[{"type": "AudioListener"}]),
        device_object(),
        canvas,
        obj("CutScene", oid="cut", comps=[{"type": "CutScene", "first": "/Canvas/Image1", "second": "/Canvas/Image2",
                                           "third": "/Canvas/Image3", "fourth": "/Canvas/Image4"}]),
    ]
    return {"objects": objects}


# ---- the main menu -----------------------------------------------------------------------------


def stat_bar(name, caption, y, oid):
    return obj(name, comps=[rect([0, 0], [0, 0], [16, y], [288, 40])], children=[
        label("Caption", caption, 20, "#D1D5DB", "middleLeft", rect([0, 0], [0, 0], [0, 0], [126, 40])),
        image("Back", rect([0, 0], [0, 0], [130, 10], [158, 20]), "#374151"),
        obj("Fill", oid=oid, comps=[rect([0, 0], [0, 0], [130, 10], [158, 20]),
                                    {"type": "Image", "color": GOLD, "fillMethod": 1, "fillAmount": 0}]),
    ])


# The bikes' row takes a share of the screen's width, so a wider screen (every phone) has room for
# the longest name at a phone's smallest text while at 4:3 the row stays clear of BUY.
BIKE_ROW, BIKE_ROW_SHARE = 400, 0.25


def bike_screen():
    groups = []
    for g, (gname, colour) in enumerate([("RulesBikes", BLUE), ("StuntBikes", ORANGE), ("FreeBikes", PURPLE)]):
        items = []
        for j in range(5):
            i = g * 5 + j
            items.append(obj(f"Bike{i:02d}", comps=[
                rect([j / 5, 0], [0, 0], [0, 0], [-8, 0], [(j + 1) / 5, 1]), {"type": "Image", "color": "#1F2937"},
                {"type": "Button", "onClick": [call(f"/Canvas/BikeSelection/Groups/{gname}/Bike{i:02d}", "CarInfoScript", "ShowCar")]},
                {"type": "CarInfoScript", "vehicleType": g, "carIndx": i, "price": PRICES[i],
                 "control": bike_bars(i)["control"], "brake": bike_bars(i)["brake"], "speed": bike_bars(i)["speed"],
                 "Acc": bike_bars(i)["power"], "MaxPower": bike_bars(i)["power"]}],
                children=[label("Name", BIKE_NAMES[i], 20),
                          image("Outline", rect([0, 1], [0, 1], [0, 0], [0, 6], [1, 1]), GOLD, active=False),
                          lock_mark(rect([1, 0], [1, 0], [-4, 4], [34, 34]))]))
        groups.append(obj(gname, tag=PAGE, active=False, comps=[rect([0, 1], [0, 1], [24, -24], [BIKE_ROW, 84], [BIKE_ROW_SHARE, 1])],
                          children=items))
    # The titles and the arrows over the bikes, the whole row clear of the showroom's bike when the
    # arrows grow to a phone's target size.
    titles = [label(f"Title{k}", t, 28, GOLD, "middleLeft", rect([0, 1], [0, 1], [24, -120], [320, 50]))
              for k, t in enumerate(["TRAFFIC RULES BIKES", "STUNT BIKES", "FREE RIDE BIKES"])]
    for t in titles:
        t["active"] = False
    # The screen keeps to the left column and the right edge; the bike stands in the middle, clear.
    # Shown for every bike, owned or not, under BACK; narrow enough to stay clear of the bike at 4:3.
    specs = obj("Specs", comps=[rect([0, 0], [0, 0], [24, 124], [320, 262]), {"type": "Image", "color": DARK}], children=[
        label("Heading", "SPECS", 26, GOLD, "middleLeft", rect([0, 0], [0, 0], [20, 10], [300, 40])),
        stat_bar("Control", "CONTROL", 60, "controlBar"),
        stat_bar("Brake", "BRAKE", 110, "brakeBar"),
        stat_bar("Speed", "SPEED", 160, "speedBar"),
        stat_bar("Power", "POWER", 210, "powerBar"),
    ])
    price = obj("PriceBar", comps=[rect([1, 1], [1, 1], [-24, -196], [260, 60]), {"type": "Image", "color": "#000000AA"}], children=[
        label("Caption", "PRICE", 22, "#D1D5DB", "middleLeft", rect([0, 0], [0, 0], [16, 0], [90, 60])),
        obj("Coin", comps=[rect([0, 0], [0, 0], [104, 14], [32, 32]), {"type": "Image", "sprite": "IconCoin"}]),
        label("Price", "0", 32, GOLD, "middleRight", rect([0, 0], [0, 0], [140, 0], [104, 60]), oid="price")])
    owned = obj("Owned", comps=[rect([1, 0], [1, 0], [-24, 90], [440, 60])], children=[
        label("Text", "OWNED", 30, "#86EFAC", "middleLeft", rect([0, 0], [0, 0], [0, 0], [300, 60])),
        button("Paint", "PAINT", rect([1, 0], [1, 0], [0, 0], [130, 60]), "#0E7490", PAINT_OPEN, 24)])
    not_enough = earn_panel("/Canvas/BikeSelection/NotEnoughCoins", "notEnough")
    kids = [
        image("Shade", rect([0, 1], [0, 1], [0, 0], [BIKE_ROW + 34, 216], [BIKE_ROW_SHARE, 1]), "#0B1220CC"),
        obj("Groups", children=groups), obj("Titles", children=titles),
        specs, owned, price,
        button("Prev", "<", rect([0, 1], [0, 1], [352, -120], [80, 50]), GREY, [call("#carSel", "CarSelectionScript", "Prev")], 36),
        button("Next", ">", rect([0, 1], [0, 1], [448, -120], [80, 50]), GREY, [call("#carSel", "CarSelectionScript", "Next")], 36),
        button("Buy", "BUY", rect([1, 1], [1, 1], [-24, -112], [260, 72]), GREEN, [call("#carSel", "CarSelectionScript", "PurchaseCar")], oid="buy"),
        button("Select", "SELECT", rect([1, 1], [1, 1], [-24, -112], [260, 72]), ORANGE, [call("#carSel", "CarSelectionScript", "SelectCar")], oid="select",
               first=True),
        button("Back", "BACK", rect([0, 0], [0, 0], [24, 24], [180, 64]), GREY, [menu("BackToMainMenu")]),
        race_difficulty(), race_circuit(), not_enough,
    ]
    screen = obj("BikeSelection", oid="bikeSel", tag=PAGE, active=False, comps=[FILL, {"type": "BikeSelection"}], children=kids)
    controller = {
        "type": "CarSelectionScript", "bikePoint": "/Showroom/BikePoint",
        "bikeModels": [showroom_model(i) for i in range(15)],
        "locked_icon": [bike_item(i) + "/Lock" for i in range(15)],
        "seleceted_outline": [bike_item(i) + "/Outline" for i in range(15)],
        "bikeInfoScripts": [bike_item(i) for i in range(15)],
        "controlFillBar": "#controlBar", "brakeFillBar": "#brakeBar", "speedFillBar": "#speedBar",
        "MaxPowerFillBar": "#powerBar", "price": "#price", "buyButton": "#buy", "selectButton": "#select",
        "priceBar": "/Canvas/BikeSelection/PriceBar", "notEnoughCoin": "#notEnough", "IAP_CoinUI": "#notEnough",
        "SpecsPanel": "/Canvas/BikeSelection/Specs", "bikeCustomizationPanel": "/Canvas/BikeSelection/Owned",
        "BikesAndPanels": [{"ModeBikes": f"/Canvas/BikeSelection/Groups/{g}", "ModeSelectionPanel": f"/Canvas/BikeSelection/Titles/Title{k}"}
                           for k, g in enumerate(["RulesBikes", "StuntBikes", "FreeBikes"])],
    }
    return screen, controller


def showroom_model(i):
    return f"/Showroom/BikePoint/Model{i:02d}"


def bike_item(i):
    group = ["RulesBikes", "StuntBikes", "FreeBikes"][i // 5]
    return f"/Canvas/BikeSelection/Groups/{group}/Bike{i:02d}"


def level_event(kind, i):
    """The analytics event of a level button: which panel, which level."""
    event = "Rules Level Button" if kind == "LevelSelection" else "Stunt Level Button"
    return call("type:GameTracking", "GameTracking", "LogCustomEventDetail", [event, "Level", i])


def level_panel(name, oid, kind, count, title, colour):
    path = f"/Canvas/{name}"
    levels = []
    for i in range(count):
        col, row = i % 6, i // 6
        levels.append(obj(f"Level{i:02d}", comps=[
            rect([0, 0], [0, 0], [40 + col * 150, 90 + row * 150], [130, 130]), {"type": "Image", "color": "#1F2937"},
            {"type": "Button", "onClick": [call(path, kind, "CheckLevel", i), level_event(kind, i)]}], children=[
            # The number above, the best stars earned under it, the padlock of a locked level lower
            # down, the next level's bar at the foot.
            label("Number", f"{i + 1:02d}", 44, r=rect([0, 0], [0, 0], [0, 4], [130, 56])),
            image("Highlight", rect([0, 0], [0, 0], [0, 122], [130, 8]), GOLD, active=False),
            lock_mark(rect([0.5, 1], [0.5, 1], [0, -10], [32, 32])),
            lock_mark(rect([0.5, 1], [0.5, 1], [0, -10], [32, 32]), "Lock2"),
            # last: the panels find the marks above by their place among the children
            label("Stars", "", 22, GOLD, r=rect([0.5, 0], [0.5, 0], [0, 60], [120, 26])),
        ]))
    locked = obj("Locked", oid=oid + "Locked", active=False, comps=[centre(0, -128, 720, 72), {"type": "Image", "color": "#7F1D1DF0"}],
                 children=[label("Text", "LEVEL LOCKED - finish the levels before it first", 26)])
    def story(sname, soid, txt):
        return panel(sname, soid, [760, 360], "INTRODUCTION", colour, [
            label("Text", txt, 26, "#FFFFFF", r=centre(0, -10, 700, 160)),
            button("Go", "LET'S GO", centre(0, 120, 240, 64), GREEN, [hide("#" + soid)])])
    kids = [
        image("Shade", BLEED, "#0B1220F0"),
        label("Title", title, 42, GOLD, r=rect([0.5, 0], [0.5, 0], [0, 100], [1000, 60])),
        obj("Levels", comps=[centre(0, 40, 940, 400)], children=levels),
        button("Back", "BACK", rect([0, 1], [0, 1], [24, -24], [180, 64]), GREY, [menu("BackOfLevelSelection")]),
        locked,
        story("RulesStory", oid + "RulesStory", "Obey the signals, keep to the limits and park where you are told:\n"
              "every level of the city's traffic school pays in coins."),
        story("StuntStory", oid + "StuntStory", "The stunt yards are open: fly the ramps and land on two wheels."),
    ]
    comp = {"type": kind, "unlockedLevels": [f"{path}/Levels/Level{i:02d}" for i in range(count)],
            "rulesFollowStory": "#" + oid + "RulesStory", "UnlockLevelPanel": "#" + oid + "Locked",
            "stuntStory": "#" + oid + "StuntStory"}
    return obj(name, oid=oid, tag=PAGE, active=False, comps=[FILL, comp, {"type": "LevelProgressMarks"}], children=kids)


def main_panel():
    # The four ways to ride stand in a column on the left and the title above them, so the showroom
    # bike stays in view to their right at every screen shape from 4:3 on.
    def big(name, caption, sub, k, colour, on_click):
        return button(name, None, rect([0, 0.5], [0, 0.5], [40, -150 + k * 100], [300, 88]), colour, on_click,
                      first=name == "Rules", children=[
                          label("Caption", caption, 30, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [20, 8], [-30, 40], [1, 0])),
                          label("Sub", sub, 18, "#E5E7EB", "middleLeft", rect([0, 0], [0, 0], [20, 50], [-30, 32], [1, 0]))])
    foot = [("Story", "STORY", GREY, [call("#fader", "Fader", "LoadLevel", "CutScene")]),
            ("Rider", "RIDER", "#0E7490", [menu("OpenCharacterSelection")]),
            ("Outfit", "OUTFIT", "#0E7490", [menu("OpenCharacterCustomization")] + OUTFIT_LOCKS),
            ("Paint", "PAINT", "#0E7490", PAINT_OPEN),
            ("DailyReward", "DAILY REWARD", "#B45309", [menu("OpenDailyReward")]),
            ("Settings", "SETTINGS", GREY, [menu("SettingPanel")])]
    width, step = 146, 154  # six fit across a 4:3 screen
    return obj("MainPanel", oid="main", tag=PAGE, comps=[FILL], children=[
        label("Title", "MOTO CITY", 64, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [40, 28], [600, 80])),
        label("Tagline", "choose how you ride", 26, GOLD, "middleLeft", rect([0, 0], [0, 0], [44, 104], [600, 36])),
        big("Rules", "RULES", "11 traffic lessons", 0, BLUE, [menu("SelectMode", 0)]),
        big("Stunt", "STUNT", "10 jump courses", 1, ORANGE, [menu("SelectMode", 1)]),
        big("FreeRide", "FREE RIDE", "the open city", 2, PURPLE, [menu("OpenFreeMode")]),
        with_arrow_row(big("QuickRide", "QUICK RIDE", "pick a bike and go", 3, GREEN,
                           [menu("SelectMode", 2), menu("OpenBikeSelection")])),
        # A sponsor video for 2000 coins, paid by the ad wrapper that outlives the scenes.
        button("FreeCoins", "WATCH AD: +2000 COINS", rect([1, 0], [1, 0], [-24, 196], [300, 52]), "#B45309",
               [call("type:AddImplimantation", "AddImplimantation", "AddRewaded")], 20),
    ] + [button(n, c, rect([0.5, 1], [0.5, 1], [(k - 2.5) * step, -20], [width, 58]), col, oc, 20)
         for k, (n, c, col, oc) in enumerate(foot)] + showroom_controls() + [race_tile()])


def with_arrow_row(tile):
    """Three chevrons at the tile's right end beside its caption, lit one after another: the way to go
    right now. The subtitle below has the tile's whole width for a phone's smallest text."""
    path = "/Canvas/MainPanel/" + tile["name"] + "/Arrows"
    arrows = [label(f"Arrow{i}", ">", 34, "#FFFFFF", r=rect([0, 0.5], [0, 0.5], [i * 18, 0], [18, 40])) for i in range(3)]
    for i, arrow in enumerate(arrows):
        arrow["active"] = i == 0
    tile["children"].append(obj("Arrows", comps=[rect([1, 0], [1, 0], [-14, 8], [54, 40]),
                                                 {"type": "WallArrowAnimation", "delayTime": 0.25, "arrayCounter": 0,
                                                  "arrowArray": [f"{path}/Arrow{i}" for i in range(3)]}],
                                children=arrows))
    return tile


RACE_DIFFICULTIES = ["EASY", "NORMAL", "HARD"]
# The race's rows of choices take a share of the screen's width, as the bikes' row does, and lie a
# thumb apart, their buttons growing about their middles.
RACE_ROW, RACE_ROW_SHARE = 264, 0.05


def race_difficulty():
    """The rivals' pace, over the price on the race's bike screen; hidden for the other modes."""
    base = "/Canvas/BikeSelection/RaceDifficulty/Row"
    # Wide enough for NORMAL at a phone's smallest text on a phone's wide screen, and clear of the
    # bike at 4:3.
    buttons = [button(d.capitalize(), d, rect([k / 3, 0], [0, 0.5], [0, 0], [-4, 0], [(k + 1) / 3, 1]), "#1F2937",
                      [call("#raceDifficulty", "RaceDifficultyChoice", "ChooseDifficulty", k)], 20, children=[
                          image("Selected", rect([0, 1], [0, 1], [0, 0], [0, 6], [1, 1]), GOLD, active=False)])
               for k, d in enumerate(RACE_DIFFICULTIES)]
    row = obj("Row", active=False, comps=[rect([1 - RACE_ROW_SHARE, 1], [1, 1], [-24, -290], [RACE_ROW, 56], [1, 1])], children=buttons)
    return obj("RaceDifficulty", oid="raceDifficulty", comps=[FILL, {
        "type": "RaceDifficultyChoice", "row": base, "marks": [f"{base}/{d.capitalize()}/Selected" for d in RACE_DIFFICULTIES]}],
        children=[row])


def race_circuit():
    """The circuit, over the difficulty on the race's bike screen; hidden for the other modes."""
    base = "/Canvas/BikeSelection/RaceCircuit/Row"
    names = [f"Circuit{k}" for k in range(len(CIRCUITS))]
    n = len(CIRCUITS)
    buttons = [button(name, c.short, rect([k / n, 0], [0, 0.5], [0, 0], [-4, 0], [(k + 1) / n, 1]), "#1F2937",
                      [call("#raceCircuit", "RaceCircuitChoice", "ChooseCircuit", k)], 15, children=[
                          image("Selected", rect([0, 1], [0, 1], [0, 0], [0, 6], [1, 1]), GOLD, active=False)])
               for k, (name, c) in enumerate(zip(names, CIRCUITS))]
    row = obj("Row", active=False, comps=[rect([1 - RACE_ROW_SHARE, 1], [1, 1], [-24, -386], [RACE_ROW, 56], [1, 1])], children=buttons)
    return obj("RaceCircuit", oid="raceCircuit", comps=[FILL, {
        "type": "RaceCircuitChoice", "row": base, "marks": [f"{base}/{n}/Selected" for n in names],
        "scenes": [c.scene for c in CIRCUITS]}], children=[row])


def race_tile():
    """The race, under the coins at the top right: pick a bike, then three laps against five riders."""
    return button("Race", None, rect([1, 0], [1, 0], [-24, 96], [300, 88]), RED, [menu("OpenRace")], children=[
        label("Caption", "RACE", 30, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [20, 8], [-30, 40], [1, 0])),
        label("Sub", "3 laps, 5 rivals", 18, "#E5E7EB", "middleLeft", rect([0, 0], [0, 0], [20, 50], [-30, 32], [1, 0]))])


QUALITY_LEVELS = ["LOW", "MEDIUM", "HIGH"]
QUALITY_TICKS = [f"/Canvas/Settings/Window/Quality/{c.capitalize()}/Tick" for c in QUALITY_LEVELS]


def settings_panel():
    # No handler: the menu writes both values to the store every frame and the surviving sound
    # manager reads them from there.
    def slider(name, caption, y, oid):
        return obj(name, children=[
            label("Caption", caption, 28, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [60, y], [160, 48])),
            obj("Slider", oid=oid, comps=[rect([0, 0], [0, 0], [230, y], [420, 48]), {"type": "Image", "color": BLUE},
                                          {"type": "Slider", "value": 1}])])
    # Low, medium and high; the level in use is the selected button (its Tick: a blue face with a
    # tick, under the caption; see QUALITY_TICKS).
    def quality(k, caption):
        face = obj("Tick", active=False, comps=[FILL, {"type": "Image", "color": BLUE, "raycastTarget": False}], children=[
            obj("Mark", comps=[rect([1, 0], [1, 0], [-3, 3], [16, 16]),
                               {"type": "Image", "sprite": "IconTick", "color": "#FFFFFF", "raycastTarget": False}])])
        return obj(caption.capitalize(), comps=[rect([0, 0], [0, 0], [230 + k * 145, 260], [135, 56]),
                                                {"type": "Image", "color": "#1F2937"},
                                                {"type": "Button", "onClick": [call("#quality", "QualityButton", "QualitySettingMethod", k)]}],
                   children=[face, label("Label", caption, 20)])
    # On and off switches: the state beside the caption, the whole row a button.
    def switch(name, caption, y, op, state_id):
        return button(name, None, rect([0, 0], [0, 0], [60, y], [300, 52]), "#1F2937",
                      [call("#settings", "ControlSettings", op)], children=[
                          label("Caption", caption, 24, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [16, 0], [-90, 0], [1, 1])),
                          label("State", "OFF", 24, GOLD, "middleRight", rect([1, 0], [1, 0], [-16, 0], [80, 0], [1, 1]), oid=state_id)])
    # The rows a phone's thumb height apart.
    window = image("Window", centre(0, 0, 720, 680), "#141A26F0", children=[
        image("Header", rect([0, 0], [0, 0], [0, 0], [0, 64], [1, 0]), GREY, children=[label("Title", "SETTINGS", 34)]),
        slider("Sound", "SOUND", 76, "soundSlider"),
        slider("Music", "MUSIC", 168, "musicSlider"),
        obj("Quality", children=[label("Caption", "QUALITY", 28, "#FFFFFF", "middleLeft", rect([0, 0], [0, 0], [60, 268], [160, 48]))]
            + [quality(k, c) for k, c in enumerate(QUALITY_LEVELS)]),
        # Tilt steering, with the sensitivity beside it: shown on a device with an orientation sensor.
        obj("Tilt", oid="tiltRow", children=[
            switch("Steering", "TILT STEERING", 352, "ToggleTilt", "tiltState"),
            obj("Sensitivity", oid="tiltSensitivity",
                comps=[rect([0, 0], [0, 0], [390, 354], [270, 48]), {"type": "Image", "color": BLUE},
                       {"type": "Slider", "value": 1, "minValue": 0.5, "maxValue": 2,
                        "onValueChanged": [call("#settings", "ControlSettings", "SetSensitivity")]}])]),
        switch("Vibration", "VIBRATION", 444, "ToggleVibration", "vibrationState"),
        button("Back", "BACK", rect([0.5, 1], [0.5, 1], [0, -24], [220, 64]), GREY, [menu("BackToMainMenu")]),
    ])
    controls = {"type": "ControlSettings", "tiltRow": "#tiltRow", "tiltState": "#tiltState",
                "sensitivity": "#tiltSensitivity", "vibrationState": "#vibrationState"}
    return obj("Settings", oid="settings", tag=PAGE, active=False, comps=[BLEED, {"type": "Image", "color": "#000000AA"}, controls],
               children=[window])


def daily_reward():
    amounts = [500, 750, 1000, 1250, 1500, 2000, 3000]
    days = []
    for i, a in enumerate(amounts):
        # Wide enough for the longest countdown at a phone's smallest text.
        days.append(button(f"Day{i + 1}", None, rect([0, 0], [0, 0], [18 + i * 130, 100], [124, 170]), "#1F2937",
                           [call("#daily", "DailyRewardButtons", "Claim", i)], children=[
                               label("Day", f"DAY {i + 1}", 22, "#D1D5DB", r=rect([0, 0], [0, 0], [0, 8], [124, 30])),
                               label("Amount", f"{a}", 34, GOLD, r=rect([0, 0], [0, 0], [0, 50], [124, 50])),
                               label("Time", "", 18, "#FFFFFF", r=rect([0, 0], [0, 0], [0, 120], [124, 40]))]))
    comp = {"type": "DailyRewardButtons",
            "buttons": [{"button": f"/Canvas/DailyReward/Window/Days/Day{i + 1}", "timeText": f"/Canvas/DailyReward/Window/Days/Day{i + 1}/Time", "amount": a}
                        for i, a in enumerate(amounts)],
            "onClaim": [menu("SetCoins")]}
    window = image("Window", centre(0, 0, 960, 420), "#141A26F0", children=[
        image("Header", rect([0, 0], [0, 0], [0, 0], [0, 64], [1, 0]), "#B45309", children=[label("Title", "DAILY REWARD", 34)]),
        obj("Days", children=days),
        label("NextCaption", "NEXT REWARD IN", 24, "#D1D5DB", "middleLeft", rect([0, 1], [0, 1], [30, -70], [230, 40])),
        label("Next", "", 24, "#FFFFFF", "middleLeft", rect([0, 1], [0, 1], [262, -70], [200, 40]), oid="timer"),
        button("Close", "CLOSE", rect([1, 1], [1, 1], [-30, -24], [200, 60]), GREY, [menu("CloseDailyReward")]),
    ])
    return obj("DailyReward", oid="daily", active=False, comps=[BLEED, {"type": "Image", "color": "#000000AA"}, comp],
               children=[window])


# Opening a screen redraws its lock marks from the store.
OUTFIT_LOCKS = [call("#outfitCtl", "CharacterCustomization", op) for op in
                ["JacketLock", "PentLock", "SkinLock", "HelmetLock", "ElbowLock", "KneeLock", "GloveLock", "ShoesLock"]]
PAINT_OPEN = [call("#menu", "MainManue", "OpenBikeCustomization")] + [
    call("#paintCtl", "BikeCustomization", op) for op in ["LockImage", "LockBodyColorImage", "LockWheelColorImage"]]


# The shops show one piece (or one part of the bike) at a time, so every swatch keeps a thumb's size
# on the smallest phone: a page has its caption between arrows to the pages before and after (round
# the ends), its swatches and its buy button. Everything is placed by its centre a thumb apart
# (THUMB, 88 pixels at the smallest phone and a gap), so a button that grows to a phone's target
# size never meets its neighbour. The keyboard's focus starts on the way to the next page, so
# Return pages on from where the page before was left.
THUMB = 96
SWATCH = 72


def at(x, y, w, h):
    """A rect placed by its centre, in pixels from its parent's top left."""
    return rect([0, 0], [0.5, 0.5], [x, y], [w, h])


def swatch_page(base, names, k, caption, colours, cells, on_click, buy_button, head_width, top):
    """Page k of the shop's pages `names` under `base` (below a header `top` pixels high): the
    arrows and the caption between them in a row `head_width` wide at its top, one swatch button
    per colour at `cells` (centres, with its highlight and lock marks) and the page's buy button."""
    name, n = names[k], len(names)

    def flip(step):
        return [hide(f"{base}/{name}"), show(f"{base}/{names[(k + step) % n]}")]

    half, arrow = THUMB // 2, THUMB // 2 - 4
    items = [button(f"Item{j + 1}", None, at(x, y, SWATCH, SWATCH), c, on_click(j), children=[
        image("Selected", rect([0, 1], [0, 1], [0, 0], [0, 6], [1, 1]), GOLD, active=False),
        lock_mark(rect([1, 0], [1, 0], [-2, 2], [22, 22]))]) for j, (c, (x, y)) in enumerate(zip(colours, cells))]
    title = obj("Heading", comps=[rect([0, 0], [0, 0], [THUMB - 6, 4], [head_width - 2 * THUMB + 12, THUMB - 8])], children=[
        label("Caption", caption, 22, "#E5E7EB", r=rect([0, 0], [0, 0], [0, 0], [0, 50], [1, 0])),
        label("Count", f"{k + 1} / {n}", 16, "#9CA3AF", r=rect([0, 0], [0, 0], [0, 50], [0, 30], [1, 0]))])
    head = [button("Prev", "<", at(arrow, half, 64, 64), GREY, flip(-1), 36), title,
            button("Next", ">", at(head_width - arrow, half, 64, 64), GREY, flip(1), 36, first=True)]
    return obj(name, tag=PAGE, active=k == 0, comps=[rect([0, 0], [0, 0], [0, top], [0, -top], [1, 1])],
               children=head + [obj("Items", children=items), buy_button])


# The outfit screen keeps to the left of the showroom so the rider and the bike stay in sight at
# 4:3: a piece's four swatches two by two, its buy button beside them.
OUTFIT_HEADER = 48
OUTFIT_WIDTH = 322
OUTFIT_CELLS = [(THUMB // 2 + 4 + THUMB * (j % 2), THUMB // 2 + THUMB * (1 + j // 2)) for j in range(4)]


def outfit_screen():
    base = "/Canvas/Outfit/Window/Rows"
    cc = "#outfitCtl"
    pages = [p[0] for p in PIECES] + ["Shoes"]

    def page(k, caption, colours, on_click, buy_op, price):
        buy = button("Buy", f"BUY\n{price}", at(OUTFIT_WIDTH - 62, 2 * THUMB, 116, 120), GREEN,
                     [call(cc, "CharacterCustomization", buy_op)], 22, active=False)
        return swatch_page(base, pages, k, caption, colours, OUTFIT_CELLS, on_click, buy, OUTFIT_WIDTH, OUTFIT_HEADER)

    rows, fields = [], {}
    for r, (piece, prefix, tex_field, prev_field, worn_field, op_prev, op_sel, op_buy, buy_field, lock_field,
            sel_field, price_field, price) in enumerate(PIECES):
        colours = [c1 for c1, _ in OUTFIT[piece]]
        rows.append(page(r, piece.upper(), colours, lambda k, a=op_prev, b=op_sel: [call(cc, "CharacterCustomization", a, k),
                                                                                  call(cc, "CharacterCustomization", b, k + 1)],
                         op_buy, price))
        path = f"{base}/{piece}"
        fields.update({tex_field: [f"Menu{piece}{k}" for k in range(4)], prev_field: f"Menu{piece}Preview",
                       worn_field: outfit_worn(piece), buy_field: f"{path}/Buy",
                       lock_field: [f"{path}/Items/Item{k + 1}/Lock" for k in range(4)],
                       sel_field: [f"{path}/Items/Item{k + 1}/Selected" for k in range(4)], price_field: price})
    rows.append(page(len(PIECES), "SHOES", SHOE_COLOURS, lambda k: [call(cc, "CharacterCustomization", "SelectShoes", k),
                                                                    call(cc, "CharacterCustomization", "_SetShoesTexture", k + 1)],
                     "BuyShoesTaxure", SHOE_PRICE))
    sp = f"{base}/Shoes"
    fields.update({"Shoes": [f"/Showroom/Rider/Shoes/Shoe{k}" for k in range(SHOE_COUNT)], "ShoesBuyButton": f"{sp}/Buy",
                   "ShoesLockImages": [f"{sp}/Items/Item{k + 1}/Lock" for k in range(SHOE_COUNT)],
                   "ShoesSelectedImages": [f"{sp}/Items/Item{k + 1}/Selected" for k in range(SHOE_COUNT)],
                   "ShoesPrice": SHOE_PRICE, "IAP_CoinUI": "#outfitPoor"})
    poor = earn_panel("/Canvas/Outfit/NotEnoughCoins", "outfitPoor")
    height = OUTFIT_HEADER + 3 * THUMB + 8
    window = image("Window", rect([0, 0], [0, 0], [24, 96], [OUTFIT_WIDTH, height]), "#141A26E6", children=[
        image("Header", rect([0, 0], [0, 0], [0, 0], [0, OUTFIT_HEADER], [1, 0]), PURPLE, children=[label("Title", "OUTFIT", 28)]),
        obj("Rows", children=rows)])
    back = button("Back", "BACK", rect([0, 1], [0, 1], [24, -24], [180, 64]), GREY,
                  [call(cc, "CharacterCustomization", "Back"), hide("#outfit"), menu("BackToMainMenu")])
    # The controller sits on an object that is always up, so the first items are granted at
    # load, before the screen's lock marks are first drawn.
    screen = obj("Outfit", oid="outfit", tag=PAGE, active=False, comps=[FILL], children=[window, back, poor])
    return screen, obj("OutfitController", oid="outfitCtl", comps=[{"type": "CharacterCustomization", **fields}])


# The paint shop lies under the showroom's bike: one part of the bike at a time, its swatches in a
# row under the arrows and the buy button.
PAINT_HEADER = 44
PAINT_WIDTH = 600


def paint_screen():
    base = "/Canvas/Paint/Window/Rows"
    bc = "#paintCtl"
    pages = ["Textures", "Colours", "Wheels"]

    def page(k, caption, colours, set_op, check_op, buy_op, price):
        buy = button("Buy", f"BUY {price}", at(PAINT_WIDTH - 83, THUMB // 2, 150, 56), GREEN,
                     [call(bc, "BikeCustomization", buy_op)], 22, active=False)
        cells = [(THUMB // 2 + 4 + THUMB * j, THUMB + THUMB // 2) for j in range(len(colours))]
        return swatch_page(base, pages, k, caption, colours, cells,
                           lambda j: [call(bc, "BikeCustomization", set_op, j), call(bc, "BikeCustomization", check_op, j + 1)],
                           buy, 2 * THUMB + 150, PAINT_HEADER)

    rows = [
        page(0, "TEXTURE", [c1 for c1, _, _ in BODY_TEXTURES], "SetTaxture", "_CheckbodyTextureBuy", "BuyTaxture", TEXTURE_PRICE),
        page(1, "BODY", BODY_COLOURS, "SetColor", "_CheckbodyColorBuy", "BuyBodyColor", COLOUR_PRICE),
        page(2, "WHEELS", WHEEL_COLOURS, "SetWheelColor", "_CheckWheelColorBuy", "BuyWheelColor", WHEEL_PRICE),
    ]
    def marks(row, n, what):
        return [f"{base}/{row}/Items/Item{k + 1}/{what}" for k in range(n)]
    comp = {
        "type": "BikeCustomization",
        "bike": [{"Bike": BIKE_NAMES[i], "BikeTexture": [f"MenuBodyTexture{k}" for k in range(len(BODY_TEXTURES))],
                  "BikeMaterial": f"GameplayBike{i:02d}Paint", "_CurrentBikeTexture": f"MenuBike{i:02d}Worn",
                  "TaxturePrice": TEXTURE_PRICE, "BikeColor": BODY_COLOURS, "ColorPrice": COLOUR_PRICE} for i in range(15)],
        # The riding scene's bikes share one tyre material, so a wheel colour shows on every bike.
        "bikesWheelDatas": [{"WheelMaterial": "BikeTyre", "_CurrentWheel": f"MenuBike{i:02d}WheelWorn",
                             "WheelColor": WHEEL_COLOURS, "WheelColorPrice": WHEEL_PRICE} for i in range(15)],
        "BikeTexture": [f"MenuBodyTexture{k}" for k in range(len(BODY_TEXTURES))],
        "TaxtureBuyButton": f"{base}/Textures/Buy", "ColorBuyButton": f"{base}/Colours/Buy",
        "WheelColorBuyButton": f"{base}/Wheels/Buy", "notEnoughCoin": "#paintPoor", "IAP_CoinUI": "#paintPoor",
        "LockImg": marks("Textures", len(BODY_TEXTURES), "Lock"), "BodyColorLockImg": marks("Colours", len(BODY_COLOURS), "Lock"),
        "WheelColorLockImg": marks("Wheels", len(WHEEL_COLOURS), "Lock"),
        "bikeTaxtureSelectedImage": marks("Textures", len(BODY_TEXTURES), "Selected"),
        "bikeColorSelectedImage": marks("Colours", len(BODY_COLOURS), "Selected"),
        "bikeWheelSelectedImage": marks("Wheels", len(WHEEL_COLOURS), "Selected"),
    }
    poor = earn_panel("/Canvas/Paint/NotEnoughCoins", "paintPoor")
    # Under the showroom's bike, which stays in sight above it; BACK moves to the top left.
    window = image("Window", rect([0, 1], [0, 1], [24, -12], [PAINT_WIDTH, PAINT_HEADER + 2 * THUMB + 8]), "#141A26E6", children=[
        image("Header", rect([0, 0], [0, 0], [0, 0], [0, PAINT_HEADER], [1, 0]), ORANGE, children=[label("Title", "PAINT SHOP", 28)]),
        obj("Rows", children=rows)])
    back = button("Back", "BACK", rect([0, 0], [0, 0], [24, 24], [180, 64]), GREY,
                  [call(bc, "BikeCustomization", "_SelectedCustomization"), hide("#paint"), menu("BackToMainMenu")])
    screen = obj("Paint", oid="paint", tag=PAGE, active=False,
                 comps=[FILL, {"type": "BikeCustomizationFalse", "PanelList": ["#paintPoor"]}], children=[window, back, poor])
    return screen, obj("PaintController", oid="paintCtl", comps=[comp])


def rider_screen():
    base = "/Canvas/CharacterSelection"
    items = []
    for i in range(5):
        items.append(obj(f"Rider{i}", comps=[
            rect([0, 0], [0, 0], [24 + i * 124, 0], [116, 90]), {"type": "Image", "color": "#1F2937"},
            {"type": "Button", "onClick": [call("#charSel", "CharacterSelection", "CarClicked", i)]},
            {"type": "CarInfoScript", "carIndx": i, "price": RIDER_PRICES[i]}],
            children=[label("Name", RIDERS[i][0].upper(), 22, r=rect([0, 0], [0, 0], [0, 10], [116, 40])),
                      label("Cost", f"{RIDER_PRICES[i]}" if RIDER_PRICES[i] else "FREE", 20, GOLD, r=rect([0, 0], [0, 0], [0, 48], [84, 30])),
                      image("Outline", rect([0, 0], [0, 0], [0, 84], [116, 6]), GOLD, active=False),
                      # Beside the price, so the badge never covers the rider's number.
                      lock_mark(rect([1, 0], [1, 0], [-6, 50], [28, 28]))]))
    # The chosen rider's name and a line about them, over the showroom.
    plates = [obj(f"Plate{i}", comps=[rect([0, 0], [0, 0], [24, 110], [420, 116])], children=[
        label("Name", RIDERS[i][0], 40, GOLD, "middleLeft", rect([0, 0], [0, 0], [0, 0], [420, 52])),
        # Room for two lines at a phone's smallest text.
        label("Line", RIDERS[i][1], 20, "#E5E7EB", "middleLeft", rect([0, 0], [0, 0], [0, 52], [420, 64]))])
              for i in range(5)]
    for pl in plates:
        pl["active"] = False
        pl["tag"] = PAGE
    comp = {"type": "CharacterSelection", "char_Panel": "#charSel", "bikeSelection_Panel": "#bikeSel",
            "charPoint": "/Showroom/Rider", "charModels": [f"{base}/Plates/Plate{i}" for i in range(5)],
            "seleceted_outline": [f"{base}/Riders/Rider{i}/Outline" for i in range(5)],
            "locked_Imaged": [f"{base}/Riders/Rider{i}/Lock" for i in range(5)],
            "charInfoScripts": [f"{base}/Riders/Rider{i}" for i in range(5)], "price": "#riderPrice",
            "buyButton": "#riderBuy", "selectButton": "#riderSelect", "priceBar": f"{base}/PriceBar",
            "totalCoins": "#coins", "IAP_CoinUI": "#riderPoor"}
    poor = earn_panel("/Canvas/CharacterSelection/NotEnoughCoins", "riderPoor")
    kids = [
        image("Shade", rect([0, 1], [0, 1], [0, 0], [666, 276]), "#0B1220CC"),
        label("Title", "CHOOSE YOUR RIDER", 30, GOLD, "middleLeft", rect([0, 1], [0, 1], [24, -212], [600, 50])),
        # Clear of BACK grown to a phone's target size.
        obj("Riders", comps=[rect([0, 1], [0, 1], [0, -112], [780, 90])], children=items),
        obj("Plates", children=plates),
        obj("PriceBar", comps=[rect([1, 1], [1, 1], [-24, -212], [440, 60]), {"type": "Image", "color": "#000000AA"}], children=[
            label("Caption", "PRICE", 24, "#D1D5DB", "middleLeft", rect([0, 0], [0, 0], [20, 0], [120, 60])),
            label("Price", "0", 32, GOLD, "middleRight", rect([0, 0], [0, 0], [140, 0], [280, 60]), oid="riderPrice")]),
        button("Buy", "BUY", rect([1, 1], [1, 1], [-24, -112], [260, 72]), GREEN, [call("#charSel", "CharacterSelection", "PurchaseCar")], oid="riderBuy"),
        button("Select", "SELECT", rect([1, 1], [1, 1], [-24, -112], [260, 72]), ORANGE,
               [call("#charSel", "CharacterSelection", "SelectChar"), menu("BackToMainMenu")], oid="riderSelect",
               first=True),
        button("Back", "BACK", rect([0, 1], [0, 1], [24, -24], [180, 64]), GREY, [menu("BackToMainMenu")]),
        poor,
    ]
    return obj("CharacterSelection", oid="charSel", tag=PAGE, active=False, comps=[FILL, comp], children=kids)


def showroom_rider():
    """A standing rider beside the turntable: the rider screen's dresser puts the chosen rider's suit
    on it, and it shows the outfit screen's preview materials."""
    kids = standing_rider_parts()
    dresser = {"type": "CharTextures", "jacketMat": RIDER_SUIT["jacket"], "pantMat": RIDER_SUIT["trousers"],
               "kneepadMat": RIDER_SUIT["kneepads"], "jackets": [f"GameplayJacket{i}" for i in range(5)],
               "pants": [f"GameplayPants{i}" for i in range(5)], "kneepads": [f"GameplayKneepad{i}" for i in range(5)]}
    # On the floor just off the turntable's far edge, beside the bike as the camera sees it: in the
    # bike's own column of the screen, between the menus' panels at every shape, never over the bike.
    # Turns on the spot while the pointer drags, and the wheel zooms the showroom camera.
    turn = {"type": "RotateAround", "target": "/Showroom/Rider", "speed": 10, "minFov": 35, "maxFov": 100, "sensitivity": 4}
    return obj("Rider", RIDER_SPOT, [0, -150, 0], tag=SHOWCASE, comps=[dresser, turn], children=kids)


RIDER_SPOT = [1.3, 0, 3.8]


# ---- the showroom on the main screen: the carousel, its stat card, the orbit camera --------------

# The follow point sits at the height of each bike's box centre, where the orbit camera aims.
SHOWROOM_BOX = {"center": [0, 0.55, 0], "size": [0.6, 1.1, 2.0]}
# The bars of the bike screen and the showroom card, from each bike's record on one scale across
# all fifteen: what the bike does when ridden (top speed, the time to 50 km/h, the distance to stop
# from 50 km/h, how tight it turns at 30 km/h) and its tyres' grip. The weakest bike shows a quarter
# bar, the best a full one.
G = 9.81


def zero_to_fifty(r):
    """Seconds from rest to 50 km/h at full throttle, as the bike controller's engine pulls: every
    gear's force at the rear tyre, up to what the tyre holds with the weight moved onto it."""
    top, v, t, opened = r["topSpeed"] / 3.6, 0.0, 0.0, 0.0
    while v < 50 / 3.6 and t < 30:
        opened = min(1.0, opened + 4 * 0.02)
        share = v / top
        gear = min(5, int(share * 5) + 1)
        revs = min(1.0, max(0.0, share * 5 - (gear - 1)))
        force = opened * r["power"] * 1000 / top * (5 / gear) * (0.85 + 0.15 * math.sin(math.pi * revs))
        # The rear tyre's load grows as the weight moves back, the more the better it grips (fitted
        # to the bikes as ridden).
        holds = 0.7 * r["grip"] ** 2 * G * r["mass"]
        force = force if force <= holds else 0.8 * holds
        v += (force - 0.3 * v * v) / r["mass"] * 0.02
        t += 0.02
    return t


def braking_distance(r):
    """Metres to stop from 50 km/h on the foot brake: the brakes' torque, up to the tyres' grip."""
    decel = min(r["brakeTorque"] * 1.3 / 0.33 / r["mass"], r["grip"] * G)
    return (50 / 3.6) ** 2 / (2 * decel)


def turning_radius(r):
    """Metres of the tightest arc at 30 km/h: the steering asks the tyres for their cornering share."""
    return (30 / 3.6) ** 2 / (r["cornering"] * r["grip"] * G)


def bar_scale(values):
    lo, hi = min(values), max(values)
    return [r1(0.25 + 0.75 * (x - lo) / (hi - lo)) if hi > lo else 1.0 for x in values]


RECORDS = [bike_record(i) for i in range(len(BIKES))]
BARS = list(zip(*[bar_scale([f(r) for r in RECORDS]) for f in (
    lambda r: r["topSpeed"], lambda r: 1 / zero_to_fifty(r), lambda r: 1 / braking_distance(r),
    lambda r: 1 / turning_radius(r), lambda r: r["grip"])]))


def bike_bars(i):
    speed, power, brake, control, grip = BARS[i]
    return {"speed": speed, "power": power, "brake": brake, "control": control, "grip": grip}


# The card's values per bike: speed, control, brake, and the tyres' grip in the slot the card
# calls fuel (it shows the GRIP bar).
def showroom_stats(i):
    b = bike_bars(i)
    return {"speed": b["speed"], "control": b["control"], "brake": b["brake"], "fuel": b["grip"]}


def showroom_bike(i):
    """A bike on show: the bike screen and the carousel both show and hide it; its card writes the
    main screen's bars while it is out, and the first carries the orbit camera's follow point."""
    card = {"type": "CarInfo", **showroom_stats(i), "multiple": "#showSpeed", "multiple1": "#showControl",
            "multiple2": "#showBrake", "multiple3": "#showFuel"}
    follow = [obj("Follow", [0, SHOWROOM_BOX["center"][1], 0])] if i == 0 else None
    return obj(f"Model{i:02d}", active=False, children=follow,
               comps=[{"type": "MeshRenderer", "model": f"MenuBike{i:02d}"}, {"type": "BoxCollider", **SHOWROOM_BOX}, card])


def showroom_controls():
    """The next-bike arrow and the stat card, at the right edge clear of the bike and the rider, and
    of the row of buttons below at a phone's target size."""
    card = obj("ShowroomCard", comps=[rect([1, 1], [1, 1], [-24, -112], [324, 226]), {"type": "Image", "color": DARK}],
               children=[label("Heading", "ON SHOW", 24, GOLD, "middleLeft", rect([0, 0], [0, 0], [20, 8], [260, 36])),
                         stat_bar("Speed", "SPEED", 48, "showSpeed"), stat_bar("Control", "CONTROL", 92, "showControl"),
                         stat_bar("Brake", "BRAKE", 136, "showBrake"), stat_bar("Grip", "GRIP", 180, "showFuel")])
    nxt = button("NextBike", ">", rect([1, 1], [1, 1], [-24, -346], [96, 80]), GREY,
                 [call("/Showroom", "EnvManager", "NextBike")], 44)
    return [card, nxt]


def showroom_pad():
    """The touch pad under every widget of the main screen: a drag anywhere the buttons leave free
    turns the orbit camera round the bike."""
    return obj("FixedTouch", oid="fixedTouch", comps=[FILL, {"type": "FixedTouchField"}])


def showroom_camera():
    # Where the orbit starts is where the camera is authored, close on the bike, which sits a
    # little right of the middle: the menus' panels keep to the left column and the right edge.
    # Drags are read in screen pixels: a slow sensitivity makes a thumb's sweep half a turn.
    return obj("Main Camera", tag="MainCamera", pos=[-2.7, 1.9, -2.9], rot=[22, 37, 0], comps=[
        {"type": "Camera", "fieldOfView": 50, "nearClip": 0.3, "farClip": 100, "clearColor": "#0B1220"},
        {"type": "AudioListener"},
        {"type": "OrbitMovement", "target": "/Showroom/BikePoint/Model00/Follow", "distance": 6.2, "xpos": 0,
         "ypos": -0.28, "xSpeed": 0.5, "ySpeed": 0.25, "yMinLimit": 2, "yMaxLimit": 60}])


def showroom_carousel():
    return {"type": "EnvManager", "Bike": [f"/Showroom/BikePoint/Model{i:02d}" for i in range(15)],
            "Camera": "/Main Camera", "CurrentBike": 0, "OffsetPosition": [0, 0, 0]}


def make_menu():
    screen, controller = bike_screen()
    claimed = panel("RewardClaimed", "claimed", [520, 260], "REWARD CLAIMED", GREEN, [
        label("Text", "The coins are in your wallet.", 26, "#FFFFFF", r=centre(0, -10, 480, 60)),
        button("Ok", "OK", centre(0, 70, 200, 64), GREY, [menu("UpdateCoins")])])
    loading = obj("Loading", oid="loading", active=False, comps=[BLEED, {"type": "Image", "color": "#0F172A"}], children=[
        label("Text", "LOADING", 48, "#FFFFFF", r=centre(0, -40, 600, 70)),
        image("Track", centre(0, 60, 800, 28), "#374151"),
        obj("Bar", oid="fillbar", comps=[centre(0, 60, 800, 28), {"type": "Image", "color": ORANGE, "fillMethod": 1, "fillAmount": 0}])])
    top = obj("TopBar", comps=[rect([1, 0], [1, 0], [-24, 24], [240, 56]), {"type": "Image", "color": "#000000AA"}], children=[
        obj("Coin", comps=[rect([0, 0], [0, 0], [12, 10], [36, 36]), {"type": "Image", "sprite": "IconCoin"}]),
        label("Coins", "0", 32, GOLD, "middleRight", rect([0, 0], [0, 0], [56, 0], [170, 56]), oid="coins")])
    canvas = obj("Canvas", comps=[{"type": "Canvas"}], children=[
        showroom_pad(),
        main_panel(),
        screen,
        rider_screen(),
        *outfit_screen(),
        *paint_screen(),
        obj("CarSelection", oid="carSel", comps=[controller]),
        level_panel("RulesLevelSelection", "rulesLS", "LevelSelection", RULES_LEVELS, "TRAFFIC RULES - CHOOSE A LEVEL", BLUE),
        level_panel("StuntLevelSelection", "stuntLS", "StuntLevelSelection", STUNT_LEVELS, "STUNTS - CHOOSE A LEVEL", ORANGE),
        settings_panel(),
        daily_reward(),
        claimed,
        top,
        # Between the ways to ride and the row of buttons, as wide as the screen leaves beside the
        # stat card: a phone's smallest text fits on one line.
        obj("SaveNotice", comps=[{"type": "SaveNotice", "notice": "#saveNotice"}], children=[
            obj("ReadOnly", oid="saveNotice", active=False,
                comps=[rect([0, 1], [0, 1], [40, -114], [-400, 40], [1, 1]),
                       {"type": "Image", "color": "#7F1D1DE6", "raycastTarget": False}],
                children=[label("Text", "Progress cannot be saved: the save cannot be written.", 18, "#FFFFFF")])]),
        loading,
        obj("Fader", oid="fader", comps=[{"type": "Fader", "FadingCanvas": "#fadeImage"}], children=[
            obj("Image", oid="fadeImage", comps=[BLEED, {"type": "Image", "color": "#000000FF", "raycastTarget": False}])]),
    ])
    models = [showroom_bike(i) for i in range(15)]
    showroom = obj("Showroom", comps=[showroom_carousel()], children=[
        *showroom_studio(),
        obj("BikePoint", [0, 0.06, 0], [0, -60, 0], tag=SHOWCASE, children=models),
        showroom_rider(),
    ])
    manager = {
        # The mode lists are the showroom models, never the bike buttons: the buttons are also the
        # bike screen's group children, and a list hiding them left a group one button wide.
        "type": "MainManue", "ruleBikeObjs": [showroom_model(i) for i in range(0, 5)],
        "stuntBikeObjs": [showroom_model(i) for i in range(5, 10)], "freeBikesObj": [showroom_model(i) for i in range(10, 15)],
        "fixedTouch": "#fixedTouch", "mainManue": "#main", "Setting": "#settings",
        "Stunt_LSelection": "#stuntLS", "Rules_LSelection": "#rulesLS", "bikeSelection": "#bikeSel",
        "loading": "#loading", "fillbar": "#fillbar", "soundControl": "#soundSlider", "soundMusic": "#musicSlider",
        "coinsSave_MainMenu_text": "#coins", "BikeSelectionWindow": "#bikeSel", "DailyReward": "#daily",
        "RewardClaimedUI": "#claimed", "characterSelection": "#charSel",
        "CharacterCustomizationPanel": "#outfit", "BikeCustomizationPanel": "#paint", "CharacterSelectionWindow": "#charSel", "newBikeSelectionObj": "#carSel", "timerTEXT": "#timer",
    }
    objects = [
        obj("Sun", rot=[45, -30, 0], comps=[{"type": "Light", "color": "#FFF4E0", "intensity": 1.0}]),
        showroom,
        showroom_camera(),
        canvas,
        device_object(),
        # Awake with the menu, not only with the settings panel, so the first run's pick from the
        # device's memory and the saved choice hold from the first menu on.
        obj("Quality", oid="quality", comps=[{"type": "QualityButton", "ticks": QUALITY_TICKS}]),
        # Last, so every panel it points at exists when it wakes.
        obj("MenuManager", oid="menu", comps=[manager]),
    ]
    return {"objects": objects}


# ---- writing ---------------------------------------------------------------------------------


def main(folder):
    for name, assets in make_assets().items():
        write_assets(folder, name, assets)
    for scene, name in ((make_splash(), "Splash"), (make_menu(), "MainMenu"), (make_cutscene(), "CutScene")):
        write_scene(scene, folder, name,
                    f"// The {name} scene, written by content/generator/make_menu.py: edit the generator, not this file.")
