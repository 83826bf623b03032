// The turn-around view reads the input's axes: "Mouse X" while the pointer is held, and
// "Mouse ScrollWheel" for the zoom.
#include "game/camera/rotate_around.h"

#include "engine/core/registry.h"
#include "engine/platform/input.h"
#include "engine/render/components.h"

#include <algorithm>

namespace game {

// Turns the object round the target by the pointer's horizontal motion times `speed`, then zooms
// the main camera from the wheel. Position and rotation receive the same turn, so the target keeps
// its place in the object's view. The zoom stands outside the pointer test, so it needs neither a
// held pointer nor a target.
void RotateAround::update() {
    const engine::Input& in = engine::Input::get();
    if (engine::SceneObject* centre = target.get(); centre && in.pointerHeld()) {
        const float degrees = in.axis("Mouse X") * speed;
        if (degrees != 0) {
            const engine::Quat turn = engine::Quat::angleAxis(degrees, engine::Vec3::up());
            const engine::Vec3 pivot = centre->position();
            // Turns the offset from the pivot, not the position itself: height and distance stay
            // as they were.
            object().setPosition(pivot + turn * (object().position() - pivot));
            object().setRotation(engine::normalize(turn * object().rotation()));
        }
    }
    // A positive wheel value narrows the view: 0.1 at sensitivity 17 takes 60 to 58.3.
    if (engine::Camera* camera = engine::Camera::main())
        camera->fieldOfView =
            std::clamp(camera->fieldOfView - in.axis("Mouse ScrollWheel") * sensitivity, minFov, maxFov);
}

void RotateAround::describe(engine::TypeBuilder<RotateAround>& t) {
    t.field("target", &RotateAround::target)
        .field("speed", &RotateAround::speed)
        .field("minFov", &RotateAround::minFov)
        .field("maxFov", &RotateAround::maxFov)
        .field("sensitivity", &RotateAround::sensitivity);
}

} // namespace game
