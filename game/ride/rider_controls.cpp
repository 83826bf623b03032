// The rider's own controls: the indicator lamps that flash by themselves and the pedal flags of
// the throttle and brake buttons. The ride controller's handlers of these buttons are in
// ride_buttons.cpp.
#include "game/ride/rider_controls.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace game {

// ---- Blinker ----

void Blinker::onStart() {
    // Stays null on an object without a Light; OnLights and OfLights both test it before touching
    // the lamp.
    blinkerLight = getComponent<engine::Light>();
    // The repeat finds OnLights by its string, and OnLights finds OfLights the same way, so both
    // strings must match the ops named in describe.
    invokeRepeating("OnLights", 0.2f, 0.5f);
}

void Blinker::OnLights() {
    if (blinkerLight) blinkerLight->setEnabled(true);
    invoke("OfLights", 1.0f);
}

void Blinker::OfLights() {
    if (blinkerLight) blinkerLight->setEnabled(false);
}

void Blinker::describe(engine::TypeBuilder<Blinker>& t) {
    t.field("blinkerLight", &Blinker::blinkerLight);
    t.op("OnLights", &Blinker::OnLights).op("OfLights", &Blinker::OfLights);
}

// ---- HandleCurrentRigidBody ----

void HandleCurrentRigidBody::RaceClicked() {
    RacePressed = true;
}

// Clears both flags, so BrakePressed stays false from here until the next BrakeClick, in whichever
// order the two buttons went down.
void HandleCurrentRigidBody::RaceReleased() {
    RacePressed = false;
    BrakePressed = false;
}

// Leaves RacePressed alone: throttle and brake can both read true at once.
void HandleCurrentRigidBody::BrakeClick() {
    BrakePressed = true;
}

void HandleCurrentRigidBody::BrakeReleased() {
    BrakePressed = false;
}

void HandleCurrentRigidBody::BikeSet() {}

void HandleCurrentRigidBody::describe(engine::TypeBuilder<HandleCurrentRigidBody>& t) {
    // The strings are separate from the C++ names. Renaming a member leaves its registered name as
    // it was, so decide for each rename whether the string should follow.
    t.field("Bike", &HandleCurrentRigidBody::Bike)
        .field("RacePressed", &HandleCurrentRigidBody::RacePressed)
        .field("downForce", &HandleCurrentRigidBody::downForce)
        .field("BrakePressed", &HandleCurrentRigidBody::BrakePressed)
        .field("RaceReleaded", &HandleCurrentRigidBody::RaceReleaded);
    t.op("RaceClicked", &HandleCurrentRigidBody::RaceClicked)
        .op("RaceReleased", &HandleCurrentRigidBody::RaceReleased)
        .op("BrakeClick", &HandleCurrentRigidBody::BrakeClick)
        .op("BrakeReleased", &HandleCurrentRigidBody::BrakeReleased)
        .op("BikeSet", &HandleCurrentRigidBody::BikeSet);
}

void registerRiderControlTypes() {
    engine::registerComponent<Blinker>("Blinker");
    engine::registerComponent<HandleCurrentRigidBody>("HandleCurrentRigidBody");
}

} // namespace game
