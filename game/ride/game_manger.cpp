// The ride controller's set-up: reading the saved selection, dressing the rider, choosing the
// bike, opening the chosen level (or free ride) and the start sequence that releases the bike.
#include "game/ride/game_manger.h"

#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/core/char_textures.h"
#include "game/core/saved_state.h"
#include "game/core/scene_objects.h"
#include "game/ride/player_controller.h"
#include "game/ride/ride_calls.h"
#include "game/ride/rider_controls.h"
#include "game/ride/scene_helpers.h"
#include "game/ride/tutorial.h"
#include "kits/ads/ad_agent.h"
#include "kits/bike/bike_camera.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

// ---- lookups -----------------------------------------------------------------------------------

int GameManger::selectedBikeIndex() const {
    // The list's size is handed over as the bound, so the result can index carSelection straight
    // away. An empty list has no valid index, which is why the callers test for that first.
    return savedIndex("SelectedBike", static_cast<int>(carSelection.size()));
}

kits::bike::BikeController* GameManger::selectedBikeController() const {
    if (carSelection.empty()) return nullptr;
    engine::SceneObject* entry = carSelection[static_cast<std::size_t>(selectedBikeIndex())].get();
    // Null when the slot is unfilled or its object has no BikeController; freezeSelectedBike()
    // then does nothing.
    return entry ? entry->getComponent<kits::bike::BikeController>() : nullptr;
}

// Both numbers are range-checked as int before the cast, because -1 cast to std::size_t would
// become a huge index. With five modes, mode 5 or -1 answers null, and mode 4 with level 0 answers
// that mode's first root. An unfilled entry also gives null, so the result needs a test.
engine::SceneObject* GameManger::levelRoot(int mode, int level) const {
    if (mode < 0 || mode >= static_cast<int>(modeInfo.size())) return nullptr;
    const auto& levels = modeInfo[static_cast<std::size_t>(mode)].levels;
    if (level < 0 || level >= static_cast<int>(levels.size())) return nullptr;
    return levels[static_cast<std::size_t>(level)].get();
}

// Follows currentMode and currentLevel as they stand at the call, so a level has to be closed
// while these two still name it.
engine::SceneObject* GameManger::currentLevelRoot() const {
    return levelRoot(currentMode, currentLevel);
}

LevelElements* GameManger::currentLevelElements() const {
    engine::SceneObject* root = currentLevelRoot();
    return root ? root->getComponent<LevelElements>() : nullptr;
}

// ---- lifecycle ---------------------------------------------------------------------------------

void GameManger::onCreate() {
    // A restart reloads the scene: the new controller simply takes over the slot.
    instance = this;
    engine::log::info("Prefs is" + std::to_string(prefs().getInt("SelectedBike")));
    // The listener stays at full volume. The player's setting acts through the source's own volume
    // below and, at exactly 0, through the pause in update().
    engine::AudioListener::setVolume(1);

    // The sliders are filled before AudiSource takes its volume from Sound. Without a Sound slider
    // the source keeps the volume it already has.
    if (Sound) Sound->value = prefs().getFloat("Sound");
    if (Music) Music->value = prefs().getFloat("Music");
    AudiSource = object().getComponent<engine::AudioSource>();
    if (AudiSource && Sound) AudiSource->volume = Sound->value;

    show(gamePlayUI, false);
    ride::hideMinimap(minimap.get());
    // These two sliders must hold the saved values before the first update(), which writes them
    // back to the preferences every frame. Unfilled, they would overwrite the player's settings
    // with whatever the scene was authored with.
    if (soundControl) soundControl->value = prefs().getFloat("Sound");
    if (soundMusic) soundMusic->value = prefs().getFloat("Music");
    show(double_Coins_Panel, false);

    auto& ads = kits::ads::AdAgent::shared();
    ads.displayBanner();
    if (ads.isInterstitialReady()) ads.showInterstitial();

    isWin = false;
    // A mode number the controller has no record for would open nothing; fall back to rules.
    int mode = prefs().getInt("SelectedMode");
    // With no mode records there is no range to check against, so the saved number passes through
    // unchanged and levelRoot() answers null for it.
    if (!modeInfo.empty()) mode = checkedIndex("SelectedMode", mode, static_cast<int>(modeInfo.size()));
    // The mode is kept twice: in GameConstants, where components such as AmbientTraffic read it,
    // and in currentMode, which picks the level here. modeBranch() may reset the shared copy to 0
    // for free ride, and applySetUp() then copies that back into currentMode.
    GameConstants::currentSelectedMode = mode;
    currentMode = mode;

    dressRider();
    if (!carSelection.empty()) {
        // The bike is chosen before modeBranch(), since both of its paths place and show `bike`.
        // The pedals component gets the body of this same bike.
        bike = carSelection[static_cast<std::size_t>(selectedBikeIndex())];
        if (auto* pedals = object().getComponent<HandleCurrentRigidBody>())
            pedals->Bike = ride::bikeBody(bike.get());
    }
    checkLevelContent();
    modeBranch();
    startSequence(CheckUnlockNewBike());
}

