// Bullet shapes from collider shapes: sizes, margins and volumes.
#include "engine/physics/bullet_shapes.h"

#include "engine/core/object.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {

// Reduces a collider to a key of shape, centre and scale, from which makeShape builds the Bullet
// shape, so comparing keys shows whether a new shape is due. The shape itself ignores the centre;
// a compound applies it through placementInBody. Scales enter the key as magnitudes, so a mirrored
// object keeps its size. Volumes follow the same scaling rules and serve to share a body's mass
// among its colliders.
Vec3 absScale(Vec3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

} // namespace

ShapeKey keyOf(const Collider& c) {
    return {c.shape(), c.center, absScale(c.object().lossyScale())};
}

/// Where a compound child sits in the body's frame: local transforms composed up to the body,
/// read from local values only so a body moved by physics never looks like a changed shape.
ChildPlacement placementInBody(const SceneObject& bodyObject, const Collider& c) {
    Vec3 p = c.center;
    Quat r = Quat::identity();
    for (const SceneObject* o = &c.object(); o && o != &bodyObject; o = o->parent()) {
        // Scale, then rotate, then translate, one parent at a time. A centre of (1, 0, 0) on an
        // unrotated child at (0, 2, 0) with scale 2 becomes (2, 2, 0); a body scale of 3 then
        // makes it (6, 6, 0).
        p = o->localPosition() + o->localRotation() * scale(o->localScale(), p);
        r = o->localRotation() * r;
    }
    return {scale(bodyObject.lossyScale(), p), normalize(r)};
}

float shapeVolume(const ColliderShape& s, Vec3 k) {
    switch (s.kind) {
    case ColliderShape::Kind::Box:
        return std::fabs(s.size.x * k.x * s.size.y * k.y * s.size.z * k.z);
    case ColliderShape::Kind::Ramp:
        return 0.5f * std::fabs(s.size.x * k.x * s.size.y * k.y * s.size.z * k.z);
    case ColliderShape::Kind::Sphere: {
        // A sphere stays round under uneven scale, with the largest axis deciding: radius 1 at
        // scale (1, 3, 2) becomes 3.
        float r = s.radius * std::max({k.x, k.y, k.z});
        return 4.0f / 3.0f * kPi * r * r * r;
    }
    case ColliderShape::Kind::Capsule: {
        int axis = std::clamp(s.direction, 0, 2);
        float along = axis == 0 ? k.x : axis == 1 ? k.y : k.z;
        float across = axis == 0 ? std::max(k.y, k.z) : axis == 1 ? std::max(k.x, k.z) : std::max(k.x, k.y);
        float r = s.radius * across;
        // The height includes both caps: radius 0.5 and height 2 leave a cylinder of 1. When the
        // caps use up the height, the capsule becomes a sphere.
        float h = std::max(0.0f, s.height * along - 2 * r);
        return kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
    }
    case ColliderShape::Kind::None:
        break;
    }
    return 0;
}

// Returns null for a collider without a shape, so callers must check. The floor on half extents
// and radii gives even a zero-sized collider a usable shape.
std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& key) {
    const ColliderShape& s = key.shape;
    const Vec3 k = key.scale;
    constexpr float kMin = 1e-3f;
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        // Bullet takes half extents: size 2 at scale 3 gives 3.
        btVector3 half(std::max(kMin, std::fabs(s.size.x * k.x) * 0.5f),
                       std::max(kMin, std::fabs(s.size.y * k.y) * 0.5f),
                       std::max(kMin, std::fabs(s.size.z * k.z) * 0.5f));
        auto box = std::make_unique<btBoxShape>(half);
        // Bullet keeps the margin inside a box; a thin box needs a thin margin.
        box->setMargin(std::min(btScalar(0.04), std::min({half.x(), half.y(), half.z()}) * btScalar(0.5)));
        return box;
    }
    case ColliderShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(
            std::max(kMin, std::fabs(s.radius) * std::max({k.x, k.y, k.z})));
    case ColliderShape::Kind::Capsule: {
        int axis = std::clamp(s.direction, 0, 2);
        float along = axis == 0 ? k.x : axis == 1 ? k.y : k.z;
        float across = axis == 0 ? std::max(k.y, k.z) : axis == 1 ? std::max(k.x, k.z) : std::max(k.x, k.y);
        float r = std::max(kMin, std::fabs(s.radius) * across);
        // Bullet's capsule height is the distance between the cap centres, so both radii come off
        // the full height.
        float h = std::max(0.0f, std::fabs(s.height) * along - 2 * r);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        // The plain Bullet capsule runs along y, which is direction 1.
        return std::make_unique<btCapsuleShape>(r, h);
    }
    case ColliderShape::Kind::Ramp: {
        float x = std::max(kMin, std::fabs(s.size.x * k.x) * 0.5f);
        float y = std::max(kMin, std::fabs(s.size.y * k.y) * 0.5f);
        float z = std::max(kMin, std::fabs(s.size.z * k.z) * 0.5f);
        auto hull = std::make_unique<btConvexHullShape>();
        // A wedge: the full rectangle at the bottom and one top edge at +z, so the slope rises
        // from -z to +z.
        const btVector3 points[] = {{-x, -y, -z}, {x, -y, -z}, {-x, -y, z},
                                    {x, -y, z},   {-x, y, z},  {x, y, z}};
        // Only the last point asks Bullet to recompute the bounds, which saves doing it for each
        // of them.
        for (int i = 0; i < 6; ++i)
            hull->addPoint(points[i], i == 5);
        // Hull margins sit outside the points; keep the ramp's surface where it was authored.
        hull->setMargin(std::min(0.005f, std::min({x, y, z}) * 0.5f));
        return hull;
    }
    case ColliderShape::Kind::None:
        break;
    }
    return nullptr;
}

} // namespace engine::physics_detail
