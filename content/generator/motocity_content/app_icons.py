# The web app's home-screen icons icon-192.png and icon-512.png, from the game's own shapes:
# APP_ICON of the pictograms, in the same 100 x 100 box and vocabulary (boxes with rounded corners,
# filled and stroked circles, polygons, lines) the game rasterises at load. Drawn four times over
# and averaged down, so the edges are smooth.
import math
import os
import struct
import zlib

from .icons import APP_ICON

# The web platform's folder, where the committed icons live.
WEB = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "engine", "platform", "web"))

OVER = 4  # samples a side per pixel


def colour(text):
    text = text.lstrip("#")
    r, g, b = (int(text[i:i + 2], 16) for i in (0, 2, 4))
    a = int(text[6:8], 16) if len(text) == 8 else 255
    return r, g, b, a


def polygon_spans(points, y):
    """The x ranges inside a polygon on the row at y (even-odd)."""
    xs = []
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 <= y < y1) or (y1 <= y < y0):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    xs.sort()
    return list(zip(xs[0::2], xs[1::2]))


def rounded_box_spans(c, size, corner, y):
    x0, x1 = c[0] - size[0] / 2, c[0] + size[0] / 2
    y0, y1 = c[1] - size[1] / 2, c[1] + size[1] / 2
    if not y0 <= y < y1:
        return []
    r = min(corner, size[0] / 2, size[1] / 2)
    dy = max(0.0, (y0 + r) - y, y - (y1 - r))
    inset = r - math.sqrt(max(0.0, r * r - dy * dy)) if dy > 0 else 0
    return [(x0 + inset, x1 - inset)]


def circle_spans(c, radius, y, stroke=0):
    dy = y - c[1]
    if abs(dy) >= radius:
        return []
    outer = math.sqrt(radius * radius - dy * dy)
    inner_r = radius - stroke
    if stroke <= 0 or abs(dy) >= inner_r:
        return [(c[0] - outer, c[0] + outer)]
    inner = math.sqrt(inner_r * inner_r - dy * dy)
    return [(c[0] - outer, c[0] - inner), (c[0] + inner, c[0] + outer)]


def line_polygons(points, width):
    out = []
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        n = math.hypot(x1 - x0, y1 - y0) or 1
        nx, ny = -(y1 - y0) / n * width / 2, (x1 - x0) / n * width / 2
        out.append([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])
    return out


def spans_of(shape, y):
    if "box" in shape:
        return rounded_box_spans(shape["box"], shape["size"], shape.get("corner", 0), y)
    if "circle" in shape:
        return circle_spans(shape["circle"], shape["radius"], y, shape.get("stroke", 0))
    if "polygon" in shape:
        return polygon_spans([tuple(p) for p in shape["polygon"]], y)
    if "line" in shape:
        return [s for q in line_polygons(shape["line"], shape["width"]) for s in polygon_spans(q, y)]
    raise ValueError(f"the app icon draws no {sorted(shape)}")


def draw(size):
    big = size * OVER
    k = 100 / big  # icon units per sample
    rgba = [bytearray(big * 4) for _ in range(big)]
    for row in range(big):
        y = (row + 0.5) * k
        line = rgba[row]
        for shape in APP_ICON:
            r, g, b, a = colour(shape["color"])
            for x0, x1 in spans_of(shape, y):
                first, last = max(0, math.ceil(x0 / k - 0.5)), min(big, math.ceil(x1 / k - 0.5))
                for x in range(first, last):
                    i = x * 4
                    t = a / 255
                    line[i] = round(line[i] * (1 - t) + r * t)
                    line[i + 1] = round(line[i + 1] * (1 - t) + g * t)
                    line[i + 2] = round(line[i + 2] * (1 - t) + b * t)
                    line[i + 3] = round(line[i + 3] * (1 - t) + 255 * t)
    out = bytearray()
    n = OVER * OVER
    for y in range(size):
        out.append(0)  # no filter
        rows = rgba[y * OVER:(y + 1) * OVER]
        for x in range(size):
            for ch in range(4):
                total = 0
                for rw in rows:
                    for sx in range(OVER):
                        total += rw[(x * OVER + sx) * 4 + ch]
                out.append(total // n)
    return bytes(out)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main(folder):
    for size in (192, 512):
        with open(os.path.join(folder, f"icon-{size}.png"), "wb") as f:
            f.write(png(size, draw(size)))
