// The main menu's word that progress cannot be saved: shown while the save store plays from a save it
// cannot write (a read-only folder or disk, a save another copy of the game writes) or its writes fail,
// so the player knows before spending an afternoon on it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

namespace game {

class SaveNotice : public engine::Component {
public:
    /// Shown when the store is read-only or saving fails, hidden otherwise.
    engine::Ref<engine::SceneObject> notice;

    void onCreate() override;
    void update() override;

    static void describe(engine::TypeBuilder<SaveNotice>& t);
};

} // namespace game
