// The riding follow camera: smooth chase behind and above the bike, in a near view and a far,
// high one that a button in the riding screen switches between.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "kits/bike/bike_crash.h"

namespace game {

class Cam : public engine::Component {
public:
    /// What the camera follows. Left empty on a camera that also carries the bike kit's camera, it
    /// follows the bike that one would (whichever bike is out).
    engine::Ref<engine::SceneObject> target;
    float distance = 0;
    float height = 0;
    float heightDamping = 60;
    float rotationDamping = 60;
    /// Start in the far, high setting.
    bool topCam = false;
    /// The point looked at: this high above the target and this far ahead of it along the
    /// camera's heading, so the rider sits low in the picture with the road ahead above.
    float lookHeight = 1.0f;
    float lookAhead = 5.0f;

    /// The near view: high and far enough back to see over the rider down the road.
    static constexpr float kNearDistance = 5.4f;
    static constexpr float kNearHeight = 2.3f;

    /// Toggles between the far view and the near view; the first press gives the far one.
    void ChangeCamera();

    /// Also stands the kit's camera down, so two behaviours never move one camera.
    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void describe(engine::TypeBuilder<Cam>& t);

private:
    engine::SceneObject* followed() const;

    int x = 0;
    kits::bike::CrashShake m_shake;
};

} // namespace game
