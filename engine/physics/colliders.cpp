// Colliders sign in with the physics world while enabled and describe their geometry; the world
// turns that into Bullet shapes. Also the module's one type-registration function.
#include "engine/physics/colliders.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

// Ties colliders to the physics world and reports each kind's geometry as a plain ColliderShape
// value, which the world compares to notice edits. The body lookup climbs from the collider's own
// object towards the root, and passes over a body that is inactive or being destroyed in favour of
// one further up. Enabling signs the collider in, and disabling signs it out.
Rigidbody* Collider::attachedRigidbody() const {
    for (const SceneObject* o = &object(); o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get());
                rb && rb->isActiveAndEnabled() && !rb->destroyRequested())
                return rb;
    return nullptr;
}

void Collider::onEnable() {
    // Without a physics world m_world stays null, and onDisable then does nothing.
    if (auto* physics = world().system<PhysicsWorld>()) physics->addCollider(*this);
}

void Collider::onDisable() {
    // Uses the world that accepted the collider; the world clears this pointer when it goes first.
    if (m_world) m_world->removeCollider(*this);
}

void Collider::describe(TypeBuilder<Collider>& t) {
    t.property<bool>("enabled", &Collider::enabled, &Collider::setEnabled)
        .field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center);
}

ColliderShape BoxCollider::shape() const {
    return {ColliderShape::Kind::Box, size};
}
void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.field("size", &BoxCollider::size);
}

ColliderShape SphereCollider::shape() const {
    return {ColliderShape::Kind::Sphere, {}, radius};
}
void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.field("radius", &SphereCollider::radius);
}

ColliderShape CapsuleCollider::shape() const {
    // Values follow the field order of ColliderShape, with size left zero. Height counts both
    // caps, so the defaults, radius 0.5 and height 2, leave a straight part of 1.
    return {ColliderShape::Kind::Capsule, {}, radius, height, direction};
}
void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

ColliderShape RampCollider::shape() const {
    // Shares size with the box, so only the kind tells the two apart in a comparison.
    return {ColliderShape::Kind::Ramp, size};
}
void RampCollider::describe(TypeBuilder<RampCollider>& t) {
    t.field("size", &RampCollider::size);
}

void registerPhysicsTypes() {
    registerComponent<Rigidbody>("Rigidbody");
    registerComponent<Collider>("Collider");
    registerComponent<BoxCollider, Collider>("BoxCollider");
    registerComponent<SphereCollider, Collider>("SphereCollider");
    registerComponent<CapsuleCollider, Collider>("CapsuleCollider");
    registerComponent<RampCollider, Collider>("RampCollider");
    registerComponent<WheelCollider, Collider>("WheelCollider");
}

} // namespace engine
