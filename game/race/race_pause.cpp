// Pausing the race through the global time scale, and never leaving the next scene paused.
#include "game/race/race_pause.h"

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/race/scps_manager.h"

namespace game {

void RacePause::Pause() {
    paused = true;
    engine::time().timeScale = 0;
    engine::AudioListener::setPause(true);
    if (pausePanel) pausePanel->setActive(true);
    if (ridingControls) ridingControls->setActive(false);
}

void RacePause::Resume() {
    paused = false;
    engine::time().timeScale = 1;
    engine::AudioListener::setPause(false);
    if (pausePanel) pausePanel->setActive(false);
    if (ridingControls) ridingControls->setActive(true);
}

// A restart or the main menu chosen on the pause panel must not carry the pause into the next scene.
void RacePause::onDestroy() {
    if (!paused) return;
    engine::time().timeScale = 1;
    engine::AudioListener::setPause(false);
}

void RacePause::onApplicationPause(bool leaving) {
    // Only while racing: after the finish the finish panel waits for the player already.
    if (!leaving || paused) return;
    const SCPSManager* race = world().findObjectOfType<SCPSManager>();
    if (race && race->Finished) return;
    Pause();
}

void RacePause::describe(engine::TypeBuilder<RacePause>& t) {
    t.field("pausePanel", &RacePause::pausePanel)
        .field("ridingControls", &RacePause::ridingControls)
        .field("paused", &RacePause::paused);
    t.op("Pause", &RacePause::Pause).op("Resume", &RacePause::Resume);
}

} // namespace game
