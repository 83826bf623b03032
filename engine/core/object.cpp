// Scene object transforms, hierarchy and activation. Activation changes walk a snapshot of the
// subtree so components may change the hierarchy from inside their calls.
#include "engine/core/object.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

// A new object is outside the scene and inactive in the hierarchy, so components added to it are
// only stored until refreshActive finds it live.
SceneObject::SceneObject(World& world, std::string n) : name(std::move(n)), m_world(&world) {}

SceneObject::~SceneObject() {
    // Children first, then our components, each told nothing: lifecycle calls are the world's job.
    m_children.clear();
    m_components.clear();
    expireRefs();
}

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    refreshActive();
}

// Recomputes the effective state from the parent's cached flag, so a parent must be updated before
// its children. An unchanged result ends the walk, because this object's state reaches its
// children only through that flag.
void SceneObject::refreshActive() {
    bool parentActive = m_parent ? m_parent->m_activeInHierarchy : true;
    bool now = m_inWorld && m_activeSelf && parentActive && !m_destroyRequested;
    if (now == m_activeInHierarchy) return;
    // Set before any component is called, so a nested setActive sees the new state and runs its
    // own full walk, children included.
    m_activeInHierarchy = now;
    if (now) {
        // Creation then activation, component by component, in the order they were added.
        for (std::size_t i = 0; i < m_components.size(); ++i) {
            if (!m_activeInHierarchy) return; // a component switched us off again
            // Fetched by index on each pass, since a component added during a call may reallocate
            // the vector and would invalidate an iterator.
            Component* c = m_components[i].get();
            if (c->m_destroyRequested) continue;
            if (!c->m_created) m_world->createComponent(c);
            // Checked again because creation may have switched the object off, disabled the
            // component or asked for its destruction.
            if (m_activeInHierarchy && c->m_enabled && !c->m_destroyRequested) m_world->enableComponent(c);
        }
    } else {
        for (std::size_t i = 0; i < m_components.size(); ++i) {
            Component* c = m_components[i].get();
            if (c->m_activeAndEnabled) m_world->disableComponent(c);
            // Runs for disabled components too, which the line above passes over.
            m_world->stopSequences(c);
        }
    }
    // A child that has gone by its turn reads as null, and one moved elsewhere fails the parent
    // check below.
    std::vector<Ref<SceneObject>> kids;
    kids.reserve(m_children.size());
    for (auto& ch : m_children)
        kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (SceneObject* ch = k.get(); ch && ch->m_parent == this) ch->refreshActive();
}

void SceneObject::markSurvivesLoads() {
    // The flag sits on whichever object is root now. After a move under another parent,
    // survivesLoads reads the new root's flag instead.
    root()->m_survivesLoads = true;
}
bool SceneObject::survivesLoads() const {
    return root()->m_survivesLoads;
}

// ---- transform ----

void SceneObject::markTransformDirty(bool force) {
    // A dirty object's descendants are dirty too (reading a child cleans its parents first), so
    // the walk can stop at the first dirty object unless the subtree just moved.
    if (m_transformDirty && !force) return;
    m_transformDirty = true;
    for (auto& c : m_children)
        c->markTransformDirty(force);
}

void SceneObject::setLocalPosition(Vec3 p) {
    m_localPosition = p;
    markTransformDirty();
}
void SceneObject::setLocalRotation(Quat r) {
    // Quat::inverse() only negates x, y and z, which is a true inverse only at unit length.
    m_localRotation = normalize(r);
    markTransformDirty();
}
void SceneObject::setLocalScale(Vec3 s) {
    m_localScale = s;
    markTransformDirty();
}

// Rebuilds the cached matrix and world rotation on demand. Asking the parent first cleans the
// whole chain above, which the early stop in markTransformDirty relies on.
const Mat4& SceneObject::localToWorld() const {
    if (m_transformDirty) {
        Mat4 local = Mat4::trs(m_localPosition, m_localRotation, m_localScale);
        if (m_parent) {
            m_localToWorld = m_parent->localToWorld() * local;
            m_worldRotation = normalize(m_parent->rotation() * m_localRotation);
        } else {
            m_localToWorld = local;
            m_worldRotation = m_localRotation;
        }
        m_transformDirty = false;
    }
    return m_localToWorld;
}

Vec3 SceneObject::position() const {
    const Mat4& m = localToWorld();
    // Column-major storage puts the translation in column 3, which starts at index 3 * 4 = 12.
    return {m.m[12], m.m[13], m.m[14]};
}

Quat SceneObject::rotation() const {
    // Called for its side effect: it refreshes m_worldRotation when the transform is dirty.
    localToWorld();
    return m_worldRotation;
}

// Multiplies local scales axis by axis up the chain and ignores rotations: x scales of 3 here and
// 2 on the parent give 6.
Vec3 SceneObject::lossyScale() const {
    Vec3 s = m_localScale;
    for (const SceneObject* p = m_parent; p; p = p->m_parent)
        s = engine::scale(s, p->m_localScale);
    return s;
}

void SceneObject::setPosition(Vec3 p) {
    setLocalPosition(m_parent ? m_parent->inverseTransformPoint(p) : p);
}

void SceneObject::setRotation(Quat r) {
    // World rotation is parent * local, so the local one is the parent's inverse * r.
    setLocalRotation(m_parent ? m_parent->rotation().inverse() * r : r);
}