// The set-up runs a second time here. The flag goes up first, so that reopenLevel(), reached
// through modeBranch(), restarts the level clock on this pass, which it leaves alone during
// onCreate().
void GameManger::onStart() {
    m_sceneReady = true;
    applySetUp();
}

void GameManger::applySetUp() {
    modeSelectedPanel = 0;
    // In free ride the first pass has already set the shared mode to 0, so a saved mode of 3 left
    // in currentMode by onCreate() becomes 0 here.
    currentMode = GameConstants::currentSelectedMode;
    dressRider();
    if (!carSelection.empty()) bike = carSelection[static_cast<std::size_t>(selectedBikeIndex())];
    modeBranch();
}

void GameManger::update() {
    // The sliders are the source and the preferences the copy, so a change made to a saved value
    // elsewhere is overwritten on the next frame while its slider exists. With no slider the saved
    // value stays as it is.
    if (soundMusic) prefs().setFloat("Music", soundMusic->value);
    if (soundControl) prefs().setFloat("Sound", soundControl->value);
    // Sets the pause both ways every frame: a saved value of exactly 0 pauses all sound, 0.01
    // plays, and raising the slider from 0 resumes it. Reading the preference rather than the
    // slider makes this work without a slider too.
    engine::AudioListener::setPause(prefs().getFloat("Sound") == 0.0f);
}

void GameManger::dressRider() {
    CharTextures* dresser = char_script ? char_script->getComponent<CharTextures>() : nullptr;
    if (!dresser) return;
    // The number of jackets is the bound for the saved character, so the dresser's other lists
    // need an entry for each jacket.
    dresser->ChangeCharater(savedIndex("SelectedChar", static_cast<int>(dresser->jackets.size())));
}

void GameManger::modeBranch() {
    // Free ride forces the shared mode to 0, which together with freemode 1 is the pair
    // AmbientTraffic tests before it brings the traffic out. The bike is put at its spot before
    // CloseLevelObjective() launches the sequence that releases it.
    if (GameConstants::freemode == 1) {
        GameConstants::currentSelectedMode = 0;
        CheckIfTheLvlsLimitReached();
        SpawnAtRandomPosition();
        CloseLevelObjective();
    } else {
        CheckModeLevel();
        // The entrances to the two mode zones belong to free ride, where
        // CheckIfTheLvlsLimitReached() decides about each, so a level hides both.
        show(checkpointLvlsContainer, false);
        show(speedCheckContainer, false);
    }
}

// ---- opening a level ---------------------------------------------------------------------------

