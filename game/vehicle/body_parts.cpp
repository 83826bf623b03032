// The parts' frames: each works from the pose it was authored in, so nothing drifts however long
// the ride, except the spinning tyre, which only ever turns on.
#include "game/vehicle/body_parts.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace game {

using engine::Quat;
using engine::Vec3;

void Mudguard2::onStart() {
    m_OriginalRotation = object().localRotation();
}

void Mudguard2::update() {
    const kits::vehicle::VehicleController* vehicle = carController.get();
    if (!vehicle) return;
    object().setLocalRotation(m_OriginalRotation * Quat::euler({0, vehicle->steerAngle, 0}));
}

void Mudguard2::describe(engine::TypeBuilder<Mudguard2>& t) {
    t.field("carController", &Mudguard2::carController)
        .field("m_OriginalRotation", &Mudguard2::m_OriginalRotation);
}

void Suspension2::onStart() {
    if (const engine::SceneObject* w = wheel.get()) m_TargetOriginalPosition = w->localPosition();
    m_Origin = object().localPosition();
}

void Suspension2::update() {
    const engine::SceneObject* w = wheel.get();
    if (!w) return;
    object().setLocalPosition(m_Origin + (w->localPosition() - m_TargetOriginalPosition));
}

void Suspension2::describe(engine::TypeBuilder<Suspension2>& t) {
    t.field("wheel", &Suspension2::wheel)
        .field("m_TargetOriginalPosition", &Suspension2::m_TargetOriginalPosition)
        .field("m_Origin", &Suspension2::m_Origin);
}

void RareTyreRotation::update() {
    const float dt = engine::time().deltaTime;
    engine::SceneObject& o = object();
    // Turning about an own axis: the step goes after the pose, in the model's frame; normalised
    // so an hour of small steps does not scale the model.
    switch (rotationType) {
    case RotationType::ConstantSpeed:
        o.setLocalRotation(
            engine::normalize(o.localRotation() * Quat::angleAxis(constantRotationSpeed * dt, Vec3::up())));
        break;
    case RotationType::MatchRigidBodyTorque:
        if (const engine::Rigidbody* rb = referenceRigidBody.get()) {
            const float degrees = engine::length(rb->angularVelocity()) * 57.29578f * dt;
            o.setLocalRotation(
                engine::normalize(o.localRotation() * Quat::angleAxis(degrees, Vec3::right())));
        }
        break;
    case RotationType::CustomTorque:
        o.setLocalRotation(
            engine::normalize(o.localRotation() * Quat::angleAxis(customTorqueAmount * dt, Vec3::right())));
        break;
    }
}

void RareTyreRotation::describe(engine::TypeBuilder<RareTyreRotation>& t) {
    t.field("referenceRigidBody", &RareTyreRotation::referenceRigidBody)
        .field("rotationType", &RareTyreRotation::rotationType)
        .field("constantRotationSpeed", &RareTyreRotation::constantRotationSpeed)
        .field("customTorqueAmount", &RareTyreRotation::customTorqueAmount);
}

} // namespace game
