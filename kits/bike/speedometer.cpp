// The speedometer follows the bike every frame after it moved; the readout is rewritten only when
// the whole number changes, so the text is not laid out again on every frame.
#include "kits/bike/speedometer.h"

#include "engine/core/format.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace kits::bike {

void Speedometer::update() {
    BikeController* b = bike.get();
    if (!b)
        if (engine::SceneObject* o = world().findWithTag(bikeTag)) b = o->getComponent<BikeController>();
    const float speed = b ? std::max(0.0f, b->speed) : 0.0f;
    if (needle) {
        const float t = fullScale > 0 ? std::clamp(speed / fullScale, 0.0f, 1.0f) : 0.0f;
        needle->setLocalEulerAngles({0, 0, zeroAngle + (fullAngle - zeroAngle) * t});
    }
    const float whole = std::round(speed);
    if (readout && whole != m_shown) readout->text = engine::format::number(whole, "0");
    m_shown = whole;
}

void Speedometer::describe(engine::TypeBuilder<Speedometer>& t) {
    t.field("bike", &Speedometer::bike)
        .field("bikeTag", &Speedometer::bikeTag)
        .field("needle", &Speedometer::needle)
        .field("readout", &Speedometer::readout)
        .field("fullScale", &Speedometer::fullScale)
        .field("zeroAngle", &Speedometer::zeroAngle)
        .field("fullAngle", &Speedometer::fullAngle);
}

} // namespace kits::bike
