// The showroom's touch pad: how far the finger (or the mouse) that pressed it moved in the last
// frame, for the orbit camera to turn by.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/controls.h"

namespace game {

class FixedTouchField : public engine::PointerArea {
public:
    /// Movement of the pointer over the last frame, screen pixels with y growing upwards.
    engine::Vec2 TouchDist;
    /// The pointer's screen position at the previous frame (y upwards).
    engine::Vec2 PointerOld;
    /// The finger that pressed the area (its place among the fingers down), -1 the mouse.
    int PointerId = 0;
    bool Pressed = false;

    /// The last activated touch field.
    static inline engine::Ref<FixedTouchField> instance;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onPointerDown(const engine::PointerPress& press) override;
    void onPointerUp(const engine::PointerPress& press) override;

    static void describe(engine::TypeBuilder<FixedTouchField>& t);
};

} // namespace game
