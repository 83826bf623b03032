// Registration of the shared records so scenes can author mode lists and level roots.
#include "game/core/game_constants.h"

#include "engine/core/registry.h"
#include "game/core/char_textures.h"
#include "game/core/sound_manager.h"

namespace game {

// Binds quoted names to members for the selection state, the mode record and the level data, and
// registers the core types under their own names. GameConstants goes through `staticField` because
// its values belong to the class and not to an instance; the other two bind members of each
// instance.
void GameConstants::describe(engine::TypeBuilder<GameConstants>& t) {
    t.staticField("rewardType", &rewardType)
        .staticField("currentRuleLevel", &currentRuleLevel)
        .staticField("currentStuntLevel", &currentStuntLevel)
        .staticField("currentBike", &currentBike)
        .staticField("currentPreviewVehicle", &currentPreviewVehicle)
        .staticField("currentPreviewCharacter", &currentPreviewCharacter)
        .staticField("currentCharacter", &currentCharacter)
        .staticField("freemode", &freemode)
        .staticField("currentSelectedMode", &currentSelectedMode)
        .staticField("quickRideLevel", &quickRideLevel);
}

// `levels` holds references to scene objects, so a mode's list points at level roots and does not
// contain their data; that sits in the LevelElements on each root.
void ModeInfo::describe(engine::TypeBuilder<ModeInfo>& t) {
    t.field("modeName", &ModeInfo::modeName)
        .field("modeIndex", &ModeInfo::modeIndex)
        .field("levels", &ModeInfo::levels);
}

// Scene data is tied to the quoted names, so a member can be renamed here only if its string
// stays.
void LevelElements::describe(engine::TypeBuilder<LevelElements>& t) {
    t.field("startPoint", &LevelElements::startPoint)
        .field("endPoint", &LevelElements::endPoint)
        .field("levelObjective", &LevelElements::levelObjective)
        .field("checkPoints", &LevelElements::checkPoints)
        .field("respawningPoints", &LevelElements::respawningPoints)
        .field("RespawnPoint", &LevelElements::RespawnPoint)
        .field("lvl_icon", &LevelElements::lvl_icon)
        .field("timer", &LevelElements::timer)
        .field("maxSpeed", &LevelElements::maxSpeed)
        .field("parTime", &LevelElements::parTime);
}

void registerCoreTypes() {
    engine::registerComponent<GameConstants>("GameConstants");
    // ModeInfo does not derive from Component, so it is registered as a record, a plain value held
    // inside other data.
    engine::registerRecord<ModeInfo>("ModeInfo");
    engine::registerComponent<LevelElements>("LevelElements");
    engine::registerComponent<SoundManager>("SoundManager");
    engine::registerComponent<CharTextures>("CharTextures");
}

} // namespace game
