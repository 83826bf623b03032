// Registration of the camera components; each lists its fields and operations next to its class.
#include "game/camera/register_camera_types.h"

#include "engine/core/registry.h"
#include "game/camera/cam.h"
#include "game/camera/fixed_touch_field.h"
#include "game/camera/orbit_movement.h"
#include "game/camera/rotate_around.h"

namespace game {

void registerCameraTypes() {
    engine::registerComponent<Cam>("Cam");
    engine::registerComponent<OrbitMovement>("OrbitMovement");
    engine::registerComponent<RotateAround>("RotateAround");
    engine::registerComponent<FixedTouchField>("FixedTouchField");
}

} // namespace game
