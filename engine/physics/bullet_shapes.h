// Private to engine/physics: Bullet shapes from collider shapes, and where a collider sits in
// its body.
#pragma once

#include "engine/physics/bullet_bridge.h"

#include <memory>

namespace engine::physics_detail {

/// The key of a collider's shape as it stands now.
ShapeKey keyOf(const Collider& c);

/// Where a compound child sits in the body's frame: local transforms composed up to the body,
/// read from local values only so a body moved by physics never looks like a changed shape.
ChildPlacement placementInBody(const SceneObject& bodyObject, const Collider& c);

/// The volume of a shape at a scale, which shares a body's mass among its colliders.
float shapeVolume(const ColliderShape& s, Vec3 k);

/// A Bullet shape for the key, or null for a collider with no shape.
std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& key);

} // namespace engine::physics_detail
