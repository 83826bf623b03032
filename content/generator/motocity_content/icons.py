# The pictograms of the menus and the ride, ui_icons.json (steering, indicators, horn, hand brake,
# pedals, pause, reset, lock, coin, the speedometer's dial and one picture per objective kind), as
# shapes in a 100 x 100 box that the game rasterises at load, so buttons read without words and no
# picture file is shipped. Each icon is a texture (pattern "shapes") and a sprite of the same name.
import math

from .scene_kit import r1, write_assets

WHITE = "#FFFFFF"
INK = "#111827"
# Texels a side: about the size each is drawn at on a 1080-line screen, so none is blurred by
# magnifying and the set builds in a few milliseconds at load.
CONTROL_SIZE, TILE_SIZE, DIAL_SIZE = 128, 192, 256


def pt(p):
    return [r1(p[0]), r1(p[1])]


def circle(c, r, color=WHITE, **kw):
    return {"circle": pt(c), "radius": r1(r), "color": color, **kw}


def box(c, size, color=WHITE, corner=0, **kw):
    d = {"box": pt(c), "size": pt(size), "color": color, **kw}
    if corner:
        d["corner"] = r1(corner)
    return d


def poly(points, color=WHITE, **kw):
    return {"polygon": [pt(p) for p in points], "color": color, **kw}


def line(points, width, color=WHITE, **kw):
    return {"line": [pt(p) for p in points], "width": r1(width), "color": color, **kw}


def arc(c, r, start, end, width, color=WHITE, **kw):
    return {"arc": pt(c), "radius": r1(r), "from": r1(start), "to": r1(end), "width": r1(width), "color": color, **kw}


def text(value, at, height, color=WHITE, **kw):
    return {"text": value, "at": pt(at), "height": r1(height), "color": color, **kw}


def clock(c, r, degrees):
    """The point at `degrees` clockwise from twelve o'clock on a circle (y grows downwards)."""
    a = math.radians(degrees)
    return (c[0] + r * math.sin(a), c[1] - r * math.cos(a))


def mirrored(shapes):
    """The shapes flipped left to right (arcs and text stay readable)."""
    out = []
    for s in shapes:
        s = dict(s)
        for key in ("circle", "box", "arc", "at"):
            if key in s:
                s[key] = [r1(100 - s[key][0]), s[key][1]]
        for key in ("polygon", "line"):
            if key in s:
                s[key] = [[r1(100 - x), y] for x, y in s[key]]
        if "arc" in s:
            s["from"], s["to"] = r1((360 - s["to"]) % 360), r1((360 - s["from"]) % 360)
        if "angle" in s:
            s["angle"] = -s["angle"]
        out.append(s)
    return out


def tile(colour):
    """The rounded square behind an objective picture: opaque, so it covers the frame under it."""
    return box((50, 50), (100, 100), colour, corner=16)


def arrow_head(tip, direction, length, half_width):
    dx, dy = direction
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    base = (tip[0] - dx * length, tip[1] - dy * length)
    return [tip, (base[0] - dy * half_width, base[1] + dx * half_width), (base[0] + dy * half_width, base[1] - dx * half_width)]


# ---- the riding controls --------------------------------------------------------------------

STEER_LEFT = [poly([(26, 50), (66, 20), (66, 80)], round=6)]
INDICATOR_LEFT = [poly([(10, 50), (42, 22), (42, 38), (88, 38), (88, 62), (42, 62), (42, 78)], round=3)]
THROTTLE = [poly([(50, 14), (84, 46), (66, 46), (50, 31), (34, 46), (16, 46)], round=3),
            poly([(50, 46), (84, 78), (66, 78), (50, 63), (34, 78), (16, 78)], round=3)]
BRAKE = [poly([(50, 86), (84, 54), (66, 54), (50, 69), (34, 54), (16, 54)], round=3),
         poly([(50, 54), (84, 22), (66, 22), (50, 37), (34, 22), (16, 22)], round=3)]


def horn():
    # A bulb horn: the rubber bulb, its tube and the flared bell. A speaker with sound waves reads as
    # the volume, which is what the horn's old picture was mistaken for.
    return [circle((17, 50), 13), box((36, 50), (26, 9), corner=2),
            poly([(46, 45), (86, 20), (90, 24), (90, 76), (86, 80), (46, 55)], round=3)]


def hand_brake():
    # The brake warning every dashboard shows: a ring in brackets with a P inside.
    return [circle((50, 50), 25, stroke=7), arc((50, 50), 38, 220, 320, 6), arc((50, 50), 38, 40, 140, 6),
            text("P", (50, 50), 26)]


