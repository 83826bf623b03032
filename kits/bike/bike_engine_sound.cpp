// Engine sound from speed and throttle. The speed picks a gear and where in it the engine is; the
// throttle adds revs when the bike stands still (a blip on the spot) and volume when it pulls.
#include "kits/bike/bike_engine_sound.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace kits::bike {

namespace {

// At the bottom of every gear above first the engine is already turning this much.
constexpr float kGearFloor = 0.35f;
// Revving on the spot reaches this much with the throttle wide open.
constexpr float kFreeRevs = 0.5f;

} // namespace

void BikeEngineSound::onStart() {
    if (!bike) bike = getComponent<BikeController>();
    if (!bike) bike = object().getComponentInParent<BikeController>();
    if (!source) source = getComponent<engine::AudioSource>();
    for (engine::AudioSource* s : {source.get(), highSource.get()}) {
        if (!s) continue;
        s->loop = true;
        if (!s->isPlaying()) s->play();
    }
    update();
}

float BikeEngineSound::targetRevs(const BikeController& b) const {
    const float top = std::max(b.topSpeed, 1.0f);
    const float share = std::clamp(b.speed / top, 0.0f, 1.0f);
    const int count = std::max(gears, 1);
    const float scaled = share * static_cast<float>(count);
    const int gear = std::min(static_cast<int>(scaled), count - 1);
    const float within = std::clamp(scaled - static_cast<float>(gear), 0.0f, 1.0f);
    const float floor = gear == 0 ? 0.0f : kGearFloor;
    float revs = floor + (1 - floor) * within;
    return std::max(revs, m_throttle * kFreeRevs);
}

void BikeEngineSound::update() {
    BikeController* b = bike.get();
    if (!b) return;
    const float dt = engine::time().deltaTime;
    const float follow = 1 - std::exp(-response * dt);
    const float throttle = b->activeControl ? std::clamp(b->acceleration, 0.0f, 1.0f) : 0.0f;
    m_throttle += (throttle - m_throttle) * follow;
    m_revs += (targetRevs(*b) - m_revs) * follow;

    const float pitch = engine::lerp(idlePitch, topPitch, m_revs);
    const float load = std::max(m_throttle, m_revs * 0.6f);
    const float volume = engine::lerp(idleVolume, fullVolume, std::clamp(load, 0.0f, 1.0f));
    engine::AudioSource* low = source.get();
    engine::AudioSource* high = highSource.get();
    // The high loop takes over in the upper half of the revs; the low one never quite goes.
    const float blend = high ? std::clamp((m_revs - 0.5f) * 2, 0.0f, 1.0f) : 0.0f;
    if (low) {
        low->pitch = pitch;
        low->volume = volume * (1 - 0.7f * blend);
    }
    if (high) {
        high->pitch = pitch * 0.5f + 0.5f;
        high->volume = volume * blend;
    }
}

void BikeEngineSound::describe(engine::TypeBuilder<BikeEngineSound>& t) {
    t.field("bike", &BikeEngineSound::bike)
        .field("source", &BikeEngineSound::source)
        .field("highSource", &BikeEngineSound::highSource)
        .field("idlePitch", &BikeEngineSound::idlePitch)
        .field("topPitch", &BikeEngineSound::topPitch)
        .field("idleVolume", &BikeEngineSound::idleVolume)
        .field("fullVolume", &BikeEngineSound::fullVolume)
        .field("gears", &BikeEngineSound::gears)
        .field("response", &BikeEngineSound::response);
}

} // namespace kits::bike
