// Procedural mesh generation. Every face gets its own vertices so normals stay per face: the
// flat, faceted look of the city comes straight from the data, with no shader tricks. Rounded
// parts ask for smooth normals, shared across the gentle edges after the faces are built.
#include "engine/render/mesh.h"

#include "engine/core/registry.h"
#include "engine/render/asset_fields.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace engine {
namespace {

// Turns a shape description into positions, normals, texture coordinates and triangle indices.
// Definitions pass through load(), readShape() and build(), while helpers such as box() and
// sphere() fill in a MeshShape and call build() directly. All generators but the plane hand their
// corners to Builder, which settles winding and normals. build() then applies the offset and calls
// changed(), which must follow any edit of the positions because it recomputes the bounds and
// raises the version. This counter numbers the meshes from 1 and is atomic, so they can be
// constructed on several threads.
std::atomic<std::uint64_t> g_nextMeshId{1};

// Collects faces of a convex solid around the point `inside`. Winding is fixed up per face so
// the front side always points away from that point; the generators then only need the corners.
struct Builder {
    Mesh& mesh;
    // Must lie strictly inside the solid, since a point on a face gives no sign to test. The
    // origin suits shapes centred on it; the ramp passes its own point.
    Vec3 inside{};

    // The three arrays grow together, so one index is valid in all of them.
    std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        mesh.uvs.push_back(uv);
        return static_cast<std::uint32_t>(mesh.positions.size() - 1);
    }

    void triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc) {
        Vec3 n = normalize(cross(b - a, c - a));
        // A negative dot product means the normal points inwards. For a bottom face at y = -1 with
        // normal (0, 1, 0) and the origin inside, it is -1, so the normal becomes (0, -1, 0).
        // Swapping two corners reverses the winding, and their texture coordinates must move with
        // them.
        if (dot(n, (a + b + c) / 3 - inside) < 0) {
            std::swap(b, c);
            std::swap(ub, uc);
            n = -n;
        }
        std::uint32_t i = vertex(a, n, ua);
        vertex(b, n, ub);
        vertex(c, n, uc);
        mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2});
    }

    // a, b, c, d go round the quad; it must be planar (every generator's quads are).
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud) {
        Vec3 n = normalize(cross(b - a, c - a));
        // Swapping b and d reverses the direction but leaves a and c in place, so the quad is
        // still split along the same diagonal.
        if (dot(n, (a + b + c + d) / 4 - inside) < 0) {
            std::swap(b, d);
            std::swap(ub, ud);
            n = -n;
        }
        std::uint32_t i = vertex(a, n, ua);
        vertex(b, n, ub);
        vertex(c, n, uc);
        vertex(d, n, ud);
        // Both triangles share the a-c edge: with i = 4 the indices are 4, 5, 6 and 4, 6, 7.
        mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }

    // Revolves a bottom-to-top profile of (radius, y) points about the Y axis. Bands whose ends
    // both have a radius give quads, bands that reach the axis give triangles (caps, tips).
    void lathe(const std::vector<Vec2>& profile, int segments) {
        // Angle 0 points along +Z and a quarter turn along +X.
        auto at = [](float r, float y, float angle) {
            return Vec3{r * std::sin(angle), y, r * std::cos(angle)};
        };
        float step = 2 * kPi / static_cast<float>(segments);
        // The profile needs at least two points or this divides by zero. Four points give three
        // bands, each a third of the texture high whatever its real height.
        float vStep = 1.0f / static_cast<float>(profile.size() - 1);
        for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
            Vec2 p0 = profile[k], p1 = profile[k + 1];
            // A band lying on the axis has no area and would yield faces without a usable normal.
            if (p0.x <= 0 && p1.x <= 0) continue;
            // A sphere's profile holds its equator twice, once for each half; this drops the empty
            // band between equal points.
            if (p0.x == p1.x && p0.y == p1.y) continue;
            float v0 = vStep * static_cast<float>(k), v1 = vStep * static_cast<float>(k + 1);
            for (int s = 0; s < segments; ++s) {
                float a0 = step * static_cast<float>(s), a1 = step * static_cast<float>(s + 1);
                // The last segment ends at u = 1 with vertices of its own instead of reusing those
                // at u = 0, so the texture does not run backwards across the seam.
                float u0 = static_cast<float>(s) / static_cast<float>(segments);
                float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
                Vec3 A = at(p0.x, p0.y, a0), B = at(p0.x, p0.y, a1);
                Vec3 C = at(p1.x, p1.y, a1), D = at(p1.x, p1.y, a0);
                // On the axis the two lower corners coincide, so the face becomes a triangle whose
                // tip takes the middle u: with 8 segments the first tip is at 0.0625.
                if (p0.x <= 0)
                    triangle(A, C, D, {(u0 + u1) * 0.5f, v0}, {u1, v1}, {u0, v1});
                else if (p1.x <= 0)
                    triangle(A, B, C, {u0, v0}, {u1, v0}, {(u0 + u1) * 0.5f, v1});
                else
                    quad(A, B, C, D, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
            }
        }
    }
};

