// The city's signal heads: each head cycles green, yellow, red on game time and shows exactly one
// of its three lit lenses. The traffic-light zones judge a passage by whether the green lens is lit.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

namespace game {

/// On a signal head: switches its red, yellow and green lamp objects.
class TrafficLightCycle : public engine::Component {
public:
    engine::Ref<engine::SceneObject> red;
    engine::Ref<engine::SceneObject> yellow;
    engine::Ref<engine::SceneObject> green;
    float greenTime = 8;
    float yellowTime = 2;
    float redTime = 10;
    /// Seconds into the cycle at the start, so the heads of one crossing run out of step.
    float offset = 0;

    /// 0 green, 1 yellow, 2 red.
    int phase() const;

    /// Jump to the start of a phase (for scripted demos and scenarios).
    void SetGreen();
    void SetYellow();
    void SetRed();

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<TrafficLightCycle>& t);

private:
    void show();
    float cycle() const;

    float m_clock = 0;
    int m_shown = -1;
};

} // namespace game
