// The follow camera turns toward the target's heading the shorter way round and eases its height,
// each at its own rate, then looks from behind at a point above and ahead of the target.
#include "game/camera/cam.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "kits/bike/bike_camera.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

// Overwrites distance, height and both dampings at every enable, so values authored in a scene for
// those four do not last; tune them here or in the kNear constants.
void Cam::onEnable() {
    if (topCam) {
        distance = 10;
        height = 6.5f;
        // At 60 a frame of 1/60 s or longer closes the whole gap, so this view is locked to the
        // target; at 6 the same frame closes a tenth.
        heightDamping = 60;
        rotationDamping = 60;
    } else {
        distance = kNearDistance;
        height = kNearHeight;
        heightDamping = 6;
        rotationDamping = 4;
    }
    if (auto* kit = getComponent<kits::bike::BikeCamera>()) kit->follow = false;
}

void Cam::onDisable() {
    if (auto* kit = getComponent<kits::bike::BikeCamera>()) kit->follow = true;
}

// Here x holds the view the last press chose: 1 far, 0 near.
void Cam::ChangeCamera() {
    if (x == 0) {
        distance = 12.5f;
        height = 9;
        x = 1;
    } else {
        distance = kNearDistance;
        height = kNearHeight;
        x = 0;
    }
    heightDamping = 6;
    rotationDamping = 4;
}

// An explicit target wins. Otherwise the kit's camera is asked on each call, so a change of bike
// is picked up without rewiring.
engine::SceneObject* Cam::followed() const {
    if (engine::SceneObject* t = target.get()) return t;
    if (auto* kit = getComponent<kits::bike::BikeCamera>())
        if (kits::bike::BikeController* bike = kit->followed()) return &bike->object();
    return nullptr;
}

void Cam::update() {
    engine::SceneObject* t = followed();
    if (!t) return;
    const float dt = engine::time().deltaTime;
    const float wantedHeading = t->eulerAngles().y;
    const float wantedHeight = t->position().y + height;
    // Heading and height are read back from the object itself, so its transform carries the easing
    // from frame to frame.
    float heading = object().eulerAngles().y;
    float y = object().position().y;

    float turn = wantedHeading - heading;
    // Wraps the difference into 0..360, then the next line picks the shorter way: from 350 to 10,
    // -340 becomes 20; from 10 to 350, 340 becomes -20.
    turn = std::clamp(turn - 360 * std::floor(turn / 360), 0.0f, 360.0f);
    if (turn > 180) turn -= 360;
    heading += turn * clamp01(rotationDamping * dt);
    y += (wantedHeight - y) * clamp01(heightDamping * dt);

    // This vector points along the camera's heading; subtracting it places the camera at the back,
    // adding it below gives the point ahead.
    const engine::Vec3 behind = engine::Quat::euler({0, heading, 0}) * engine::Vec3::forward();
    engine::Vec3 at = t->position() - behind * distance;
    at.y = y;
    // The shake moves only the position, so the point looked at stays steady.
    object().setPosition(at + m_shake.offset(t->getComponent<kits::bike::BikeController>(), dt));
    object().lookAt(t->position() + behind * lookAhead + engine::Vec3::up() * lookHeight);
}

void Cam::describe(engine::TypeBuilder<Cam>& t) {
    t.field("target", &Cam::target)
        .field("distance", &Cam::distance)
        .field("height", &Cam::height)
        .field("heightDamping", &Cam::heightDamping)
        .field("rotationDamping", &Cam::rotationDamping)
        .field("topCam", &Cam::topCam)
        .field("lookHeight", &Cam::lookHeight)
        .field("lookAhead", &Cam::lookAhead)
        .field("x", &Cam::x)
        .op("ChangeCamera", &Cam::ChangeCamera);
}

} // namespace game
