// The part of every vehicle that does not depend on how it moves: the revs and the wheels' calls.
#include "kits/vehicle/vehicle_controller.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"

#include <cmath>

namespace kits::vehicle {

// Turns a step's measurements into what the rest of the game reads: which wheels slide, what their
// effects do, and smoothed revs. A concrete vehicle fills the wheel states before calling
// reportWheels, which compares them with the flags kept from the previous call. updateRevs works
// separately, passing the settings to the gearbox and easing towards its answer.
void VehicleController::reportWheels() {
    m_wasSliding.resize(m_wheels.size(), false);
    std::vector<WheelEffectsListener*> listeners(m_wheels.size(), nullptr);
    bool squealing = false;
    for (std::size_t i = 0; i < m_wheels.size(); ++i) {
        if (engine::SceneObject* o = m_wheels[i].object.get())
            listeners[i] = o->getComponent<WheelEffectsListener>();
        // All wheels are asked before any is told to squeal, so an early wheel does not start a
        // second squeal while a later one still sounds.
        if (listeners[i] && listeners[i]->isSquealing()) squealing = true;
    }
    slidingWheels = 0;
    for (std::size_t i = 0; i < m_wheels.size(); ++i) {
        WheelState& w = m_wheels[i];
        const float slip = std::max(std::fabs(w.forwardSlip), std::fabs(w.sidewaysSlip));
        w.sliding = w.grounded && slip >= slipLimit;
        if (w.sliding) {
            ++slidingWheels;
            // Counts only the change from grip to slide, not every step of a long slide.
            if (!m_wasSliding[i]) ++slideCount;
        }
        m_wasSliding[i] = w.sliding;
        WheelEffectsListener* l = listeners[i];
        // Comes after the counting, so wheels without active effects still count.
        if (!l || !l->isActiveAndEnabled()) continue;
        if (w.sliding) {
            l->emitTyreSmoke();
            // One squeal a vehicle is enough; a second wheel only smokes.
            if (!squealing) {
                l->playSqueal();
                squealing = true;
            }
        } else {
            if (l->isSquealing()) l->stopSqueal();
            l->endSkidTrail();
        }
    }
}

void VehicleController::updateRevs(float speedShare, float throttle, float dt) {
    // Copied on every call, so changed settings apply from the next update.
    m_gearbox.gears = gears;
    m_gearbox.shiftRevs = shiftRevs;
    m_gearbox.freeRevs = freeRevs;
    const float target = m_gearbox.update(speedShare, throttle);
    gear = m_gearbox.gear();
    // Closes a share of the gap that depends on elapsed time: at response 8 and dt 0.02 about 15%
    // a call.
    revs += (target - revs) * (1 - std::exp(-revsResponse * dt));
}

void VehicleController::describe(engine::TypeBuilder<VehicleController>& t) {
    t.field("Revs", &VehicleController::revs)
        .field("AccelInput", &VehicleController::accelInput)
        .field("BrakeInput", &VehicleController::brakeInput)
        .field("CurrentSteerAngle", &VehicleController::steerAngle)
        .field("gear", &VehicleController::gear)
        .field("slidingWheels", &VehicleController::slidingWheels)
        .field("slideCount", &VehicleController::slideCount)
        .field("slipLimit", &VehicleController::slipLimit)
        .field("revsResponse", &VehicleController::revsResponse)
        .field("gears", &VehicleController::gears)
        .field("shiftRevs", &VehicleController::shiftRevs)
        .field("freeRevs", &VehicleController::freeRevs);
}

} // namespace kits::vehicle
