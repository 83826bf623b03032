// Small steps on authored scene objects that every screen of the game shares: showing an object a
// scene may leave out, and putting one object where another stands.
#pragma once

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace game {

/// Shows or hides the object when the reference is set; an empty one does nothing, since screens
/// are authored piece by piece.
void show(const engine::Ref<engine::SceneObject>& object, bool on);
/// Moves and turns `to` to stand where `from` stands, in world space.
void copyPose(engine::SceneObject& to, const engine::SceneObject& from);

} // namespace game
