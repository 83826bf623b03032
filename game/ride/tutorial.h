// The riding tutorial of the first stunt ride: four buttons of its own, laid over the brake, the
// throttle and the steering, taught one after the other; each carries its hint as first child.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

namespace game {

/// Teaches brake, race, right and left in turn. Each handler hides its button's hint, makes the
/// button non-interactable (so it fires once) and shows the next button; the last one shows
/// `mskPanel`, hands every riding control back to the ride controller and ends the tutorial.
class Tutorial : public engine::Component {
public:
    engine::Ref<engine::SceneObject> race;
    engine::Ref<engine::SceneObject> brake;
    engine::Ref<engine::SceneObject> right;
    engine::Ref<engine::SceneObject> left;
    engine::Ref<engine::SceneObject> mskPanel;
    /// The last step has been taught; a later ride start of the same scene skips the tutorial.
    bool finished = false;

    void BrakeBtnPressed();
    void RaceBtnPressed();
    void RightBtnPressed();
    void LeftPressed();

    static void describe(engine::TypeBuilder<Tutorial>& t);

private:
    void teach(const engine::Ref<engine::SceneObject>& button, const engine::Ref<engine::SceneObject>& next);
};

} // namespace game
