// Small tweens for interface effects: move, scale, colour and fill a target over a time, with an
// ease curve, looping or ping-pong, on game or real time. Tweens live on the object they animate
// (a hidden object's tweens wait, a destroyed one's end) and can be cancelled by their owner.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class SceneObject;
class Image;
class Text;
} // namespace engine

namespace kits::tween {

/// Curves from 0 to 1 over t in 0..1. OutBack overshoots a little before it settles.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InOutSine,
    OutBack,
    OutBounce
};

/// The curve's value at `t` (clamped to 0..1).
float ease(Ease curve, float t);

enum class Loop {
    Once,     ///< plays once and ends
    Restart,  ///< jumps back to the start and plays again
    PingPong, ///< plays forwards, then backwards, and so on
};

struct Options {
    Ease ease = Ease::Linear;
    Loop loop = Loop::Once;
    /// Plays after the first one for Restart and PingPong (a ping-pong leg is one); -1 forever.
    int repeats = -1;
    /// Real time runs on through the pause (time scale 0); game time stops with it.
    bool realTime = false;
    /// Seconds before it starts; the start value is read when it starts, not when it is made.
    float delay = 0;
    /// Whoever started it: cancel(owner) ends all of its tweens, and they end with it.
    const engine::Component* owner = nullptr;
    /// Runs once, after the last play ends (not when cancelled).
    std::function<void()> onComplete;
};

/// Names one tween; 0 is none.
using Id = std::uint64_t;

/// The object's local position, from where it is to `to`.
Id move(engine::SceneObject& target, engine::Vec3 to, float seconds, Options options = {});
/// The object's local scale.
Id scale(engine::SceneObject& target, engine::Vec3 to, float seconds, Options options = {});
/// A picture's or a text's colour (alpha included: fades).
Id colour(engine::Image& target, engine::Color to, float seconds, Options options = {});
Id colour(engine::Text& target, engine::Color to, float seconds, Options options = {});
/// A picture's fill fraction.
Id fill(engine::Image& target, float to, float seconds, Options options = {});
/// Anything else: `step` gets the eased progress 0..1 each frame, on `host`'s clock and life.
Id custom(engine::SceneObject& host, float seconds, std::function<void(float)> step, Options options = {});

/// Ends the tween where it stands (no completion call); false if it had already ended.
bool cancel(Id id);
/// Ends every tween started with this owner; returns how many.
int cancel(const engine::Component& owner);
/// Ends every tween on this object.
int cancelOn(engine::SceneObject& target);
bool running(Id id);

/// The component that plays an object's tweens; added by the calls above, never authored.
class Tweener : public engine::Component {
public:
    void update() override;
    void onDestroy() override;

    static void describe(engine::TypeBuilder<Tweener>&) {}

private:
    friend struct Access;
    struct Tween {
        Id id = 0;
        float seconds = 0;
        Options options;
        /// Reads the start value and returns what applies progress (false once the target is
        /// gone); empty when the target is gone already.
        std::function<std::function<bool(float)>()> begin;
        std::function<bool(float)> apply;
        engine::Ref<engine::Component> ownerRef;
        bool hadOwner = false;
        float elapsed = 0;
        int leg = 0;
    };
    std::vector<Tween> m_tweens;
};

/// Registers Tweener (scene copies of an object carry one).
void registerTweenTypes();

} // namespace kits::tween
