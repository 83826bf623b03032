// Puts a vehicle that lies on its side or roof back on its wheels once it has stayed that way for
// a while; a vehicle still moving fast is left to finish its tumble.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/physics/rigidbody.h"

namespace game {

/// On a vehicle body. Counts game time, so the pause holds the wait.
class CarSelfRighting2 : public engine::Component {
public:
    /// Output: its up points above the horizon (as of this frame), for tests and scenarios.
    bool upright = true;

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<CarSelfRighting2>& t);

private:
    void right();

    float m_WaitTime = 3;
    float m_VelocityThreshold = 1;
    float m_LastOkTime = 0;
    engine::Ref<engine::Rigidbody> m_Rigidbody;
};

} // namespace game
