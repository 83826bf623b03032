// The dial on the riding screen: a needle turned across its sweep by the bike's speed, and the
// speed written as a whole number of km/h, so the speed the levels ask for can be read at a glance.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/graphics.h"
#include "kits/bike/bike_controller.h"

#include <string>

namespace kits::bike {

/// Shows the speed of `bike`, else of the active bike tagged `bikeTag` (0 while there is none).
/// The needle's z rotation runs from `zeroAngle` at 0 km/h to `fullAngle` at `fullScale` km/h
/// (UI rotation: counter-clockwise on screen) and stops at the ends; the readout shows the speed
/// rounded to whole km/h.
class Speedometer : public engine::Component {
public:
    engine::Ref<BikeController> bike;
    std::string bikeTag = "Player";
    engine::Ref<engine::SceneObject> needle;
    engine::Ref<engine::Text> readout;
    float fullScale = 160;
    float zeroAngle = 120;
    float fullAngle = -120;

    /// The speed shown last, km/h.
    float shown() const { return m_shown; }

    void update() override;

    static void describe(engine::TypeBuilder<Speedometer>& t);

private:
    float m_shown = -1;
};

} // namespace kits::bike
