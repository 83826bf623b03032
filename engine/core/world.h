// The world: the live scene, the objects that survive loads, the clock, the scheduler of timed
// sequences and delayed calls, and the frame loop that calls every component in a fixed order.
#pragma once

#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/time.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

/// A scene read and checked, ready to be turned into live objects.
class PreparedScene {
public:
    virtual ~PreparedScene() = default;
    /// Builds the scene's objects (detached) and hands them to the world; may not fail.
    virtual void instantiate(World& world) = 0;
};

/// Where scenes come from by name (the content catalogue).
class SceneProvider {
public:
    virtual ~SceneProvider() = default;
    virtual bool has(std::string_view name) const = 0;
    /// Reads and checks a scene, building its objects detached in `world`; null with `error` set
    /// when it is malformed.
    virtual std::unique_ptr<PreparedScene> prepare(World& world, std::string_view name,
                                                   std::string& error) = 0;
};

/// A module that takes part in the frame: input, physics, audio, rendering.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void onInput(World&) {}
    virtual void onPhysicsStep(World&, float /*step*/) {}
    virtual void onRender(World&) {}
    virtual void onSceneUnloaded(World&) {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world whose frame is running (the last one created when none runs).
    static World* current();

    Time& time() { return m_time; }
    AssetCatalogue& assets() { return m_assets; }

    // ---- objects ----
    /// A new live, active object (a root when parent is null); components added later are created at once.
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    /// An object outside the live scene: no lifecycle calls until it is attached.
    std::unique_ptr<SceneObject> createDetached(std::string name);
    /// Puts a detached subtree into the scene; creation and activation run for its active objects.
    SceneObject* attach(std::unique_ptr<SceneObject> object, SceneObject* parent = nullptr);
    /// Deep copy of a subtree with references inside it pointing at the copies, then attached.
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    /// A detached deep copy (templates use it to copy themselves).
    std::unique_ptr<SceneObject> cloneDetached(const SceneObject& original);
    /// Destruction happens at the end of the frame, or after `delay` seconds of game time.
    void destroy(SceneObject* object, float delay = 0);
    void destroy(Component* component, float delay = 0);

    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return m_roots; }
    /// "/A/B" from the root, or a unique object name anywhere in the live scene.
    SceneObject* find(std::string_view pathOrName) const;
    /// The first active object carrying `tag`.
    SceneObject* findWithTag(std::string_view tag) const;
    /// The one live component of a type, searching the scene and the surviving objects.
    template <class T>
    T* findObjectOfType() const;
    Component* findObjectOfType(const TypeInfo& type) const;
    void forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive = true) const;
    /// The active and enabled components of type T, in hierarchy order (depth first, children and
    /// components in order) as they stand now. The list is kept from call to call and built again
    /// only after a component of the type was switched on or off or an object changed parent, so
    /// a per-frame pass costs no walk of the scene. A copy: the pass may switch components.
    template <class T>
    std::vector<T*> liveComponents() const;
    /// Tells every enabled component of the active objects that the player left the game or came
    /// back (Component::onApplicationPause); only a change is passed on.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return m_applicationPaused; }

    /// Templates of the current scene by name (copied at run time, never live).
    void addTemplate(std::string name, std::unique_ptr<SceneObject> prototype);
    SceneObject* findTemplate(std::string_view name) const;

    // ---- scenes ----
    void setSceneProvider(SceneProvider* provider) { m_provider = provider; }
    SceneProvider* sceneProvider() const { return m_provider; }
    /// Replaces the scene at the start of the next frame; false (with an error line) for a name
    /// the catalogue does not know.
    bool loadScene(std::string_view name);
    /// Loads over several frames; the new scene replaces the old one when `isDone` turns true.
    std::shared_ptr<const AsyncOperation> loadSceneAsync(std::string_view name);
    /// Replaces the scene right now (start-up); false with `error` when it cannot be loaded.
    bool loadSceneNow(std::string_view name, std::string& error);
    const std::string& sceneName() const { return m_sceneName; }
    /// How long each scene load of the run took to read, check and build (the frames an
    /// asynchronous load spreads over are not counted), in load order.
    struct SceneLoadTiming {
        std::string scene;
        double milliseconds;
    };
    const std::vector<SceneLoadTiming>& sceneLoadTimings() const { return m_loadTimings; }

    // ---- frame ----
    /// Runs one frame of `realSeconds` of real time (capped at 1/3 s).
    void runFrame(double realSeconds);

    // ---- systems ----
    template <class S>
    S* system() const {
        auto it = m_systemsByType.find(typeid(S));
        return it == m_systemsByType.end() ? nullptr : static_cast<S*>(it->second);
    }
    template <class S>
    S* addSystem(std::unique_ptr<S> system) {
        S* raw = system.get();
        m_systemsByType[typeid(S)] = raw;
        m_systems.push_back(std::move(system));
        return raw;
    }

    // ---- scheduler ----
    SequenceId startSequence(Component* owner, Sequence sequence, std::string name = {});
    void stopSequence(SequenceId id);
    /// Stops the owner's sequences (only those started under `name` when it is given).
    void stopSequences(const Component* owner, std::string_view name = {});
    bool isRunning(SequenceId id) const;
    std::size_t runningSequenceCount() const;

    void invoke(Component* owner, std::string_view op, float delay, float repeatRate = -1);
    void cancelInvoke(const Component* owner, std::string_view op = {});
    bool isInvoking(const Component* owner, std::string_view op) const;

    /// Statistics for benchmarks and tests.
    std::size_t updateListSize() const { return m_lists[0].size(); }

