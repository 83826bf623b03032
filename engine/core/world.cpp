// The frame loop and the lifecycle bookkeeping behind it.
//
// Frame order, the engine's promise to every component:
//  (0) work that other threads posted to the main thread runs (engine/core/main_thread.h);
//  (1) a scene load requested in the previous frame replaces the scene;
//  (2) input is polled and UI pointer events run their bound handlers;
//  (3) before-first-frame calls;
//  (4) physics steps of 0.02 s of game time, each followed by its trigger and collision calls;
//  (5) every-frame calls;
//  (6) timed sequences whose wait is over resume;
//  (7) delayed calls that are due run;
//  (8) after-update calls;
//  (9) render;
//  (10) destructions requested this frame happen.
#include "engine/core/world.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/registry.h"

#include <algorithm>
#include <chrono>

namespace engine {
namespace {
// Physics steps one frame may run, however long it took.
constexpr int kMaxPhysicsSteps = 4;
World* g_current = nullptr;
World* g_lastCreated = nullptr;
Time g_noWorldTime;

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// The first object, depth first in order, that `match` accepts; the walk stops there. Objects
/// inactive by themselves are skipped with their subtrees unless `includeInactive`.
template <class Match>
SceneObject* firstObject(SceneObject& o, bool includeInactive, Match& match) {
    if (!includeInactive && !o.activeSelf()) return nullptr;
    if (match(o)) return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (SceneObject* found = firstObject(*o.child(i), includeInactive, match)) return found;
    return nullptr;
}

template <class Match>
SceneObject* firstObject(const std::vector<std::unique_ptr<SceneObject>>& roots, bool includeInactive,
                         Match&& match) {
    for (const auto& root : roots)
        if (SceneObject* found = firstObject(*root, includeInactive, match)) return found;
    return nullptr;
}
} // namespace

Time& time() {
    World* w = World::current();
    return w ? w->time() : g_noWorldTime;
}

World::World() {
    // Worlds form a chain in order of creation; the destructor hands the older one back as the
    // fallback of current().
    m_previous = g_lastCreated;
    g_lastCreated = this;
}

World::~World() {
    // Tell every live component goodbye, then drop the objects without further calls.
    std::vector<SceneObject*> all;
    // Work from a list of plain pointers, because destroyNow erases from m_roots. All these roots
    // are marked before the first is freed, so an onDestroy call already finds the others disabled
    // and their sequences stopped.
    for (auto& root : m_roots)
        all.push_back(root.get());
    for (SceneObject* o : all)
        requestDestroy(o);
    for (SceneObject* o : all)
        destroyNow(o);
    m_roots.clear();
    m_templates.clear();
    for (auto& s : m_sequences)
        if (s.handle) s.handle.destroy();
    m_sequences.clear();
    m_systems.clear();
    if (g_current == this) g_current = nullptr;
    if (g_lastCreated == this) g_lastCreated = m_previous;
}

World* World::current() {
    return g_current ? g_current : g_lastCreated;
}

// ---- objects ----

SceneObject* World::createObject(std::string name, SceneObject* parent) {
    return attach(createDetached(std::move(name)), parent);
}

std::unique_ptr<SceneObject> World::createDetached(std::string name) {
    return std::make_unique<SceneObject>(*this, std::move(name));
}

SceneObject* World::attach(std::unique_ptr<SceneObject> object, SceneObject* parent) {
    SceneObject* raw = object.get();
    raw->m_parent = parent;
    if (parent) {
        parent->m_children.push_back(std::move(object));
        // Attaching to a parent that is itself detached leaves the object outside the world.
        // Parent link, flag and dirty mark are set before refreshActive, which thus works on the
        // object in its final place.
        raw->setInWorld(parent->m_inWorld);
    } else {
        m_roots.push_back(std::move(object));
        raw->setInWorld(true);
    }
    raw->markTransformDirty(true);
    raw->refreshActive();
    return raw;
}

std::unique_ptr<SceneObject> World::cloneDetached(const SceneObject& original) {
    RefRemap remap;
    struct Pair {
        const Component* from;
        Component* to;
    };
    std::vector<Pair> pairs;
    // First the skeleton (objects and empty components), so references anywhere in the subtree
    // can be remapped when the fields are copied.
    std::function<std::unique_ptr<SceneObject>(const SceneObject&)> copyTree = [&](const SceneObject& src) {
        auto dst = createDetached(src.name);
        dst->tag = src.tag;
        dst->m_activeSelf = src.m_activeSelf;
        dst->m_localPosition = src.m_localPosition;
        dst->m_localRotation = src.m_localRotation;
        dst->m_localScale = src.m_localScale;
        remap.map[&src] = dst.get();
        for (const auto& c : src.m_components) {
            if (c->m_destroyRequested) continue;
            if (!c->m_type || !c->m_type->create) {
                log::error("cannot copy component " + std::string(c->typeName()) + " of " + src.path() +
                           ": its type is not registered");
                continue;
            }
            Component* nc = dst->adopt(c->m_type->create(), c->m_type, c->m_type->wants);
            nc->m_enabled = c->m_enabled;
            remap.map[c.get()] = nc;
            pairs.push_back({c.get(), nc});
        }
        for (const auto& ch : src.m_children) {
            auto k = copyTree(*ch);
            k->m_parent = dst.get();
            dst->m_children.push_back(std::move(k));
        }
        return dst;
    };
    auto copy = copyTree(original);
    for (const Pair& p : pairs) {
        const TypeInfo* t = p.from->m_type;
        // fromComponent turns the base pointer into the pointer to the registered type that the
        // field copiers work on. The const_cast serves its parameter alone; the source is handed
        // on as const.
        const void* from = t->fromComponent(const_cast<Component*>(p.from));
        void* to = t->fromComponent(p.to);
        for (const FieldInfo& f : t->fields)
            f.copy(from, to, remap);
    }
    return copy;
}

SceneObject* World::instantiate(const SceneObject& original, SceneObject* parent) {
    auto copy = cloneDetached(original);
    // Copies of live objects keep their world placement, like the original.
    if (original.m_inWorld && !parent) {
        // The copy becomes a root, where local and world placement are the same: a child at local
        // x 1 under an unrotated, unscaled parent at x 5 gives a copy at x 6. Scale stays the
        // local one.
        copy->m_localPosition = original.position();
        copy->m_localRotation = original.rotation();
    }
    return attach(std::move(copy), parent);
}

SceneObject* World::instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                                SceneObject* parent) {
    auto copy = cloneDetached(original);
    SceneObject* raw = copy.get();
    raw->m_activeSelf = false; // place before anything is created
    bool wasActive = original.m_activeSelf;
    attach(std::move(copy), parent);
    // Set after attach, because a world position can be turned into a local one only once the
    // parent is known. The original's active flag is then restored, which lets the object come up
    // already in place.
    raw->setPosition(position);
    raw->setRotation(rotation);
    raw->setActive(wasActive);
    return raw;
}