def reset():
    # A circular arrow running clockwise round to the top, its head ahead of the arc's end.
    c, r, start, end = (50, 54), 27, 60, 315
    a = math.radians(end + 8)
    tangent = (math.cos(a), math.sin(a))
    base = clock(c, r, end)
    tip = (base[0] + tangent[0] * 20, base[1] + tangent[1] * 20)
    return [arc(c, r, start, end, 10), poly(arrow_head(tip, tangent, 20, 14), round=1)]


PAUSE = [box((36, 50), (16, 56), corner=3), box((64, 50), (16, 56), corner=3)]


def lock():
    return [circle((50, 50), 48, "#111827E6"),
            arc((50, 40), 15, 270, 90, 7), line([(35, 40), (35, 50)], 7), line([(65, 40), (65, 50)], 7),
            box((50, 62), (46, 34), WHITE, corner=5),
            circle((50, 58), 5.5, "#111827"), box((50, 67), (5, 12), "#111827")]


def star(c, outer, inner, points=5, start=0):
    out = []
    for k in range(points * 2):
        out.append(clock(c, outer if k % 2 == 0 else inner, start + k * 180 / points))
    return out


def coin():
    return [circle((50, 50), 46, "#F2C230"), circle((50, 50), 35, "#B7791F", stroke=5),
            poly(star((50, 51), 22, 9.5), "#B7791F", round=1), circle((38, 30), 6, "#FFF3B0A0")]


# ---- the speedometer ------------------------------------------------------------------------
# The dial sweeps 240 degrees, from 0 km/h at seven o'clock to 160 km/h at five o'clock; the needle
# is a separate picture pointing up (at 80 km/h), which the speedometer turns about its centre.
DIAL_FROM, DIAL_TO = 240, 120
FULL_SCALE = 160


def dial():
    c = (50, 50)
    shapes = [circle(c, 49, "#0B1220F0"), circle(c, 47, "#334155", stroke=2.5)]
    shapes.append(arc(c, 41, DIAL_FROM, DIAL_TO, 3, "#94A3B8"))
    shapes.append(arc(c, 41, 72, DIAL_TO, 4, "#EF4444"))  # the top of the range in red
    for k in range(0, FULL_SCALE + 1, 10):
        a = DIAL_FROM + (360 - DIAL_FROM + DIAL_TO) * k / FULL_SCALE
        major = k % 40 == 0
        shapes.append(line([clock(c, 43, a), clock(c, 35 if major else 39, a)], 2.6 if major else 1.4,
                           "#E5E7EB" if major else "#94A3B8"))
    return shapes


NEEDLE = [poly([(50, 12), (53.5, 50), (50, 56), (46.5, 50)], "#F97316", round=0.5), circle((50, 50), 6, "#E5E7EB"),
          circle((50, 50), 3, "#0B1220")]


# ---- the objective kinds --------------------------------------------------------------------


def ride_icon():
    shapes = [tile("#1E7A3A"), line([(28, 84), (28, 16)], 6)]
    cell = 9
    for row in range(4):
        for col in range(5):
            colour = WHITE if (row + col) % 2 == 0 else INK
            shapes.append(box((34 + cell / 2 + col * cell, 20 + cell / 2 + row * cell), (cell, cell), colour))
    return shapes


def left_turn_icon():
    return [tile("#C2410C"), line([(62, 84), (62, 50), (36, 50)], 13), poly(arrow_head((14, 50), (-1, 0), 26, 20), round=2)]


def slow_icon():
    # A school-zone sign: a child crossing inside a warning triangle.
    return [tile("#B45309"), poly([(50, 12), (90, 82), (10, 82)], WHITE, round=5),
            poly([(50, 22), (81, 76), (19, 76)], "#B45309", round=1),
            circle((50, 40), 5.5, WHITE), line([(50, 47), (50, 60)], 6), line([(50, 60), (43, 71)], 5), line([(50, 60), (57, 71)], 5),
            line([(41, 52), (59, 52)], 5)]


def limit_icon(value):
    return [tile("#7F1D1D"), circle((50, 50), 42, WHITE), circle((50, 50), 37, "#DC2626", stroke=10),
            text(value, (50, 51), 28, INK)]


def no_entry_icon():
    return [tile("#4B5563"), circle((50, 50), 42, "#DC2626"), box((50, 50), (58, 15), WHITE, corner=2)]


