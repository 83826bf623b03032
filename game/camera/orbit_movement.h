// The showroom's orbit camera: turned round its target by drags on the touch pad, coasting to a
// stop when the finger lets go. In the riding scene it orbits the selected bike.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

namespace game {

class OrbitMovement : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
    float distance = 5;
    float xSpeed = 120;
    float ySpeed = 120;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    float smoothTime = 2;
    float rotationYAxis = 0;
    float rotationXAxis = 0;
    /// Degrees a frame.
    float velocityX = 0;
    float velocityY = 0;
    float xpos = 0;
    float ypos = 0;
    bool isGameScene = false;

    /// The last activated orbit camera.
    static inline engine::Ref<OrbitMovement> instance;

    float GetX() const { return velocityX; }
    /// Brings `angle` within one turn of 0, then into [min, max].
    static float ClampAngle(float angle, float min, float max);

    void onEnable() override;
    void onStart() override;
    void lateUpdate() override;

    static void describe(engine::TypeBuilder<OrbitMovement>& t);
};

} // namespace game
