# The yard round the stunt courses south of the city: a concrete apron either side, shipping
# containers stacked two high, scaffolding towers with the yard's banner, stacks of tyres along the
# courses' edges and floodlight masts that light them at night. All of it stands outside the band
# the courses' roads, bends and ditches keep to, between the city's edge and its south wall; on the
# wall's side there is room for the tyres and one row of containers only.
from .city import BOUNDARY, box, decal, EDGE as CITY_EDGE
from .scene_kit import obj
from .street_furniture import FAR, furniture_renderer, NEAR

CONTAINER = (6.06, 2.6, 2.44)  # length along the track, height, depth
CONTAINER_COLOURS = [("#B03A2E", "#7E2A21"), ("#2E6DA4", "#1F4C73"), ("#3C8D5A", "#2A6440"), ("#D98A1E", "#A0650F")]
TYRES = 2.0  # the tyre stacks' distance out from the courses' edge
ROWS = 5.5  # the containers' near face, out from the courses' edge
FLOODLIGHTS = 10.0


def stunt_yard_assets():
    assets = []
    for k, (c, c2) in enumerate(CONTAINER_COLOURS):
        # Corrugated steel: fine vertical ribs, a shade darker in their grooves.
        assets.append({"kind": "texture", "name": f"YardContainerRibs{k}", "pattern": "stripes", "width": 64,
                       "height": 8, "color": c, "color2": c2, "count": 16, "vertical": True})
        assets.append({"kind": "material", "name": f"YardContainer{k}", "color": "#FFFFFF",
                       "mainTexture": f"YardContainerRibs{k}", "tiling": [0.5, 0.4], "tileBySize": True})
    assets += [
        {"kind": "texture", "name": "YardApronSurface", "pattern": "concrete", "width": 128, "height": 128,
         "color": "#A8A49C", "grain": 0.6, "wear": 0.55, "seed": 21},
        {"kind": "material", "name": "YardApron", "color": "#FFFFFF", "mainTexture": "YardApronSurface",
         "tiling": [0.2, 0.2], "tileBySize": True},
        {"kind": "material", "name": "YardScaffoldSteel", "color": "#9AA0A6", "specular": 0.5, "glossiness": 32},
        {"kind": "material", "name": "YardPlank", "color": "#A87A4A"},
        {"kind": "texture", "name": "YardBannerText", "pattern": "label", "text": "STUNT YARD", "fontSize": 48,
         "bold": True, "color": "#1C1C1E", "background": "#F2C230", "padding": 12},
        {"kind": "material", "name": "YardBanner", "color": "#FFFFFF", "mainTexture": "YardBannerText"},
    ]
    # A scaffolding tower 3 m wide, 2 m deep and 7.5 m high: four uprights, rails at three levels,
    # planked decks, the banner along its front.
    parts = []
    for n, (x, z) in enumerate(((-1.5, -1), (1.5, -1), (-1.5, 1), (1.5, 1))):
        parts.append({"name": f"Upright{n}", "mesh": "UnitCylinder", "material": "YardScaffoldSteel",
                      "position": [x, 3.75, z], "scale": [0.08, 7.5, 0.08]})
    for level, y in enumerate((2.5, 5.0, 7.4)):
        for n, (pos, scale) in enumerate((([0, y, -1], [3.0, 0.06, 0.06]), ([0, y, 1], [3.0, 0.06, 0.06]),
                                          ([-1.5, y, 0], [0.06, 0.06, 2.0]), ([1.5, y, 0], [0.06, 0.06, 2.0]))):
            parts.append({"name": f"Rail{level}{n}", "mesh": "UnitBox", "material": "YardScaffoldSteel",
                          "position": pos, "scale": scale})
        parts.append({"name": f"Deck{level}", "mesh": "UnitBox", "material": "YardPlank",
                      "position": [0, y - 0.06, 0], "scale": [2.9, 0.05, 1.9]})
    parts.append({"name": "Brace", "mesh": "UnitBox", "material": "YardScaffoldSteel", "position": [0, 3.75, -1],
                  "rotation": [0, 0, 60], "scale": [0.05, 8.4, 0.05]})
    parts.append({"name": "Banner", "mesh": "UnitBox", "material": "YardBanner", "position": [0, 6.2, -1.08],
                  "scale": [2.9, 1.0, 0.03]})
    mast = [{"name": "Mast", "mesh": "UnitCylinder", "material": "GameplayPole", "position": [0, 5, 0], "scale": [0.22, 10, 0.22]},
            {"name": "Frame", "mesh": "UnitBox", "material": "GameplayPole", "position": [0, 10.1, 0.2], "scale": [1.6, 0.6, 0.25]},
            {"name": "Lamps", "mesh": "UnitBox", "material": "StreetLampGlass", "position": [0, 10.1, 0.34], "scale": [1.4, 0.45, 0.04]}]
    models = [{"kind": "model", "name": "YardScaffold", "parts": parts},
              {"kind": "model", "name": "YardFloodlight", "parts": mast}]
    return assets, models


