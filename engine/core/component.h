// Component: the unit of behaviour attached to a scene object. The world calls its lifecycle
// virtuals at the moments of the frame order; see world.h for that order.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/sequence.h"
#include "engine/core/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class SceneObject;
class World;
class Collider;
struct TypeInfo;

/// What the physics world reports with a collision.
struct Collision {
    SceneObject* other = nullptr;
    Collider* collider = nullptr;
    float relativeSpeed = 0;
};

class Component : public Tracked {
public:
    enum Wants : std::uint8_t { kWantsUpdate = 1, kWantsFixedUpdate = 2, kWantsLateUpdate = 4 };

    Component() = default;
    ~Component() override = default;

    SceneObject& object() const { return *m_object; }
    World& world() const;
    const TypeInfo* type() const { return m_type; }
    std::string_view typeName() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool destroyRequested() const { return m_destroyRequested; }

    template <class T>
    T* getComponent() const;

    /// Starts a sequence owned by this component: its body runs now up to the first wait.
    SequenceId startSequence(Sequence sequence);
    /// Starts the registered sequence operation `name`.
    SequenceId startSequence(std::string_view name, const Arg& arg = {});
    void stopSequence(SequenceId id);
    void stopSequence(std::string_view name);
    void stopAllSequences();

    /// Calls the registered operation `name` after `delay` seconds of game time.
    void invoke(std::string_view name, float delay);
    /// Calls `name` after `delay`, then every `rate` seconds of game time.
    void invokeRepeating(std::string_view name, float delay, float rate);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;

    /// Runs a registered operation by name; false (with an error line) when there is none.
    bool callOperation(std::string_view name, const Arg& arg = {});

    // ---- lifecycle: override what the component needs, as public members ----
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onDestroy() {}
    /// The player left the game (the page hidden or the phone turned upright, the window
    /// minimised): `paused` true, and false when it is back in front of them.
    virtual void onApplicationPause(bool paused) { (void)paused; }

private:
    friend class World;
    friend class SceneObject;

    SceneObject* m_object = nullptr;
    const TypeInfo* m_type = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    bool m_pendingStart = false;
    bool m_destroyRequested = false;
    bool m_activeAndEnabled = false; // on enable .. on disable
    std::uint8_t m_wants = 0;
    std::int32_t m_listIndex[3] = {-1, -1, -1}; // update, fixed, late
};

/// Which per-frame calls T overrides, found at compile time so idle components cost nothing.
template <class T>
constexpr std::uint8_t lifecycleWants() {
    std::uint8_t w = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) w |= Component::kWantsUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>)
        w |= Component::kWantsFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
        w |= Component::kWantsLateUpdate;
    return w;
}

} // namespace engine
