// Small steps both customization screens share: showing and hiding authored objects that may be
// missing, the purchase sounds, and the bike the paint screen works on (the bike screen's own).
#pragma once

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/core/scene_objects.h"
#include "game/core/sound_manager.h"

#include <string_view>
#include <vector>

namespace game::customization {

using Objects = std::vector<engine::Ref<engine::SceneObject>>;

void hideAll(const Objects& objects);
/// Hides every entry, then shows the one at `position`; a position the list lacks shows none,
/// with a warning naming `what`.
void showOnly(const Objects& objects, int position, std::string_view what);
void play(AudioClp clip);

/// The bike the paint screen works on: the bike selection screen's own current bike.
int paintedBike();
void setPaintedBike(int bike);

} // namespace game::customization