void buildBox(Mesh& m, Vec3 size) {
    Builder b{m};
    Vec3 h = size * 0.5f;
    struct Face {
        Vec3 n, u, v;
    };
    // For each face u runs right and v runs up as seen from outside, with u x v = n, so textures
    // are not mirrored.
    const Face faces[6] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    for (const Face& f : faces) {
        // With size (2, 4, 6) the +X face has c = (1, 0, 0), u = (0, 0, -3) and v = (0, 2, 0), so
        // its first corner is (1, -2, 3).
        Vec3 c = scale(f.n, h);
        Vec3 u = scale(f.u, h), v = scale(f.v, h);
        b.quad(c - u - v, c + u - v, c + u + v, c - u + v, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    }
}

void buildPlane(Mesh& m, Vec2 size, int subdivisions) {
    // Shares vertices across the grid: every face of a plane has the same normal anyway.
    int n = std::max(1, subdivisions);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            float fu = static_cast<float>(i) / static_cast<float>(n);
            float fv = static_cast<float>(j) / static_cast<float>(n);
            // z falls as j grows, which makes the index order below counter-clockwise from above,
            // in line with the upward normals. Builder is not used, as a flat sheet has no inside.
            m.positions.push_back({(fu - 0.5f) * size.x, 0, (0.5f - fv) * size.y});
            m.normals.push_back(Vec3::up());
            m.uvs.push_back({fu, fv});
        }
    // A row holds n + 1 vertices, one more than its cells: with n = 2, vertex (1, 2) is number 7
    // of 0 to 8.
    auto idx = [n](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            m.indices.insert(m.indices.end(), {idx(i, j), idx(i + 1, j), idx(i + 1, j + 1), idx(i, j),
                                               idx(i + 1, j + 1), idx(i, j + 1)});
}

void buildRamp(Mesh& m, Vec3 size) {
    // The slope passes through the box centre, so faces are oriented from the wedge's centroid.
    Vec3 h = size * 0.5f;
    // The centroid is the mean of the side triangle's corners: y is (-h - h + h) / 3 and z is (-h
    // + h + h) / 3. Size (2, 3, 6) puts it at (0, -0.5, 1).
    Builder b{m, {0, -h.y / 3, h.z / 3}};
    Vec3 lowL{-h.x, -h.y, -h.z}, lowR{h.x, -h.y, -h.z};
    Vec3 backBL{-h.x, -h.y, h.z}, backBR{h.x, -h.y, h.z};
    Vec3 topL{-h.x, h.y, h.z}, topR{h.x, h.y, h.z};
    b.quad(lowL, lowR, backBR, backBL, {0, 0}, {1, 0}, {1, 1}, {0, 1}); // bottom
    b.quad(backBL, backBR, topR, topL, {0, 0}, {1, 0}, {1, 1}, {0, 1}); // back wall
    b.quad(lowL, lowR, topR, topL, {0, 0}, {1, 0}, {1, 1}, {0, 1});     // slope
    // Both sides list their corners in the same order, so one of them starts out facing inwards
    // and Builder turns it.
    b.triangle(lowL, backBL, topL, {0, 0}, {1, 0}, {1, 1});
    b.triangle(lowR, backBR, topR, {0, 0}, {1, 0}, {1, 1});
}

std::vector<Vec2> sphereProfile(float radius, int rings, float lowY, float highY) {
    // Lower half around lowY, upper half around highY: a sphere when they meet, a capsule when not.
    std::vector<Vec2> p;
    // An odd count gives the spare ring to the upper half: 5 rings make 2 below and 3 above.
    int half = std::max(1, rings / 2);
    for (int k = 0; k <= half; ++k) {
        // Runs from -90 degrees to 0: two lower rings give -90, -45 and 0.
        float phi = -kPi / 2 + (kPi / 2) * static_cast<float>(k) / static_cast<float>(half);
        p.push_back({radius * std::cos(phi), lowY + radius * std::sin(phi)});
    }
    int upper = std::max(1, rings - half);
    for (int k = 0; k <= upper; ++k) {
        float phi = (kPi / 2) * static_cast<float>(k) / static_cast<float>(upper);
        p.push_back({radius * std::cos(phi), highY + radius * std::sin(phi)});
    }
    // The cosine of a rounded quarter turn need not be exactly zero. Setting both ends to 0 makes
    // lathe() close the poles with triangles that meet in one point.
    p.front().x = 0;
    p.back().x = 0;
    return p;
}

// Shares normals between the faces that meet at a corner when they differ by less than the
// crease: rounded parts shade smoothly and the edges between a cylinder's side and its caps stay.
void smoothNormals(Mesh& m) {
    constexpr float kCreaseCos = 0.64f; // about 50 degrees
    std::map<std::tuple<long, long, long>, std::vector<std::uint32_t>> corners;
    auto keyOf = [](Vec3 p) {
        return std::tuple<long, long, long>{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                                            std::lround(p.z * 1e4f)};
    };
    for (std::uint32_t i = 0; i < m.positions.size(); ++i)
        corners[keyOf(m.positions[i])].push_back(i);
    std::vector<Vec3> out(m.normals.size());
    for (const auto& [key, ids] : corners)
        for (std::uint32_t i : ids) {
            Vec3 sum;
            for (std::uint32_t j : ids)
                if (dot(m.normals[i], m.normals[j]) > kCreaseCos) sum += m.normals[j];
            out[i] = normalize(sum);
        }
    m.normals = std::move(out);
}

std::string shapeNames() {
    return "box, cylinder, sphere, capsule, plane, cone, ramp (or wedge), tyre";
}

} // namespace

