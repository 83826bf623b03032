// The follow camera: a smoothed chase of the bike's heading and height, a look past the rider down
// the road, a ray back from the bike so a wall between them never hides the bike, and a field of
// view that widens with speed.
#include "kits/bike/bike_camera.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"

#include <algorithm>
#include <cmath>

namespace kits::bike {

using engine::Vec3;

namespace {

// The camera stays this far off a wall it was pulled in front of.
constexpr float kWallGap = 0.3f;

// Accepts null, so a failed tag lookup can be passed straight in; an inactive object counts as
// having no bike.
BikeController* bikeOn(engine::SceneObject* o) {
    return o && o->activeInHierarchy() ? o->getComponent<BikeController>() : nullptr;
}

// Drops the vertical part so a wheelie or a slope does not tilt the chase. A bike pointing
// straight up or down leaves nothing to normalise, and world forward stands in.
Vec3 headingOf(const engine::SceneObject& o) {
    Vec3 h = engine::normalize(Vec3{o.forward().x, 0, o.forward().z});
    return engine::length(h) == 0 ? Vec3::forward() : h;
}

} // namespace

// Tried in order: the authored target, the bike of the last frame, then a search by tag. The
// remembered bike is dropped once it goes inactive or loses the tag, which lets the camera move on
// to another.
BikeController* BikeCamera::followed() const {
    if (BikeController* b = target.get()) return b;
    if (BikeController* b = m_last.get();
        b && b->object().activeInHierarchy() && b->object().tag == targetTag)
        return b;
    BikeController* found = bikeOn(world().findWithTag(targetTag));
    if (found) return found;
    // Several objects may carry the tag (a whole garage of bikes); take the first active bike.
    world().forEachObject(
        [&](engine::SceneObject& o) {
            if (!found && o.tag == targetTag) found = bikeOn(&o);
        },
        false);
    return found;
}

void BikeCamera::HandBrake(bool on) {
    BikeController* bike = followed();
    if (!bike) return;
    bike->brake = on;
    if (!on) bike->activeControl = true;
}

// Sets the smoothed heading and height to the bike's own values first, because place() works from
// those two and not from the bike's transform alone.
void BikeCamera::snap() {
    BikeController* bike = followed();
    if (!bike) return;
    m_heading = headingOf(bike->object());
    m_height = bike->object().position().y;
    m_last = bike;
    m_lastTargetPosition = bike->object().position();
    m_placed = true;
    place(*bike);
}

// With the defaults, a bike at the origin and heading (0, 0, 1), the camera goes to (0, 2.4, -6)
// and looks at (0, 1, 0).
void BikeCamera::place(const BikeController& bike) {
    const Vec3 at = bike.object().position();
    const Vec3 eye{at.x, m_height + lookHeight, at.z};
    Vec3 next = Vec3{at.x, m_height, at.z} - m_heading * distance + Vec3::up() * height;
    if (avoidWalls) {
        if (auto* physics = world().system<engine::PhysicsWorld>()) {
            const Vec3 back = next - eye;
            const float reach = engine::length(back);
            engine::RaycastFilter filter;
            filter.ignore = &bike.object();
            if (reach > 0.01f) {
                // The ray starts above the bike, so the hit distance is measured from there: a
                // wall at 4 m puts the camera at 3.7 m, and one at 0.2 m clamps to 0 instead of
                // passing to the far side.
                if (auto hit = physics->raycast(eye, back, reach, filter))
                    next = eye + engine::normalize(back) * std::max(0.0f, hit->distance - kWallGap);
            }
        }
    }
    // The shake is added after the smoothing and is not stored in it, so it cannot build up from
    // frame to frame.
    object().setPosition(next + m_shake.offset(&bike, engine::time().deltaTime));
    object().lookAt(at + m_heading * lookAhead + Vec3::up() * lookHeight);
}

void BikeCamera::widen(const BikeController& bike) {
    if (fovWidening == 0) return;
    auto* camera = getComponent<engine::Camera>();
    if (!camera) return;
    // Read once, before the first change below; reading it again later would add widening on top
    // of widening.
    if (m_baseFov < 0) m_baseFov = camera->fieldOfView;
    const float share = bike.topSpeed > 0 ? std::clamp(bike.speed / bike.topSpeed, 0.0f, 1.0f) : 0.0f;
    const float wanted = m_baseFov + fovWidening * share;
    const float dt = engine::time().deltaTime;
    // The exponential keeps the pace independent of frame rate: at speed 2, a 0.1 s frame closes
    // about 18% of the gap.
    camera->fieldOfView += (wanted - camera->fieldOfView) * (1 - std::exp(-fovFollowSpeed * dt));
}

void BikeCamera::lateUpdate() {
    BikeController* bike = followed();
    if (bike) widen(*bike);
    if (!follow) {
        m_placed = false;
        return;
    }
    if (!bike) return;
    const Vec3 at = bike->object().position();
    // Compares the bike's position with its own on the last followed frame, not with the camera's,
    // so a lagging camera does not cause a snap.
    if (!m_placed || m_last.get() != bike || engine::distance(at, m_lastTargetPosition) > snapDistance) {
        snap();
        return;
    }
    m_last = bike;
    m_lastTargetPosition = at;
    const float dt = engine::time().deltaTime;
    const Vec3 wanted = headingOf(bike->object());
    Vec3 turned = engine::normalize(engine::lerp(m_heading, wanted, 1 - std::exp(-followSpeed * dt)));
    // A full about-turn has no halfway direction; swing round the bike's right side.
    if (engine::length(turned) == 0) turned = engine::normalize(engine::cross(Vec3::up(), m_heading));
    m_heading = turned;
    // Height has its own rate: at 3 per second, a 0.1 s frame takes up about 0.52 m of a 2 m rise.
    m_height += (at.y - m_height) * (1 - std::exp(-heightFollowSpeed * dt));
    place(*bike);
}

void BikeCamera::describe(engine::TypeBuilder<BikeCamera>& t) {
    t.field("target", &BikeCamera::target)
        .field("targetTag", &BikeCamera::targetTag)
        .field("distance", &BikeCamera::distance)
        .field("height", &BikeCamera::height)
        .field("lookHeight", &BikeCamera::lookHeight)
        .field("lookAhead", &BikeCamera::lookAhead)
        .field("fovWidening", &BikeCamera::fovWidening)
        .field("fovFollowSpeed", &BikeCamera::fovFollowSpeed)
        .field("followSpeed", &BikeCamera::followSpeed)
        .field("heightFollowSpeed", &BikeCamera::heightFollowSpeed)
        .field("snapDistance", &BikeCamera::snapDistance)
        .field("avoidWalls", &BikeCamera::avoidWalls)
        .field("follow", &BikeCamera::follow)
        .op("HandBrake", &BikeCamera::HandBrake)
        .op("Snap", &BikeCamera::snap);
}

} // namespace kits::bike