void GameManger::CheckModeLevel() {
    // The level lists are indexes too: a saved value past the mode's list falls back to level 0.
    auto savedLevel = [&](const char* key, int defaultValue) {
        // A mode without levels has no range to check against, so the raw saved number is returned
        // and the level lookups answer null for it.
        const int count = levelCount(currentMode);
        return count > 0 ? savedIndex(key, count, defaultValue) : prefs().getInt(key, defaultValue);
    };
    // Modes 0 and 1 share one saved level, while 3 and 4 each keep their own progress key. A mode
    // with no case here leaves currentLevel as it was.
    switch (currentMode) {
    case 0:
        currentLevel = savedLevel("SelectedLevel", 0);
        show(resetBikeButton, true);
        break;
    case 1:
        currentLevel = savedLevel("SelectedLevel", 0);
        if (level_icon) level_icon->object().setActive(false);
        show(resetBikeButton, true);
        // Has to follow the assignment of currentLevel, because it works on the checkpoints of
        // whichever level is current.
        CloseAllChecPoints();
        break;
    case 3:
        currentLevel = savedLevel("CheckPointLvl", 0);
        show(resetBikeButton, false);
        CloseAllChecPoints();
        break;
    case 4:
        currentLevel = savedLevel("SpeedCheck", 0);
        show(resetBikeButton, false);
        break;
    case Mode::Third:
        // This level comes from GameConstants, not from the preferences. The max keeps the range
        // from being empty: with no levels the count becomes 1, index 0 is the one valid choice,
        // and levelRoot() answers null for it.
        currentLevel = checkedIndex("Quick ride level", GameConstants::quickRideLevel,
                                    std::max(levelCount(currentMode), 1));
        show(resetBikeButton, true);
        break;
    default:
        break;
    }
    // The attempt begins before the level opens, since in mode 2 opening the level launches the
    // start sequence at once, and that sequence reads m_attemptStart.
    startAttempt();
    OpenModeElements();
}

// Answers 0 both for a mode without a record and for a record without levels, so callers handle
// the two alike.
int GameManger::levelCount(int mode) const {
    if (mode < 0 || mode >= static_cast<int>(modeInfo.size())) return 0;
    return static_cast<int>(modeInfo[static_cast<std::size_t>(mode)].levels.size());
}

void GameManger::OpenModeElements() {
    isGameStarted = true;
    engine::AudioListener::setVolume(1);
    isWin = false;
    if (!carSelection.empty()) bike = carSelection[static_cast<std::size_t>(selectedBikeIndex())];
    engine::log::info("currentMode=>" + std::to_string(currentMode) + "Selected Level=>" +
                      std::to_string(prefs().getInt("SelectedLevel")));
    if (engine::SceneObject* root = currentLevelRoot()) root->setActive(true);
    // Mode 2 has no objective to read and goes straight to the start sequence. In the other modes
    // the bike stays frozen until the panel is answered through CloseLevelObjective() or
    // WearHelmet().
    if (currentMode == 2)
        CloseLevelObjective();
    else
        OpenLevelObjective();
    SetBikePosition();
    ResetBikeBlinkers();
    freezeSelectedBike();
    reopenLevel();
}

void GameManger::reopenLevel() {
    // A level opened again after a failure (the failed panel's respawn) must be finishable: its
    // finish line takes the bike again, its checkpoints start over and its clock runs anew.
    LevelElements* level = currentLevelElements();
    if (level && level->endPoint)
        if (auto* line = level->endPoint->getComponent<engine::BoxCollider>()) line->setEnabled(true);
    // The first checkpoint stays shown after this call, so the chain starts again from the front.
    if (currentMode == Mode::Stunt || currentMode == Mode::CheckPoint || currentMode == Mode::SpeedCheck)
        CloseAllChecPoints();
    isGameCompleted = false;
    // The level clock takes its mode, level and limit when it wakes; before the scene's first
    // frame it has not woken yet and will take them then.
    if (m_sceneReady && timeBar) {
        // Waking happens on the change from inactive to active, so switching on a bar that is
        // already active would not restart its clock. Hence off first, then on.
        timeBar->setActive(false);
        timeBar->setActive(true);
    }
}

void GameManger::freezeSelectedBike() {
    // The freeze looks the bike up by the saved selection, while StartSequence() releases `bike`.
    // Both mean the same bike because OpenModeElements() has just set `bike` from that same index.
    kits::bike::BikeController* controller = selectedBikeController();
    if (!controller) return;
    // A kinematic body ignores forces and gravity, so the bike holds its start pose while the
    // objective is read. StartSequence() clears this flag.
    if (engine::Rigidbody* rb = controller->rigidbody()) rb->isKinematic = true;
    controller->activeControl = false;
}