Bounds transformedBounds(const Bounds& b, const Mat4& m) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    Bounds out{{inf, inf, inf}, {-inf, -inf, -inf}};
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose min or max for x, y and z: i = 5 is max x, min y, max z.
        // All eight corners are needed because a rotation can make any of them the extreme one.
        Vec3 p{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
        Vec3 q = m.transformPoint(p);
        out.min = {std::min(out.min.x, q.x), std::min(out.min.y, q.y), std::min(out.min.z, q.z)};
        out.max = {std::max(out.max.x, q.x), std::max(out.max.y, q.y), std::max(out.max.z, q.z)};
    }
    return out;
}

Mesh::Mesh() : m_id(g_nextMeshId++) {}

void Mesh::changed() {
    ++m_version;
    // Without this an emptied mesh would keep infinite bounds. The version has already gone up, so
    // the change still shows.
    if (positions.empty()) {
        m_bounds = {};
        return;
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    Bounds b{{inf, inf, inf}, {-inf, -inf, -inf}};
    for (Vec3 p : positions) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    m_bounds = b;
}

std::shared_ptr<Mesh> Mesh::build(const MeshShape& s) {
    auto m = std::make_shared<Mesh>();
    int segments = std::max(3, s.segments);
    int rings = std::max(2, s.rings);
    Builder b{*m};
    switch (s.kind) {
    case MeshShape::Kind::Box:
        buildBox(*m, s.size);
        break;
    case MeshShape::Kind::Plane:
        buildPlane(*m, {s.size.x, s.size.z}, s.subdivisions);
        break;
    case MeshShape::Kind::Ramp:
        buildRamp(*m, s.size);
        break;
    case MeshShape::Kind::Cylinder: {
        float h = s.height * 0.5f;
        b.lathe({{0, -h}, {s.radius, -h}, {s.radius, h}, {0, h}}, segments);
        break;
    }
    case MeshShape::Kind::Cone: {
        float h = s.height * 0.5f;
        b.lathe({{0, -h}, {s.radius, -h}, {0, h}}, segments);
        break;
    }
    case MeshShape::Kind::Sphere:
        b.lathe(sphereProfile(s.radius, rings, 0, 0), segments);
        break;
    case MeshShape::Kind::Tyre: {
        // A wheel about the Y axis: flat side walls from the hub out to a tread rounded across
        // its whole width, so it reads as a tyre from the side and from behind. Its picture runs
        // across it in tenths: each wall's inner ring (behind a rim) and outer ring, then the
        // tread's six steps over the shoulder, as the tread surface pattern lays a tyre out.
        float h = s.height * 0.5f, shoulder = std::min(h, s.radius * 0.5f);
        float wall = s.radius - shoulder, inner = std::min(0.6f * s.radius, wall);
        std::vector<Vec2> profile{{0, -h}, {inner, -h}, {wall, -h}};
        constexpr int kArc = 6;
        for (int k = 1; k < kArc; ++k) {
            float phi = -kPi / 2 + kPi * static_cast<float>(k) / static_cast<float>(kArc);
            profile.push_back({wall + shoulder * std::cos(phi), h * std::sin(phi)});
        }
        profile.insert(profile.end(), {{wall, h}, {inner, h}, {0, h}});
        b.lathe(profile, segments);
        break;
    }
    case MeshShape::Kind::Capsule: {
        float mid = std::max(0.0f, s.height * 0.5f - s.radius);
        b.lathe(sphereProfile(s.radius, rings, -mid, mid), segments);
        break;
    }
    }
    if (s.smooth) smoothNormals(*m);
    if (s.offset != Vec3::zero())
        for (Vec3& p : m->positions)
            p += s.offset;
    m->changed();
    return m;
}

// These helpers leave the fields they do not name at the MeshShape defaults.
std::shared_ptr<Mesh> Mesh::box(Vec3 size) {
    return build({.kind = MeshShape::Kind::Box, .size = size});
}
std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
    return build(
        {.kind = MeshShape::Kind::Cylinder, .radius = radius, .height = height, .segments = segments});
}
std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings) {
    return build({.kind = MeshShape::Kind::Sphere, .radius = radius, .segments = segments, .rings = rings});
}
std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments, int rings) {
    return build({.kind = MeshShape::Kind::Capsule,
                  .radius = radius,
                  .height = height,
                  .segments = segments,
                  .rings = rings});
}
std::shared_ptr<Mesh> Mesh::plane(Vec2 size, int subdivisions) {
    // The second component of a plane's size is its depth along Z, not a height.
    return build({.kind = MeshShape::Kind::Plane, .size = {size.x, 0, size.y}, .subdivisions = subdivisions});
}
std::shared_ptr<Mesh> Mesh::cone(float radius, float height, int segments) {
    return build({.kind = MeshShape::Kind::Cone, .radius = radius, .height = height, .segments = segments});
}
std::shared_ptr<Mesh> Mesh::ramp(Vec3 size) {
    return build({.kind = MeshShape::Kind::Ramp, .size = size});
}

