// Marker and frame pictures from signed distances: inside a shape is white, its last stretch a
// dark rim, and one pixel of blend at each edge keeps them smooth at any size the mips allow.
#include "kits/minimap/map_pictures.h"

#include "engine/core/registry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace kits {

namespace {

using engine::Vec2;

// Draws the map's marker and frame textures in code and keeps each for reuse. A shape is a
// function giving the signed distance from a point to its edge; draw samples it at every texel and
// derives both coverage and rim from that one number. markerPicture and framePicture draw on first
// request and then hand out the same shared texture. The field traits at the end translate shapes
// to and from their names in authored data.
constexpr engine::Color kRim{0.06f, 0.07f, 0.09f, 1};
// Indexed by the enum's value in both directions, so the order here must be that of MarkerShape's
// enumerators.
constexpr std::array<const char*, 5> kShapeNames = {"dot", "ring", "diamond", "flag", "arrow"};

float length(Vec2 p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}

// Signed distance to a polygon (negative inside), any winding, convex or not.
float polygonDistance(const std::vector<Vec2>& poly, Vec2 p) {
    float best = 1e9f;
    bool in = false;
    // j trails i and starts at the last point, so the closing edge is measured too.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 a = poly[j], b = poly[i], e = b - a, w = p - a;
        // The nearest point of the edge, as a fraction from a to b. Neighbouring points must
        // differ, or the division is by zero.
        float t = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
        best = std::min(best, length(w - e * t));
        // Counts the edges crossed by a ray towards +x; an odd count is inside. The comparison of
        // the two ends skips level edges, so b.y - a.y is not zero here.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * e.x) in = !in;
    }
    return in ? -best : best;
}

// A square picture of `size` texels over [-1, 1] both ways (y down). `fill` gives the colour
// inside the rim at a point; the rim is `rim` wide, in the same units.
std::shared_ptr<engine::Texture> draw(int size, float rim, const std::function<float(Vec2)>& distance,
                                      const std::function<engine::Color(Vec2)>& fill) {
    // Untouched texels carry the rim's colour at zero alpha, so filtering and mips do not bleed
    // another colour into the edge.
    engine::Bitmap img(size, size, {kRim.r, kRim.g, kRim.b, 0});
    const float px = 2.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples texel centres: at size 64, px is 0.03125 and x runs from -0.984375 to
            // 0.984375.
            Vec2 p{(static_cast<float>(x) + 0.5f) * px - 1, (static_cast<float>(y) + 0.5f) * px - 1};
            float d = distance(p);
            // Half covered exactly on the edge, full half a texel inside, none half a texel
            // outside.
            float alpha = engine::clamp01(0.5f - d / px);
            if (alpha <= 0) continue;
            // 0 in the fill, 1 in the rim. For the dot, radius 0.85 and rim 0.2 put the change at
            // 0.65 from the centre.
            float toRim = engine::clamp01((d + rim) / px + 0.5f);
            engine::Color in = fill(p);
            img.set(x, y,
                    {in.r + (kRim.r - in.r) * toRim, in.g + (kRim.g - in.g) * toRim,
                     in.b + (kRim.b - in.b) * toRim, alpha * (in.a + (1 - in.a) * toRim)});
        }
    auto t = engine::Texture::fromImage(std::move(img));
    t->wrap = engine::Texture::Wrap::Clamp;
    return t;
}

engine::Color white(Vec2) {
    return engine::Color::white();
}

std::shared_ptr<engine::Texture> makeMarker(MarkerShape shape) {
    constexpr int kSize = 64;
    constexpr float kRimWidth = 0.2f;
    switch (shape) {
    case MarkerShape::Dot:
        return draw(
            kSize, kRimWidth, [](Vec2 p) { return length(p) - 0.85f; }, white);
    // A band from 0.34 to 0.9 from the centre; its rim of 0.14 runs along both edges, leaving
    // white from 0.48 to 0.76.
    case MarkerShape::Ring:
        return draw(
            kSize, kRimWidth * 0.7f, [](Vec2 p) { return std::abs(length(p) - 0.62f) - 0.28f; }, white);
    case MarkerShape::Diamond:
        // The sum grows by the square root of 2 per unit across a side; 0.7071 turns it back into
        // distance, so the rim keeps its width.
        return draw(
            kSize, kRimWidth, [](Vec2 p) { return (std::abs(p.x) + std::abs(p.y) - 0.92f) * 0.7071f; },
            white);
    case MarkerShape::Flag:
        // A chequered square: the finish line everyone knows.
        return draw(
            kSize, kRimWidth, [](Vec2 p) { return std::max(std::abs(p.x), std::abs(p.y)) - 0.8f; },
            [](Vec2 p) {
                // Four cells each way over [-1, 1]: the point (0.1, -0.3) falls in column 2, row
                // 1, an odd sum, hence dark.
                int cx = static_cast<int>(std::floor((p.x + 1) * 2)),
                    cy = static_cast<int>(std::floor((p.y + 1) * 2));
                return (cx + cy) % 2 ? engine::Color{0.1f, 0.1f, 0.12f, 1} : engine::Color::white();
            });
    case MarkerShape::Arrow: {
        // With y down the tip at -0.9 points up; the third point is the notch in the tail, which
        // makes the outline concave.
        const std::vector<Vec2> head = {{0, -0.9f}, {0.72f, 0.8f}, {0, 0.42f}, {-0.72f, 0.8f}};
        return draw(
            kSize, kRimWidth * 0.8f, [head](Vec2 p) { return polygonDistance(head, p); }, white);
    }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<engine::Texture> markerPicture(MarkerShape shape) {
    static std::map<MarkerShape, std::shared_ptr<engine::Texture>> made;
    auto& t = made[shape];
    if (!t) t = makeMarker(shape);
    return t;
}

std::shared_ptr<engine::Texture> framePicture(bool round) {
    static std::shared_ptr<engine::Texture> made[2];
    auto& t = made[round ? 1 : 0];
    if (t) return t;
    // Half the band's width: the band is centred on 0.955 and runs from 0.92 to 0.99, leaving a
    // small margin for the blended outer edge.
    constexpr float kBand = 0.035f;
    if (round)
        t = draw(
            512, 0.012f, [](Vec2 p) { return std::abs(length(p) - (1 - kBand - 0.01f)) - kBand; }, white);
    else
        t = draw(
            512, 0.012f,
            [](Vec2 p) {
                return std::abs(std::max(std::abs(p.x), std::abs(p.y)) - (1 - kBand - 0.01f)) - kBand;
            },
            white);
    return t;
}

} // namespace kits

void engine::FieldTraits<kits::MarkerShape>::read(kits::MarkerShape& out, const engine::FieldSource& s) {
    if (s.kind() == engine::FieldSource::Kind::String) {
        const std::string v = s.asString();
        // Names must match exactly, case included; `out` is written only on a match.
        for (std::size_t i = 0; i < kits::kShapeNames.size(); ++i)
            if (v == kits::kShapeNames[i]) {
                out = static_cast<kits::MarkerShape>(i);
                return;
            }
    }
    s.fail("a marker shape: \"dot\", \"ring\", \"diamond\", \"flag\" or \"arrow\"");
}

// The inverse of read: `v` must be one of the five named shapes, since its value indexes the table
// directly.
std::optional<engine::Scalar> engine::FieldTraits<kits::MarkerShape>::get(const kits::MarkerShape& v) {
    return engine::Scalar(std::string(kits::kShapeNames[static_cast<std::size_t>(v)]));
}
