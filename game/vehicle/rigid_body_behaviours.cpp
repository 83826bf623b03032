// The rotator's step and the inertia set-up. The rotator multiplies on the right: the step is
// taken about the body's own axes, so a tilted turntable keeps turning about its tilted axis.
#include "game/vehicle/rigid_body_behaviours.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace game {

using engine::Quat;
using engine::Vec3;

namespace {
// Below this speed (m/s) and spin (rad/s) a body counts as at rest.
constexpr float kRestSpeed = 1e-3f;
} // namespace

void RigidbodyRotator::fixedUpdate() {
    engine::Rigidbody* body = rb.get();
    if (!body) return;
    dr = Quat::euler(velocity * 0.7f * engine::time().deltaTime);
    body->moveRotation(engine::normalize(body->object().rotation() * dr));
}

void RigidbodyRotator::describe(engine::TypeBuilder<RigidbodyRotator>& t) {
    t.field("rb", &RigidbodyRotator::rb)
        .field("velocity", &RigidbodyRotator::velocity)
        .field("dr", &RigidbodyRotator::dr);
}

void PlayerHandling::onStart() {
    rb = getComponent<engine::Rigidbody>();
    engine::Rigidbody* body = rb.get();
    if (!body) return;
    body->setInertiaTensor(inertiaTensor);
    body->setInertiaTensorRotation(Quat::euler(inertiaTensorRotationEuler));
}

void PlayerHandling::update() {
    engine::Rigidbody* body = rb.get();
    if (!body || body->isKinematic) return;
    const bool moving =
        engine::length(body->velocity()) > kRestSpeed || engine::length(body->angularVelocity()) > kRestSpeed;
    if (moving && !(body->inertiaTensorRotation() == Quat::identity()))
        body->setInertiaTensorRotation(Quat::identity());
}

void PlayerHandling::describe(engine::TypeBuilder<PlayerHandling>& t) {
    t.field("inertiaTensor", &PlayerHandling::inertiaTensor)
        .field("inertiaTensorRotationEuler", &PlayerHandling::inertiaTensorRotationEuler)
        .field("smoothing", &PlayerHandling::smoothing)
        .field("rb", &PlayerHandling::rb);
}

} // namespace game