namespace {

// The members of a mesh definition over `s`: a simpler variant starts from its mesh's shape and
// may leave out "shape"; it is the only kind with a "beyond".
MeshShape readShapeOver(const FieldSource& def, MeshShape s, bool variant) {
    using namespace render_detail;
    if (variant)
        checkMembers(def, "simpler mesh",
                     {"beyond", "shape", "size", "radius", "height", "segments", "rings", "subdivisions",
                      "offset", "smooth"});
    else
        checkMembers(def, "mesh",
                     {"shape", "size", "radius", "height", "segments", "rings", "subdivisions", "offset",
                      "smooth", "simpler"});
    auto shapeField = def.member("shape");
    if (!shapeField && !variant) def.fail("a \"shape\": " + shapeNames());
    if (shapeField) {
        std::string shape;
        readField(shape, *shapeField);
        static const std::pair<const char*, MeshShape::Kind> kinds[] = {
            {"box", MeshShape::Kind::Box},       {"cylinder", MeshShape::Kind::Cylinder},
            {"sphere", MeshShape::Kind::Sphere}, {"capsule", MeshShape::Kind::Capsule},
            {"plane", MeshShape::Kind::Plane},   {"cone", MeshShape::Kind::Cone},
            {"ramp", MeshShape::Kind::Ramp},     {"wedge", MeshShape::Kind::Ramp},
            {"tyre", MeshShape::Kind::Tyre}};
        bool found = false;
        for (auto& [n, k] : kinds)
            if (shape == n) {
                s.kind = k;
                found = true;
            }
        if (!found) shapeField->fail("a mesh shape: " + shapeNames());
        // A mesh's own defaults; a variant keeps what it does not change.
        if (!variant && s.kind == MeshShape::Kind::Plane) s.size = {10, 0, 10};
        if (!variant && s.kind == MeshShape::Kind::Capsule) s.height = 2;
    }
    if (s.kind == MeshShape::Kind::Plane) {
        Vec2 size{s.size.x, s.size.z};
        if (readMember(def, "size", size)) s.size = {size.x, 0, size.y};
    } else {
        readMember(def, "size", s.size);
    }
    readMember(def, "radius", s.radius);
    readMember(def, "height", s.height);
    readMember(def, "segments", s.segments);
    readMember(def, "rings", s.rings);
    readMember(def, "subdivisions", s.subdivisions);
    readMember(def, "offset", s.offset);
    readMember(def, "smooth", s.smooth);
    // Each check names the member at fault, or the definition when the default was bad.
    auto check = [&](bool ok, const char* member, const char* expected) {
        if (ok) return;
        if (auto f = def.member(member)) f->fail(expected);
        def.fail(expected);
    };
    check(s.radius > 0, "radius", "a positive radius");
    check(s.height > 0, "height", "a positive height");
    check(s.kind == MeshShape::Kind::Plane || (s.size.x > 0 && s.size.y > 0 && s.size.z > 0), "size",
          "a positive size [x, y, z]");
    check(s.kind != MeshShape::Kind::Plane || (s.size.x > 0 && s.size.z > 0), "size",
          "a positive size [x, z]");
    check(s.segments >= 3 && s.segments <= 256, "segments", "a segment count from 3 to 256");
    check(s.rings >= 2 && s.rings <= 128, "rings", "a ring count from 2 to 128");
    check(s.subdivisions >= 1 && s.subdivisions <= 256, "subdivisions", "a subdivision count from 1 to 256");
    return s;
}

} // namespace

