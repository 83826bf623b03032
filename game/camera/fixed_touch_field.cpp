// The touch pad follows the finger that pressed it by its place in the list of fingers down, and
// the mouse when there are fewer fingers than that (or the mouse pressed it).
#include "game/camera/fixed_touch_field.h"

#include "engine/core/registry.h"
#include "engine/platform/input.h"

namespace game {

namespace {

// Screen positions count y upwards, so a drag up the screen is a positive y.
engine::Vec2 screenPosition(engine::Vec2 window) {
    return {window.x, engine::Input::get().windowSize().y - window.y};
}

} // namespace

void FixedTouchField::onEnable() {
    instance = this;
}

void FixedTouchField::onDisable() {
    // A pad hidden under a finger would otherwise keep its last movement, and the orbit camera
    // reading it would spin on by itself.
    Pressed = false;
    TouchDist = {};
}

void FixedTouchField::onPointerDown(const engine::PointerPress& press) {
    Pressed = true;
    PointerId = press.pointerId;
    PointerOld = screenPosition(press.position);
}

void FixedTouchField::onPointerUp(const engine::PointerPress&) {
    Pressed = false;
}

void FixedTouchField::update() {
    if (!Pressed) {
        TouchDist = {};
        return;
    }
    const engine::Input& in = engine::Input::get();
    const engine::Vec2 now = PointerId >= 0 && PointerId < in.touchCount()
                                 ? screenPosition(in.touch(PointerId).position)
                                 : screenPosition(in.pointerPosition());
    TouchDist = now - PointerOld;
    PointerOld = now;
}

void FixedTouchField::describe(engine::TypeBuilder<FixedTouchField>& t) {
    t.property<bool>("enabled", &FixedTouchField::enabled, &FixedTouchField::setEnabled)
        .field("interactable", &FixedTouchField::interactable)
        .field("TouchDist", &FixedTouchField::TouchDist)
        .field("PointerOld", &FixedTouchField::PointerOld)
        .field("PointerId", &FixedTouchField::PointerId)
        .field("Pressed", &FixedTouchField::Pressed);
}

} // namespace game
