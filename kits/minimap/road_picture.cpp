// Finding the map's surfaces and painting them. A surface's outline is the hull of its mesh's box
// seen from above, which is exact for the boxes streets are built from and close for ramps; four
// samples a texel keep the road edges smooth.
#include "kits/minimap/road_picture.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/material.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kits {

namespace {

// Large enough for a city at two texels a metre, small enough for any phone's GPU.
constexpr int kMaxTexels = 2048;

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, zero when the three are in line. For (0, 0), (1, 0), (0, 1) it is 1.
float cross(engine::Vec2 o, engine::Vec2 a, engine::Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull (monotone chain); fewer than three distinct points give a
// degenerate outline that paints nothing.
std::vector<engine::Vec2> hull(std::vector<engine::Vec2> p) {
    // Sorting by x, then y, gives the chains their order and brings equal points together for
    // unique(). An upright box needs that: its eight corners fall on four points when seen from
    // above.
    std::sort(p.begin(), p.end(),
              [](engine::Vec2 a, engine::Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    // Each of the two passes adds a point at most once, so twice the count is always enough room.
    std::vector<engine::Vec2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Drops the last point while it makes a right turn or lies on a straight line, so only
        // true corners remain. This pass builds the lower chain from west to east.
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The upper chain runs back from the last point but one. Keeping k at t or above protects the
    // finished lower chain from being popped.
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The upper chain ends on the starting point again, so the repeat is cut off. Points all in
    // one line leave two here, too few for paint() to fill.
    h.resize(k - 1);
    return h;
}

// Shared by paint() and stale(), so both judge a footprint by the same test.
bool live(const Footprint& f) {
    return f.object && f.object->activeInHierarchy() && !f.object->destroyRequested();
}

} // namespace

void MapLayer::describe(engine::TypeBuilder<MapLayer>& t) {
    t.field("material", &MapLayer::material).field("color", &MapLayer::color);
}

// Outlines are stored as world positions at the time of this call; an object that moves afterwards
// keeps its old place on the map.
void RoadPicture::collect(engine::World& world, const std::vector<MapLayer>& layers) {
    m_footprints.clear();
    m_painted.clear();
    world.forEachObject([&](engine::SceneObject& o) {
        for (engine::MeshRenderer* r : o.getComponents<engine::MeshRenderer>()) {
            if (!r->mesh || !r->material) continue;
            // The first layer naming the material wins. Only its index is kept, so paint() must be
            // given the same list in the same order.
            auto layer = std::find_if(layers.begin(), layers.end(),
                                      [&](const MapLayer& l) { return l.material == r->material->name; });
            if (layer == layers.end()) continue;
            const engine::Bounds& b = r->mesh->bounds();
            std::vector<engine::Vec2> corners;
            for (int i = 0; i < 8; ++i) {
                // The bits of i choose min or max on each axis: i = 5 takes the largest x, the
                // smallest y and the largest z.
                engine::Vec3 c{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                               i & 4 ? b.max.z : b.min.z};
                engine::Vec3 w = o.transformPoint(c);
                // Height is dropped only after the transform, so tilted objects get their true
                // outline from above. From here on a Vec2's y is world z.
                corners.push_back({w.x, w.z});
            }
            m_footprints.push_back({engine::Ref<engine::SceneObject>(&o),
                                    static_cast<int>(layer - layers.begin()), hull(std::move(corners))});
        }
    });
}

bool RoadPicture::stale() const {
    // Must come before the loop: until the first paint m_painted has no entries to compare.
    if (!m_texture) return true;
    for (std::size_t i = 0; i < m_footprints.size(); ++i)
        if (live(m_footprints[i]) != m_painted[i]) return true;
    return false;
}

void RoadPicture::paint(const std::vector<MapLayer>& layers, engine::Color ground, float texelsPerMetre,
                        float margin) {
    // Starts inside out so that the first corner sets both ends; if no corner comes, lo stays
    // above hi and the test below catches it.
    engine::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    // Inactive footprints count too, which is what keeps the area fixed between repaints.
    for (const Footprint& f : m_footprints)
        for (engine::Vec2 p : f.outline) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    if (lo.x > hi.x) lo = hi = {0, 0}; // nothing to draw: a plain patch of ground
    lo = lo - engine::Vec2{margin, margin};
    hi = hi + engine::Vec2{margin, margin};
    const float longest = std::max({hi.x - lo.x, hi.y - lo.y, 1.0f});
    // The wanted detail gives way to the size limit: at 2 texels a metre, 500 metres take 1000
    // texels, while 1500 metres are drawn at about 1.37. The floor of 1 metre above keeps the
    // division sound.
    const float tpm = std::min(std::max(texelsPerMetre, 0.01f), kMaxTexels / longest);
    const int w = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) * tpm)));
    const int h = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) * tpm)));
    m_origin = lo;
    // Recomputed from whole texels so that each is exactly 1 / tpm metres: 10.3 metres at 2 a
    // metre round up to 21 texels, or 10.5 metres. The extra lies to the east and north, since the
    // origin stays.
    m_size = {static_cast<float>(w) / tpm, static_cast<float>(h) / tpm};

    // Painted straight into the bytes: a city is a million texels, and colour conversions per
    // texel would cost a phone a visible stall when the ride starts.
    engine::Bitmap img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const std::uint8_t groundBytes[4] = {engine::colorByte(ground.r), engine::colorByte(ground.g),
                                         engine::colorByte(ground.b), engine::colorByte(ground.a)};
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
        std::memcpy(&img.rgba[i], groundBytes, 4);

    // Two sample rows a texel row and two samples a texel along each: a sample row crosses a
    // convex outline in one stretch, found once from its edges.
    const float samplesPerMetre = 2 * tpm;
    // Samples covered in each texel of the current row, 0 to 4. Blending sets the counts back to
    // zero, so one buffer serves every row and footprint.
    std::vector<std::uint8_t> hits(static_cast<std::size_t>(w));
    m_painted.assign(m_footprints.size(), false);
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        const engine::Color c = layers[layer].color;
        // The target alpha is full; the layer's own alpha acts as the strength of the blend
        // instead.
        const float rgba[4] = {c.r * 255, c.g * 255, c.b * 255, 255};
        for (std::size_t i = 0; i < m_footprints.size(); ++i) {
            const Footprint& f = m_footprints[i];
            if (f.layer != static_cast<int>(layer) || !live(f) || f.outline.size() < 3) continue;
            // Recorded for stale(), which compares it with the object's state later.
            m_painted[i] = true;
            float top = -1e9f, bottom = 1e9f;
            for (engine::Vec2 p : f.outline) {
                top = std::max(top, p.y);
                bottom = std::min(bottom, p.y);
            }
            // Texel columns run east from the west edge, rows south from the north edge.
            const float north = lo.y + m_size.y;
            const int y0 = std::max(0, static_cast<int>(std::floor((north - top) * tpm)));
            const int y1 = std::min(h - 1, static_cast<int>(std::ceil((north - bottom) * tpm)));
            for (int y = y0; y <= y1; ++y) {
                int first = w, last = -1;
                for (int row = 0; row < 2; ++row) {
                    // The two sample rows lie a quarter and three quarters of the way down the
                    // texel row.
                    const float z = north - (static_cast<float>(2 * y + row) + 0.5f) / samplesPerMetre;
                    float xl = 1e9f, xr = -1e9f;
                    for (std::size_t e = 0; e < f.outline.size(); ++e) {
                        const engine::Vec2 a = f.outline[e], b = f.outline[(e + 1) % f.outline.size()];
                        // An edge counts only if exactly one end is at or below z. That skips
                        // level edges, which would divide by zero below, and treats a corner
                        // shared by two edges consistently.
                        if ((a.y <= z) == (b.y <= z)) continue;
                        const float x = a.x + (z - a.y) / (b.y - a.y) * (b.x - a.x);
                        xl = std::min(xl, x);
                        xr = std::max(xr, x);
                    }
                    if (xl > xr) continue;
                    // Sample k sits at (k + 0.5) / samplesPerMetre from the west edge, and only
                    // samples inside the stretch count. At 4 samples a metre, a stretch from 1 to
                    // 2 metres takes k = 4 to 7, which fills texels 2 and 3.
                    const int k0 =
                        std::max(0, static_cast<int>(std::ceil((xl - lo.x) * samplesPerMetre - 0.5f)));
                    const int k1 = std::min(
                        2 * w - 1, static_cast<int>(std::floor((xr - lo.x) * samplesPerMetre - 0.5f)));
                    for (int k = k0; k <= k1; ++k)
                        ++hits[static_cast<std::size_t>(k / 2)];
                    if (k0 <= k1) {
                        first = std::min(first, k0 / 2);
                        last = std::max(last, k1 / 2);
                    }
                }
                for (int x = first; x <= last; ++x) {
                    std::uint8_t& n = hits[static_cast<std::size_t>(x)];
                    if (!n) continue;
                    // Coverage times alpha: an opaque road over 2 of 4 samples gives 0.5, so a
                    // ground byte of 20 under a road byte of 200 becomes 110.
                    const float k = c.a * static_cast<float>(n) / 4;
                    n = 0;
                    std::uint8_t* px = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                                  static_cast<std::size_t>(x)) *
                                                 4];
                    for (int ch = 0; ch < 4; ++ch)
                        px[ch] = static_cast<std::uint8_t>(px[ch] + (rgba[ch] - px[ch]) * k + 0.5f);
                }
            }
        }
    }
    if (!m_texture) {
        m_texture = engine::Texture::fromImage(std::move(img));
        m_texture->wrap = engine::Texture::Wrap::Clamp;
    } else {
        // The same texture object is kept, so whoever already holds it gets the repainted picture.
        m_texture->setImage(std::move(img));
    }
}

// World z grows northwards but picture rows run south, hence the flip: the north edge is 0 and the
// south edge 1. Positions outside the area give values outside 0..1.
engine::Vec2 RoadPicture::uvOf(engine::Vec3 world) const {
    return {(world.x - m_origin.x) / m_size.x, 1 - (world.z - m_origin.y) / m_size.y};
}

engine::Color RoadPicture::colorAt(engine::Vec3 world) const {
    if (!m_texture || m_texture->mips().empty()) return engine::Color::clear();
    const engine::Bitmap& img = m_texture->mips()[0];
    const engine::Vec2 uv = uvOf(world);
    // The clamp covers the east edge, where u = 1 would give a column past the last, and makes
    // positions outside read the nearest border texel.
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(img.width)), 0, img.width - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(img.height)), 0, img.height - 1);
    return img.get(x, y);
}

} // namespace kits
