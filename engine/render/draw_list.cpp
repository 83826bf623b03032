// Gathering and grouping of the frame's draws.
#include "engine/render/draw_list.h"

#include "engine/core/object.h"
#include "engine/render/components.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Turns a world's mesh renderers into draw items, and those into instanced groups in drawing
// order. gather() refills the item list, giving each item a bounding sphere that can be tested
// against a Frustum. group() then filters the items, buckets them by mesh and material and sorts
// the buckets; it reads only the item list, so gather() has to run first, but one gather can serve
// several calls with other filters or eyes. Each group() call rewrites the pool its result points
// into, so earlier results don't outlast it.
float maxScale(const Mat4& m) {
    auto len = [&](int c) {
        return std::sqrt(m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] +
                         m.m[c * 4 + 2] * m.m[c * 4 + 2]);
    };
    return std::max({len(0), len(1), len(2)});
}

void addItem(std::vector<DrawItem>& out, const Mesh* mesh, const Material* mat, const Mat4& world,
             const MeshRenderer& r) {
    // A part without a mesh or indices yields no item, so it never becomes an empty draw.
    if (!mesh || mesh->indices.empty()) return;
    DrawItem it;
    it.mesh = mesh;
    it.material = mat;
    it.world = world;
    const Bounds& b = mesh->bounds();
    it.center = world.transformPoint(b.center());
    // The largest axis scale keeps the sphere around the mesh under uneven scaling: radius 2
    // scaled by (1, 3, 2) gives 6.
    it.radius = b.radius() * maxScale(world);
    it.castShadows = r.castShadows;
    it.drawDistance = r.drawDistance;
    out.push_back(it);
}

} // namespace

Frustum::Frustum(const Mat4& m) {
    // Gribb–Hartmann: each plane is the fourth row plus or minus one of the others.
    auto row = [&](int r, int c) { return m.at(r, c); };
    for (int i = 0; i < 6; ++i) {
        // Planes come in pairs per row, plus then minus: i = 3 gives row 3 minus row 1.
        int r = i / 2;
        float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        float len = 0;
        for (int c = 0; c < 4; ++c)
            planes[i][c] = row(3, c) + sign * row(r, c);
        len = std::sqrt(planes[i][0] * planes[i][0] + planes[i][1] * planes[i][1] +
                        planes[i][2] * planes[i][2]);
        // Unit normals make the plane value a true distance, which the sphere tests compare with a
        // radius. A zero normal is left alone rather than divided by.
        if (len > 0)
            for (float& v : planes[i])
                v /= len;
    }
}

// Plane normals point inwards. A sphere near a corner can pass while outside, so the test may keep
// too much but doesn't drop a sphere that reaches in.
bool Frustum::intersectsSphere(Vec3 c, float radius) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
}

bool Frustum::intersectsSweptSphere(Vec3 a, Vec3 b, float radius) const {
    // Outside only when both ends lie beyond the same plane: the segment is then beyond it too.
    for (const auto& p : planes)
        if (p[0] * a.x + p[1] * a.y + p[2] * a.z + p[3] < -radius &&
            p[0] * b.x + p[1] * b.y + p[2] * b.z + p[3] < -radius)
            return false;
    return true;
}

void DrawList::gather(const World& world, const Material* defaultMaterial, const std::vector<Vec3>& eyes) {
    // What is given a draw distance is small (street furniture): 20 m covers any part of it.
    constexpr float kFurnitureReach = 20;
    items.clear();
    for (MeshRenderer* r : MeshRenderer::all()) {
        if (&r->world() != &world) continue;
        const Mat4& m = r->object().localToWorld();
        if (r->drawDistance > 0 && !eyes.empty()) {
            const Vec3 at{m.m[12], m.m[13], m.m[14]};
            const float reach = r->drawDistance + kFurnitureReach;
            // One eye in reach is enough to keep the renderer. Squares avoid a root: a draw
            // distance of 100 gives a reach of 120, compared as 14400, measured to the object's
            // origin.
            if (std::none_of(eyes.begin(), eyes.end(),
                             [&](Vec3 eye) { return dot(at - eye, at - eye) <= reach * reach; }))
                continue;
        }
        if (r->model) {
            for (std::size_t i = 0; i < r->model->parts.size(); ++i) {
                const ModelPart& part = r->model->parts[i];
                const Material* mat = r->materialFor(i, part.material.get());
                addItem(items, part.mesh.get(), mat ? mat : defaultMaterial, m * part.localMatrix(), *r);
            }
        } else {
            const Material* mat = r->materialFor(0, nullptr);
            addItem(items, r->mesh.get(), mat ? mat : defaultMaterial, m, *r);
        }
    }
}

