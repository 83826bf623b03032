// The brake lamp's frame: one comparison and a flag; the renderer drops out of the draw lists
// while it is off, so an unlit lamp costs nothing to draw.
#include "game/vehicle/brake_light2.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace game {

void BrakeLight2::onStart() {
    m_Renderer = getComponent<engine::MeshRenderer>();
}

void BrakeLight2::update() {
    engine::MeshRenderer* lamp = m_Renderer.get();
    const kits::vehicle::VehicleController* vehicle = car.get();
    if (!lamp || !vehicle) return;
    const bool braking = vehicle->brakeInput > 0;
    if (lamp->enabled() != braking) lamp->setEnabled(braking);
}

void BrakeLight2::describe(engine::TypeBuilder<BrakeLight2>& t) {
    t.field("car", &BrakeLight2::car).field("m_Renderer", &BrakeLight2::m_Renderer);
}

} // namespace game