void World::destroy(SceneObject* object, float delay) {
    if (!object) return;
    if (delay > 0) {
        // The object stays fully alive until due; stepDestroy then makes the request. Queue
        // entries with due -1 are requests already made.
        m_destroyQueue.push_back({object, {}, m_time.time + delay});
        return;
    }
    requestDestroy(object);
}

void World::destroy(Component* component, float delay) {
    if (!component) return;
    if (delay > 0) {
        m_destroyQueue.push_back({{}, component, m_time.time + delay});
        return;
    }
    requestDestroy(component);
}

void World::markForDestroy(SceneObject* o) {
    // Deactivation calls still run; nothing else does from here on.
    for (std::size_t i = 0; i < o->m_components.size(); ++i) {
        Component* c = o->m_components[i].get();
        if (c->m_activeAndEnabled) disableComponent(c);
    }
    for (auto& c : o->m_components) {
        // Stopping and cancelling come after onDisable, so that sequences and delayed calls begun
        // there are caught as well.
        stopSequences(c.get());
        c->m_destroyRequested = true;
        forgetComponent(c.get());
    }
    o->m_destroyRequested = true;
    o->m_activeInHierarchy = false;
    for (std::size_t i = 0; i < o->m_children.size(); ++i)
        if (!o->m_children[i]->m_destroyRequested) markForDestroy(o->m_children[i].get());
}