def park_icon():
    return [tile("#1D4ED8"), box((50, 50), (70, 70), WHITE, corner=10, stroke=5), text("P", (51, 50), 44)]


def stunt_icon():
    return [tile("#7C3AED"), poly([(10, 82), (46, 82), (46, 60)], WHITE, round=2),
            arc((64, 78), 26, 300, 75, 5, "#E9D5FF"), circle((86, 70), 7, WHITE), box((70, 84), (40, 5), WHITE)]


def checkpoint_icon():
    c = (50, 56)
    return [tile("#0E7490"), circle(c, 30, stroke=8), box((50, 18), (16, 9), corner=2), line([(50, 22), (50, 26)], 6),
            line([c, (50, 38)], 6), line([c, (62, 56)], 5), circle(c, 4.5), arc(c, 20, 0, 90, 4, "#67E8F9")]


def speed_icon():
    c = (50, 60)
    shapes = [tile("#BE123C"), arc(c, 34, 270, 90, 8)]
    for a in (270, 315, 0, 45, 90):
        shapes.append(line([clock(c, 24, a), clock(c, 20, a)], 4))
    shapes += [line([c, clock(c, 28, 55)], 6), circle(c, 7)]
    return shapes


def free_icon():
    # An open road running off to the horizon.
    return [tile("#15803D"), poly([(40, 30), (60, 30), (88, 86), (12, 86)], "#1F2937"),
            line([(50, 36), (50, 44)], 3), line([(50, 52), (50, 62)], 4), line([(50, 70), (50, 82)], 5),
            circle((50, 20), 8, "#FDE68A")]


def lights_icon():
    return [tile("#166534"), box((50, 50), (34, 82), INK, corner=8), circle((50, 26), 9, "#EF4444"),
            circle((50, 50), 9, "#F59E0B"), circle((50, 74), 9, "#22C55E")]


ICONS = {
    "IconSteerLeft": STEER_LEFT, "IconSteerRight": mirrored(STEER_LEFT),
    "IconIndicatorLeft": INDICATOR_LEFT, "IconIndicatorRight": mirrored(INDICATOR_LEFT),
    "IconThrottle": THROTTLE, "IconBrake": BRAKE, "IconHorn": horn(), "IconHandBrake": hand_brake(),
    "IconPause": PAUSE, "IconReset": reset(), "IconLock": lock(), "IconCoin": coin(),
    "IconSpeedoDial": dial(), "IconSpeedoNeedle": NEEDLE,
    "IconTick": [line([(22, 52), (42, 72), (78, 30)], 13)],
    # One picture per objective kind, under the names the levels already use.
    "GameplayIconRide": ride_icon(), "GameplayIconLeftTurn": left_turn_icon(), "GameplayIconSlow": slow_icon(),
    "GameplayIconLimit": limit_icon("60"), "GameplayIconNoEntry": no_entry_icon(), "GameplayIconPark": park_icon(),
    "GameplayIconStunt": stunt_icon(), "GameplayIconCheckPoint": checkpoint_icon(), "GameplayIconSpeed": speed_icon(),
    "GameplayIconFree": free_icon(), "GameplayIconLights": lights_icon(),
}


# ---- the app's own icon (the browser's home-screen picture, drawn by app_icons.py) ---------
# A bike on the race's red: two wheels, the frame, the tank and the rider's helmet.
APP_ICON = [tile("#DC2626"),
            circle((26, 66), 15, WHITE, stroke=6), circle((74, 66), 15, WHITE, stroke=6),
            poly([(26, 66), (44, 44), (62, 44), (74, 66), (66, 66), (58, 52), (46, 52), (30, 70)]),
            poly([(40, 40), (64, 40), (68, 46), (38, 46)], INK),
            poly([(62, 44), (70, 30), (76, 30), (69, 46)]),
            circle((50, 26), 9, WHITE), box((50, 36), (14, 8), WHITE)]


def make_assets():
    assets = []
    for name, shapes in ICONS.items():
        size = DIAL_SIZE if name.startswith("IconSpeedo") else TILE_SIZE if name.startswith("Gameplay") else CONTROL_SIZE
        assets.append({"kind": "texture", "name": name + "Picture", "pattern": "shapes", "width": size, "height": size,
                       "shapes": shapes})
        assets.append({"kind": "sprite", "name": name, "texture": name + "Picture"})
    return assets


def main(folder):
    write_assets(folder, "ui_icons.json", make_assets())
