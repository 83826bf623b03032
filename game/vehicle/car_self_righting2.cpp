// The righting rule: fine while its up points above the horizon or it moves faster than the
// threshold; otherwise, once the wait has run out, lifted a metre and stood on its wheels with its
// heading and pitch kept.
#include "game/vehicle/car_self_righting2.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

#include <cmath>

namespace game {

using engine::Quat;
using engine::Vec3;

void CarSelfRighting2::onStart() {
    m_Rigidbody = getComponent<engine::Rigidbody>();
}

void CarSelfRighting2::update() {
    const float now = static_cast<float>(engine::time().time);
    const engine::Rigidbody* rb = m_Rigidbody.get();
    const float speed = rb ? engine::length(rb->velocity()) : 0.0f;
    upright = object().up().y > 0;
    if (upright || speed > m_VelocityThreshold) m_LastOkTime = now;
    if (now > m_LastOkTime + m_WaitTime) {
        right();
        upright = true;
    }
}

void CarSelfRighting2::right() {
    engine::SceneObject& o = object();
    const Vec3 position = o.position() + Vec3::up();
    Vec3 forward = o.forward();
    // Pointing straight up or down there is no forward to look along with world up as up: the
    // heading is then the way the roof faces, flattened, so the vehicle keeps its yaw.
    if (std::fabs(forward.y) > 0.999f) {
        const Vec3 roof = o.up();
        forward = engine::normalize(Vec3{roof.x, 0, roof.z} * (forward.y > 0 ? -1.0f : 1.0f));
    }
    const Quat rotation = Quat::lookRotation(forward, Vec3::up());
    o.setPosition(position);
    o.setRotation(rotation);
    if (engine::Rigidbody* rb = m_Rigidbody.get()) {
        rb->movePosition(position);
        rb->moveRotation(rotation);
    }
}

void CarSelfRighting2::describe(engine::TypeBuilder<CarSelfRighting2>& t) {
    t.field("upright", &CarSelfRighting2::upright)
        .field("m_WaitTime", &CarSelfRighting2::m_WaitTime)
        .field("m_VelocityThreshold", &CarSelfRighting2::m_VelocityThreshold)
        .field("m_LastOkTime", &CarSelfRighting2::m_LastOkTime)
        .field("m_Rigidbody", &CarSelfRighting2::m_Rigidbody);
}

} // namespace game