void GameManger::SetBikePosition() {
    if (!bike) return;
    // The pose is copied before the bike is switched on, so it appears at the start point and not
    // where it last stood. A level without a start point leaves the bike in place.
    if (LevelElements* level = currentLevelElements(); level && level->startPoint)
        copyPose(*bike, *level->startPoint);
    engine::log::info("Bike=>" + bike->name);
    bike->setActive(true);
    if (engine::Rigidbody* rb = ride::bikeBody(bike.get())) rb->drag = 0;
    if (auto* player = bike->getComponent<PlayerController>()) player->count = 0;
}

void GameManger::ResetBikeBlinkers() {
    if (PlayerController* player = bike ? bike->getComponent<PlayerController>() : nullptr) {
        // The controller takes over the lamps of the current bike, so its own references act on
        // the bike being ridden. A bike without rear or front indicators leaves that pair of
        // references unchanged.
        if (player->HaveRearIntegators) {
            leftBlinker = player->leftBlinker;
            rightBlinker = player->rightBlinker;
            show(leftBlinker, false);
            show(rightBlinker, false);
        }
        if (player->haveFrontIntegators) {
            FrontleftBlinker = player->FrontleftBlinker;
            FrontrightBlinker = player->FrontRightBlinker;
            show(FrontleftBlinker, false);
            show(FrontrightBlinker, false);
        }
    }
    // The on-screen indicators are put out in every case, even with no bike or no
    // PlayerController.
    show(blinkerL, false);
    show(blinkerR, false);
}

void GameManger::OpenLevelObjective() {
    // The riding interface stays hidden while the objective is read; StartSequence() shows it
    // again.
    show(gamePlayUI, false);
    show(levelObjective, true);
    LevelElements* level = currentLevelElements();
    if (!level) return;
    if (levelObjectiveText) levelObjectiveText->text = level->levelObjective;
    if (level_icon) level_icon->sprite = level->lvl_icon;
    // The speed check keeps its target in sight on the way to the trap.
    const bool speedCheck = currentMode == Mode::SpeedCheck && level->maxSpeed > 0;
    show(speedTarget, speedCheck);
    // The target is rounded up, so the figure shown is never below the real one: 59.2 reads "60
    // km/h". After ceil the value is already whole, and lround only turns it into an integer.
    if (speedTargetText && speedCheck)
        speedTargetText->text = engine::format::integer(std::lround(std::ceil(level->maxSpeed))) + " km/h";
}

void GameManger::CloseLevelObjective() {
    // Free ride and mode 2 come through here as well, with no objective to close, just to launch
    // the start sequence.
    startSequence(StartSequence());
    show(levelObjective, false);
}

void GameManger::WearHelmet() {
    // Launches the same sequence as CloseLevelObjective() but leaves the objective panel as it is.
    startSequence(StartSequence());
}

engine::Sequence GameManger::StartSequence() {
    // The steps below must run after the caller has finished. In mode 2 OpenModeElements()
    // launches this sequence before it calls freezeSelectedBike(), and a release made ahead of the
    // freeze would be undone by it.
    co_await engine::WaitSeconds{0};
    // The attempt's clock runs from the first release after the level opened, not from the
    // reading of the objective; a respawn's release carries on the same clock.
    if (m_attemptStart < 0) m_attemptStart = engine::time().time;
    if (auto* camera = world().findObjectOfType<kits::bike::BikeCamera>()) camera->HandBrake(false);
    show(gamePlayUI, true);
    // Levels show the map from the helmet button; free ride has no such button, so every ride
    // start shows it here. Resuming from the pause is no start: the map stays hidden then.
    ride::showMinimap(minimap.get());
    // Undoes the kinematic hold set by freezeSelectedBike(); until this line the bike cannot be
    // pushed by the physics.
    if (engine::Rigidbody* rb = ride::bikeBody(bike.get())) rb->isKinematic = false;
    // The tutorial is taught once a scene: a ride start after it was finished rides as any other.
    const Tutorial* lesson = tutorial ? tutorial->getComponent<Tutorial>() : nullptr;
    // The tutorial belongs to mode 1, level index 1, which is the second entry of that mode's
    // list, and never to free ride. A missing Tutorial component counts as not finished, so the
    // tutorial branch is still taken.
    if (currentMode == 1 && currentLevel == 1 && GameConstants::freemode == 0 &&
        !(lesson && lesson->finished)) {
        playTutorial = true;
        if (race && race->childCount() > 0) race->child(0)->setActive(true);
        // The riding buttons go away while the tutorial runs. ShowRidingControls() is the exact
        // counterpart and brings all four back, so a button added to one list belongs in the
        // other.
        show(brake, false);
        show(left, false);
        show(right, false);
        show(handBreak, false);
        show(tutorial, true);
    } else {
        playTutorial = false;
        ShowRidingControls();
    }
}

