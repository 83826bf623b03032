// Pictogram rasterising: a signed distance per shape, turned into one pixel of soft edge, painted
// shape by shape inside each shape's own bounds so that a few dozen icons build in milliseconds.
#include "engine/render/vector_icon.h"

#include "engine/core/field_source.h"
#include "engine/core/registry.h"
#include "engine/render/asset_fields.h"
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// Side of the authoring box. drawIcon divides the shorter side of the picture by it to get pixels
// per unit.
constexpr float kIconUnits = 100;

float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float len(Vec2 v) {
    return std::sqrt(dot(v, v));
}

// The projection of p onto the segment is clamped to [0, 1], so a point past an end measures to
// that end: with a = (0, 0), b = (10, 0) and p = (13, 4), h is 1.3 cut to 1 and the result is 5.
// Coinciding ends take h = 0, which avoids 0/0 and gives the distance to a.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float h = dot(ba, ba) > 0 ? std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f) : 0.0f;
    return len(pa - ba * h);
}

// Exact distance to a closed polygon, signed by the even-odd crossing rule.
float polygonDistance(const std::vector<Vec2>& v, Vec2 p) {
    // Fewer than three corners enclose nothing; the huge distance becomes zero coverage in
    // drawIcon.
    if (v.size() < 3) return 1e9f;
    float d = 1e9f;
    bool inside = false;
    // j trails i and starts at the last corner, so the closing edge is measured too.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        d = std::min(d, segmentDistance(p, v[j], v[i]));
        // An edge counts only when exactly one end has y above p.y. A corner shared by two edges
        // is therefore not counted twice, and level edges are skipped, which keeps the division
        // away from zero.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

// Degrees clockwise from twelve o'clock (y grows downwards), in [0, 360).
float clockAngle(Vec2 d) {
    // Swapping the arguments and negating y puts zero at the top: (0, -1) gives 0 and (1, 0) gives
    // 90. To the left atan2 is negative, so (-1, 0) gives -90 and is returned as 270.
    float a = std::atan2(d.x, -d.y) * kRad2Deg;
    return a < 0 ? a + 360 : a;
}

// The inverse of clockAngle: 90 degrees lies straight to the right of the centre. The distance
// code finds the end caps of an arc with it.
Vec2 onClock(Vec2 centre, float radius, float degrees) {
    float a = degrees * kDeg2Rad;
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

// Icon-unit bounds a shape can paint into, grown by its soft edge.
void shapeBounds(const IconShape& s, Vec2& lo, Vec2& hi) {
    // Stroke and width straddle their edge, so half of each reaches outwards, while round pushes
    // the edge out by its full amount. A line of width 10 gets 5 + 2 = 7 units around its points.
    // Too small a margin here would clip the shape, since drawIcon visits no pixel beyond these
    // bounds.
    float grow = s.stroke * 0.5f + s.width * 0.5f + s.round + 2;
    switch (s.kind) {
    case IconShape::Kind::Circle:
    // An arc takes the bounds of its whole circle, whatever its angles.
    case IconShape::Kind::Arc:
        lo = {s.center.x - s.radius, s.center.y - s.radius};
        hi = {s.center.x + s.radius, s.center.y + s.radius};
        break;
    case IconShape::Kind::Box: {
        float r = len(s.size) * 0.5f; // any rotation stays inside the circumscribed circle
        lo = {s.center.x - r, s.center.y - r};
        hi = {s.center.x + r, s.center.y + r};
        break;
    }
    case IconShape::Kind::Polygon:
    case IconShape::Kind::Line:
        // Starts inside out so that the first point sets both corners.
        lo = {1e9f, 1e9f};
        hi = {-1e9f, -1e9f};
        for (Vec2 p : s.points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        break;
    case IconShape::Kind::Text:
        lo = {0, 0};
        hi = {kIconUnits, kIconUnits};
        break;
    }
    lo = lo - Vec2{grow, grow};
    hi = hi + Vec2{grow, grow};
}

// The picture while it is painted: premultiplied colour in floats, so painting a pixel is a
// few multiplies and the bytes are made once at the end.
struct Canvas {
    int width, height;
    std::vector<float> px; // r, g, b, a per pixel, premultiplied

    Canvas(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h * 4, 0.0f) {}
    // Blends one shape over the pixel with coverage `a` in [0, 1]. x and y are not checked, so
    // callers clip to the picture first. A cut scales all four channels alike, which keeps the
    // colour premultiplied, and ignores the shape's own colour and alpha.
    void paint(int x, int y, const IconShape& s, float a) {
        if (a <= 0) return;
        float* d = &px[(static_cast<std::size_t>(y) * width + x) * 4];
        if (s.cut) {
            for (int c = 0; c < 4; ++c)
                d[c] *= 1 - a;
            return;
        }
        // White at half coverage on an empty pixel leaves 0.5 in every channel; black at half
        // coverage over that leaves colour 0.25 and alpha 0.75.
        const float sa = s.color.a * a, keep = 1 - sa;
        d[0] = s.color.r * sa + d[0] * keep;
        d[1] = s.color.g * sa + d[1] * keep;
        d[2] = s.color.b * sa + d[2] * keep;
        d[3] = sa + d[3] * keep;
    }
    Bitmap bitmap() const {
        Bitmap out;
        out.width = width;
        out.height = height;
        out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
        for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
            const float* p = &px[i * 4];
            const float a = p[3];
            std::uint8_t* o = &out.rgba[i * 4];
            // Dividing by alpha turns premultiplied colour back into straight colour: 0.25 at
            // alpha 0.75 gives k = 340 and the byte 85. An untouched pixel takes k = 0 instead of
            // a division by zero and comes out black until bleedColours fills it.
            const float k = a > 0 ? 255.0f / a : 0.0f;
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<std::uint8_t>(std::min(255.0f, p[c] * k + 0.5f));
            o[3] = static_cast<std::uint8_t>(std::min(255.0f, a * 255.0f + 0.5f));
        }
        return out;
    }
};

// Uses the alpha of the rendered glyphs as coverage, so colour and cut work for text as for other
// shapes. The centre must already include the picture's origin, which drawIcon adds. Letters 30
// units high at 1.28 pixels per unit are 38.4 pixels, so the font is asked for 53.
bool paintText(Canvas& img, const IconShape& s, float pixelsPerUnit, std::string& error) {
    // DejaVu's capitals are about 0.73 of the pixel size: size the font so capitals are `height`.
    int px = std::max(4, static_cast<int>(std::lround(s.height * pixelsPerUnit / 0.73f)));
    Bitmap glyphs;
    if (!Font::render(s.text, px, s.bold, Color::white(), glyphs, error)) return false;
    // Centre the capitals' box, not the line's: the line has room below for descenders.
    int ascent = Font::ascent(px, s.bold);
    // Row of the glyph picture where capitals begin: the baseline less their height. Taking it off
    // y0 puts the middle of the capitals on the centre.
    float capTop = static_cast<float>(ascent) - s.height * pixelsPerUnit;
    int x0 = static_cast<int>(std::lround(s.center.x * pixelsPerUnit - glyphs.width * 0.5f));
    int y0 =
        static_cast<int>(std::lround(s.center.y * pixelsPerUnit - s.height * pixelsPerUnit * 0.5f - capTop));
    for (int y = 0; y < glyphs.height; ++y)
        for (int x = 0; x < glyphs.width; ++x) {
            int ix = x0 + x, iy = y0 + y;
            // Text that runs over the border is cropped here, because paint does not check its
            // coordinates.
            if (ix < 0 || iy < 0 || ix >= img.width || iy >= img.height) continue;
            img.paint(ix, iy, s,
                      glyphs.rgba[(static_cast<std::size_t>(y) * glyphs.width + x) * 4 + 3] / 255.0f);
        }
    return true;
}

// Transparent pixels take the colour of the nearest painted pixel (alpha stays 0), so averaging
// them into mip levels never pulls an edge towards black.
void bleedColours(Bitmap& img) {
    const int w = img.width, h = img.height;
    // Set when a pixel is queued, not when it is read, so each pixel enters the queue at most
    // once.
    std::vector<char> done(static_cast<std::size_t>(w) * h, 0);
    std::vector<int> queue; // breadth first: read from the front, append at the back
    queue.reserve(static_cast<std::size_t>(w) * h);
    // All painted pixels start the search together, so colour spreads outwards in rings and
    // nearness is counted in steps across pixel sides. A picture with nothing painted leaves the
    // queue empty and is not changed.
    for (int i = 0; i < w * h; ++i)
        if (img.rgba[static_cast<std::size_t>(i) * 4 + 3] > 0) {
            done[static_cast<std::size_t>(i)] = 1;
            queue.push_back(i);
        }
    // Walks by index because the queue grows while it is read.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        int i = queue[next];
        int x = i % w, y = i / w;
        const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            // Tested before the index is formed: x = -1 would otherwise land on the last pixel of
            // the row above.
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
            int j = ny[k] * w + nx[k];
            if (done[static_cast<std::size_t>(j)]) continue;
            done[static_cast<std::size_t>(j)] = 1;
            // Only colour is copied, so the pixel stays transparent, yet it hands the colour on
            // when its own turn comes.
            for (int c = 0; c < 3; ++c)
                img.rgba[static_cast<std::size_t>(j) * 4 + c] = img.rgba[static_cast<std::size_t>(i) * 4 + c];
            queue.push_back(j);
        }
    }
}

