// Small steps the level, bike and rider screens share: showing optional objects, reaching list
// entries that authored content may leave out, and the interface sounds.
#pragma once

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/core/scene_objects.h"
#include "game/core/sound_manager.h"

#include <cstddef>
#include <vector>

namespace game::selection {

/// Element `index` of an authored list, or null when the list has no such entry (or it is empty).
template <class T>
T* at(const std::vector<engine::Ref<T>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

/// Child `index` of an object, or null when it has fewer children.
inline engine::SceneObject* childOf(const engine::SceneObject* object, std::size_t index) {
    return object && index < object->childCount() ? object->child(index) : nullptr;
}

inline void showChild(const engine::SceneObject* object, std::size_t index, bool on) {
    if (engine::SceneObject* c = childOf(object, index)) c->setActive(on);
}

inline void play(AudioClp clip) {
    if (SoundManager* s = SoundManager::instance.get()) s->PlayAudioClip(clip);
}

} // namespace game::selection
