/*
 * Two null-tolerant or pose-copying steps on scene objects; neither keeps any state between calls
 * or takes ownership.
 */
#include "game/core/scene_objects.h"

namespace game {

void show(const engine::Ref<engine::SceneObject>& object, bool on) {
    if (engine::SceneObject* o = object.get()) o->setActive(on);
}

void copyPose(engine::SceneObject& to, const engine::SceneObject& from) {
    to.setPosition(from.position());
    to.setRotation(from.rotation());
}

} // namespace game
