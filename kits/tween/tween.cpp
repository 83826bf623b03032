// The tween player: each object's Tweener advances its tweens once a frame in its every-frame
// call, so a tween runs in step with the components that read what it changes.
#include "kits/tween/tween.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kits::tween {

namespace {

// Starting a tween puts a record on the target object's Tweener, which is added on demand, and
// later frames advance it. The starting calls differ mainly in the closure they give Access::add:
// a begin step that captures the start value and returns the function applying eased progress.
// Tweener::update runs begin once the delay is spent, then calls apply until time runs out, the
// target is gone or the owner dies. Cancelling by id or owner reaches the same records through one
// shared list of players. Ids count up from 1, which leaves 0 to mean none.
Id g_nextId = 1;
// Every live player, for cancelling by id or owner without walking the scene.
std::vector<engine::Ref<Tweener>>& players() {
    static std::vector<engine::Ref<Tweener>> list;
    return list;
}

// Empty references are swept out first, so the dereference below always has a player. `f` must not
// register a new player, since growing the list would invalidate this loop.
template <class F>
void forEachPlayer(F&& f) {
    auto& list = players();
    std::erase_if(list, [](const engine::Ref<Tweener>& r) { return !r; });
    for (const auto& r : list)
        f(*r.get());
}

// Four pieces of one parabola, each shifted so that neighbours meet at 1. The first reaches n / d²
// = 1 at t = 1/2.75; the second dips to 0.75 midway and is back at 0.25 + 0.75 = 1 by t = 2/2.75.
float bounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    auto arc = [](float u, float top) { return n * u * u + top; };
    if (t < 1 / d) return arc(t, 0);
    if (t < 2 / d) return arc(t - 1.5f / d, 0.75f);
    if (t < 2.5f / d) return arc(t - 2.25f / d, 0.9375f);
    return arc(t - 2.625f / d, 0.984375f);
}

engine::Color mix(engine::Color a, engine::Color b, float t) {
    return {engine::lerp(a.r, b.r, t), engine::lerp(a.g, b.g, t), engine::lerp(a.b, b.b, t),
            engine::lerp(a.a, b.a, t)};
}

} // namespace

struct Access {
    static Id add(engine::SceneObject& host, float seconds, Options options,
                  std::function<std::function<bool(float)>()> begin) {
        Tweener* player = host.getComponent<Tweener>();
        if (!player) player = host.addComponent<Tweener>();
        // A copied object brings its own player, which this list has not met yet.
        auto& list = players();
        // Without this check each further tween on an object would list its player again.
        if (std::none_of(list.begin(), list.end(), [player](const auto& r) { return r.get() == player; }))
            list.emplace_back(player);
        Tweener::Tween t;
        t.id = g_nextId++;
        // A negative length becomes 0, which update plays as landing at once.
        t.seconds = std::max(0.0f, seconds);
        t.begin = std::move(begin);
        // An empty ownerRef alone cannot tell "never had an owner" from "owner destroyed", so
        // hadOwner records which it was.
        if (options.owner) {
            t.ownerRef = const_cast<engine::Component*>(options.owner);
            t.hadOwner = true;
        }
        t.options = std::move(options);
        player->m_tweens.push_back(std::move(t));
        return player->m_tweens.back().id;
    }
    // Matching tweens vanish where they stand: neither apply nor onComplete is called.
    static int drop(Tweener& p, const std::function<bool(const Tweener::Tween&)>& which) {
        auto before = p.m_tweens.size();
        std::erase_if(p.m_tweens, which);
        return static_cast<int>(before - p.m_tweens.size());
    }
    static bool has(const Tweener& p, Id id) {
        return std::any_of(p.m_tweens.begin(), p.m_tweens.end(), [id](const auto& t) { return t.id == id; });
    }
};

float ease(Ease curve, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (curve) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        // Both halves give 0.5 at t = 0.5, so the curve has no step there.
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutSine:
        return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
    case Ease::OutBack: {
        constexpr float c = 1.70158f;
        const float u = t - 1;
        // Passes 1 on the way, peaking near 1.1 at about t = 0.58, then comes back to exactly 1.
        return 1 + (c + 1) * u * u * u + c * u * u;
    }
    case Ease::OutBounce:
        return bounceOut(t);
    }
    return t;
}

Id move(engine::SceneObject& target, engine::Vec3 to, float seconds, Options options) {
    engine::Ref<engine::SceneObject> ref(&target);
    return Access::add(target, seconds, std::move(options), [ref, to]() -> std::function<bool(float)> {
        // Read when begin runs, not when move is called, so a delayed tween starts from wherever
        // the object has got to by then.
        const engine::Vec3 from = ref->localPosition();
        return [ref, from, to](float k) {
            if (!ref) return false;
            ref->setLocalPosition(engine::lerp(from, to, k));
            return true;
        };
    });
}

Id scale(engine::SceneObject& target, engine::Vec3 to, float seconds, Options options) {
    engine::Ref<engine::SceneObject> ref(&target);
    return Access::add(target, seconds, std::move(options), [ref, to]() -> std::function<bool(float)> {
        const engine::Vec3 from = ref->localScale();
        return [ref, from, to](float k) {
            if (!ref) return false;
            ref->setLocalScale(engine::lerp(from, to, k));
            return true;
        };
    });
}

// The player sits on the object that holds the graphic, so the graphic can go while the player
// lives on; both closures therefore test the reference.
template <class G>
Id colourOf(G& target, engine::Color to, float seconds, Options options) {
    engine::Ref<G> ref(&target);
    return Access::add(target.object(), seconds, std::move(options),
                       [ref, to]() -> std::function<bool(float)> {
                           // An empty function makes update drop the tween without a completion
                           // call.
                           if (!ref) return {};
                           const engine::Color from = ref->color;
                           return [ref, from, to](float k) {
                               G* g = ref.get();
                               if (g) g->color = mix(from, to, k);
                               return g != nullptr;
                           };
                       });
}