MeshShape Mesh::readShape(const FieldSource& def) {
    return readShapeOver(def, {}, false);
}

std::shared_ptr<Mesh> Mesh::load(const FieldSource& def) {
    const MeshShape shape = readShape(def);
    std::shared_ptr<Mesh> mesh = build(shape);
    auto simpler = def.member("simpler");
    if (!simpler) return mesh;
    if (simpler->kind() != FieldSource::Kind::Array)
        simpler->fail("a list of simpler variants, each {\"beyond\": metres, ...}");
    for (std::size_t i = 0; i < simpler->size(); ++i) {
        auto variant = simpler->element(i);
        if (variant->kind() != FieldSource::Kind::Object)
            variant->fail("a simpler variant {\"beyond\": metres, ...}");
        auto beyond = variant->member("beyond");
        if (!beyond) variant->fail("a \"beyond\" distance in metres");
        float metres = 0;
        readField(metres, *beyond);
        const float nearer = mesh->simpler.empty() ? 0 : mesh->simpler.back().beyond;
        if (!(metres > nearer) || !std::isfinite(metres))
            beyond->fail(mesh->simpler.empty() ? "a positive distance in metres"
                                               : "a distance further than the variant before");
        mesh->simpler.push_back({metres, build(readShapeOver(*variant, shape, true))});
    }
    return mesh;
}

const Mesh* Mesh::forDistance(float distance) const {
    const Mesh* pick = this;
    for (const MeshVariant& v : simpler)
        if (distance >= v.beyond) pick = v.mesh.get();
    return pick;
}

} // namespace engine
