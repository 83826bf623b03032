// Shared steps of the customization screens, and the only place that reaches into the menu's bike
// screen, so the screens themselves know nothing of how the menu is put together.
#include "game/customization/screen_helpers.h"

#include "engine/core/log.h"
#include "game/menu/car_selection.h"

#include <string>

namespace game::customization {

void hideAll(const Objects& objects) {
    for (const auto& o : objects)
        show(o, false);
}

void showOnly(const Objects& objects, int position, std::string_view what) {
    hideAll(objects);
    if (position < 0 || position >= static_cast<int>(objects.size())) {
        engine::log::warning(std::string(what) + " has no entry " + std::to_string(position));
        return;
    }
    show(objects[static_cast<std::size_t>(position)], true);
}

void play(AudioClp clip) {
    if (SoundManager* s = SoundManager::instance.get()) s->PlayAudioClip(clip);
}

namespace {
// Only for a paint screen shown without the bike screen (it lives inside that screen in the menu).
int g_paintedBike = 0;
} // namespace

int paintedBike() {
    if (CarSelectionScript* bikes = CarSelectionScript::instance.get()) return bikes->currentBike;
    return g_paintedBike;
}

void setPaintedBike(int bike) {
    g_paintedBike = bike;
    if (CarSelectionScript* bikes = CarSelectionScript::instance.get()) bikes->currentBike = bike;
}

} // namespace game::customization
