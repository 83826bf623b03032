// The race's pause: game time stands still (the start countdown, which counts real seconds, runs
// on), the riding screen gives way to the pause panel, and resume brings both back.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

namespace game {

class RacePause : public engine::Component {
public:
    engine::Ref<engine::SceneObject> pausePanel;
    /// Hidden while paused, so no pedal is held under the panel.
    engine::Ref<engine::SceneObject> ridingControls;

    bool paused = false;

    void Pause();
    void Resume();

    void onDestroy() override;
    /// The race under way pauses when the player leaves; the panel waits for them to resume.
    void onApplicationPause(bool paused) override;

    static void describe(engine::TypeBuilder<RacePause>& t);
};

} // namespace game
