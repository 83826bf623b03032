// The ride controller's handlers of the rider's buttons: indicators that switch the other side
// off, the horn, pause and resume with the whole game held at time scale 0, and the volume sliders
// saved the moment they move.
#include "game/ride/game_manger.h"

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/ui/controls.h"
#include "game/core/saved_state.h"
#include "game/core/sound_manager.h"
#include "game/ride/player_controller.h"
#include "game/ride/ride_calls.h"
#include "kits/ads/ad_agent.h"

namespace game {

namespace {

// Null stands both for an empty bike reference and for a bike without the component. The blinker
// handlers then do nothing.
PlayerController* playerControllerOf(const engine::Ref<engine::SceneObject>& bike) {
    return bike ? bike->getComponent<PlayerController>() : nullptr;
}

void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (o) o->setActive(active);
}

// This reads the object's own switch, not whether its parents are active too. An empty reference
// counts as off.
bool isActive(const engine::Ref<engine::SceneObject>& o) {
    return o && o->activeSelf();
}

// One half of an indicator press: `mine` toggles by its own state, `other` goes off.
void toggleIndicator(const engine::Ref<engine::SceneObject>& mine,
                     const engine::Ref<engine::SceneObject>& other,
                     const engine::Ref<engine::SceneObject>& myIcon,
                     const engine::Ref<engine::SceneObject>& otherIcon) {
    // The lamp alone decides the direction, and the icon follows it. With the right side lit, a
    // press on the left turns the left lamp and icon on and the right ones off. A second press on
    // the left puts everything out.
    if (isActive(mine)) {
        setActive(mine, false);
        setActive(myIcon, false);
    } else {
        setActive(mine, true);
        setActive(other, false);
        setActive(otherIcon, false);
        setActive(myIcon, true);
    }
}

void clickThroughSoundManager() {
    if (SoundManager::instance) SoundManager::instance->ButtonClick();
}

} // namespace

void GameManger::EnableLeftBlinker() {
    PlayerController* pc = playerControllerOf(bike);
    if (!pc) return;
    // A bike may have both rear and front lamps. Each pair then toggles by its own lamp, while
    // both calls write the same two icons, so the front call has the last word. The icons match
    // both pairs as long as the pairs are in step.
    if (pc->HaveRearIntegators) toggleIndicator(leftBlinker, rightBlinker, blinkerL, blinkerR);
    if (pc->haveFrontIntegators) toggleIndicator(FrontleftBlinker, FrontrightBlinker, blinkerL, blinkerR);
}

void GameManger::EnableRightBlinker() {
    PlayerController* pc = playerControllerOf(bike);
    if (!pc) return;
    if (pc->HaveRearIntegators) toggleIndicator(rightBlinker, leftBlinker, blinkerR, blinkerL);
    if (pc->haveFrontIntegators) toggleIndicator(FrontrightBlinker, FrontleftBlinker, blinkerR, blinkerL);
}

void GameManger::Hornn() {
    if (!AudiSource) return;
    // The source can hold one clip at a time, so the horn is put in before it plays.
    AudiSource->clip = HornClip;
    AudiSource->play();
}

void GameManger::HornnStop() {
    if (!AudiSource) return;
    AudiSource->clip = HornClip;
    AudiSource->stop();
}

void GameManger::PauseButton() {
    ride::hideMinimap(minimap.get());
    auto& ads = kits::ads::AdAgent::shared();
    // The ad is optional: when none is ready, the pause goes on without it. The click is requested
    // before showPausePanel() turns the listener down.
    if (ads.isInterstitialReady()) ads.showInterstitial();
    clickThroughSoundManager();
    showPausePanel();
}

// The pause opens only from a running ride, that is, with the riding screen up and no pause panel
// yet. Coming back to the app changes nothing here, so the game stays held until the player
// resumes.
void GameManger::onApplicationPause(bool paused) {
    // No ad and no click: the player is not there to see or hear them.
    if (paused && isActive(gamePlayUI) && !isActive(pause)) showPausePanel();
}

void GameManger::showPausePanel() {
    engine::AudioListener::setVolume(0);
    setActive(gamePlayUI, false);
    // An open mode offer is hidden behind the pause and remembered in modeSelectedPanel, so that
    // ReumeButton() can bring it back.
    if (isActive(modeSelection)) {
        modeSelectedPanel = 1;
        setActive(modeSelection, false);
    }
    setActive(pause, true);
    // Game time stands still from here on. Anything that must move during the pause has to run on
    // unscaled time.
    engine::time().timeScale = 0;
}

// This reverses showPausePanel(): volume, mode offer, riding screen and time scale return, and the
// pause panel closes.
void GameManger::ReumeButton() {
    clickThroughSoundManager();
    engine::AudioListener::setVolume(1);
    if (modeSelectedPanel == 1) {
        setActive(modeSelection, true);
        // The mark is cleared once used. Otherwise a later resume would open an offer the rider
        // has already left.
        modeSelectedPanel = 0;
    }
    setActive(gamePlayUI, true);
    engine::time().timeScale = 1;
    setActive(pause, false);
}

void GameManger::SetSound() {
    // The slider is saved first and the level is then read back from the preferences. Without a
    // slider the saved level is applied, so this also works as a plain reload.
    if (Sound) prefs().setFloat("Sound", Sound->value);
    const float level = prefs().getFloat("Sound");
    if (SoundManager::instance && SoundManager::instance->effects)
        SoundManager::instance->effects->volume = level;
    // The horn plays through this source, so it follows the effects level and not the music level.
    if (AudiSource) AudiSource->volume = level;
}

void GameManger::SetMusic() {
    // As in SetSound(), the saved value is what reaches the source. A scene without a sound
    // manager still saves the slider.
    if (Music) prefs().setFloat("Music", Music->value);
    if (SoundManager::instance && SoundManager::instance->bg)
        SoundManager::instance->bg->volume = prefs().getFloat("Music");
}

// These texts are the names by which the operations are called, so their spelling must stay as it
// is, even where a method is renamed.
void describeRiderControls(engine::TypeBuilder<GameManger>& t) {
    t.op("EnableLeftBlinker", &GameManger::EnableLeftBlinker)
        .op("EnableRightBlinker", &GameManger::EnableRightBlinker)
        .op("Hornn", &GameManger::Hornn)
        .op("HornnStop", &GameManger::HornnStop)
        .op("PauseButton", &GameManger::PauseButton)
        .op("ReumeButton", &GameManger::ReumeButton)
        .op("SetSound", &GameManger::SetSound)
        .op("SetMusic", &GameManger::SetMusic);
}

} // namespace game
