// Procedural meshes: every shape must be a closed, outward-facing solid of the authored size, with
// one unit normal per face that agrees with the winding the renderer culls by.
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

using namespace engine;

namespace {

struct ShapeCase {
    const char* name;
    MeshShape shape;
    std::size_t triangles;
    Vec3 size;    // expected bounds extent
    float volume; // expected enclosed volume (0: open surface, not checked)
    float volumeTolerance;
};

// Volume by the divergence theorem: positive only if every face winds outward, exact only if the
// surface is closed.
float signedVolume(const Mesh& m) {
    double v = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
             c = m.positions[m.indices[i + 2]];
        v += dot(a, cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

// Every edge of a closed surface is shared by exactly two triangles, once in each direction.
bool isClosed(const Mesh& m) {
    auto key = [](Vec3 p) {
        return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    };
    using K = decltype(key(Vec3{}));
    std::map<std::pair<K, K>, int> edges;
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            K a = key(m.positions[m.indices[i + e]]), b = key(m.positions[m.indices[i + (e + 1) % 3]]);
            if (a == b) return false; // degenerate edge
            edges[{a, b}]++;
        }
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) return false;
    }
    return true;
}

constexpr float kPiF = 3.14159265f;

float prismVolume(float r, float h, int seg) {
    return 0.5f * seg * r * r * std::sin(2 * kPiF / seg) * h;
}

const ShapeCase kShapes[] = {
    {"box", {.kind = MeshShape::Kind::Box, .size = {2, 3, 4}}, 12, {2, 3, 4}, 24, 1e-3f},
    {"ramp", {.kind = MeshShape::Kind::Ramp, .size = {2, 1, 4}}, 8, {2, 1, 4}, 4, 1e-3f},
    {"cylinder",
     {.kind = MeshShape::Kind::Cylinder, .radius = 1, .height = 2, .segments = 8},
     32,
     {2, 2, 2},
     prismVolume(1, 2, 8),
     1e-3f},
    {"cone",
     {.kind = MeshShape::Kind::Cone, .radius = 1, .height = 3, .segments = 6},
     12,
     {2, 3, 0},
     prismVolume(1, 3, 6) / 3,
     1e-3f},
    {"sphere",
     {.kind = MeshShape::Kind::Sphere, .radius = 1, .segments = 12, .rings = 6},
     2 * 12 * 5,
     {2, 2, 2},
     4.0f / 3 * kPiF,
     0.5f},
    {"capsule",
     {.kind = MeshShape::Kind::Capsule, .radius = 0.5f, .height = 3, .segments = 12, .rings = 6},
     2 * 12 * 5 + 2 * 12,
     {1, 3, 1},
     kPiF * 0.25f * 2 + 4.0f / 3 * kPiF * 0.125f,
     0.2f},
    {"plane", {.kind = MeshShape::Kind::Plane, .size = {4, 0, 6}, .subdivisions = 3}, 18, {4, 0, 6}, 0, 0},
};

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

} // namespace

TEST_P(MeshShapes, AreConsistentClosedOutwardSolidsOfTheirSize) {
    const ShapeCase& c = GetParam();
    auto m = Mesh::build(c.shape);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    ASSERT_EQ(m->uvs.size(), m->positions.size());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    EXPECT_EQ(m->triangleCount(), c.triangles);
    for (std::uint32_t i : m->indices)
        ASSERT_LT(i, m->vertexCount());

    // Stored normals are unit length and agree with each triangle's winding (flat shading).
    for (std::size_t i = 0; i < m->indices.size(); i += 3) {
        Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]],
             cc = m->positions[m->indices[i + 2]];
        Vec3 wound = normalize(cross(b - a, cc - a));
        for (int k = 0; k < 3; ++k) {
            Vec3 n = m->normals[m->indices[i + k]];
            EXPECT_NEAR(length(n), 1.0f, 1e-4f) << c.name;
            EXPECT_GT(dot(n, wound), 0.999f) << c.name << " triangle " << i / 3;
        }
    }

    Vec3 size = m->bounds().size();
    if (c.size.z == 0) { // cone: a hexagon is narrower across its flats
        EXPECT_NEAR(size.y, c.size.y, 1e-4f);
    } else {
        EXPECT_NEAR(size.x, c.size.x, 1e-4f) << c.name;
        EXPECT_NEAR(size.y, c.size.y, 1e-4f) << c.name;
        EXPECT_NEAR(size.z, c.size.z, 1e-4f) << c.name;
    }
    Vec3 center = m->bounds().center();
    EXPECT_NEAR(center.y, 0, 1e-4f) << c.name << " is centred on its pivot";

    if (c.volume > 0) {
        EXPECT_TRUE(isClosed(*m)) << c.name;
        EXPECT_NEAR(signedVolume(*m), c.volume, c.volumeTolerance) << c.name;
    } else {
        for (Vec3 n : m->normals)
            EXPECT_EQ(n, Vec3::up());
    }
}

INSTANTIATE_TEST_SUITE_P(Procedural, MeshShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mesh, RampRisesTowardsPlusZAndOffsetMovesThePivot) {
    auto m = Mesh::build({.kind = MeshShape::Kind::Ramp, .size = {2, 1, 4}, .offset = {0, 0.5f, 0}});
    EXPECT_NEAR(m->bounds().min.y, 0, 1e-5f);
    // The sloped face points up and back towards -Z, where a bike rides onto it.
    bool foundSlope = false;
    for (Vec3 n : m->normals)
        if (n.y > 0.1f && n.z < -0.1f) foundSlope = true;
    EXPECT_TRUE(foundSlope);
    for (Vec3 p : m->positions)
        if (p.z < -1.99f) {
            EXPECT_NEAR(p.y, 0, 1e-5f) << "the low edge lies on the ground";
        }
}

TEST(Mesh, ChangedRecomputesBoundsAndBumpsTheVersion) {
    auto m = Mesh::box();
    std::uint64_t v = m->version();
    for (Vec3& p : m->positions)
        p = p * 2;
    m->changed();
    EXPECT_GT(m->version(), v);
    EXPECT_NEAR(m->bounds().size().x, 2, 1e-5f);
    EXPECT_NE(Mesh::box()->id(), m->id());
}
