// The riding scene's calls to the minimap and the sound manager. The minimap goes through the
// registry so any component offering `hide` and `show` serves; the sound manager is the game's own.
#include "game/ride/ride_calls.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

#include <string>

namespace game::ride {

namespace {

void callOnMinimap(engine::SceneObject* minimap, const char* op) {
    if (!minimap) return;
    for (const auto& c : minimap->components())
        if (c->type() && c->type()->op(op)) c->callOperation(op);
}

} // namespace

void hideMinimap(engine::SceneObject* minimap) {
    callOnMinimap(minimap, "hide");
}

void showMinimap(engine::SceneObject* minimap) {
    callOnMinimap(minimap, "show");
}

void playAudioClip(AudioClp clip) {
    if (SoundManager* manager = SoundManager::instance.get()) {
        manager->PlayAudioClip(clip);
        return;
    }
    engine::log::warning("no sound manager to play clip " + std::to_string(static_cast<int>(clip)));
}

void buttonClick() {
    if (SoundManager* manager = SoundManager::instance.get()) {
        manager->ButtonClick();
        return;
    }
    engine::log::warning("no sound manager for the button click");
}

} // namespace game::ride
