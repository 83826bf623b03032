// What a frame draws, gathered on the CPU: every visible mesh part with its world matrix, grouped
// by identical mesh and material so each group becomes one instanced draw call. Kept free of GL
// so tests can check the grouping and culling without a context.
#pragma once

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

class World;

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr; ///< never null (the default white when none is set)
    Mat4 world;
    Vec3 center; ///< world-space bounding sphere
    float radius = 0;
    bool castShadows = true;
    float drawDistance = 0; ///< metres from the eye beyond which it is not drawn; 0: the camera's own
};

/// One instanced draw: a mesh, a material and the world matrices of its instances.
struct DrawGroup {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    std::vector<Mat4> instances;
    std::vector<float> distances; ///< of each instance to the eye
    float nearestDistance = 0;    ///< to the eye, for ordering see-through groups far to near
};

/// The six planes of a view-projection matrix, for sphere tests.
struct Frustum {
    float planes[6][4];
    explicit Frustum(const Mat4& viewProjection);
    bool intersectsSphere(Vec3 center, float radius) const;
    /// Whether any sphere of `radius` centred on the segment from `a` to `b` reaches inside
    /// (a sphere swept along a line: what a shadow caster can darken).
    bool intersectsSweptSphere(Vec3 a, Vec3 b, float radius) const;
};

class DrawList {
public:
    std::vector<DrawItem> items;

    /// Collects every active, enabled mesh renderer of `world` (all parts of its model). A renderer
    /// with a draw distance that is further than that (and a margin for its size) from every one of
    /// `eyes` is left out before its parts are placed; with no eyes every renderer is collected.
    void gather(const World& world, const Material* defaultMaterial, const std::vector<Vec3>& eyes = {});
    /// Groups the items that `keep` accepts (all when empty): opaque groups first, near to far
    /// with their instances near to far too (hidden pixels then fail the depth test before any
    /// shading), then the see-through ones far to near. Group storage is reused between frames.
    const std::vector<const DrawGroup*>& group(const std::function<bool(const DrawItem&)>& keep, Vec3 eye);

    /// The groups of the last group() call, in drawing order.
    const std::vector<const DrawGroup*>& groups() const { return m_order; }
    std::size_t instanceCount() const;

private:
    struct Key {
        const Mesh* mesh;
        const Material* material;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.mesh) * 31u ^ std::hash<const void*>()(k.material);
        }
    };
    std::vector<DrawGroup> m_pool;
    std::vector<const DrawGroup*> m_order;
    std::size_t m_used = 0;
    std::unordered_map<Key, std::size_t, KeyHash> m_index;
    std::vector<std::pair<float, std::uint32_t>> m_sortScratch;
    std::vector<Mat4> m_sortedInstances;
};

} // namespace engine