// The callers ask for three points for a polygon and one for a line, where a single point draws a
// dot.
std::vector<Vec2> readPoints(const FieldSource& s, std::size_t minimum) {
    if (s.kind() != FieldSource::Kind::Array || s.size() < minimum)
        s.fail("a list of at least " + std::to_string(minimum) + " points [x, y]");
    std::vector<Vec2> out(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        readField(out[i], *s.element(i));
    return out;
}

} // namespace

// The kinds that can be outlined leave the switch by break and meet the stroke step at the end.
// Line and arc return early, as their width is already taken off.
float iconShapeDistance(const IconShape& s, Vec2 p) {
    float d = 1e9f;
    switch (s.kind) {
    case IconShape::Kind::Circle:
        d = len(p - s.center) - s.radius;
        break;
    case IconShape::Kind::Box: {
        // Turns the point back by the box's angle instead of turning the box, then folds it into
        // one quadrant, since a box is symmetric about its centre.
        float a = -s.angle * kDeg2Rad, c = std::cos(a), sn = std::sin(a);
        Vec2 q = p - s.center;
        q = {std::fabs(q.x * c - q.y * sn), std::fabs(q.x * sn + q.y * c)};
        // A corner larger than half the shorter side is cut to that half: a 40×20 box with corner
        // 30 uses 10 and gets round ends.
        float corner = std::min({s.corner, s.size.x * 0.5f, s.size.y * 0.5f});
        // Offset from the box shrunk by its corner radius. For 40×20 with corner 5 the inner half
        // size is 15×5: q = (18, 9) gives e = (3, 4), length 5, distance 0, on the rounded corner.
        // The centre gives e = (-15, -5) and distance -10.
        Vec2 e{q.x - (s.size.x * 0.5f - corner), q.y - (s.size.y * 0.5f - corner)};
        d = len({std::max(e.x, 0.0f), std::max(e.y, 0.0f)}) + std::min(std::max(e.x, e.y), 0.0f) - corner;
        break;
    }
    case IconShape::Kind::Polygon:
        d = polygonDistance(s.points, p) - s.round;
        break;
    case IconShape::Kind::Line:
        // The nearest segment wins, which gives round joins and round ends.
        for (std::size_t i = 0; i + 1 < s.points.size(); ++i)
            d = std::min(d, segmentDistance(p, s.points[i], s.points[i + 1]));
        // One point makes no segment, so the loop leaves d huge; measuring to the point draws a
        // disc of diameter width.
        if (s.points.size() == 1) d = len(p - s.points[0]);
        return d - s.width * 0.5f;
    case IconShape::Kind::Arc: {
        // Wraps arcs that pass twelve o'clock: from 300 to 60 is -240 + 720 = 480, a span of 120.
        // A full turn would wrap to 0, hence the separate test below.
        float span = std::fmod(s.to - s.from + 720.0f, 360.0f);
        if (s.to - s.from >= 360) span = 360;
        // Angle past the start of the arc, wrapped the same way: a point at 30 degrees on an arc
        // from 300 gives 90, inside a span of 120.
        float at = std::fmod(clockAngle(p - s.center) - s.from + 720.0f, 360.0f);
        if (at <= span) {
            d = std::fabs(len(p - s.center) - s.radius);
        } else { // past either end: the round cap there
            d = std::min(len(p - onClock(s.center, s.radius, s.from)),
                         len(p - onClock(s.center, s.radius, s.to)));
        }
        return d - s.width * 0.5f;
    }
    case IconShape::Kind::Text:
        return 1e9f;
    }
    // The outline is centred on the edge: a circle of radius 30 with stroke 4 covers radii 28 to
    // 32.
    return s.stroke > 0 ? std::fabs(d) - s.stroke * 0.5f : d;
}

