// The stat card, redrawn before the first frame and every frame, so a value changed at run time
// shows in the same frame.
#include "game/menu/car_info.h"

#include "engine/core/registry.h"

namespace game {

void CarInfo::show() {
    if (engine::Image* i = multiple.get()) i->fillAmount = speed;
    if (engine::Image* i = multiple1.get()) i->fillAmount = control;
    if (engine::Image* i = multiple2.get()) i->fillAmount = brake;
    if (engine::Image* i = multiple3.get()) i->fillAmount = fuel;
}

void CarInfo::describe(engine::TypeBuilder<CarInfo>& t) {
    t.field("speed", &CarInfo::speed)
        .field("control", &CarInfo::control)
        .field("brake", &CarInfo::brake)
        .field("fuel", &CarInfo::fuel)
        .field("multiple", &CarInfo::multiple)
        .field("multiple1", &CarInfo::multiple1)
        .field("multiple2", &CarInfo::multiple2)
        .field("multiple3", &CarInfo::multiple3);
}

} // namespace game