void World::requestDestroy(SceneObject* o) {
    if (o->m_destroyRequested) return;
    markForDestroy(o);
    // Only the top of the subtree is queued; its children are marked too and are freed along with
    // it.
    m_destroyQueue.push_back({o, {}, -1}); // memory goes at the end of the (next) frame
}

void World::requestDestroy(Component* c) {
    if (c->m_destroyRequested) return;
    if (c->m_activeAndEnabled) disableComponent(c);
    stopSequences(c);
    c->m_destroyRequested = true;
    forgetComponent(c);
    m_destroyQueue.push_back({{}, c, -1});
}

void World::forgetComponent(Component* c) {
    removeFromLists(c);
    cancelInvoke(c);
}

// Parents get onDestroy before their children, and only components that had onCreate get it.
void World::destroyNow(SceneObject* o) {
    // Destruction calls run for the whole subtree before any memory goes.
    std::function<void(SceneObject*)> callDestroy = [&](SceneObject* obj) {
        for (auto& c : obj->m_components)
            if (c->m_created) c->onDestroy();
        for (auto& ch : obj->m_children)
            callDestroy(ch.get());
    };
    callDestroy(o);
    std::vector<std::unique_ptr<SceneObject>>& list = o->m_parent ? o->m_parent->m_children : m_roots;
    auto it = std::find_if(list.begin(), list.end(), [o](const auto& p) { return p.get() == o; });
    // Erasing the unique_ptr from its owner's list frees the whole subtree, so o must not be used
    // after this.
    if (it != list.end())
        list.erase(it);
    else {
        // A template or detached object: the world never owned it.
        for (auto t = m_templates.begin(); t != m_templates.end(); ++t)
            if (t->second.get() == o) {
                m_templates.erase(t);
                break;
            }
    }
}

void World::destroyComponentNow(Component* c) {
    if (c->m_created) c->onDestroy();
    auto& list = c->m_object->m_components;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

SceneObject* World::find(std::string_view pathOrName) const {
    if (pathOrName.empty()) return nullptr;
    if (pathOrName.front() == '/') {
        std::string_view rest = pathOrName.substr(1);
        std::size_t slash = rest.find('/');
        std::string_view rootName = rest.substr(0, slash);
        for (const auto& r : m_roots) {
            if (r->m_destroyRequested || r->name != rootName) continue;
            if (slash == std::string_view::npos) return r.get();
            if (SceneObject* o = r->findChild(rest.substr(slash + 1))) return o;
        }
        return nullptr;
    }
    return firstObject(m_roots, true,
                       [&](SceneObject& o) { return o.name == pathOrName && !o.destroyRequested(); });
}

SceneObject* World::findWithTag(std::string_view tag) const {
    return firstObject(m_roots, false, [&](SceneObject& o) { return o.tag == tag && o.activeInHierarchy(); });
}

Component* World::findObjectOfType(const TypeInfo& type) const {
    Component* found = nullptr;
    firstObject(m_roots, false, [&](SceneObject& o) {
        return o.activeInHierarchy() && (found = o.getComponent(type)) != nullptr;
    });
    return found;
}

namespace {

// By index: `fn` may add children or roots while the walk runs.
void walkObjects(SceneObject& o, const std::function<void(SceneObject&)>& fn, bool includeInactive) {
    if (!includeInactive && !o.activeSelf()) return;
    fn(o);
    for (std::size_t i = 0; i < o.childCount(); ++i)
        walkObjects(*o.child(i), fn, includeInactive);
}

void collectLive(const SceneObject& o, bool (*isA)(const Component*), std::vector<Component*>& out) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (c->isActiveAndEnabled() && !c->destroyRequested() && isA(c.get())) out.push_back(c.get());
    for (std::size_t i = 0; i < o.childCount(); ++i)
        collectLive(*o.child(i), isA, out);
}

} // namespace

void World::setApplicationPaused(bool paused) {
    if (paused == m_applicationPaused) return;
    m_applicationPaused = paused;
    // Gathered first: a handler may show or hide objects (a pause panel) while the calls go out.
    std::vector<Ref<Component>> told;
    forEachObject(
        [&](SceneObject& o) {
            if (!o.activeInHierarchy() || o.m_destroyRequested) return;
            for (const auto& c : o.components())
                if (c->isActiveAndEnabled() && !c->destroyRequested()) told.emplace_back(c.get());
        },
        false);
    for (const Ref<Component>& c : told)
        if (Component* live = c.get(); live && !live->destroyRequested()) live->onApplicationPause(paused);
}