Id colour(engine::Image& target, engine::Color to, float seconds, Options options) {
    return colourOf(target, to, seconds, std::move(options));
}
Id colour(engine::Text& target, engine::Color to, float seconds, Options options) {
    return colourOf(target, to, seconds, std::move(options));
}

Id fill(engine::Image& target, float to, float seconds, Options options) {
    engine::Ref<engine::Image> ref(&target);
    return Access::add(target.object(), seconds, std::move(options),
                       [ref, to]() -> std::function<bool(float)> {
                           if (!ref) return {};
                           const float from = ref->fillAmount;
                           return [ref, from, to](float k) {
                               engine::Image* i = ref.get();
                               if (i) i->fillAmount = engine::lerp(from, to, k);
                               return i != nullptr;
                           };
                       });
}

// With no target to lose, the step always reports true; only time, a cancel, or the loss of owner
// or host ends it. With OutBack, `step` also receives values above 1.
Id custom(engine::SceneObject& host, float seconds, std::function<void(float)> step, Options options) {
    return Access::add(host, seconds, std::move(options),
                       [step = std::move(step)]() -> std::function<bool(float)> {
                           return [step](float k) {
                               step(k);
                               return true;
                           };
                       });
}

bool cancel(Id id) {
    bool found = false;
    forEachPlayer(
        [&](Tweener& p) { found |= Access::drop(p, [id](const auto& t) { return t.id == id; }) > 0; });
    return found;
}

// One owner may have tweens on several objects, so the count is summed over all players.
int cancel(const engine::Component& owner) {
    int n = 0;
    forEachPlayer([&](Tweener& p) {
        n += Access::drop(p, [&owner](const auto& t) { return t.options.owner == &owner; });
    });
    return n;
}

int cancelOn(engine::SceneObject& target) {
    Tweener* p = target.getComponent<Tweener>();
    return p ? Access::drop(*p, [](const auto&) { return true; }) : 0;
}

// A tween still waiting out its delay counts as running, because it is already in its player's
// list.
bool running(Id id) {
    bool found = false;
    forEachPlayer([&](Tweener& p) { found |= Access::has(p, id); });
    return found;
}

void Tweener::update() {
    const engine::Time& clock = engine::time();
    // Completion calls may start or cancel tweens here: they run once the list is settled.
    std::vector<std::function<void()>> done;
    for (std::size_t i = 0; i < m_tweens.size();) {
        Tween& t = m_tweens[i];
        // A tween whose owner has gone is removed without a last apply or a completion call.
        bool finished = t.hadOwner && !t.ownerRef;
        if (!finished) {
            float dt = t.options.realTime ? clock.unscaledDeltaTime : clock.deltaTime;
            if (t.options.delay > 0) {
                t.options.delay -= dt;
                // Time left over from the delay goes into the tween: a delay of 0.05 and a frame
                // of 0.08 leave 0.03 to play.
                dt = t.options.delay < 0 ? -t.options.delay : 0;
            }
            if (t.options.delay <= 0) {
                if (!t.apply) {
                    t.apply = t.begin();
                    if (!t.apply) finished = true;
                }
            }
            // With time stopped nothing is applied, so even a zero-length tween waits for a frame
            // that moves the clock.
            if (t.apply && dt > 0) {
                t.elapsed += dt;
                // A zero-length tween lands at once; a long frame may finish several legs.
                while (!finished && t.elapsed >= t.seconds) {
                    // Legs count from 0, so repeats = 2 plays legs 0, 1 and 2; a negative value
                    // never reaches a last leg.
                    const bool last = t.options.loop == Loop::Once ||
                                      (t.options.repeats >= 0 && t.leg >= t.options.repeats);
                    if (last) {
                        // A ping-pong that ends on an odd leg finishes at its start value, as with
                        // repeats = 1.
                        const bool backwards = t.options.loop == Loop::PingPong && t.leg % 2 == 1;
                        finished = true;
                        // The exact end value is applied first; if the target turns out to be
                        // gone, onComplete is skipped.
                        if (t.apply(ease(t.options.ease, backwards ? 0.0f : 1.0f)) && t.options.onComplete)
                            done.push_back(std::move(t.options.onComplete));
                        break;
                    }
                    // The surplus carries into the next leg: 1.2 s elapsed on a 0.5 s loop becomes
                    // 0.7, then 0.2, in leg 2 at k = 0.4.
                    t.elapsed = t.seconds > 0 ? t.elapsed - t.seconds : 0;
                    ++t.leg;
                    // At zero length elapsed never drops below seconds, so without this break a
                    // repeating tween would spin here; it plays one leg a frame instead.
                    if (t.seconds <= 0) break;
                }
                if (!finished) {
                    float k = t.seconds > 0 ? t.elapsed / t.seconds : 1;
                    // Flipped before easing, so the way back retraces the same curve in reverse.
                    if (t.options.loop == Loop::PingPong && t.leg % 2 == 1) k = 1 - k;
                    finished = !t.apply(ease(t.options.ease, k));
                }
            }
        }
        if (finished)
            m_tweens.erase(m_tweens.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // Finished tweens have left the list by now, so running() is already false for them inside
    // their own completion call.
    for (auto& f : done)
        f();
}

void Tweener::onDestroy() {
    m_tweens.clear();
}

void registerTweenTypes() {
    engine::registerComponent<Tweener>("Tweener");
}

} // namespace kits::tween