private:
    friend class SceneObject;
    friend class Component;
    friend struct Sequence::promise_type;

    bool m_applicationPaused = false;

    struct SequenceEntry {
        Sequence::Handle handle;
        Component* owner = nullptr;
        std::string name;
        SequenceId id = 0;
        SequenceId parent = 0;
        bool running = false;
        bool stopped = false;
    };
    struct DelayedCall {
        Component* owner;
        std::string op;
        double due;
        float repeat;
        std::uint64_t order;
        bool cancelled = false;
    };
    struct PendingDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double due;
    };

    // lifecycle plumbing used by SceneObject and Component
    void createComponent(Component* c);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void addToLists(Component* c);
    void removeFromLists(Component* c);
    void markForDestroy(SceneObject* o);
    void requestDestroy(SceneObject* o);
    void requestDestroy(Component* c);
    void destroyNow(SceneObject* o);
    void destroyComponentNow(Component* c);
    void forgetComponent(Component* c);
    /// A component was switched on or off, or an object moved in the hierarchy (null: any type).
    void liveSetChanged(const Component* c) const;

    void stepLoadScene();
    void stepStart();
    void stepPhysics();
    void stepList(int list);
    void stepSequences();
    void stepDelayedCalls();
    void stepDestroy();
    void unloadScene();
    /// Swaps scenes and records the load's time (`spentMs` already went on reading the file).
    void replaceScene(std::unique_ptr<PreparedScene> prepared, std::string name, double spentMs);

    SequenceEntry* entry(SequenceId id);
    void resume(SequenceId id);
    void finishEntry(SequenceId id);
    bool ready(const Sequence::promise_type& p) const;
    SequenceId adoptChild(Sequence::promise_type& parent, Sequence child);

    Time m_time;
    AssetCatalogue m_assets;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
    std::unordered_map<std::string, std::unique_ptr<SceneObject>> m_templates;
    std::vector<Component*> m_lists[3];
    std::size_t m_listHoles[3] = {0, 0, 0};
    std::vector<Ref<Component>> m_pendingStart; // Refs: a component may go before its first frame
    std::vector<SequenceEntry> m_sequences;
    std::unordered_map<SequenceId, std::size_t> m_sequenceIndex;
    SequenceId m_nextSequenceId = 1;
    std::vector<DelayedCall> m_delayed;
    std::uint64_t m_delayedOrder = 0;
    std::vector<PendingDestroy> m_destroyQueue;
    std::vector<std::unique_ptr<WorldSystem>> m_systems;
    std::unordered_map<std::type_index, WorldSystem*> m_systemsByType;
    SceneProvider* m_provider = nullptr;
    std::string m_sceneName;
    std::string m_pendingScene;
    struct AsyncLoad {
        std::string name;
        std::shared_ptr<AsyncOperation> operation;
        std::unique_ptr<PreparedScene> prepared;
        int stage = 0;
        double prepareMs = 0;
    };
    std::unique_ptr<AsyncLoad> m_asyncLoad;
    std::vector<SceneLoadTiming> m_loadTimings;
    /// The lists behind liveComponents, by the type asked for.
    struct LiveList {
        bool (*isA)(const Component*) = nullptr;
        std::vector<Component*> components;
        bool stale = true;
    };
    mutable std::unordered_map<std::type_index, LiveList> m_live;
    void rebuild(LiveList& list) const;
    double m_physicsAccumulator = 0;
    World* m_previous = nullptr;
};

template <class T>
T* World::findObjectOfType() const {
    T* found = nullptr;
    forEachObject(
        [&](SceneObject& o) {
            if (found || !o.activeInHierarchy()) return;
            for (const auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) {
                    found = t;
                    return;
                }
        },
        false);
    return found;
}

template <class T>
std::vector<T*> World::liveComponents() const {
    LiveList& list = m_live[typeid(T)];
    if (!list.isA) list.isA = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    if (list.stale) rebuild(list);
    std::vector<T*> out;
    out.reserve(list.components.size());
    for (Component* c : list.components)
        out.push_back(static_cast<T*>(c));
    return out;
}

} // namespace engine
