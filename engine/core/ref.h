// Handles to scene objects and components that read as empty once their target is destroyed, so a
// field pointing at a removed panel or bike can never dangle.
#pragma once

#include <memory>

namespace engine {

/// Base of everything a Ref can point at: owns the token that Refs watch.
class Tracked {
public:
    Tracked() : m_alive(std::make_shared<char>(0)) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() = default;
    const std::shared_ptr<char>& aliveToken() const { return m_alive; }

protected:
    /// Called by the world when the target is really gone; every Ref to it reads empty from then on.
    void expireRefs() { m_alive.reset(); }

private:
    std::shared_ptr<char> m_alive;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_ptr(target) {
        if (target) m_alive = static_cast<const Tracked*>(target)->aliveToken();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return m_alive.expired() ? nullptr : m_ptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }

private:
    T* m_ptr = nullptr;
    std::weak_ptr<char> m_alive;
};

} // namespace engine
