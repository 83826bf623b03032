// The bike's own rule-zone reactions: every rideable bike carries one. It reacts by tag to the
// zones it rides into (finish, checkpoints, no-gravity, ground, objective zones).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

namespace game {

class PlayerController : public engine::Component {
public:
    /// Checkpoints passed in the current level; 0 at every level start.
    int count = 0;
    engine::Ref<engine::SceneObject> leftBlinker;
    engine::Ref<engine::SceneObject> rightBlinker;
    bool HaveRearIntegators = false;
    bool haveFrontIntegators = false;
    engine::Ref<engine::SceneObject> FrontleftBlinker;
    engine::Ref<engine::SceneObject> FrontRightBlinker;
    engine::Ref<engine::SceneObject> needle;

    /// Called by name one second after a finish.
    void GameManagerLevelCompletedFunc();
    /// Called by name a moment after the bike fell off a level's course: the level is failed.
    void FellOffTheCourse();

    void onStart() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<PlayerController>& t);
};

} // namespace game
