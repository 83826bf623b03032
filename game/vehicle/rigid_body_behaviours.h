// Behaviours that work a rigid body itself: a steady turn through physics, and the inertia a
// vehicle body spins with.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/physics/rigidbody.h"

namespace game {

/// Turns `rb` every physics step by `velocity` (degrees per second about x, y and z, scaled by
/// 0.7) in its own frame, through the physics engine so what it carries moves with it.
class RigidbodyRotator : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> rb;
    engine::Vec3 velocity;

    void fixedUpdate() override;

    static void describe(engine::TypeBuilder<RigidbodyRotator>& t);

private:
    engine::Quat dr;
};

/// Gives a vehicle body its inertia tensor at the start; while it moves the tensor's axes are the
/// body's own (no rotation).
class PlayerHandling : public engine::Component {
public:
    engine::Vec3 inertiaTensor{50, 50, 50};
    engine::Vec3 inertiaTensorRotationEuler;
    /// Kept for a blend of the tensor's axes with speed; the per-frame step does not blend.
    float smoothing = 0;

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<PlayerHandling>& t);

private:
    engine::Ref<engine::Rigidbody> rb;
};

} // namespace game