void GameManger::ShowRidingControls() {
    show(tutorial, false);
    // child(0) is the object the tutorial branch of StartSequence() switched on; the count is
    // tested because `race` may have no children.
    if (race && race->childCount() > 0) race->child(0)->setActive(false);
    show(brake, true);
    show(left, true);
    show(right, true);
    show(handBreak, true);
}

// ---- closing and free ride ---------------------------------------------------------------------

void GameManger::ClosePreviousLevelElements() {
    // Resets only the shared mode. currentMode still names the open level, so the lookup below
    // closes the right root.
    if (GameConstants::freemode == 1) GameConstants::currentSelectedMode = 0;
    show(gamePlayUI, false);
    engine::log::info("Current Mode = " + std::to_string(currentMode) +
                      "Current Level = " + std::to_string(currentLevel));
    if (engine::SceneObject* root = currentLevelRoot()) root->setActive(false);
}

void GameManger::CloseAllChecPoints() {
    LevelElements* level = currentLevelElements();
    if (!level) return;
    len = static_cast<int>(level->checkPoints.size());
    // Hides every checkpoint first and then shows the front one, so exactly one is left whatever
    // was shown before. The empty test guards front(), which is undefined on an empty vector.
    for (auto& checkpoint : level->checkPoints)
        show(checkpoint, false);
    if (!level->checkPoints.empty()) show(level->checkPoints.front(), true);
}

void GameManger::SpawnAtRandomPosition() {
    if (!bike) return;
    if (!randomSpawnPos.empty()) {
        // The pick is used as an index, so this relies on range() leaving out its upper bound:
        // four spots give 0 to 3.
        const int pick = engine::random::range(0, static_cast<int>(randomSpawnPos.size()));
        if (engine::SceneObject* spot = randomSpawnPos[static_cast<std::size_t>(pick)].get())
            copyPose(*bike, *spot);
    }
    // The bike is shown even when there is no spot to move it to; it then starts from where it
    // stands.
    bike->setActive(true);
    if (auto* controller = bike->getComponent<kits::bike::BikeController>()) {
        // Clears the inputs left over from before, so the bike does not set off accelerating,
        // steering or braking on its own.
        controller->acceleration = 0;
        controller->steering = 0;
        controller->gearShift = false;
        controller->brake = false;
    }
    ResetBikeBlinkers();
}

void GameManger::CheckIfTheLvlsLimitReached() {
    // The progress key holds a level number while the mode still has levels to play and
    // kModeFinished once it is done. Each entrance disappears on its own key, so finishing one
    // mode leaves the other open.
    show(checkpointLvlsContainer, prefs().getInt("CheckPointLvl") != kModeFinished);
    show(speedCheckContainer, prefs().getInt("SpeedCheck") != kModeFinished);
}

void GameManger::OpenModesInEnv() {
    // The bike is hidden while the level is set up around it; SetBikePosition(), reached through
    // CheckModeLevel(), shows it again at the start point.
    show(bike, false);
    currentMode = triggeredMode;
    // freemode is not changed here, so a shared mode other than 0 is what tells AmbientTraffic to
    // put the traffic away. For the same reason CheckModeLevel() is called directly: with freemode
    // at 1, modeBranch() would set the mode back to 0 and start free ride again.
    GameConstants::currentSelectedMode = triggeredMode;
    show(modeSelection, false);
    // Opening the level wakes its clock again, so it times the level this zone has just opened.
    CheckModeLevel();
    show(checkpointLvlsContainer, false);
    show(speedCheckContainer, false);
}

