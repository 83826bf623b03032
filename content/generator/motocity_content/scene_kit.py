# The builders and the writer every scene generator shares: plain objects and UI pieces in the
# shapes the content load reads, and the one file layout every scene and asset list is written in,
# so the riding scene and the menu scenes cannot drift apart. Standard library only.
import json
import os

# The committed content folder, which the generators write into unless told another.
CONTENT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# ---- the rider's look, shared by the menu and the riding scene ------------------------------
# Every rider model wears two layers. The suit (jacket body, thigh trousers, shin guards) is the rider
# chosen on the rider screen: the rider dresser puts that rider's textures on the three suit
# materials. The outfit pieces bought on the outfit screen (the shirt's sleeves and collar, the
# lower trousers, skin, helmet, elbow pads, knee caps, gloves and shoes) go on their worn materials.
# Both sets are shared assets, so the menu's rider and the riding scene's rider always agree.
RIDER_SUIT = {"jacket": "GameplayRiderJacket", "trousers": "GameplayRiderPants", "kneepads": "GameplayRiderKneepad"}
OUTFIT_PIECES = ["Jacket", "Trousers", "Skin", "Helmet", "Elbows", "Knees", "Gloves"]
SHOE_COUNT = 4


def outfit_worn(piece):
    """The material an outfit piece is worn on, everywhere."""
    return f"Outfit{piece}Worn"


def shoe_material(k):
    return f"MenuShoe{k}"


# ---- small builders ------------------------------------------------------------------------


def r1(v):
    """Rounded to centimetres so the file stays readable and stable between runs."""
    v = round(float(v), 3)
    return int(v) if v == int(v) else v


def vec(v):
    return [r1(x) for x in v]


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, active=None,
        oid=None):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    t = {}
    if pos is not None:
        t["position"] = vec(pos)
    if rot is not None:
        t["rotation"] = vec(rot)
    if scale is not None:
        t["scale"] = vec(scale)
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


# ---- UI builders ---------------------------------------------------------------------------


def rect(anchor, pivot, position, size, anchor_max=None):
    return {"type": "Rect", "anchorMin": vec(anchor), "anchorMax": vec(anchor_max or anchor),
            "pivot": vec(pivot), "position": vec(position), "size": vec(size)}


FILL = {"type": "Rect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def text(value, size=28, color="#FFFFFF", align="middleCenter", rich=None):
    t = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align}
    if rich is not None:
        t["richText"] = rich
    return t


def label(name, value, size=28, color="#FFFFFF", align="middleCenter", r=None, oid=None):
    return obj(name, comps=[r or FILL, text(value, size, color, align)], oid=oid)


def call(target, typ, op, arg=None):
    b = {"target": target, "type": typ, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def show(target):
    return call(target, "SceneObject", "Show")


def hide(target):
    return call(target, "SceneObject", "Hide")


def device_object():
    """What every scene a player can be in carries for the phone itself: the answer to the system's
    low-memory warning and the frame rate to hold."""
    return obj("Device", comps=[{"type": "LowMemoryHandler"}, {"type": "FPSSetter", "TargetFPS": 60}])


def button_object(name, caption, r, color, b, size=28, children=None, active=None, oid=None):
    """The button's object around its Button component b: a coloured face with the caption on it."""
    kids = [label("Label", caption, size)] if caption else []
    return obj(name, comps=[r, {"type": "Image", "color": color}, b], children=kids + (children or []),
               active=active, oid=oid)


def button(name, caption, r, color, on_click=None, size=28, children=None, active=None, oid=None, key=None,
           on_down=None, on_up=None, pad=None, first=False):
    """A captioned button: its bindings, the keyboard key and controller button that press it, and
    whether the keyboard focus starts on it when its screen shows."""
    b = {"type": "Button"}
    if key:
        b["key"] = key
    if pad:
        b["controllerButton"] = pad
    if first:
        b["focusFirst"] = True
    for field, binds in (("onClick", on_click), ("onDown", on_down), ("onUp", on_up)):
        if binds:
            b[field] = binds
    return button_object(name, caption, r, color, b, size, children, active, oid)


# ---- writing -------------------------------------------------------------------------------
# One object a line, children indented under it: diffs of the committed files stay readable.


def dump_object(o, indent, out):
    kids = o.get("children")
    head = {k: v for k, v in o.items() if k != "children"}
    s = json.dumps(head, separators=(", ", ": "))
    if not kids:
        out.append(" " * indent + s)
        return
    out.append(" " * indent + s[:-1] + ', "children": [')
    for k, c in enumerate(kids):
        dump_object(c, indent + 2, out)
        if k < len(kids) - 1:
            out[-1] += ","
    out.append(" " * indent + "] }")


def content_file(folder, kind, name):
    """The path of a scene or asset list in a content folder, its kind's folder made if missing."""
    os.makedirs(os.path.join(folder, kind), exist_ok=True)
    return os.path.join(folder, kind, name)


def write_scene(scene, folder, name, header):
    """Writes scene (its "objects" and any "templates") to scenes/name.json in the content folder,
    under the one comment line header."""
    out = [header, "{"]
    sections = [key for key in ("objects", "templates") if scene.get(key)]
    for n, key in enumerate(sections):
        out.append(f'  "{key}": [')
        for k, o in enumerate(scene[key]):
            dump_object(o, 4, out)
            if k < len(scene[key]) - 1:
                out[-1] += ","
        out.append("  ]" + ("," if n < len(sections) - 1 else ""))
    out += ["}", ""]
    with open(content_file(folder, "scenes", name + ".json"), "w") as f:
        f.write("\n".join(out))


def write_assets(folder, name, assets):
    """Writes an asset list to assets/name in the content folder."""
    lines = ['{ "assets": [']
    for k, a in enumerate(assets):
        lines.append("  " + json.dumps(a, separators=(", ", ": ")) + ("," if k < len(assets) - 1 else ""))
    lines += ["] }", ""]
    with open(content_file(folder, "assets", name), "w") as f:
        f.write("\n".join(lines))
