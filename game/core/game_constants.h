// The process-wide selection state the menu hands to the riding scene, the game's enumerations,
// and the per-mode and per-level records the riding scene is built from.
#pragma once

#include "engine/core/object.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/graphics.h"

#include <string>
#include <vector>

namespace game {

enum class RewardType { time = 0, coins = 1, doubleCoins = 2 };
enum class BikeType { Stunt = 0, Rules = 1 };
enum class PedType { Man = 0, Women = 1 };

/// Mode numbers shared by the saved "SelectedMode", the ride controller and the mode zones.
namespace Mode {
inline constexpr int Rules = 0;
inline constexpr int Stunt = 1;
inline constexpr int Third = 2; // the menu's third choice
inline constexpr int CheckPoint = 3;
inline constexpr int SpeedCheck = 4;
} // namespace Mode

/// Progress value of "CheckPointLvl" and "SpeedCheck" meaning the mode is finished.
inline constexpr int kModeFinished = 6;

/// Only its static values are used; they live for the whole process and are never saved.
class GameConstants : public engine::Component {
public:
    static inline RewardType rewardType = RewardType::time;
    static inline int currentRuleLevel = 1;
    static inline int currentStuntLevel = 1;
    static inline int currentBike = 0;
    static inline int currentPreviewVehicle = 0;
    static inline int currentPreviewCharacter = 0;
    static inline int currentCharacter = 0;
    static inline int freemode = 0;
    static inline int currentSelectedMode = 0;
    /// The quick ride's level: its NEXT moves on, a restart keeps it, after the last it starts over.
    static inline int quickRideLevel = 0;

    static void describe(engine::TypeBuilder<GameConstants>& t);
};

/// One per mode, in the ride controller's list indexed by mode number.
struct ModeInfo {
    std::string modeName;
    std::string modeIndex;
    std::vector<engine::Ref<engine::SceneObject>> levels;

    static void describe(engine::TypeBuilder<ModeInfo>& t);
};

/// On each level root: the level's authored data.
class LevelElements : public engine::Component {
public:
    engine::Ref<engine::SceneObject> startPoint;
    engine::Ref<engine::SceneObject> endPoint;
    std::string levelObjective;
    std::vector<engine::Ref<engine::SceneObject>> checkPoints;
    std::vector<engine::Ref<engine::SceneObject>> respawningPoints;
    engine::Ref<engine::SceneObject> RespawnPoint;
    std::shared_ptr<engine::Sprite> lvl_icon;
    float timer = 0;
    float maxSpeed = 0;
    /// Seconds from the ride's start to the finish that earn the second star.
    float parTime = 0;

    static void describe(engine::TypeBuilder<LevelElements>& t);
};

void registerCoreTypes();

} // namespace game
