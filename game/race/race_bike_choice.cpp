// Picks the race's player bike from the save and points the race's player record at it.
#include "game/race/race_bike_choice.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "game/core/save_keys.h"
#include "game/core/saved_state.h"
#include "game/race/scps_manager.h"
#include "kits/bike/bike_controller.h"

namespace game {

void RaceBikeChoice::onCreate() {
    const int count = static_cast<int>(bikes.size());
    // An empty list leaves chosen at 0 and stops here, since the code below indexes bikes without
    // a further check.
    if (count == 0) return;
    int bike = savedIndex(keys::kSelectedBike, count, fallbackBike);
    // Bikes 0, 5, 10 and so on count as owned without a save entry. Bike 7 gives 7 % 5 = 2, so its
    // kCar entry must be 1.
    const bool alwaysOwned = bike % 5 == 0;
    if (!alwaysOwned && prefs().getInt(key(keys::kCar, bike)) != 1) {
        engine::log::warning("RaceBikeChoice: bike " + engine::format::integer(bike) +
                             " is not owned; riding bike " + engine::format::integer(fallbackBike));
        // The fallback is an authored number, so it is checked against the list size before it is
        // used as an index.
        bike = checkedIndex("fallbackBike", fallbackBike, count);
    }
    chosen = bike;
    for (int i = 0; i < count; ++i)
        if (engine::SceneObject* b = bikes[static_cast<std::size_t>(i)].get()) b->setActive(i == bike);
    SCPSManager* r = race.get();
    if (!r) return;
    // Race code that reads the player's CarTransform, such as the ghost recording, then follows
    // the bike shown here.
    if (Car* player = r->player()) player->CarTransform = bikes[static_cast<std::size_t>(bike)];
    // The rivals race on the same machine, so the race is won by the riding, on any bike.
    const engine::SceneObject* ridden = bikes[static_cast<std::size_t>(bike)].get();
    const auto* record = ridden ? ridden->getComponent<kits::bike::BikeController>() : nullptr;
    if (!record) return;
    for (const Car& c : r->Cars) {
        // The player's own entry is skipped because its bike is the source of the copy. Rivals
        // without an object or a BikeController keep what they have.
        engine::SceneObject* o = c.Player ? nullptr : c.CarTransform.get();
        if (auto* rival = o ? o->getComponent<kits::bike::BikeController>() : nullptr)
            rival->copyRecord(*record);
    }
}

void RaceBikeChoice::describe(engine::TypeBuilder<RaceBikeChoice>& t) {
    t.field("bikes", &RaceBikeChoice::bikes)
        .field("race", &RaceBikeChoice::race)
        .field("fallbackBike", &RaceBikeChoice::fallbackBike)
        .field("chosen", &RaceBikeChoice::chosen);
}

} // namespace game
