// The free-ride mode zones: a trigger in the city whose floating marker turns to the bike and
// shows how far away it is, and whose offer panel lets the player start the next checkpoint or
// speed-check level. The ride controller's OpenModeInfo, which fills that panel, lives here too.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/graphics.h"

namespace game {

/// One mode zone. `mode` is 3 for a checkpoint zone, 4 for a speed-check zone.
class ModeSelection : public engine::Component {
public:
    /// Closer than this the marker switches to its reached look.
    static constexpr float kReachedDistance = 40.0f;

    engine::Ref<engine::SceneObject> target;
    engine::Ref<engine::Text> levelText;
    int mode = 0;
    bool lookTarget = false;
    engine::Ref<engine::SceneObject> icon;
    engine::Ref<engine::SceneObject> complete_img;
    engine::Ref<engine::SceneObject> particle;
    engine::Ref<engine::Text> dist_Text;

    void onStart() override;
    void onEnable() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<ModeSelection>& t);
};

} // namespace game
