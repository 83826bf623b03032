// Finding the map's surfaces and painting them. A surface's outline is the hull of its mesh's box
// seen from above, which is exact for the boxes streets are built from and close for ramps; four
// samples a texel keep the road edges smooth.
#include "kits/minimap/road_picture.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/material.h"

#include <algorithm>
#include <cmath>

namespace kits {

namespace {

// Large enough for a city at two texels a metre, small enough for any phone's GPU.
constexpr int kMaxTexels = 2048;

float cross(engine::Vec2 o, engine::Vec2 a, engine::Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull (monotone chain); fewer than three distinct points give a
// degenerate outline that paints nothing.
std::vector<engine::Vec2> hull(std::vector<engine::Vec2> p) {
    std::sort(p.begin(), p.end(),
              [](engine::Vec2 a, engine::Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    std::vector<engine::Vec2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return h;
}

bool inside(const std::vector<engine::Vec2>& outline, engine::Vec2 q) {
    if (outline.size() < 3) return false;
    for (std::size_t i = 0; i < outline.size(); ++i)
        if (cross(outline[i], outline[(i + 1) % outline.size()], q) < 0) return false;
    return true;
}

bool live(const Footprint& f) {
    return f.object && f.object->activeInHierarchy() && !f.object->destroyRequested();
}

} // namespace

void MapLayer::describe(engine::TypeBuilder<MapLayer>& t) {
    t.field("material", &MapLayer::material).field("color", &MapLayer::color);
}

void RoadPicture::collect(engine::World& world, const std::vector<MapLayer>& layers) {
    m_footprints.clear();
    m_painted.clear();
    world.forEachObject([&](engine::SceneObject& o) {
        for (engine::MeshRenderer* r : o.getComponents<engine::MeshRenderer>()) {
            if (!r->mesh || !r->material) continue;
            auto layer = std::find_if(layers.begin(), layers.end(),
                                      [&](const MapLayer& l) { return l.material == r->material->name; });
            if (layer == layers.end()) continue;
            const engine::Bounds& b = r->mesh->bounds();
            std::vector<engine::Vec2> corners;
            for (int i = 0; i < 8; ++i) {
                engine::Vec3 c{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                               i & 4 ? b.max.z : b.min.z};
                engine::Vec3 w = o.transformPoint(c);
                corners.push_back({w.x, w.z});
            }
            m_footprints.push_back({engine::Ref<engine::SceneObject>(&o),
                                    static_cast<int>(layer - layers.begin()), hull(std::move(corners))});
        }
    });
}

bool RoadPicture::stale() const {
    if (!m_texture) return true;
    for (std::size_t i = 0; i < m_footprints.size(); ++i)
        if (live(m_footprints[i]) != m_painted[i]) return true;
    return false;
}

void RoadPicture::paint(const std::vector<MapLayer>& layers, engine::Color ground, float texelsPerMetre,
                        float margin) {
    engine::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const Footprint& f : m_footprints)
        for (engine::Vec2 p : f.outline) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    if (lo.x > hi.x) lo = hi = {0, 0}; // nothing to draw: a plain patch of ground
    lo = lo - engine::Vec2{margin, margin};
    hi = hi + engine::Vec2{margin, margin};
    const float longest = std::max({hi.x - lo.x, hi.y - lo.y, 1.0f});
    const float tpm = std::min(std::max(texelsPerMetre, 0.01f), kMaxTexels / longest);
    const int w = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) * tpm)));
    const int h = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) * tpm)));
    m_origin = lo;
    m_size = {static_cast<float>(w) / tpm, static_cast<float>(h) / tpm};

    engine::Bitmap img(w, h, ground);
    m_painted.assign(m_footprints.size(), false);
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        const engine::Color c = layers[layer].color;
        for (std::size_t i = 0; i < m_footprints.size(); ++i) {
            const Footprint& f = m_footprints[i];
            if (f.layer != static_cast<int>(layer) || !live(f)) continue;
            m_painted[i] = true;
            engine::Vec2 fl{1e9f, 1e9f}, fh{-1e9f, -1e9f};
            for (engine::Vec2 p : f.outline) {
                fl = {std::min(fl.x, p.x), std::min(fl.y, p.y)};
                fh = {std::max(fh.x, p.x), std::max(fh.y, p.y)};
            }
            // Texel columns run east from the west edge, rows south from the north edge.
            const int x0 = std::max(0, static_cast<int>(std::floor((fl.x - lo.x) * tpm)));
            const int x1 = std::min(w - 1, static_cast<int>(std::ceil((fh.x - lo.x) * tpm)));
            const int y0 = std::max(0, static_cast<int>(std::floor((lo.y + m_size.y - fh.y) * tpm)));
            const int y1 = std::min(h - 1, static_cast<int>(std::ceil((lo.y + m_size.y - fl.y) * tpm)));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    int hits = 0;
                    for (int s = 0; s < 4; ++s) {
                        const float sx =
                            (static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s & 1)) / tpm;
                        const float sy =
                            (static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s >> 1)) / tpm;
                        hits += inside(f.outline, {lo.x + sx, lo.y + m_size.y - sy});
                    }
                    if (!hits) continue;
                    const float k = c.a * static_cast<float>(hits) / 4;
                    const engine::Color old = img.get(x, y);
                    img.set(x, y,
                            {old.r + (c.r - old.r) * k, old.g + (c.g - old.g) * k, old.b + (c.b - old.b) * k,
                             old.a + (1 - old.a) * k});
                }
        }
    }
    if (!m_texture) {
        m_texture = engine::Texture::fromImage(std::move(img));
        m_texture->wrap = engine::Texture::Wrap::Clamp;
    } else {
        m_texture->setImage(std::move(img));
    }
}

engine::Vec2 RoadPicture::uvOf(engine::Vec3 world) const {
    return {(world.x - m_origin.x) / m_size.x, 1 - (world.z - m_origin.y) / m_size.y};
}

engine::Color RoadPicture::colorAt(engine::Vec3 world) const {
    if (!m_texture || m_texture->mips().empty()) return engine::Color::clear();
    const engine::Bitmap& img = m_texture->mips()[0];
    const engine::Vec2 uv = uvOf(world);
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(img.width)), 0, img.width - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(img.height)), 0, img.height - 1);
    return img.get(x, y);
}

} // namespace kits