const std::vector<const DrawGroup*>& DrawList::group(const std::function<bool(const DrawItem&)>& keep,
                                                     Vec3 eye) {
    // The pool keeps each group's instance storage from frame to frame; only the order is rebuilt.
    for (std::size_t i = 0; i < m_used; ++i) {
        m_pool[i].instances.clear();
        m_pool[i].distances.clear();
    }
    m_used = 0;
    m_index.clear();
    for (const DrawItem& it : items) {
        if (keep && !keep(it)) continue;
        float d = distance(it.center, eye);
        // The map holds pool indices, not pointers, because growing the pool can move its groups.
        // For the same reason m_order is filled only after the last group is added.
        auto [pos, inserted] = m_index.try_emplace(Key{it.mesh, it.material}, m_used);
        if (inserted) {
            if (m_pool.size() <= m_used) m_pool.emplace_back();
            DrawGroup& g = m_pool[m_used++];
            g.mesh = it.mesh;
            g.material = it.material;
            g.nearestDistance = d;
        }
        DrawGroup& g = m_pool[pos->second];
        g.instances.push_back(it.world);
        g.distances.push_back(d);
        g.nearestDistance = std::min(g.nearestDistance, d);
    }
    m_order.clear();
    for (std::size_t i = 0; i < m_used; ++i)
        m_order.push_back(&m_pool[i]);
    auto firstClear = std::stable_partition(m_order.begin(), m_order.end(),
                                            [](const DrawGroup* g) { return !g->material->transparent(); });
    std::stable_sort(m_order.begin(), firstClear, [](const DrawGroup* a, const DrawGroup* b) {
        return a->nearestDistance < b->nearestDistance;
    });
    // Only opaque groups have their instances sorted; see-through ones keep the gathered order
    // within a group.
    for (auto it = m_order.begin(); it != firstClear; ++it) {
        DrawGroup& g = m_pool[static_cast<std::size_t>(*it - m_pool.data())];
        if (g.instances.size() < 2) continue;
        if (std::is_sorted(g.distances.begin(), g.distances.end())) continue;
        // Sorts small keys, then moves each matrix once; ties keep the order they were gathered in.
        m_sortScratch.clear();
        for (std::size_t i = 0; i < g.instances.size(); ++i)
            m_sortScratch.emplace_back(g.distances[i], static_cast<std::uint32_t>(i));
        // Distances 5, 2, 9 become the pairs (5,0), (2,1), (9,2); sorted, they take the matrices
        // from 1, 0, 2.
        std::sort(m_sortScratch.begin(), m_sortScratch.end());
        m_sortedInstances.clear();
        for (std::size_t i = 0; i < g.instances.size(); ++i) {
            g.distances[i] = m_sortScratch[i].first;
            m_sortedInstances.push_back(g.instances[m_sortScratch[i].second]);
        }
        std::copy(m_sortedInstances.begin(), m_sortedInstances.end(), g.instances.begin());
    }
    // Blending needs what lies behind to be drawn first, so the farther group leads, judged by its
    // nearest instance.
    std::stable_sort(firstClear, m_order.end(), [](const DrawGroup* a, const DrawGroup* b) {
        return a->nearestDistance > b->nearestDistance;
    });
    return m_order;
}

std::size_t DrawList::instanceCount() const {
    std::size_t n = 0;
    for (const DrawGroup* g : m_order)
        n += g->instances.size();
    return n;
}

} // namespace engine
