// The turn-around view: while the pointer is held and moving, turns its object round a target
// about the vertical, and the scroll wheel zooms the main camera.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

namespace game {

class RotateAround : public engine::Component {
public:
    /// The centre of the turn; none, no turning (the zoom still works).
    engine::Ref<engine::SceneObject> target;
    /// Degrees per unit of horizontal pointer motion.
    float speed = 10;
    float minFov = 35;
    float maxFov = 100;
    /// Degrees of field of view per notch of the wheel.
    float sensitivity = 17;

    void update() override;

    static void describe(engine::TypeBuilder<RotateAround>& t);
};

} // namespace game