void World::forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
    for (std::size_t i = 0; i < m_roots.size(); ++i)
        walkObjects(*m_roots[i], fn, includeInactive);
}

void World::rebuild(LiveList& list) const {
    list.components.clear();
    for (const auto& root : m_roots)
        collectLive(*root, list.isA, list.components);
    list.stale = false;
}

void World::liveSetChanged(const Component* c) const {
    for (auto& [type, list] : m_live)
        if (!list.stale && (!c || list.isA(c))) list.stale = true;
}

void World::addTemplate(std::string name, std::unique_ptr<SceneObject> prototype) {
    m_templates[std::move(name)] = std::move(prototype);
}

SceneObject* World::findTemplate(std::string_view name) const {
    auto it = m_templates.find(std::string(name));
    return it == m_templates.end() ? nullptr : it->second.get();
}

// ---- lifecycle plumbing ----

void World::createComponent(Component* c) {
    c->m_created = true;
    c->onCreate();
}

void World::enableComponent(Component* c) {
    if (c->m_activeAndEnabled || c->m_destroyRequested) return;
    c->m_activeAndEnabled = true;
    liveSetChanged(c);
    c->onEnable();
    if (!c->m_activeAndEnabled || c->m_destroyRequested) return; // switched off inside onEnable
    if (c->m_started)
        addToLists(c);
    else if (!c->m_pendingStart) {
        c->m_pendingStart = true;
        m_pendingStart.push_back(c);
    }
}

void World::disableComponent(Component* c) {
    if (!c->m_activeAndEnabled) return;
    c->m_activeAndEnabled = false;
    liveSetChanged(c);
    removeFromLists(c);
    c->onDisable();
}

void World::addToLists(Component* c) {
    for (int l = 0; l < 3; ++l) {
        // Bits 0, 1 and 2 of m_wants stand for update, fixedUpdate and lateUpdate, as stepList
        // calls them: 5 puts the component on lists 0 and 2. An index of -1 means not listed.
        if (!(c->m_wants & (1u << l)) || c->m_listIndex[l] >= 0) continue;
        c->m_listIndex[l] = static_cast<std::int32_t>(m_lists[l].size());
        m_lists[l].push_back(c);
    }
}

void World::removeFromLists(Component* c) {
    for (int l = 0; l < 3; ++l) {
        if (c->m_listIndex[l] < 0) continue;
        // Leave a hole instead of erasing: stepList may be walking this list, and the indices
        // stored in the components behind would shift.
        m_lists[l][static_cast<std::size_t>(c->m_listIndex[l])] = nullptr;
        c->m_listIndex[l] = -1;
        ++m_listHoles[l];
    }
}

// ---- scenes ----

bool World::loadScene(std::string_view name) {
    if (!m_provider || !m_provider->has(name)) {
        log::error("unknown scene \"" + std::string(name) + "\": not in the content catalogue");
        return false;
    }
    m_pendingScene = std::string(name);
    return true;
}

std::shared_ptr<const AsyncOperation> World::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!m_provider || !m_provider->has(name)) {
        log::error("unknown scene \"" + std::string(name) + "\": not in the content catalogue");
        return op; // never done: callers waiting on it simply keep waiting, as with a stuck load
    }
    m_asyncLoad = std::make_unique<AsyncLoad>();
    m_asyncLoad->name = std::string(name);
    m_asyncLoad->operation = op;
    return op;
}

bool World::loadSceneNow(std::string_view name, std::string& error) {
    if (!m_provider || !m_provider->has(name)) {
        error = "unknown scene \"" + std::string(name) + "\": not in the content catalogue";
        return false;
    }
    auto start = std::chrono::steady_clock::now();
    // Prepare comes before the old scene is touched, so a failure leaves the current scene
    // running.
    auto prepared = m_provider->prepare(*this, name, error);
    if (!prepared) return false;
    replaceScene(std::move(prepared), std::string(name), msSince(start));
    return true;
}

