// The bike's engine note: an idling loop pitched up through a small gearbox as the bike picks up
// speed, louder on the throttle, with an optional high-revs loop faded in near the top.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "kits/bike/bike_controller.h"

namespace kits::bike {

/// Put on the bike beside its AudioSource(s). `source` (the first AudioSource on the object when
/// empty) carries the low loop; `highSource`, if given, the high one.
class BikeEngineSound : public engine::Component {
public:
    engine::Ref<BikeController> bike;
    engine::Ref<engine::AudioSource> source;
    engine::Ref<engine::AudioSource> highSource;
    float idlePitch = 0.7f;
    float topPitch = 1.8f;
    float idleVolume = 0.35f;
    float fullVolume = 0.9f;
    /// Gears the speed range is split into; the note drops at each change up.
    int gears = 4;
    /// How quickly the revs follow the speed and throttle, per second.
    float response = 5;

    /// Engine revolutions, 0 (idle) .. 1 (the top of a gear).
    float revs() const { return m_revs; }

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<BikeEngineSound>& t);

private:
    float targetRevs(const BikeController& b) const;

    float m_revs = 0;
    float m_throttle = 0;
};

} // namespace kits::bike
