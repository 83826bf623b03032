// The brake lamp: lit exactly while its vehicle brakes, read from the vehicle interface so it works
// on the player's bike, a rival's and a car in traffic alike.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/render/components.h"
#include "kits/vehicle/vehicle_controller.h"

namespace game {

/// On the lamp's own mesh: its renderer is on while `car`'s brake input is above 0.
class BrakeLight2 : public engine::Component {
public:
    engine::Ref<kits::vehicle::VehicleController> car;

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<BrakeLight2>& t);

private:
    engine::Ref<engine::MeshRenderer> m_Renderer;
};

} // namespace game