// Both sides must be above 0, as the scale is used as a divisor. When text fails, `out` is left as
// it was.
bool drawIcon(const std::vector<IconShape>& shapes, int width, int height, Bitmap& out, std::string& error) {
    Canvas canvas(width, height);
    // Square pixels: the shorter side spans the 100 units, the longer one is centred on them.
    const float ppu = static_cast<float>(std::min(width, height)) / kIconUnits;
    // Margin in icon units, zero along the shorter side. A 200×100 picture has ppu 1 and origin
    // (50, 0), so the icon's left edge falls on pixel 50.
    const Vec2 origin{(static_cast<float>(width) / ppu - kIconUnits) * 0.5f,
                      (static_cast<float>(height) / ppu - kIconUnits) * 0.5f};
    for (const IconShape& s : shapes) {
        if (s.kind == IconShape::Kind::Text) {
            IconShape moved = s;
            moved.center = s.center + origin;
            if (!paintText(canvas, moved, ppu, error)) return false;
            continue;
        }
        Vec2 lo, hi;
        shapeBounds(s, lo, hi);
        // Rounding outwards keeps partly covered pixels, and clipping to the picture is what lets
        // paint index without checks.
        int x0 = std::max(0, static_cast<int>(std::floor((lo.x + origin.x) * ppu)));
        int y0 = std::max(0, static_cast<int>(std::floor((lo.y + origin.y) * ppu)));
        int x1 = std::min(width, static_cast<int>(std::ceil((hi.x + origin.x) * ppu)));
        int y1 = std::min(height, static_cast<int>(std::ceil((hi.y + origin.y) * ppu)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Samples the pixel's centre, taken back to icon units by undoing the scale and
                // the origin.
                Vec2 p{(static_cast<float>(x) + 0.5f) / ppu - origin.x,
                       (static_cast<float>(y) + 0.5f) / ppu - origin.y};
                // The distance is scaled to pixels first, so the soft edge is one pixel wide at
                // any size: a centre on the edge gets 0.5, half a pixel inside gets 1, half a
                // pixel outside gets 0.
                canvas.paint(x, y, s, std::clamp(0.5f - iconShapeDistance(s, p) * ppu, 0.0f, 1.0f));
            }
    }
    out = canvas.bitmap();
    bleedColours(out);
    return true;
}

std::vector<IconShape> readIconShapes(const FieldSource& list) {
    if (list.kind() != FieldSource::Kind::Array) list.fail("a list of shapes");
    std::vector<IconShape> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto e = list.element(i);
        const FieldSource& s = *e;
        render_detail::checkMembers(s, "shape of an icon",
                                    {"circle", "box",    "polygon", "line",  "arc", "text",  "radius",
                                     "size",   "corner", "angle",   "from",  "to",  "width", "stroke",
                                     "round",  "height", "bold",    "color", "cut", "at"});
        IconShape shape;
        // Counts kind keys, because a second one would overwrite the kind set by the first;
        // anything but one is refused below.
        int kinds = 0;
        if (auto m = s.member("circle"))
            shape.kind = IconShape::Kind::Circle, readField(shape.center, *m), ++kinds;
        if (auto m = s.member("box")) shape.kind = IconShape::Kind::Box, readField(shape.center, *m), ++kinds;
        if (auto m = s.member("arc")) shape.kind = IconShape::Kind::Arc, readField(shape.center, *m), ++kinds;
        if (auto m = s.member("polygon"))
            shape.kind = IconShape::Kind::Polygon, shape.points = readPoints(*m, 3), ++kinds;
        if (auto m = s.member("line"))
            shape.kind = IconShape::Kind::Line, shape.points = readPoints(*m, 1), ++kinds;
        if (auto m = s.member("text")) {
            shape.kind = IconShape::Kind::Text;
            readField(shape.text, *m);
            // Text is centred in the box unless "at" moves it. The other kinds with a centre take
            // it from their kind key.
            shape.center = {50, 50};
            ++kinds;
        }
        if (kinds != 1) s.fail("a shape named by exactly one of circle, box, polygon, line, arc or text");
        readMember(s, "radius", shape.radius);
        readMember(s, "size", shape.size);
        readMember(s, "corner", shape.corner);
        readMember(s, "angle", shape.angle);
        readMember(s, "from", shape.from);
        readMember(s, "to", shape.to);
        readMember(s, "width", shape.width);
        readMember(s, "stroke", shape.stroke);
        readMember(s, "round", shape.round);
        readMember(s, "height", shape.height);
        readMember(s, "bold", shape.bold);
        readMember(s, "color", shape.color);
        readMember(s, "cut", shape.cut);
        if (shape.kind == IconShape::Kind::Text) readMember(s, "at", shape.center);
        // Width defaults to 0, so leaving it out is caught as well, and the negated test also
        // refuses NaN. The error points at the width when there is one, otherwise at the shape.
        if ((shape.kind == IconShape::Kind::Line || shape.kind == IconShape::Kind::Arc) && !(shape.width > 0))
            (s.member("width") ? *s.member("width") : s).fail("a line or arc with a \"width\" above 0");
        out.push_back(std::move(shape));
    }
    return out;
}

} // namespace engine