void GameManger::OpenModeInfo(int mode) {
    const char* progressKey = nullptr;
    std::shared_ptr<engine::Sprite> picture;
    // Only these two modes have an information panel. Any other returns before the interface is
    // touched, so progressKey is never null further down.
    if (mode == Mode::CheckPoint) {
        progressKey = "CheckPointLvl";
        picture = checkModeSprite;
    } else if (mode == Mode::SpeedCheck) {
        progressKey = "SpeedCheck";
        picture = speedCheckSprite;
    } else {
        return;
    }
    if (modeLevel) modeLevel->text = engine::format::integer(prefs().getInt(progressKey));
    if (modeSelection)
        if (auto* image = modeSelection->getComponent<engine::Image>()) image->sprite = picture;
    // The names come from the authored mode records; a scene with fewer records keeps the old name.
    if (modeNameText && mode < static_cast<int>(modeInfo.size()))
        modeNameText->text = modeInfo[static_cast<std::size_t>(mode)].modeName;
}

// ---- registration ------------------------------------------------------------------------------

void GameManger::describe(engine::TypeBuilder<GameManger>& t) {
    // The quoted names are the keys by which the engine knows these fields, so they must stay as
    // they are even if a member is renamed. m_sceneReady and m_attemptStart are not listed and
    // stay internal to the controller.
    t.field("minimap", &GameManger::minimap)
        .field("timeScript", &GameManger::timeScript)
        .field("timeBar", &GameManger::timeBar)
        .field("char_script", &GameManger::char_script)
        .field("carSelection", &GameManger::carSelection)
        .field("modeInfo", &GameManger::modeInfo)
        .field("randomSpawnPos", &GameManger::randomSpawnPos)
        .field("levelReward", &GameManger::levelReward)
        .field("currentLevel", &GameManger::currentLevel)
        .field("currentMode", &GameManger::currentMode)
        .field("triggeredMode", &GameManger::triggeredMode)
        .field("earnedCoins", &GameManger::earnedCoins)
        .field("bike", &GameManger::bike)
        .field("earnedCoinsTxt", &GameManger::earnedCoinsTxt)
        .field("gamePlayUI", &GameManger::gamePlayUI)
        .field("race", &GameManger::race)
        .field("brake", &GameManger::brake)
        .field("left", &GameManger::left)
        .field("right", &GameManger::right)
        .field("handBreak", &GameManger::handBreak)
        .field("blinkerL", &GameManger::blinkerL)
        .field("blinkerR", &GameManger::blinkerR)
        .field("resetBikeButton", &GameManger::resetBikeButton)
        .field("levelComplete", &GameManger::levelComplete)
        .field("levelFailPanel", &GameManger::levelFailPanel)
        .field("rulesNotFollowedPanel", &GameManger::rulesNotFollowedPanel)
        .field("levelObjectiveText", &GameManger::levelObjectiveText)
        .field("level_icon", &GameManger::level_icon)
        .field("levelObjective", &GameManger::levelObjective)
        .field("wearHelmet", &GameManger::wearHelmet)
        .field("soundControl", &GameManger::soundControl)
        .field("soundMusic", &GameManger::soundMusic)
        .field("modeSelection", &GameManger::modeSelection)
        .field("pause", &GameManger::pause)
        .field("checkpointLvlsContainer", &GameManger::checkpointLvlsContainer)
        .field("speedCheckContainer", &GameManger::speedCheckContainer)
        .field("checkModeSprite", &GameManger::checkModeSprite)
        .field("speedCheckSprite", &GameManger::speedCheckSprite)
        .field("modeNameText", &GameManger::modeNameText)
        .field("modeLevel", &GameManger::modeLevel)
        .field("levelCompleted", &GameManger::levelCompleted)
        .field("isWin", &GameManger::isWin)
        .field("coinsDouble", &GameManger::coinsDouble)
        .field("playTutorial", &GameManger::playTutorial)
        .field("isGameCompleted", &GameManger::isGameCompleted)
        .field("isGameStarted", &GameManger::isGameStarted)
        .field("leftBlinker", &GameManger::leftBlinker)
        .field("rightBlinker", &GameManger::rightBlinker)
        .field("FrontleftBlinker", &GameManger::FrontleftBlinker)
        .field("FrontrightBlinker", &GameManger::FrontrightBlinker)
        .field("coinButton", &GameManger::coinButton)
        .field("double_Coins_Panel", &GameManger::double_Coins_Panel)
        .field("Sound", &GameManger::Sound)
        .field("Music", &GameManger::Music)
        .field("HornClip", &GameManger::HornClip)
        .field("AudiSource", &GameManger::AudiSource)
        .field("TimmerForNewBike", &GameManger::TimmerForNewBike)
        .field("TimeManager", &GameManger::TimeManager)
        .field("TimmerButton", &GameManger::TimmerButton)
        .field("UnlockBikeButton", &GameManger::UnlockBikeButton)
        .field("modeSelectedPanel", &GameManger::modeSelectedPanel)
        .field("len", &GameManger::len)
        .field("rulesNotFollowedReason", &GameManger::rulesNotFollowedReason)
        .field("levelFailReason", &GameManger::levelFailReason)
        .field("levelFailHeadline", &GameManger::levelFailHeadline)
        .field("speedTarget", &GameManger::speedTarget)
        .field("speedTargetText", &GameManger::speedTargetText)
        .field("tutorial", &GameManger::tutorial)
        .field("levelStars", &GameManger::levelStars)
        .field("starNote", &GameManger::starNote)
        .field("redLightWarning", &GameManger::redLightWarning)
        .field("starBonus", &GameManger::starBonus)
        .field("freeRideObjective", &GameManger::freeRideObjective)
        .field("freeRideIcon", &GameManger::freeRideIcon);
    // Operations are methods that can be called by their registered name. StartSequence() is not
    // in this list; it is reached through CloseLevelObjective() and WearHelmet().
    t.op("CheckModeLevel", &GameManger::CheckModeLevel)
        .op("OpenModeElements", &GameManger::OpenModeElements)
        .op("OpenModesInEnv", &GameManger::OpenModesInEnv)
        .op("SetBikePosition", &GameManger::SetBikePosition)
        .op("ResetBikeBlinkers", &GameManger::ResetBikeBlinkers)
        .op("OpenLevelObjective", &GameManger::OpenLevelObjective)
        .op("CloseLevelObjective", &GameManger::CloseLevelObjective)
        .op("WearHelmet", &GameManger::WearHelmet)
        .op("ClosePreviousLevelElements", &GameManger::ClosePreviousLevelElements)
        .op("CloseAllChecPoints", &GameManger::CloseAllChecPoints)
        .op("SpawnAtRandomPosition", &GameManger::SpawnAtRandomPosition)
        .op("CheckIfTheLvlsLimitReached", &GameManger::CheckIfTheLvlsLimitReached)
        .op("LevelCompleted", &GameManger::LevelCompleted)
        .op("LevelFailed", &GameManger::LevelFailed)
        .op("GiveCoin", &GameManger::GiveCoin)
        .op("Ok_DoubleCoins", &GameManger::Ok_DoubleCoins)
        .op("CoinsDoubleLevelComplete", &GameManger::CoinsDoubleLevelComplete)
        .op("Next", &GameManger::Next)
        .op("ReStartButtonClick", &GameManger::ReStartButtonClick)
        .op("Main_Menu", &GameManger::Main_Menu)
        .op("ReSpawnAtCheckPoint", &GameManger::ReSpawnAtCheckPoint)
        .op("CheckUnlockNewBike", &GameManger::CheckUnlockNewBike)
        .op("ShowUnlockBikeButton", &GameManger::ShowUnlockBikeButton)
        .op("CheckIfClearedObj", &GameManger::CheckIfClearedObj)
        .op("ShowRidingControls", &GameManger::ShowRidingControls)
        .op("HideRedLightWarning", &GameManger::HideRedLightWarning);
    t.op("OpenModeInfo", &GameManger::OpenModeInfo); // defined with the mode zones
    describeRiderControls(t);                        // the rider's buttons, in ride_buttons.cpp
}

} // namespace game
