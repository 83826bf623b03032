# What bikes sound like and leave on the road, shared by the riding and race scene generators:
# the skid-mark template, tyre smoke, squeal and skid marks on both wheels, and the four-recording
# engine note of the computer riders. Each scene's bikes are fitted after they are built, so the
# bike builders stay as they are.
from .scene_kit import obj

SKID_TRAIL = "skidTrail"  # the template's id, for "#skidTrail"
# A rider's engine is heard this far off (metres); beyond it its sources are not even made.
RIVAL_ENGINE_RANGE = 120


def skid_trail_template():
    """One skid mark: a dark ribbon flat on the road, fading over the 10 s it is kept."""
    return obj("SkidTrail", oid=SKID_TRAIL, comps=[
        {"type": "TrailRenderer", "time": 10, "width": 0.16, "endWidth": 0.16, "startColor": "#141414D0",
         "endColor": "#14141400", "minVertexDistance": 0.3, "straightTolerance": 0.02, "alignment": 1},
        {"type": "SkidTrail2", "m_PersistTime": 10}])


def templates():
    return [skid_trail_template()]


def tyre_smoke():
    """The bike's one smoke emitter: still until a sliding wheel puffs it at its contact point."""
    return obj("TyreSmoke", comps=[
        {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "rate": 0, "lifetime": 1.4,
         "speed": 0.8, "spread": 70, "size": 0.35, "endSize": 1.8, "startColor": "#E6E6E6A0",
         "endColor": "#F2F2F200", "gravity": -0.03, "maxParticles": 160, "worldSpace": True}])


def wheel_effects():
    return [
        {"type": "AudioSource", "clip": "TyreSqueal", "loop": True, "playOnAwake": False, "volume": 0.45,
         "spatialBlend": 1, "minDistance": 3, "maxDistance": 80},
        {"type": "WheelEffects2", "SkidTrailTemplate": "#" + SKID_TRAIL},
    ]


def _children(o, name):
    return [c for c in o.get("children", []) if c["name"] == name]


def fit_wheel_effects(bike):
    """Smoke, squeal and marks on a bike built by the scene generators ("Body" holds its wheels)."""
    for body in _children(bike, "Body"):
        for wheel_name in ("FrontWheel", "RearWheel"):
            for wheel in _children(body, wheel_name):
                # A new list: the bike builders share one component list between both wheels.
                wheel["components"] = wheel.get("components", []) + wheel_effects()
    bike.setdefault("children", []).append(tyre_smoke())
    return bike


def crash_effects(oid, player, rider):
    """What a crash of bike `oid` shows and sounds like: sparks off its front, dust off the road, the
    crash sound (the player's in the ear, a computer rider's where it happens), and the judge that
    brings the bike down; the player's crash buzzes the phone."""
    sparks = obj("CrashSparks", [0, 0.5, 0.8], oid=oid + "CrashSparks", comps=[
        {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "rate": 0, "burst": 45, "lifetime": 0.55,
         "speed": 6, "spread": 65, "size": 0.09, "endSize": 0.02, "startColor": "#FFE08AFF",
         "endColor": "#FF6A1000", "gravity": 1.2, "maxParticles": 90, "worldSpace": True}])
    dust = obj("CrashDust", [0, 0.15, 0], oid=oid + "CrashDust", comps=[
        {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "rate": 0, "burst": 22, "lifetime": 1.6,
         "speed": 1.6, "spread": 85, "size": 0.5, "endSize": 1.7, "startColor": "#B9A88CB0",
         "endColor": "#C9BBA000", "gravity": -0.02, "maxParticles": 60, "worldSpace": True}])
    heard = {"spatialBlend": 0} if player else {"spatialBlend": 1, "minDistance": 4, "maxDistance": 90}
    sound = obj("CrashSound", oid=oid + "CrashSound", comps=[
        {"type": "AudioSource", "clip": "Crash", "loop": False, "playOnAwake": False, "volume": 0.9, **heard}])
    judge = {"type": "BikeCrash", "sparks": "#" + oid + "CrashSparks", "dust": "#" + oid + "CrashDust",
             "sound": "#" + oid + "CrashSound", "vibrateMilliseconds": 350 if player else 0}
    if rider:
        judge["rider"] = "#" + rider
    return judge, [sparks, dust, sound]


def fit_crash(bike, player=False):
    """Crashes for a bike built by the scene generators (its id names its effects); the rider on
    its "Body", if it has one of its own, is thrown off."""
    riders = [r for body in _children(bike, "Body") for r in _children(body, "Rider")]
    judge, kids = crash_effects(bike["id"], player, riders[0]["id"] if riders else None)
    bike["components"].append(judge)
    bike.setdefault("children", []).extend(kids)
    return bike


def car_audio(heard_within=RIVAL_ENGINE_RANGE):
    return {"type": "CarAudio2", "engineSoundStyle": 1, "lowAccelClip": "EngineLowAccel",
            "lowDecelClip": "EngineLowDecel", "highAccelClip": "EngineHighAccel", "highDecelClip": "EngineHighDecel",
            "pitchMultiplier": 1, "lowPitchMin": 1, "lowPitchMax": 5, "highPitchMultiplier": 0.25,
            "maxRolloffDistance": heard_within, "dopplerLevel": 0.6, "useDoppler": True}


def fit_car_audio(bike, heard_within=RIVAL_ENGINE_RANGE):
    """A computer rider's engine: CarAudio2 instead of the bike kit's engine note and its source
    (the two would sound as two engines)."""
    comps = bike["components"]
    engine = [c for c in comps if c["type"] in ("BikeEngineSound", "AudioSource")]
    for c in engine:
        comps.remove(c)
    comps.append(car_audio(heard_within))
    return bike