void World::unloadScene() {
    std::vector<SceneObject*> doomed;
    for (auto& r : m_roots)
        if (!r->m_survivesLoads) doomed.push_back(r.get());
    for (SceneObject* o : doomed)
        requestDestroy(o);
    for (SceneObject* o : doomed)
        destroyNow(o);
    m_destroyQueue.erase(std::remove_if(m_destroyQueue.begin(), m_destroyQueue.end(),
                                        [](const PendingDestroy& d) { return !d.object && !d.component; }),
                         m_destroyQueue.end());
    m_templates.clear();
    for (auto& s : m_systems)
        s->onSceneUnloaded(*this);
}

void World::replaceScene(std::unique_ptr<PreparedScene> prepared, std::string name, double spentMs) {
    auto start = std::chrono::steady_clock::now();
    unloadScene();
    // Named before instantiate, so that components created there already see the new scene's name.
    m_sceneName = std::move(name);
    prepared->instantiate(*this);
    m_loadTimings.push_back({m_sceneName, spentMs + msSince(start)});
}

void World::stepLoadScene() {
    if (!m_pendingScene.empty()) {
        std::string name = std::move(m_pendingScene);
        // Cleared before the swap, so that a load requested by the incoming scene's own calls is
        // kept for the next frame. An async load waits meanwhile, since this branch returns.
        m_pendingScene.clear();
        std::string error;
        auto start = std::chrono::steady_clock::now();
        auto prepared = m_provider->prepare(*this, name, error);
        if (!prepared)
            log::error("scene \"" + name + "\" was not loaded: " + error);
        else
            replaceScene(std::move(prepared), name, msSince(start));
        return;
    }
    if (!m_asyncLoad) return;
    // Stage 0: read and check the file; stage 1: swap scenes. Progress is visible in between.
    AsyncLoad& a = *m_asyncLoad;
    if (a.stage == 0) {
        std::string error;
        auto start = std::chrono::steady_clock::now();
        a.prepared = m_provider->prepare(*this, a.name, error);
        a.prepareMs = msSince(start);
        if (!a.prepared) {
            // Log first: a refers into m_asyncLoad and is gone after the reset. The operation
            // stays not done.
            log::error("scene \"" + a.name + "\" was not loaded: " + error);
            m_asyncLoad.reset();
            return;
        }
        a.operation->progress = 0.9f;
        a.stage = 1;
        return;
    }
    // Taken out before the swap, so that the new scene may begin another async load without its
    // being lost. isDone follows the swap, and a surviving sequence that waits on it can resume in
    // step (6) of this same frame.
    auto load = std::move(m_asyncLoad);
    replaceScene(std::move(load->prepared), load->name, load->prepareMs);
    load->operation->progress = 1.0f;
    load->operation->isDone = true;
}

// ---- frame ----

void World::runFrame(double realSeconds) {
    World* outer = g_current;
    g_current = this;

    // A stall of 2 s counts as 1/3 s here, and a negative time as 0, while realtime below takes
    // the value as it comes; real-time waits therefore see the whole stall.
    float realDt = static_cast<float>(std::min<double>(std::max(realSeconds, 0.0), Time::kMaxFrameTime));
    m_time.frameCount += 1;
    m_time.realtime += realSeconds;
    m_time.unscaledDeltaTime = realDt;
    m_time.unscaledTime += realDt;
    m_time.deltaTime = realDt * m_time.timeScale;
    m_time.time += m_time.deltaTime;

    main_thread::runPosted(); // work other threads handed over since the last frame
    stepLoadScene();          // (1)
    for (auto& s : m_systems)
        s->onInput(*this); // (2)
    stepStart();           // (3)
    stepPhysics();         // (4)
    // Computed again, because start or physics calls may have changed timeScale; m_time.time keeps
    // the advance made at the old scale.
    m_time.deltaTime = realDt * m_time.timeScale;
    stepList(0);        // (5)
    stepSequences();    // (6)
    stepDelayedCalls(); // (7)
    stepList(2);        // (8)
    for (auto& s : m_systems)
        s->onRender(*this); // (9)
    stepDestroy();          // (10)

    g_current = outer;
}

