// Scene objects: name, tag, active flag, transform with parent and ordered children, and an
// ordered list of components. Objects own their children; the world owns the roots.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

// Holds the scene as a tree: an object owns its children and components through unique_ptr, while
// its parent pointer is a plain back link. Local position, rotation and scale are stored; the
// world matrix and world rotation are mutable caches with a dirty flag, so const functions can
// write them. The templates search components by dynamic_cast, so asking for a base class also
// finds derived ones, and they pass over components marked for destruction. Reading a Ref<C> field
// ends in the same lookup, once the object it names is resolved.
class World;

class SceneObject : public Tracked {
public:
    explicit SceneObject(World& world, std::string name = "Object");
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";

    World& world() const { return *m_world; }
    /// True for objects that are part of the live scene (not templates or objects being built).
    bool inWorld() const { return m_inWorld; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);
    bool destroyRequested() const { return m_destroyRequested; }

    /// Keeps this object's root alive across scene loads.
    void markSurvivesLoads();
    bool survivesLoads() const;

    // ---- transform ----
    Vec3 localPosition() const { return m_localPosition; }
    Quat localRotation() const { return m_localRotation; }
    Vec3 localScale() const { return m_localScale; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat r);
    void setLocalScale(Vec3 s);
    // Worked out from the quaternion, so the angles read back can differ from those set and still
    // describe the same rotation.
    Vec3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    void setPosition(Vec3 p);
    void setRotation(Quat r);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());
    // The delta is added to the world position, so it runs along world axes whichever way the
    // object faces.
    void translate(Vec3 delta) { setPosition(position() + delta); }
    /// Rotates by Euler degrees about the object's own axes.
    void rotate(Vec3 degrees) { setLocalRotation(m_localRotation * Quat::euler(degrees)); }
    const Mat4& localToWorld() const;
    Vec3 transformPoint(Vec3 p) const { return localToWorld().transformPoint(p); }
    Vec3 inverseTransformPoint(Vec3 p) const;
    // Uses the rotation alone, so unlike transformPoint the result ignores position and scale.
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }

    // ---- hierarchy ----
    SceneObject* parent() const { return m_parent; }
    /// Moves the object under `parent` (null: a root), keeping its world placement when asked.
    void setParent(SceneObject* parent, bool keepWorldPosition = true);
    std::size_t childCount() const { return m_children.size(); }
    // The index is not checked: `i` must be below childCount(). The object keeps ownership of the
    // child.
    SceneObject* child(std::size_t i) const { return m_children[i].get(); }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return m_children; }
    /// Child by relative path "A/B".
    SceneObject* findChild(std::string_view path) const;
    SceneObject* root();
    const SceneObject* root() const;
    /// Adds a child to an object that is being built outside the scene (loaders, templates).
    SceneObject* addDetachedChild(std::unique_ptr<SceneObject> child);
    bool isDescendantOf(const SceneObject* other) const;
    /// "/Root/Child/Grandchild".
    std::string path() const;

    // ---- components ----
    template <class T, class... Args>
    T* addComponent(Args&&... args);
    /// Adds a component of a registered type; creation runs at once when the object is live.
    Component* addComponent(const TypeInfo& type);
    template <class T>
    T* getComponent() const;
    Component* getComponent(const TypeInfo& type) const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

private:
    friend class World;
    friend class Component;

    void markTransformDirty(bool force = false);
    void refreshActive();
    void setInWorld(bool inWorld);
    Component* adopt(std::unique_ptr<Component> c, const TypeInfo* type, std::uint8_t wants);
    /// The same for a component of C++ type `type`, registered or not.
    Component* adopt(std::unique_ptr<Component> c, std::type_index type, std::uint8_t wants);

    World* m_world;
    SceneObject* m_parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    Vec3 m_localPosition;
    Quat m_localRotation;
    Vec3 m_localScale = Vec3::one();
    mutable Mat4 m_localToWorld;
    mutable Quat m_worldRotation;
    // Starts true because the two caches above hold no computed values yet.
    mutable bool m_transformDirty = true;
    bool m_activeSelf = true;
    // Starts false although m_activeSelf starts true, so on an object outside the world a false
    // here does not mean it was switched off.
    bool m_activeInHierarchy = false;
    bool m_inWorld = false;
    bool m_survivesLoads = false;
    bool m_destroyRequested = false;
};

// ---- templates ----

template <class T, class... Args>
T* SceneObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    adopt(std::move(c), std::type_index(typeid(T)), lifecycleWants<T>());
    return raw;
}

// The first match in list order wins. A component with destruction requested can still be in the
// list, hence the second test.
template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    // In the world this rules out an object below an inactive ancestor. Outside it the flag is not
    // consulted, so a template can still be searched.
    if (!includeInactive && !m_activeInHierarchy && m_inWorld) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (const auto& ch : m_children) {
        // Skipping an inactive child skips its whole subtree, even where objects deeper down have
        // their own switch on.
        if (!includeInactive && !ch->m_activeSelf) continue;
        if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    // Tests the object's own switch at each level of the recursion; an inactive ancestor above the
    // starting object has no effect. Results come parent first, then each child's subtree in child
    // order.
    if (!includeInactive && !m_activeSelf) return out;
    for (T* t : getComponents<T>())
        out.push_back(t);
    for (const auto& ch : m_children)
        for (T* t : ch->getComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    // The search begins with this object itself and takes no account of active flags.
    for (const SceneObject* o = this; o; o = o->m_parent)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    // Can return the calling component itself when it is the first match. Defined here because the
    // call needs the complete SceneObject class.
    return m_object->getComponent<T>();
}

} // namespace engine