def make_stunt_yard(z_south, z_north, x_from, x_to):
    """The yard round courses along x between z_south and z_north, from x_from to x_to."""
    kids = []
    length = x_to - x_from
    middle = (x_from + x_to) / 2
    for side, sign, edge, room in (("N", 1, z_north, -CITY_EDGE - z_north), ("S", -1, z_south, BOUNDARY + z_south)):
        kids.append(decal(f"Apron{side}", [middle, 0.01, edge + sign * room / 2], [length + 20, 0.02, room], "YardApron"))
        rows = min(ROWS, room - CONTAINER[2] - 0.2)
        tyres = min(TYRES, rows - 0.8)
        # Containers in a row behind the apron's near edge, every other one with a second on top.
        k = 0
        x = x_from + 8
        while x < x_to - 8:
            colour = (k * 3 + (sign > 0)) % len(CONTAINER_COLOURS)
            cz = edge + sign * (rows + CONTAINER[2] / 2)
            kids.append(box(f"Container{side}{k}", [x, CONTAINER[1] / 2, cz], [CONTAINER[0], CONTAINER[1], CONTAINER[2]],
                            f"YardContainer{colour}"))
            if k % 2 == 0:
                kids.append(box(f"ContainerTop{side}{k}", [x + 0.4, CONTAINER[1] * 1.5, cz],
                                [CONTAINER[0], CONTAINER[1], CONTAINER[2]], f"YardContainer{(colour + 1) % len(CONTAINER_COLOURS)}"))
            x += CONTAINER[0] + (1.5 if k % 3 else 9.0)
            k += 1
        # Scaffolding towers in the gaps, facing the track, and floodlights behind, where there is room.
        for n, sx in enumerate(range(int(x_from) + 60, int(x_to) - 20, 90) if room > FLOODLIGHTS else []):
            kids.append(obj(f"Scaffold{side}{n}", [sx, 0, edge + sign * (rows + 1.2)], [0, 0 if sign > 0 else 180, 0], comps=[
                furniture_renderer("YardScaffold", FAR),
                {"type": "BoxCollider", "size": [3.1, 7.5, 2.1], "center": [0, 3.75, 0]}]))
        # Tyre stacks along the track's edge.
        for n, tx in enumerate(range(int(x_from) + 20, int(x_to) - 10, 25)):
            kids.append(obj(f"Tyres{side}{n}", [tx, 0, edge + sign * tyres], comps=[
                furniture_renderer("TrackTyreStack", NEAR),
                {"type": "CapsuleCollider", "radius": 0.6, "height": 1.0, "center": [0, 0.5, 0]}]))
        # Floodlights behind the containers, lighting the track after dark.
        for n, fx in enumerate(range(int(x_from) + 40, int(x_to), 80) if room > FLOODLIGHTS else []):
            kids.append(obj(f"Floodlight{side}{n}", [fx, 0, edge + sign * FLOODLIGHTS], [0, 180 if sign > 0 else 0, 0], comps=[
                {"type": "MeshRenderer", "model": "YardFloodlight"},
                {"type": "CapsuleCollider", "radius": 0.2, "height": 10, "center": [0, 5, 0]}], children=[
                obj("Light", [0, 9.5, 3], comps=[
                    {"type": "Light", "lightType": 1, "color": "#F4F1FF", "intensity": 2.6, "range": 26, "nightOnly": True}])]))
    return obj("StuntYard", children=kids)