Vec3 SceneObject::inverseTransformPoint(Vec3 p) const {
    // Exact for rotation, translation and non-zero scale; cheaper than a full matrix inverse.
    Vec3 s = lossyScale();
    Vec3 local = rotation().inverse() * (p - position());
    // A scale axis of nearly zero divides by 1 instead, which keeps the result finite.
    auto safe = [](float v) { return std::fabs(v) < 1e-9f ? 1.0f : v; };
    return {local.x / safe(s.x), local.y / safe(s.y), local.z / safe(s.z)};
}

void SceneObject::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (length(dir) < 1e-6f) return;
    setRotation(Quat::lookRotation(dir, worldUp));
}

// ---- hierarchy ----

SceneObject* SceneObject::root() {
    SceneObject* r = this;
    while (r->m_parent)
        r = r->m_parent;
    return r;
}

const SceneObject* SceneObject::root() const {
    const SceneObject* r = this;
    while (r->m_parent)
        r = r->m_parent;
    return r;
}

// The walk starts at the object itself, so it counts as its own descendant; setParent relies on
// this to refuse parenting an object to itself.
bool SceneObject::isDescendantOf(const SceneObject* other) const {
    for (const SceneObject* p = this; p; p = p->m_parent)
        if (p == other) return true;
    return false;
}

std::string SceneObject::path() const {
    std::string out;
    for (const SceneObject* p = this; p; p = p->m_parent)
        out = "/" + p->name + out;
    return out;
}

// Walks one name per level: "A/B" takes the first child named A, then its first child named B. It
// never goes back to try a second A. An empty path gives this object.
SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& c : cur->m_children)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPosition) {
    if (newParent == m_parent) return;
    if (newParent && newParent->isDescendantOf(this)) {
        log::error("cannot parent " + path() + " under its own descendant " + newParent->path());
        return;
    }
    // World placement is read before relinking, while the old parent chain still defines it.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();

    std::vector<std::unique_ptr<SceneObject>>& from = m_parent ? m_parent->m_children : m_world->m_roots;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    if (it == from.end()) {
        log::error("setParent on an object that is not in the scene: " + name);
        return;
    }
    // Ownership is taken out before the erase, which would otherwise only drop an emptied pointer;
    // self keeps this object alive until the new list owns it.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    m_parent = newParent;
    (newParent ? newParent->m_children : m_world->m_roots).push_back(std::move(self));
    m_world->liveSetChanged(nullptr); // the subtree's components now come later in the order
    // Must precede refreshActive, which reads m_inWorld.
    if (newParent && newParent->m_inWorld != m_inWorld) setInWorld(newParent->m_inWorld);

    if (keepWorldPosition) {
        markTransformDirty(true);
        setPosition(worldPos);
        setRotation(worldRot);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::one();
        auto safe = [](float v) { return std::fabs(v) < 1e-9f ? 1.0f : v; };
        // Divides out the new parent's scale: a world scale of 6 under a parent of 2 becomes a
        // local 3.
        setLocalScale({worldScale.x / safe(ps.x), worldScale.y / safe(ps.y), worldScale.z / safe(ps.z)});
    }
    // Forced, because the local values may be unchanged while the world placement of the whole
    // subtree has moved.
    markTransformDirty(true);
    refreshActive();
}

SceneObject* SceneObject::addDetachedChild(std::unique_ptr<SceneObject> child) {
    SceneObject* raw = child.get();
    raw->m_parent = this;
    m_children.push_back(std::move(child));
    if (m_inWorld) {
        raw->setInWorld(true);
        raw->refreshActive();
    }
    return raw;
}

// Only sets the flags down the subtree; callers follow with refreshActive to create and enable
// components.
void SceneObject::setInWorld(bool inWorld) {
    m_inWorld = inWorld;
    for (auto& c : m_children)
        c->setInWorld(inWorld);
}

// ---- components ----

Component* SceneObject::adopt(std::unique_ptr<Component> c, const TypeInfo* type, std::uint8_t wants) {
    Component* raw = c.get();
    raw->m_object = this;
    raw->m_type = type;
    raw->m_wants = wants;
    m_components.push_back(std::move(c));
    // On an object that is not active, creation waits for refreshActive. The fields above are set
    // first so they are in place when the component is created.
    if (m_activeInHierarchy) {
        m_world->createComponent(raw);
        if (raw->m_enabled && m_activeInHierarchy && !raw->m_destroyRequested) m_world->enableComponent(raw);
    }
    return raw;
}

Component* SceneObject::adopt(std::unique_ptr<Component> c, std::type_index type, std::uint8_t wants) {
    return adopt(std::move(c), Registry::global().find(type), wants);
}

Component* SceneObject::addComponent(const TypeInfo& type) {
    if (!type.create) {
        log::error("type " + type.name + " cannot be added as a component");
        return nullptr;
    }
    return adopt(type.create(), &type, type.wants);
}

// Matches through isA rather than by exact type, and skips components without type information or
// already marked for destruction.
Component* SceneObject::getComponent(const TypeInfo& type) const {
    for (const auto& c : m_components)
        if (c->m_type && !c->m_destroyRequested && c->m_type->isA(type)) return c.get();
    return nullptr;
}

} // namespace engine