void World::stepStart() {
    std::vector<Ref<Component>> batch;
    // Components enabled during this pass enter the emptied queue and start next frame. The batch
    // holds Refs, which read as null for components freed since they were queued.
    batch.swap(m_pendingStart);
    for (const Ref<Component>& ref : batch) {
        Component* c = ref.get();
        if (!c) continue;
        // Cleared before the test, so a component found switched off can queue again when it is
        // next enabled.
        c->m_pendingStart = false;
        if (!c->m_activeAndEnabled || c->m_destroyRequested) continue;
        c->m_started = true;
        c->onStart();
        if (c->m_activeAndEnabled && !c->m_destroyRequested) addToLists(c);
    }
}

void World::stepPhysics() {
    if (m_time.timeScale <= 0) return;
    m_physicsAccumulator += m_time.deltaTime;
    float frameDelta = m_time.deltaTime;
    double frameTime = m_time.time;
    double stepTime = frameTime - m_physicsAccumulator;
    const float step = m_time.fixedDeltaTime;
    // A slow frame runs at most kMaxPhysicsSteps steps and lets the rest of its time go: the game
    // runs slower for a moment rather than spending the next frame catching up, and the next.
    const double most = kMaxPhysicsSteps * static_cast<double>(step);
    if (m_physicsAccumulator > most) {
        stepTime += m_physicsAccumulator - most;
        m_physicsAccumulator = most;
    }
    while (m_physicsAccumulator >= step - 1e-7) {
        m_physicsAccumulator -= step;
        stepTime += step;
        m_time.deltaTime = step;
        m_time.time = stepTime;
        stepList(1);
        for (auto& s : m_systems)
            s->onPhysicsStep(*this, step);
    }
    m_time.deltaTime = frameDelta;
    m_time.time = frameTime;
}

void World::stepList(int l) {
    // Walk the list as it stood when the pass began; components switched off during the pass
    // leave a hole and are skipped, components switched on join the next pass.
    std::vector<Component*>& list = m_lists[l];
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c) continue;
        switch (l) {
        case 0:
            c->update();
            break;
        case 1:
            c->fixedUpdate();
            break;
        default:
            c->lateUpdate();
            break;
        }
    }
    // Compact only after the walk, and only when more than 32 holes make up over a quarter of the
    // list: 40 holes in 150 entries do (160 > 150), in 200 they do not. Order is kept and each
    // component gets its new index.
    if (m_listHoles[l] > 32 && m_listHoles[l] * 4 > list.size()) {
        std::size_t out = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->m_listIndex[l] = static_cast<std::int32_t>(out);
            list[out++] = c;
        }
        list.resize(out);
        m_listHoles[l] = 0;
    }
}

void World::stepDestroy() {
    // Due delayed destructions join the requests; objects go parent-first, only once. A request
    // adds to the queue being walked, so it is walked by index and each entry read before.
    for (std::size_t i = 0; i < m_destroyQueue.size(); ++i) {
        PendingDestroy& d = m_destroyQueue[i];
        if (d.due < 0 || d.due > m_time.time + kTimeEpsilon) continue;
        // Mark and read the entry before the request, whose push_back may reallocate the queue and
        // leave d dangling. The request adds a second entry for the same target; once the first
        // has freed it, the second reads as null.
        d.due = -1;
        SceneObject* o = d.object.get();
        Component* c = d.component.get();
        if (o)
            requestDestroy(o);
        else if (c)
            requestDestroy(c);
    }
    std::vector<PendingDestroy> now;
    std::vector<PendingDestroy> later;
    for (auto& d : m_destroyQueue)
        (d.due < 0 ? now : later).push_back(std::move(d));
    // Put back before any onDestroy runs, so that requests made there land in the queue for the
    // next frame.
    m_destroyQueue = std::move(later);
    for (auto& d : now) {
        if (SceneObject* o = d.object.get()) {
            // A child whose parent goes too is removed with it.
            bool parentGoing = false;
            for (SceneObject* p = o->m_parent; p; p = p->m_parent)
                if (p->m_destroyRequested) parentGoing = true;
            if (!parentGoing) destroyNow(o);
        } else if (Component* c = d.component.get()) {
            if (!c->m_object->m_destroyRequested) destroyComponentNow(c);
        }
    }
}

} // namespace engine
