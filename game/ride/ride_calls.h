// Calls from the riding scene into components that live outside it: the minimap, reached by its
// `hide` and `show` operations through the registry, and the sound manager, through its `instance`.
// A scene without them is an authoring fault that costs a warning line, never a crash.
#pragma once

#include "engine/core/object.h"
#include "game/core/sound_manager.h"

namespace game::ride {

/// Runs `hide` on the minimap's components; an empty reference does nothing.
void hideMinimap(engine::SceneObject* minimap);
/// Runs `show` on the minimap's components: a ride that starts without the objective panel's
/// helmet button (free ride) still gets its map.
void showMinimap(engine::SceneObject* minimap);
/// Plays an effect through `SoundManager::instance`.
void playAudioClip(AudioClp clip);
/// The button click through `SoundManager::instance`.
void buttonClick();

} // namespace game::ride
