// Registration of the main-menu scene's components: the menu controller and the selection
// screens. Each type lists its fields and operations next to its class.
#include "game/menu/register_menu_types.h"

#include "engine/core/registry.h"
#include "game/menu/car_info.h"
#include "game/menu/car_selection.h"
#include "game/menu/character_selection.h"
#include "game/menu/control_settings.h"
#include "game/menu/earn_coins_offer.h"
#include "game/menu/env_manager.h"
#include "game/menu/level_progress_marks.h"
#include "game/menu/level_selection.h"
#include "game/menu/main_manue.h"
#include "game/menu/race_choice_row.h"
#include "game/menu/race_circuit_choice.h"
#include "game/menu/race_difficulty_choice.h"

namespace game {

// The strings are the names that scenes and button bindings use, so renaming a class must leave
// its string as it is, or authored content no longer finds the type.
void registerMenuTypes() {
    engine::registerComponent<MainManue>("MainManue");
    engine::registerComponent<ControlSettings>("ControlSettings");
    engine::registerComponent<LevelSelection>("LevelSelection");
    engine::registerComponent<StuntLevelSelection>("StuntLevelSelection");
    engine::registerComponent<LevelProgressMarks>("LevelProgressMarks");
    engine::registerComponent<CarInfoScript>("CarInfoScript");
    // Registered as a record, unlike its neighbours, which are components.
    engine::registerRecord<BikesAndPanel>("BikesAndPanel");
    engine::registerComponent<CarSelectionScript>("CarSelectionScript");
    engine::registerComponent<BikeSelection>("BikeSelection");
    engine::registerComponent<CharacterSelection>("CharacterSelection");
    engine::registerComponent<EnvManager>("EnvManager");
    engine::registerComponent<CarInfo>("CarInfo");
    // This class is abstract, since saved() and save() are pure virtual, so no object is made of
    // it directly. Its entry carries the row and marks fields.
    engine::registerComponent<RaceChoiceRow>("RaceChoiceRow");
    // The second template argument names the base class. The describe() of each derived row lists
    // only its own members, leaving row and marks to the base's entry.
    engine::registerComponent<RaceCircuitChoice, RaceChoiceRow>("RaceCircuitChoice");
    engine::registerComponent<RaceDifficultyChoice, RaceChoiceRow>("RaceDifficultyChoice");
    engine::registerComponent<EarnCoinsOffer>("EarnCoinsOffer");
}

} // namespace game
