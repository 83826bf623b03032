// The orbit: drag movement feeds a velocity in degrees a frame, the velocity turns the camera
// and dies away by itself, so a flick keeps the bike turning for a moment after the finger lifts.
#include "game/camera/orbit_movement.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/camera/fixed_touch_field.h"
#include "game/ride/ride_outcome.h"

#include <algorithm>

namespace game {

namespace {

// Euler angles come back in 0..360; a camera pitched a little upwards (350) is -10 to the limits.
float signedAngle(float degrees) {
    return degrees > 180 ? degrees - 360 : degrees;
}

} // namespace

// Corrects by a single turn at most before limiting: with limits -20..80, 370 becomes 10 and -30
// becomes -20, while 800 becomes 440 and ends at 80.
float OrbitMovement::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

void OrbitMovement::onEnable() {
    instance = this;
}

void OrbitMovement::onStart() {
    if (isGameScene) {
        // With no ride bike the target set in the scene stays in use.
        if (engine::SceneObject* bike = ride::selectedBike())
            target = bike;
        else
            engine::log::warning("OrbitMovement: there is no ride bike to orbit");
    }
    // Starts from the object's present angles, so the first orbit frame does not swing the view.
    // Without signedAngle a pitch of 350 would be clamped to yMaxLimit instead of counting as -10.
    const engine::Vec3 angles = object().eulerAngles();
    rotationYAxis = angles.y;
    rotationXAxis = signedAngle(angles.x);
    // Keeps physics from turning a camera that sets its own rotation every frame.
    if (auto* body = getComponent<engine::Rigidbody>()) body->freezeRotation = true;
}

void OrbitMovement::lateUpdate() {
    engine::SceneObject* centre = target.get();
    if (!centre) return;
    engine::Vec2 moved;
    if (FixedTouchField* field = FixedTouchField::instance.get()) moved = field->TouchDist;
    // TouchDist is already a movement per frame, so no frame time enters: at xSpeed 120 a 10 pixel
    // drag adds 120 * 10 * 0.02 = 24 degrees a frame.
    velocityX += xSpeed * moved.x * 0.02f;
    velocityY += ySpeed * moved.y * 0.02f;
    rotationYAxis += velocityX;
    // Subtracted, so dragging up the screen lowers the pitch. Only pitch is limited; yaw runs on
    // freely.
    rotationXAxis -= velocityY;
    rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);
    const engine::Quat rotation = engine::Quat::euler({rotationXAxis, rotationYAxis, 0});
    object().setRotation(rotation);
    // The offset is turned with the camera, so with xpos and ypos at 0 the target stays centred at
    // `distance`; other values shift it in the picture.
    object().setPosition(rotation * engine::Vec3{xpos, ypos, -distance} + centre->position());
    // This is the share of velocity removed: smoothTime 2 at 1/60 s takes about 0.033, so 24 drops
    // to 23.2. The clamp stops a frame longer than half a second from reversing the spin.
    const float keep = std::clamp(engine::time().deltaTime * smoothTime, 0.0f, 1.0f);
    velocityX += (0 - velocityX) * keep;
    velocityY += (0 - velocityY) * keep;
}

void OrbitMovement::describe(engine::TypeBuilder<OrbitMovement>& t) {
    t.field("target", &OrbitMovement::target)
        .field("distance", &OrbitMovement::distance)
        .field("xSpeed", &OrbitMovement::xSpeed)
        .field("ySpeed", &OrbitMovement::ySpeed)
        .field("yMinLimit", &OrbitMovement::yMinLimit)
        .field("yMaxLimit", &OrbitMovement::yMaxLimit)
        .field("smoothTime", &OrbitMovement::smoothTime)
        .field("rotationYAxis", &OrbitMovement::rotationYAxis)
        .field("rotationXAxis", &OrbitMovement::rotationXAxis)
        .field("velocityX", &OrbitMovement::velocityX)
        .field("velocityY", &OrbitMovement::velocityY)
        .field("xpos", &OrbitMovement::xpos)
        .field("ypos", &OrbitMovement::ypos)
        .field("isGameScene", &OrbitMovement::isGameScene);
}

} // namespace game
