// Vehicle parts moved for the look of them: a mudguard that turns with the steering, a suspension
// part that rides up and down with its wheel, and a wheel or tyre model spun at a set rate.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/physics/rigidbody.h"
#include "kits/vehicle/vehicle_controller.h"

namespace game {

/// Beside a steered wheel: its authored pose turned about its own vertical by the steering angle.
class Mudguard2 : public engine::Component {
public:
    engine::Ref<kits::vehicle::VehicleController> carController;

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<Mudguard2>& t);

private:
    engine::Quat m_OriginalRotation;
};

/// A fork leg, shock or swing arm: keeps its authored place plus however far `wheel` has moved
/// from its own.
class Suspension2 : public engine::Component {
public:
    engine::Ref<engine::SceneObject> wheel;

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<Suspension2>& t);

private:
    engine::Vec3 m_TargetOriginalPosition;
    engine::Vec3 m_Origin;
};

enum class RotationType { ConstantSpeed = 0, MatchRigidBodyTorque = 1, CustomTorque = 2 };

/// Spins a wheel or tyre model: about its own up axis at a constant rate, or about its own right
/// axis at the rate a rigid body spins (its size: never backwards) or at a custom rate.
class RareTyreRotation : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> referenceRigidBody;
    RotationType rotationType = RotationType::ConstantSpeed;
    /// Degrees per second.
    float constantRotationSpeed = 50;
    float customTorqueAmount = 10;

    void update() override;

    static void describe(engine::TypeBuilder<RareTyreRotation>& t);
};

} // namespace game
