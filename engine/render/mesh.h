// Meshes: CPU-side triangle lists built from parameters (box, cylinder, sphere, capsule, plane,
// cone, ramp, tyre), flat-shaded with one normal per face unless asked to be smooth. They never touch GL, so
// headless logic runs build them too; the renderer uploads them lazily the first time one is drawn.
#pragma once

#include "engine/core/assets.h"
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FieldSource;

/// Axis-aligned box in mesh (or world) space.
struct Bounds {
    Vec3 min;
    Vec3 max;
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    /// Radius of the sphere around center() that holds the box.
    float radius() const { return length(size()) * 0.5f; }
};

/// The axis-aligned box around `box` after `m` moves it (all eight corners transformed).
Bounds transformedBounds(const Bounds& box, const Mat4& m);

/// Parameters of a procedural mesh, as authored in content/assets ("shape": "box", ...).
struct MeshShape {
    enum class Kind { Box, Cylinder, Sphere, Capsule, Plane, Cone, Ramp, Tyre };
    Kind kind = Kind::Box;
    Vec3 size{1, 1, 1}; ///< box and ramp extents; plane uses x and z
    float radius = 0.5f;
    float height = 1.0f; ///< cylinder, cone, capsule (overall, caps included) and tyre (its width)
    int segments = 12;   ///< around the Y axis
    int rings = 6;       ///< sphere and capsule latitude bands
    int subdivisions = 1;
    Vec3 offset; ///< moves every vertex, e.g. to put a ramp's base on y = 0
    /// Rounded surfaces: normals are shared across edges flatter than a crease (the sides of a
    /// cylinder, a helmet, a tyre's shoulder) so light runs smoothly round them; sharp edges stay.
    bool smooth = false;
};

class Mesh;

/// A simpler stand-in for a mesh, drawn from `beyond` metres away (for the mesh at its own size:
/// one scaled up twice as big keeps its detail twice as far).
struct MeshVariant {
    float beyond = 0;
    std::shared_ptr<Mesh> mesh;
};

class Mesh : public Asset {
public:
    static constexpr const char* kAssetType = "mesh";

    Mesh();

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    /// Simpler stand-ins for far away, nearest first (their distances rise); none keeps this mesh.
    std::vector<MeshVariant> simpler;

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }
    const Bounds& bounds() const { return m_bounds; }
    /// What to draw `distance` metres away for the mesh at its own size: this mesh or the last of
    /// its simpler variants whose distance it has passed.
    const Mesh* forDistance(float distance) const;

    /// Call after editing the arrays: recomputes the bounds and makes the renderer upload again.
    void changed();
    /// Grows with every change(); the renderer compares it with what it uploaded.
    std::uint64_t version() const { return m_version; }
    /// Unique for the life of the process, so GPU caches never confuse two meshes.
    std::uint64_t id() const { return m_id; }

    static std::shared_ptr<Mesh> build(const MeshShape& shape);
    static std::shared_ptr<Mesh> box(Vec3 size = Vec3::one());
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1, int segments = 12);
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 12, int rings = 6);
    static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2, int segments = 12,
                                         int rings = 6);
    static std::shared_ptr<Mesh> plane(Vec2 size = {10, 10}, int subdivisions = 1);
    static std::shared_ptr<Mesh> cone(float radius = 0.5f, float height = 1, int segments = 12);
    /// A wedge rising along +Z: height 0 at the -Z edge, full height at the +Z edge.
    static std::shared_ptr<Mesh> ramp(Vec3 size = Vec3::one());

    /// Reads a "mesh" asset definition, its "simpler" variants too (each a "beyond" distance and
    /// the members it changes); throws LoadError naming the bad value.
    static std::shared_ptr<Mesh> load(const FieldSource& definition);
    static MeshShape readShape(const FieldSource& definition);

private:
    Bounds m_bounds;
    std::uint64_t m_version = 1;
    std::uint64_t m_id;
};

} // namespace engine
