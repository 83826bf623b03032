// The physics world on Bullet: keeps each Rigidbody and Collider paired with its Bullet objects,
// runs one fixed step, and turns Bullet's contact manifolds into trigger and collision calls.
// Every list is walked in sign-in order and every pair sorted by id, so equal runs match exactly.
#include "engine/physics/physics_world.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/bullet_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

using namespace physics_detail;

namespace {

// A trigger overlap starts when the shapes interpenetrate; a contact starts within this gap,
// which lets resting bodies report their landing before the solver pushes them apart.
constexpr float kContactOffset = 0.01f;
// Once started, a pair lasts while its closest points stay nearer than this, so a body
// resting on a surface or sitting at a trigger's edge does not flicker in and out.
constexpr float kKeepDistance = 0.02f;
// Rounds of tyre grip per step over all the wheels of a body.
constexpr int kGripRounds = 4;

// Drops the sign, so a mirrored object gets the same shape as an unmirrored one. The code that
// takes the largest axis scale also depends on this: a scale of (-2, 1, 1) must give 2, not 1.
Vec3 absScale(Vec3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Gathers what an own object's shape and offset are built from. needsRebuild and pushColliders
// compare a fresh key with the stored one, so a new input that affects a shape has to be part of
// the key or changes to it go unnoticed.
ShapeKey keyOf(const Collider& c) {
    return {c.shape(), c.center, absScale(c.object().lossyScale())};
}

/// Where a compound child sits in the body's frame: local transforms composed up to the body,
/// read from local values only so a body moved by physics never looks like a changed shape.
ChildPlacement placementInBody(const SceneObject& bodyObject, const Collider& c) {
    // Starts in the collider's own space and climbs, applying scale, then rotation, then
    // translation at each level. A centre of (1, 0, 0) on a child with scale 2 at local position
    // (0, 1, 0) becomes (2, 1, 0). A collider on the body object itself skips the loop and keeps
    // its centre.
    Vec3 p = c.center;
    Quat r = Quat::identity();
    for (const SceneObject* o = &c.object(); o && o != &bodyObject; o = o->parent()) {
        p = o->localPosition() + o->localRotation() * scale(o->localScale(), p);
        r = o->localRotation() * r;
    }
    // The loop stops short of the body object, whose position and rotation live in the Bullet
    // pose. That pose is rigid and cannot hold scale, so the body's own scale is folded into the
    // offset here.
    return {scale(bodyObject.lossyScale(), p), normalize(r)};
}

// Used as a weight: rebuildBody shares the mass out by these volumes. There is no minimum size
// here as there is in makeShape, so a box with one zero side collides as a thin slab but carries
// no mass.
float shapeVolume(const ColliderShape& s, Vec3 k) {
    switch (s.kind) {
    case ColliderShape::Kind::Box:
        return std::fabs(s.size.x * k.x * s.size.y * k.y * s.size.z * k.z);
    case ColliderShape::Kind::Ramp:
        return 0.5f * std::fabs(s.size.x * k.x * s.size.y * k.y * s.size.z * k.z);
    case ColliderShape::Kind::Sphere: {
        float r = s.radius * std::max({k.x, k.y, k.z});
        return 4.0f / 3.0f * kPi * r * r * r;
    }
    case ColliderShape::Kind::Capsule: {
        int axis = std::clamp(s.direction, 0, 2);
        float along = axis == 0 ? k.x : axis == 1 ? k.y : k.z;
        float across = axis == 0 ? std::max(k.y, k.z) : axis == 1 ? std::max(k.x, k.z) : std::max(k.x, k.y);
        float r = s.radius * across;
        // The height covers both caps, so the cylinder is what remains after two radii. Radius 0.5
        // and height 2 at unit scale leave h = 1. A capsule squashed to a total height of 0.5
        // would give -0.5, which the clamp turns into a plain sphere.
        float h = std::max(0.0f, s.height * along - 2 * r);
        return kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
    }
    case ColliderShape::Kind::None:
        break;
    }
    return 0;
}

// Returns null for kind None, so callers have to check. The caller owns the shape and must keep it
// alive while a Bullet object or compound points at it, since Bullet stores raw pointers. The kMin
// floor keeps zero sizes from producing degenerate shapes.
std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& key) {
    const ColliderShape& s = key.shape;
    const Vec3 k = key.scale;
    constexpr float kMin = 1e-3f;
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        // Bullet takes half extents: a size of 1 at scale 3 gives 1.5.
        btVector3 half(std::max(kMin, std::fabs(s.size.x * k.x) * 0.5f),
                       std::max(kMin, std::fabs(s.size.y * k.y) * 0.5f),
                       std::max(kMin, std::fabs(s.size.z * k.z) * 0.5f));
        // With half extents (0.5, 0.02, 0.5) the margin becomes 0.01 instead of 0.04, which would
        // be thicker than the box itself.
        auto box = std::make_unique<btBoxShape>(half);
        // Bullet keeps the margin inside a box; a thin box needs a thin margin.
        box->setMargin(std::min(btScalar(0.04), std::min({half.x(), half.y(), half.z()}) * btScalar(0.5)));
        return box;
    }
    case ColliderShape::Kind::Sphere:
        // Bullet spheres stay round, so an uneven scale uses its largest axis: radius 0.5 under
        // scale (1, 3, 1) gives 1.5.
        return std::make_unique<btSphereShape>(
            std::max(kMin, std::fabs(s.radius) * std::max({k.x, k.y, k.z})));
    case ColliderShape::Kind::Capsule: {
        int axis = std::clamp(s.direction, 0, 2);
        float along = axis == 0 ? k.x : axis == 1 ? k.y : k.z;
        // The radius follows the larger of the two scales across the axis, and the length follows
        // the scale along it. A direction outside 0 to 2 has been clamped to the nearest axis.
        float across = axis == 0 ? std::max(k.y, k.z) : axis == 1 ? std::max(k.x, k.z) : std::max(k.x, k.y);
        float r = std::max(kMin, std::fabs(s.radius) * across);
        // Bullet's capsule height is the distance between the cap centres, not the full length,
        // hence the subtraction of two radii.
        float h = std::max(0.0f, std::fabs(s.height) * along - 2 * r);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    case ColliderShape::Kind::Ramp: {
        float x = std::max(kMin, std::fabs(s.size.x * k.x) * 0.5f);
        float y = std::max(kMin, std::fabs(s.size.y * k.y) * 0.5f);
        float z = std::max(kMin, std::fabs(s.size.z * k.z) * 0.5f);
        auto hull = std::make_unique<btConvexHullShape>();
        // Four corners of the bottom face and two of the top edge at +Z, centred on the middle of
        // the box rather than on the wedge's own centroid. The collider's centre therefore means
        // the same for a ramp as for a box.
        const btVector3 points[] = {{-x, -y, -z}, {x, -y, -z}, {-x, -y, z},
                                    {x, -y, z},   {-x, y, z},  {x, y, z}};
        // Only the last point asks Bullet to recompute the hull's bounds, which saves five
        // recalculations.
        for (int i = 0; i < 6; ++i)
            hull->addPoint(points[i], i == 5);
        // Hull margins sit outside the points; keep the ramp's surface where it was authored.
        hull->setMargin(std::min(0.005f, std::min({x, y, z}) * 0.5f));
        return hull;
    }
    case ColliderShape::Kind::None:
        break;
    }
    return nullptr;
}

// Compares by a, then by b. The sorted pair lists, their binary searches and the merge in
// buildEvents all rest on this order.
struct PairKey {
    std::uint64_t a = 0, b = 0;
    auto operator<=>(const PairKey&) const = default;
};

// Puts the lower id first, so objects 7 and 3 give {3, 7} whichever way round Bullet reports them.
PairKey orderedKey(std::uint64_t x, std::uint64_t y) {
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    // The world keeps pointers to the four members above it, so they must be declared first:
    // members are destroyed in reverse, and the world goes before what it uses. The entries below
    // are destroyed even earlier, which is why the destructor has to empty the world by hand.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Entries are held by pointer so that their addresses stay put when the vector grows.
    // Components, Bullet user pointers and the member and wheel lists all keep raw pointers to
    // them.
    std::vector<std::unique_ptr<BodyEntry>> bodies;        // sign-in order
    std::vector<std::unique_ptr<ColliderEntry>> colliders; // sign-in order
    // One counter serves both bodies and colliders and is not rewound, so an id names a single
    // entry of either kind. Contact pairs mix the two kinds and depend on that.
    std::uint64_t nextId = 1;
    // Set when something signs in or out or a hierarchy change is noticed, and cleared by
    // resolveTopology. Several changes between two steps thus cost one resolve.
    bool topologyDirty = false;
    // True when Bullet's bounds may lag behind the poses. A step sets it, and the first wheel pass
    // or raycast that needs fresh bounds clears it.
    bool aabbsStale = true;
    bool scanned = false;
    btVector3 gravity{0, -9.81f, 0};

    // Ordered by key alone, so a search can use a probe with null pointers. The pointers are raw,
    // so removeCollider has to purge a collider's pairs before its entry is freed.
    struct TriggerPair {
        PairKey key;
        ColliderEntry* a = nullptr; // the lower id
        ColliderEntry* b = nullptr;
        bool operator<(const TriggerPair& o) const { return key < o.key; }
    };
    std::vector<TriggerPair> triggerPairs; // overlapping after the last step, sorted
    // Keyed by proxy id, which is the body's id for a body and the collider's own id for static
    // geometry. A body landing on one floor with three of its colliders is one pair and gives one
    // enter.
    std::vector<PairKey> contactPairs;     // touching object pairs after the last step, sorted

    // The a and bodyA fields belong to key.a, and b and bodyB to key.b. Trigger candidates leave
    // the point and both bodies empty, as only the collision speed needs them.
    struct Candidate {
        PairKey key;
        float distance;
        ColliderEntry* a;
        ColliderEntry* b;
        btVector3 point;
        BodyEntry* bodyA;
        BodyEntry* bodyB;
    };
    std::vector<Candidate> triggerCandidates;
    std::vector<Candidate> contactCandidates;
    // Queued while the manifolds are walked and run afterwards, because a pair test may itself
    // create and release manifolds in the dispatcher's list that is being iterated.
    struct PairTest {
        btCollisionObject* ghost;
        ColliderEntry* trigger;
        BodyEntry* body;
    };
    std::vector<PairTest> pairTests;

    enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    // Holds Refs instead of entry pointers, since an earlier handler in the same batch can destroy
    // what a later event names. deliver checks each one again.
    struct Event {
        EventKind kind;
        Ref<Collider> a, b;
        Ref<SceneObject> aBody, bBody; // the body objects, when they differ from the colliders'
        float speed = 0;
    };
    std::vector<Event> events;

    Impl() {
        world.setGravity(gravity);
        // Static geometry and trigger zones sleep; only what moves needs fresh bounds each step.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        // Bullet's world touches its objects when it goes, so take them all out first.
        for (auto& c : colliders) {
            // Colliders go first because detaching a child or wheel edits its body's lists, so the
            // body entries must still exist.
            detach(*c);
            // A component may outlive the world, so its back pointers are cleared before the
            // entries they point at are freed.
            c->collider->m_entry = nullptr;
            c->collider->m_world = nullptr;
        }
        for (auto& b : bodies) {
            if (b->inWorld) world.removeRigidBody(b->body.get());
            b->inWorld = false;
            b->rb->m_entry = nullptr;
            b->rb->m_world = nullptr;
        }
    }

    // ---- lookups ----

    static ColliderEntry* colliderOf(const btCollisionObject* o, int childIndex) {
        // Bullet reports a compound hit by child index, and built has the same order as the
        // compound's children. An index of -1, or one out of range, falls back to child 0. A slot
        // can be null after a detach, so callers must check the result.
        switch (o->getUserIndex()) {
        case kProxyCollider:
            return static_cast<ColliderEntry*>(o->getUserPointer());
        case kProxyBody: {
            auto* b = static_cast<BodyEntry*>(o->getUserPointer());
            if (b->built.empty()) return nullptr;
            std::size_t i = childIndex >= 0 && static_cast<std::size_t>(childIndex) < b->built.size()
                                ? static_cast<std::size_t>(childIndex)
                                : 0;
            return b->built[i];
        }
        default:
            return nullptr;
        }
    }
    static BodyEntry* bodyOf(const btCollisionObject* o) {
        return o->getUserIndex() == kProxyBody ? static_cast<BodyEntry*>(o->getUserPointer()) : nullptr;
    }
    // Anything that is not a body is read as a collider entry, so this may only be given objects
    // whose user index and pointer this world has set.
    static std::uint64_t proxyId(const btCollisionObject* o) {
        if (o->getUserIndex() == kProxyBody) return static_cast<BodyEntry*>(o->getUserPointer())->id;
        return static_cast<ColliderEntry*>(o->getUserPointer())->id;
    }

    BodyEntry* entryOf(const Rigidbody* rb) const { return rb ? rb->m_entry : nullptr; }

    // ---- registration ----

    void purgeTriggerPairs(std::uint64_t colliderId) {
        // Drops the pairs without exit events. Erasing keeps the rest in order, which the binary
        // searches need.
        std::erase_if(triggerPairs,
                      [&](const TriggerPair& p) { return p.key.a == colliderId || p.key.b == colliderId; });
    }
    // Once its pairs are gone, a proxy that is still touching something counts as a new contact on
    // the next step and reports an enter again.
    void purgeContactPairs(std::uint64_t proxy) {
        std::erase_if(contactPairs, [&](const PairKey& p) { return p.a == proxy || p.b == proxy; });
    }

    /// Takes a collider out of Bullet and off its body, leaving it unattached.
    void detach(ColliderEntry& e) {
        switch (e.mode) {
        case ColliderEntry::Mode::Static:
        case ColliderEntry::Mode::Trigger:
            // The object has to leave Bullet before it is freed, and it must be freed before its
            // shape, which it points at.
            if (e.object) world.removeCollisionObject(e.object.get());
            // Static colliders appear in contact pairs under their own id, so those pairs end
            // here. Trigger pairs are kept: a collider that only changes mode keeps its entry, and
            // the next step decides between stay and exit.
            if (e.mode == ColliderEntry::Mode::Static) purgeContactPairs(e.id);
            e.object.reset();
            e.shape.reset();
            break;
        case ColliderEntry::Mode::Child:
            if (e.body) {
                std::erase(e.body->members, &e);
                // The slot is nulled rather than erased, because the compound still has the child
                // until the rebuild. Erasing would shift the later slots and make child indexes
                // name the wrong colliders.
                for (auto& slot : e.body->built)
                    if (slot == &e) slot = nullptr;
                e.body->dirty = true;
            }
            break;
        case ColliderEntry::Mode::Wheel:
            // Wheels add no shape, so losing one does not mark the body dirty.
            if (e.body) std::erase(e.body->wheels, &e);
            break;
        case ColliderEntry::Mode::None:
            break;
        }
        // Leaves the entry with no mode and no body, so the early return in attach cannot mistake
        // it for one that is already in place.
        e.mode = ColliderEntry::Mode::None;
        e.body = nullptr;
    }

    /// Adds a static or trigger collider's own object to Bullet, in the groups its kind tests
    /// against. A zone riding on a body must test against static geometry, so it stays awake.
    void enterWorld(ColliderEntry& e) {
        const bool trigger = e.mode == ColliderEntry::Mode::Trigger;
        const int group = !trigger ? kStaticGroup : e.body ? kBodyTriggerGroup : kStaticTriggerGroup;
        // Bullet pairs two objects only if each one's mask accepts the other's group. Static
        // geometry therefore has to accept kBodyTriggerGroup, or a zone riding on a body would not
        // detect walls. Two static colliders do not accept each other, which keeps level geometry
        // from being tested against itself.
        const int mask = trigger && e.body ? kAllGroups : (kBodyGroup | kBodyTriggerGroup);
        world.addCollisionObject(e.object.get(), group, mask);
        // Bullet skips a pair only when both sides are inactive, so a sleeping wall is still
        // tested against an awake body.
        e.object->forceActivationState(trigger && e.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }

    // Stores the matrix it placed from, which pushColliders uses to notice later movement. The
    // centre goes through the full transform, scale included, while the Bullet pose takes only
    // position and rotation because the scale is already in the shape.
    void placeOwnObject(ColliderEntry& e) {
        const SceneObject& o = e.collider->object();
        e.lastMatrix = o.localToWorld();
        e.object->setWorldTransform(toBt(o.transformPoint(e.collider->center), o.rotation()));
    }

    // Expects mode and body to be set already, since flags and groups depend on both. If no shape
    // can be made the object stays null, and the code that uses it later checks for that.
    void addOwnObject(ColliderEntry& e) {
        const bool trigger = e.mode == ColliderEntry::Mode::Trigger;
        e.key = keyOf(*e.collider);
        e.shape = makeShape(e.key);
        if (!e.shape) return;
        if (trigger)
            e.object = std::make_unique<btGhostObject>();
        else
            e.object = std::make_unique<btCollisionObject>();
        // Shape, user data, flags and pose are all set before enterWorld, because Bullet computes
        // the bounds and files the object by its groups on entry.
        e.object->setCollisionShape(e.shape.get());
        e.object->setUserIndex(kProxyCollider);
        e.object->setUserPointer(&e);
        // A zone without a body counts as static. One that rides on a body does not, as it moves
        // with it.
        if (trigger)
            e.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                        (e.body ? 0 : btCollisionObject::CF_STATIC_OBJECT));
        else
            e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        placeOwnObject(e);
        enterWorld(e);
    }

    /// Puts a collider where its hierarchy says it belongs now.
    void attach(ColliderEntry& e) {
        Collider& c = *e.collider;
        Rigidbody* rb = c.attachedRigidbody();
        BodyEntry* b = entryOf(rb);
        ColliderEntry::Mode mode;
        // A shape of kind None has nothing to put into Bullet. Under a body it joins the wheel
        // list, and without one it waits in mode None until a later resolve finds a body for it.
        if (c.shape().kind == ColliderShape::Kind::None)
            mode = b ? ColliderEntry::Mode::Wheel : ColliderEntry::Mode::None;
        else if (c.isTrigger)
            mode = ColliderEntry::Mode::Trigger;
        else
            mode = b ? ColliderEntry::Mode::Child : ColliderEntry::Mode::Static;

        // Recorded even when nothing else changes, or noticeHierarchyChanges would see the same
        // difference again on every step and resolve each time.
        e.parentSeen = c.object().parent();
        e.rootSeen = rootOf(c.object());
        e.triggerSeen = c.isTrigger;
        // Every resolve runs through all colliders, so this return keeps the untouched ones in
        // Bullet with their cached contacts. A trigger whose body changed does not stop here,
        // because its flags and groups depend on the body.
        if (mode == e.mode && b == e.body) return;
        detach(e);
        e.mode = mode;
        e.body = b;
        switch (mode) {
        case ColliderEntry::Mode::Static:
        case ColliderEntry::Mode::Trigger:
            addOwnObject(e);
            break;
        case ColliderEntry::Mode::Child:
            b->members.push_back(&e);
            b->dirty = true;
            break;
        case ColliderEntry::Mode::Wheel:
            b->wheels.push_back(&e);
            // A wheel that is attached again lands at the end of the list, so sorting restores
            // sign-in order. The wheel passes work on the same body one after another, and equal
            // runs need the same order.
            std::sort(b->wheels.begin(), b->wheels.end(), [](auto* x, auto* y) { return x->id < y->id; });
            break;
        case ColliderEntry::Mode::None:
            break;
        }
    }

    // Bodies come first so that colliders attach to entries that are ready, and rebuilds come last
    // so that a body gaining five colliders is built once, not five times. Both the step and
    // raycast call this, so a ray also sees what was added since the last step.
    void resolveTopology() {
        if (!topologyDirty) return;
        topologyDirty = false;
        for (auto& b : bodies)
            if (!b->body) createBody(*b);
        for (auto& c : colliders)
            attach(*c);
        for (auto& b : bodies)
            if (b->dirty) rebuildBody(*b);
    }

    // ---- bodies ----

    void createBody(BodyEntry& b) {
        // A placeholder that stays out of the world until rebuildBody gives it its real shape,
        // mass and pose. Moving the empty shape into the entry does not change its address, so the
        // body's pointer to it stays valid.
        auto empty = std::make_unique<btEmptyShape>();
        btRigidBody::btRigidBodyConstructionInfo info(b.rb->mass, nullptr, empty.get(), btVector3(1, 1, 1));
        // prepareBodies applies drag to the velocities itself, so Bullet's damping is kept at zero
        // or the body would be slowed twice.
        info.m_linearDamping = 0;
        info.m_angularDamping = 0;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(kProxyBody);
        b.body->setUserPointer(&b);
        b.shape = std::move(empty);
        b.dirty = true;
    }

    /// Builds the compound, mass and inertia from the colliders and settings, and (re)enters the
    /// body into the world at its object's pose. Velocities survive; a body that was kinematic
    /// starts still, as it had no velocity of its own.
    void rebuildBody(BodyEntry& b) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        // Taking the body out makes Bullet drop the pairs and collision algorithms cached for the
        // old shape, before the shape is swapped and freed.
        if (b.inWorld) world.removeRigidBody(&body);
        b.inWorld = false;
        // Read now because builtKinematic is overwritten further down, and the choice of
        // velocities still needs the old value.
        const bool wasKinematic = b.builtKinematic;

        // Attach order can differ from sign-in order. Sorting fixes both the child indexes and the
        // order in which floating-point sums are added up.
        std::sort(b.members.begin(), b.members.end(), [](auto* x, auto* y) { return x->id < y->id; });
        const SceneObject& obj = rb.object();
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        std::vector<ChildPlacement> placements;
        std::vector<ShapeKey> keys;
        std::vector<float> volumes;
        std::vector<ColliderEntry*> built;
        // The five lists grow together, so index i means the same child in each of them and later
        // in the compound. A member without a shape is left out of all five.
        for (ColliderEntry* m : b.members) {
            ShapeKey key = keyOf(*m->collider);
            auto shape = makeShape(key);
            if (!shape) continue;
            keys.push_back(key);
            placements.push_back(placementInBody(obj, *m->collider));
            volumes.push_back(shapeVolume(key.shape, key.scale));
            shapes.push_back(std::move(shape));
            built.push_back(m);
        }

        // Centre of mass and inertia, from the colliders unless the game set them.
        const float mass = std::max(rb.mass, 1e-4f);
        float total = 0;
        Vec3 autoCom;
        // The average of the child positions, weighted by volume: volume 1 at x = 0 and volume 3
        // at x = 2 give (0 + 6) / 4 = 1.5. With no volume at all the centre stays at the body's
        // origin.
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            total += volumes[i];
            autoCom += placements[i].position * volumes[i];
        }
        if (total > 0) autoCom = autoCom / total;
        Vec3 com = rb.automaticCenterOfMass ? autoCom : rb.m_centerOfMass;
        Vec3 inertia = rb.m_inertiaTensor;
        Quat inertiaRot = rb.m_inertiaTensorRotation;
        if (rb.automaticInertiaTensor) {
            inertiaRot = Quat::identity();
            if (total <= 0) {
                inertia = {1, 1, 1};
            } else {
                btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
                const btVector3 c = toBt(com);
                for (std::size_t i = 0; i < shapes.size(); ++i) {
                    // Equal density is assumed, so mass follows volume. A 200-unit body with
                    // volumes 1 and 3 splits into 50 and 150.
                    btScalar mi = mass * volumes[i] / total;
                    btVector3 local;
                    shapes[i]->calculateLocalInertia(mi, local);
                    btMatrix3x3 rot(toBt(placements[i].rotation));
                    btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
                    // Turns the child's own diagonal inertia into the body's axes, so that parts
                    // with different rotations can be added together.
                    btMatrix3x3 part = rot * diag * rot.transpose();
                    btVector3 d = toBt(placements[i].position) - c;
                    btScalar dd = d.dot(d);
                    // The parallel axis theorem moves each part to the common centre of mass. For
                    // mi = 2 and d = (0, 3, 0), dd is 9, which adds 18 about X and Z and nothing
                    // about Y.
                    for (int r = 0; r < 3; ++r)
                        for (int k = 0; k < 3; ++k)
                            tensor[r][k] += part[r][k] + mi * ((r == k ? dd : 0) - d[r] * d[k]);
                }
                btMatrix3x3 axes = btMatrix3x3::getIdentity();
                // Bullet stores inertia as three values along the body's own axes, so the full
                // tensor is reduced to its principal axes. The rotation found here goes into
                // comFrame, which turns the Bullet body to match.
                tensor.diagonalize(axes, btScalar(1e-5), 20);
                btQuaternion q;
                axes.getRotation(q);
                inertiaRot = normalize(fromBt(q));
                inertia = {tensor[0][0], tensor[1][1], tensor[2][2]};
            }
            // Bullet treats zero inertia as unable to turn about that axis, so automatic values
            // get a floor. For a mass of 200 it is 0.002. Values set by the game are passed on
            // unchanged.
            const float floor = 1e-5f * mass;
            inertia = {std::max(inertia.x, floor), std::max(inertia.y, floor), std::max(inertia.z, floor)};
        }
        b.com = com;
        b.inertia = inertia;
        b.inertiaRotation = inertiaRot;
        // The Bullet body sits at the centre of mass, not at the object's origin. An unrotated
        // object at (10, 0, 0) with its centre of mass at (0, 0.5, 0) has a Bullet origin of (10,
        // 0.5, 0). Poses going in are multiplied by this frame, and writeBack applies its inverse.
        b.comFrame = toBt(com, inertiaRot);
        const btTransform toCom = b.comFrame.inverse();

        std::unique_ptr<btCollisionShape> newShape;
        if (shapes.empty()) {
            newShape = std::make_unique<btEmptyShape>();
        } else {
            auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shapes.size()));
            // Children are moved into the centre-of-mass frame, which cancels the shift of the
            // body, so the colliders stay where the object shows them.
            for (std::size_t i = 0; i < shapes.size(); ++i)
                compound->addChildShape(toCom * toBt(placements[i].position, placements[i].rotation),
                                        shapes[i].get());
            newShape = std::move(compound);
        }
        // The body must point at the new shape before the next line frees the old one.
        body.setCollisionShape(newShape.get());
        b.shape = std::move(newShape); // the old compound goes before the children it points at
        b.childShapes = std::move(shapes);
        b.built = std::move(built);
        b.builtKeys = std::move(keys);
        b.builtPlacements = std::move(placements);

        const bool kinematic = rb.isKinematic;
        // These flags are written back only after setMassProps, because Bullet marks a body of
        // zero mass as static. Writing them afterwards leaves a kinematic body with the kinematic
        // flag alone.
        int flags = body.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        } else {
            body.setMassProps(mass, toBt(inertia));
        }
        body.setCollisionFlags(flags);
        // Without this flag Bullet overwrites the body's gravity with the world's when it is
        // added, and useGravity = false would have no effect. It must therefore be set before
        // addRigidBody.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setDamping(0, 0);
        body.updateInertiaTensor();

        const btTransform pose = toBt(obj.position(), obj.rotation()) * b.comFrame;
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        // Remembering the pose keeps the next prepareBodies from taking it for a teleport.
        b.lastPosition = obj.position();
        b.lastRotation = obj.rotation();

        // On the first build the start velocities come from the component, which is also where
        // removeBody saves them, so a body that was switched off and on carries on moving. Later
        // builds leave the Bullet velocities alone, except when a body stops being kinematic.
        if (!b.everBuilt) {
            body.setLinearVelocity(kinematic ? btVector3(0, 0, 0) : toBt(rb.m_velocity));
            body.setAngularVelocity(kinematic ? btVector3(0, 0, 0) : toBt(rb.m_angularVelocity));
        } else if (wasKinematic && !kinematic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        body.setInterpolationLinearVelocity(body.getLinearVelocity());
        body.setInterpolationAngularVelocity(body.getAngularVelocity());

        // Fast bikes must not pass through thin walls between two steps.
        if (!b.childShapes.empty()) {
            btVector3 lo, hi;
            b.shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 ext = hi - lo;
            // Sweeping starts once a step moves the body more than half its thinnest extent. For
            // extents 2 x 1 x 0.4 that is 0.2, with a swept sphere of radius 0.16 that fits inside
            // the thin side.
            btScalar smallest = std::max(btScalar(0.01), std::min({ext.x(), ext.y(), ext.z()}));
            body.setCcdMotionThreshold(smallest * btScalar(0.5));
            body.setCcdSweptSphereRadius(smallest * btScalar(0.4));
        }

        // These are the raw settings, not the clamped ones, because needsRebuild compares them
        // with the raw fields. Storing the clamped mass would make a body of mass 0 look changed
        // on every step.
        b.builtMass = rb.mass;
        b.builtKinematic = kinematic;
        b.builtAutoCom = rb.automaticCenterOfMass;
        b.builtCom = rb.m_centerOfMass;
        b.builtAutoInertia = rb.automaticInertiaTensor;
        b.builtInertia = rb.m_inertiaTensor;
        b.builtInertiaRotation = rb.m_inertiaTensorRotation;
        // Forced, and placed after setMassProps, because Bullet turns gravity into a force with
        // the current mass. An unchanged useGravity flag says nothing about that.
        applyCheapSettings(b, true);

        // A body without shapes gets an empty mask: it still moves and falls but pairs with
        // nothing.
        world.addRigidBody(&body, kBodyGroup, b.childShapes.empty() ? 0 : kAllGroups);
        // Keeps the body from falling asleep, so forces and changes of velocity act without a
        // wake-up call.
        body.forceActivationState(DISABLE_DEACTIVATION);
        b.inWorld = true;
        b.dirty = false;

        if (!b.everBuilt) {
            // Forces and impulses given before the body existed.
            b.everBuilt = true;
            // The pending values are cleared for both kinds, so a body that starts kinematic drops
            // them instead of receiving them when it later turns dynamic.
            if (!kinematic) {
                body.applyCentralForce(toBt(rb.m_pendingForce));
                body.applyTorque(toBt(rb.m_pendingTorque));
            }
            rb.m_pendingForce = {};
            rb.m_pendingTorque = {};
        }
    }

    /// Gravity and axis locks: no rebuild needed.
    void applyCheapSettings(BodyEntry& b, bool force) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        const bool gravityOn = rb.useGravity && !b.builtKinematic;
        // Kinematic bodies get no gravity whatever useGravity says. The force argument skips the
        // comparison for callers that know the stored value is out of date.
        if (force || gravityOn != b.builtUseGravity) {
            body.setGravity(gravityOn ? gravity : btVector3(0, 0, 0));
            b.builtUseGravity = gravityOn;
        }
        // A factor of 0 locks an axis and 1 leaves it free. Freezing only Y gives (1, 0, 1).
        // freezeRotation overrides the three rotation flags. prepareBodies multiplies the
        // velocities by the same factors, so motion built up before the lock goes too.
        btVector3 lin(rb.freezePositionX ? 0 : 1, rb.freezePositionY ? 0 : 1, rb.freezePositionZ ? 0 : 1);
        const bool all = rb.freezeRotation;
        btVector3 ang(all || rb.freezeRotationX ? 0 : 1, all || rb.freezeRotationY ? 0 : 1,
                      all || rb.freezeRotationZ ? 0 : 1);
        if (force || lin != b.builtLinearFactor) {
            body.setLinearFactor(lin);
            b.builtLinearFactor = lin;
        }
        if (force || ang != b.builtAngularFactor) {
            body.setAngularFactor(ang);
            b.builtAngularFactor = ang;
        }
    }

    // Compares the present settings with what the body was built from, cheapest tests first.
    // Values set by hand count only while their automatic switch is off, since a rebuild would
    // ignore them otherwise.
    bool needsRebuild(const BodyEntry& b) const {
        const Rigidbody& rb = *b.rb;
        if (b.dirty || rb.mass != b.builtMass || rb.isKinematic != b.builtKinematic ||
            rb.automaticCenterOfMass != b.builtAutoCom || rb.automaticInertiaTensor != b.builtAutoInertia)
            return true;
        if (!rb.automaticCenterOfMass && !(rb.m_centerOfMass == b.builtCom)) return true;
        if (!rb.automaticInertiaTensor && (!(rb.m_inertiaTensor == b.builtInertia) ||
                                           !(rb.m_inertiaTensorRotation == b.builtInertiaRotation)))
            return true;
        if (b.built.size() != b.members.size()) return true;
        const SceneObject& obj = rb.object();
        for (std::size_t i = 0; i < b.built.size(); ++i) {
            const ColliderEntry* m = b.built[i];
            // A null slot means the collider was detached after the last build, so the compound
            // still holds a child without an owner.
            if (!m) return true;
            if (!(keyOf(*m->collider) == b.builtKeys[i])) return true;
            // A collider on the body object itself has no transforms in between, so the walk up
            // the hierarchy is skipped for it.
            if (&m->collider->object() != &obj &&
                !(placementInBody(obj, *m->collider) == b.builtPlacements[i]))
                return true;
        }
        return false;
    }

    /// Before the step: settings, teleports, scripted moves, then drag on the velocities.
    void prepareBodies(float step) {
        for (auto& up : bodies) {
            BodyEntry& b = *up;
            if (!b.body) continue;
            Rigidbody& rb = *b.rb;
            // Comes first because a rebuild can change comFrame, which the pose calculations below
            // depend on.
            if (needsRebuild(b))
                rebuildBody(b);
            else
                applyCheapSettings(b, false);
            btRigidBody& body = *b.body;
            const SceneObject& obj = rb.object();
            b.movedThisStep = false;

            Vec3 pos = obj.position();
            Quat rot = obj.rotation();
            // Exact comparison works because the stored pose was read back from the object itself,
            // so a difference means something else has moved it since.
            if (!(pos == b.lastPosition) || !(rot == b.lastRotation)) {
                // Game code moved the object: the body jumps there, nothing is swept.
                btTransform pose = toBt(pos, rot) * b.comFrame;
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                b.lastPosition = pos;
                b.lastRotation = rot;
            }
            // A requested move may give only a position or only a rotation. The missing half comes
            // from the current pose, which already includes a teleport made in the same step.
            if (rb.m_hasMovePosition || rb.m_hasMoveRotation) {
                Vec3 p = rb.m_hasMovePosition ? rb.m_movePosition : pos;
                Quat r = rb.m_hasMoveRotation ? normalize(rb.m_moveRotation) : rot;
                btTransform pose = toBt(p, r) * b.comFrame;
                body.setWorldTransform(pose);
                // A kinematic body keeps its old interpolation pose, so Bullet gives it the
                // velocity of the move and it shoves what is in the way.
                if (!b.builtKinematic) body.setInterpolationWorldTransform(pose);
                rb.m_hasMovePosition = rb.m_hasMoveRotation = false;
                // Tells writeBack to copy this pose to the object, which it otherwise does not do
                // for kinematic bodies.
                b.movedThisStep = true;
            }

            if (!b.builtKinematic) {
                // A drag of 0.5 with a step of 0.02 keeps 99% of the velocity. When drag times
                // step exceeds 1, the clamp stops the body instead of reversing it.
                btVector3 v = body.getLinearVelocity() * std::max(0.0f, 1.0f - rb.drag * step);
                btVector3 w = body.getAngularVelocity() * std::max(0.0f, 1.0f - rb.angularDrag * step);
                const float maxW = std::max(0.0f, rb.maxAngularVelocity);
                // Comparing squares avoids a square root for most bodies. The division cannot hit
                // zero, because w is longer than maxW here and maxW is at least 0. A limit of 0
                // stops all spin.
                if (w.length2() > maxW * maxW) w *= maxW / w.length();
                body.setLinearVelocity(v * b.builtLinearFactor);
                body.setAngularVelocity(w * b.builtAngularFactor);
            }
            // Saved for the collision speed: by the time contacts are read, the solver has already
            // taken away the approach velocity.
            b.preLinear = body.getLinearVelocity();
            b.preAngular = body.getAngularVelocity();
            b.preOrigin = body.getCenterOfMassPosition();
        }
    }

    void writeBack() {
        for (auto& up : bodies) {
            BodyEntry& b = *up;
            // The object leads a kinematic body, so its pose is copied back only when a requested
            // move changed it in this step.
            if (!b.inWorld || (b.builtKinematic && !b.movedThisStep)) continue;
            SceneObject& obj = b.rb->object();
            btTransform t = b.body->getWorldTransform() * b.comFrame.inverse();
            obj.setPosition(fromBt(t.getOrigin()));
            obj.setRotation(normalize(fromBt(t.getRotation())));
            // Read back from the object instead of stored from t, because a trip through the
            // parent's transform can round the values. Storing t could look like a teleport on the
            // next step.
            b.lastPosition = obj.position();
            b.lastRotation = obj.rotation();
        }
    }

    // ---- static geometry and triggers ----

    static const SceneObject* rootOf(const SceneObject& o) {
        const SceneObject* r = &o;
        while (r->parent())
            r = r->parent();
        return r;
    }

    void noticeHierarchyChanges() {
        // One difference is enough, since resolving goes through every collider again. The root is
        // compared as well as the parent, so a whole branch hung under another root is noticed
        // even though the collider's direct parent is the same.
        for (auto& c : colliders) {
            const SceneObject& o = c->collider->object();
            if (o.parent() != c->parentSeen || c->collider->isTrigger != c->triggerSeen ||
                (o.parent() && rootOf(o) != c->rootSeen)) {
                topologyDirty = true;
                return;
            }
        }
    }

    void pushColliders() {
        for (auto& up : colliders) {
            ColliderEntry& e = *up;
            if ((e.mode != ColliderEntry::Mode::Static && e.mode != ColliderEntry::Mode::Trigger) ||
                !e.object)
                continue;
            const Collider& c = *e.collider;
            const SceneObject& o = c.object();
            const Mat4& m = o.localToWorld();
            // A bitwise comparison: any changed bit counts as movement, and a needless update
            // costs only one refresh of the bounds.
            const bool moved = std::memcmp(&m, &e.lastMatrix, sizeof(Mat4)) != 0;
            // The usual way out for level geometry. With the same matrix the scale cannot have
            // changed, so the full key is not worked out.
            if (!moved && c.shape() == e.key.shape && c.center == e.key.center) continue;
            ShapeKey key = keyOf(c);
            if (!(key == e.key)) {
                // A new size: Bullet caches collision algorithms per shape, so re-enter the object.
                auto shape = makeShape(key);
                if (!shape) continue;
                world.removeCollisionObject(e.object.get());
                // The object takes the new shape before the old one is freed on the next line, and
                // it re-enters the world only once the pose is right.
                e.object->setCollisionShape(shape.get());
                e.shape = std::move(shape);
                e.key = key;
                placeOwnObject(e);
                enterWorld(e);
                continue;
            }
            placeOwnObject(e);
            // Sleeping objects are skipped when Bullet refreshes bounds, so a moved static
            // collider would be tested at its old place without this call.
            world.updateSingleAabb(e.object.get());
        }
    }

    // ---- contacts ----

    void collectContacts() {
        triggerCandidates.clear();
        contactCandidates.clear();
        pairTests.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            ColliderEntry* c0 = o0->getUserIndex() == kProxyCollider
                                    ? static_cast<ColliderEntry*>(o0->getUserPointer())
                                    : nullptr;
            ColliderEntry* c1 = o1->getUserIndex() == kProxyCollider
                                    ? static_cast<ColliderEntry*>(o1->getUserPointer())
                                    : nullptr;
            const bool t0 = c0 && c0->mode == ColliderEntry::Mode::Trigger;
            const bool t1 = c1 && c1->mode == ColliderEntry::Mode::Trigger;

            // Distances are negative when shapes overlap, so the smallest is the deepest point,
            // and one point per manifold is enough to judge it.
            int deepest = 0;
            for (int j = 1; j < points; ++j)
                if (m->getContactPoint(j).getDistance() < m->getContactPoint(deepest).getDistance())
                    deepest = j;
            const btManifoldPoint& pt = m->getContactPoint(deepest);
            const float dist = pt.getDistance();
            // A manifold can outlast the touch for a while. Points this far apart can neither
            // start a pair nor keep one, so they are dropped early.
            if (dist >= kKeepDistance) continue;

            if (t0 || t1) {
                // When both sides are triggers, the first counts as the trigger and the second as
                // the other. addTrigger orders them by id anyway.
                ColliderEntry* trigger = t0 ? c0 : c1;
                const btCollisionObject* otherObj = t0 ? o1 : o0;
                ColliderEntry* other = t0 ? c1 : c0;
                BodyEntry* otherBody = bodyOf(otherObj);
                if (otherBody) {
                    // A zone does not report the body it rides on. The same rule is repeated below
                    // for two zones on one body.
                    if (otherBody == trigger->body || otherBody->built.empty()) continue;
                    if (otherBody->built.size() > 1) {
                        // One manifold is shared by all children of a compound; ask per child.
                        pairTests.push_back(
                            {const_cast<btCollisionObject*>(t0 ? o0 : o1), trigger, otherBody});
                        continue;
                    }
                    // With a single child the manifold can only concern that child, so its
                    // distance can be used as it is.
                    other = otherBody->built[0];
                }
                if (!other || (other->body && other->body == trigger->body)) continue;
                addTrigger(trigger, other, dist);
                continue;
            }

            BodyEntry* b0 = bodyOf(o0);
            BodyEntry* b1 = bodyOf(o1);
            const bool dynamic0 = b0 && !b0->builtKinematic;
            const bool dynamic1 = b1 && !b1->builtKinematic;
            // Contacts need at least one dynamic body; two kinematic bodies, or a kinematic one
            // against static geometry, report nothing.
            if (!dynamic0 && !dynamic1) continue;
            ColliderEntry* a = colliderOf(o0, pt.m_index0);
            ColliderEntry* b = colliderOf(o1, pt.m_index1);
            if (!a || !b) continue;
            PairKey key = orderedKey(proxyId(o0), proxyId(o1));
            btVector3 p = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
            // orderedKey has put the lower id first, so colliders and bodies are swapped to match.
            // Otherwise a pair's sides would depend on the order in which Bullet lists them.
            if (proxyId(o0) > proxyId(o1)) {
                std::swap(a, b);
                std::swap(b0, b1);
            }
            contactCandidates.push_back({key, dist, a, b, p, b0, b1});
        }

        for (const PairTest& t : pairTests) {
            struct PerChild : btCollisionWorld::ContactResultCallback {
                const btCollisionObject* body;
                std::vector<float> nearest;
                btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                         int index0, const btCollisionObjectWrapper* w1, int,
                                         int index1) override {
                    // Bullet may hand over the two objects in either order, so the child index is
                    // taken from whichever side is the body.
                    const bool bodyFirst = w0->getCollisionObject() == body;
                    const int child = bodyFirst ? index0 : index1;
                    (void)w1;
                    if (child >= 0 && static_cast<std::size_t>(child) < nearest.size())
                        nearest[static_cast<std::size_t>(child)] =
                            std::min(nearest[static_cast<std::size_t>(child)], float(cp.getDistance()));
                    return 0;
                }
            } cb;
            cb.body = t.body->body.get();
            // Infinity stands for a child the test did not report, and the distance check below
            // filters it out.
            cb.nearest.assign(t.body->built.size(), std::numeric_limits<float>::infinity());
            // By default the test reports only touching or overlapping points. The wider threshold
            // is needed to keep a started overlap alive across the small gap.
            cb.m_closestDistanceThreshold = kKeepDistance;
            world.contactPairTest(t.ghost, t.body->body.get(), cb);
            for (std::size_t k = 0; k < cb.nearest.size(); ++k)
                if (t.body->built[k] && cb.nearest[k] < kKeepDistance)
                    addTrigger(t.trigger, t.body->built[k], cb.nearest[k]);
        }
    }

    void addTrigger(ColliderEntry* x, ColliderEntry* y, float dist) {
        if (x == y) return;
        if (x->id > y->id) std::swap(x, y);
        triggerCandidates.push_back({{x->id, y->id}, dist, x, y, btVector3(0, 0, 0), nullptr, nullptr});
    }

    /// Sorts candidates by pair and keeps each pair's nearest point.
    static void mergeCandidates(std::vector<Candidate>& list) {
        // Nearest first within a pair, so unique, which keeps the first of equals, keeps the
        // closest. Of (3, 7) at 0.005 and at -0.02 the second survives. It leaves sorted lists
        // without duplicates, as buildEvents needs.
        std::sort(list.begin(), list.end(), [](const Candidate& x, const Candidate& y) {
            return x.key < y.key || (x.key == y.key && x.distance < y.distance);
        });
        list.erase(std::unique(list.begin(), list.end(),
                               [](const Candidate& x, const Candidate& y) { return x.key == y.key; }),
                   list.end());
    }

    static Ref<SceneObject> bodyObjectIfOther(const ColliderEntry* e) {
        // Empty when the body is on the collider's own object, so its components are not called
        // twice for one event.
        if (!e->body) return {};
        SceneObject* bo = &e->body->rb->object();
        return bo == &e->collider->object() ? Ref<SceneObject>() : Ref<SceneObject>(bo);
    }

    void buildEvents() {
        events.clear();
        mergeCandidates(triggerCandidates);
        mergeCandidates(contactCandidates);

        // Triggers: enter on the first overlapping step, stay after, exit when apart.
        std::vector<TriggerPair> now;
        now.reserve(triggerCandidates.size());
        for (const Candidate& c : triggerCandidates) {
            // A pair that starts at -0.001 stays at 0.015 and ends at 0.025. The same 0.015
            // without an earlier overlap starts nothing.
            bool was = std::binary_search(triggerPairs.begin(), triggerPairs.end(),
                                          TriggerPair{c.key, nullptr, nullptr});
            if (c.distance < 0 || (was && c.distance < kKeepDistance)) now.push_back({c.key, c.a, c.b});
        }
        auto emit = [&](EventKind kind, ColliderEntry* a, ColliderEntry* b, float speed) {
            events.push_back(
                {kind, a->collider, b->collider, bodyObjectIfOther(a), bodyObjectIfOther(b), speed});
        };
        std::size_t i = 0, j = 0;
        // Walks two sorted lists side by side. With {1,4}, {2,5} now and {2,5}, {3,6} before, it
        // gives enter for {1,4}, stay for {2,5} and exit for {3,6}. The events come out in key
        // order, not grouped by kind.
        while (i < now.size() || j < triggerPairs.size()) {
            if (j == triggerPairs.size() || (i < now.size() && now[i].key < triggerPairs[j].key)) {
                emit(EventKind::TriggerEnter, now[i].a, now[i].b, 0);
                ++i;
            } else if (i == now.size() || triggerPairs[j].key < now[i].key) {
                emit(EventKind::TriggerExit, triggerPairs[j].a, triggerPairs[j].b, 0);
                ++j;
            } else {
                emit(EventKind::TriggerStay, now[i].a, now[i].b, 0);
                ++i;
                ++j;
            }
        }
        triggerPairs = std::move(now);

        // Collisions: enter when two objects start touching, with their approach speed.
        std::vector<PairKey> touching;
        touching.reserve(contactCandidates.size());
        for (const Candidate& c : contactCandidates) {
            bool was = std::binary_search(contactPairs.begin(), contactPairs.end(), c.key);
            // A landing counts from a gap of 0.01, while a known contact lasts until 0.02. A pair
            // that drops out sends no event, but its next touch is an enter again.
            if (!(c.distance <= kContactOffset || (was && c.distance < kKeepDistance))) continue;
            touching.push_back(c.key);
            if (was) continue;
            auto pointVelocity = [&](const BodyEntry* b) {
                if (!b || b->builtKinematic) return btVector3(0, 0, 0);
                // The velocity of the body's material at the contact point, spin included, taken
                // from before the step. Static and kinematic sides count as still.
                return b->preLinear + b->preAngular.cross(c.point - b->preOrigin);
            };
            // The length of the whole relative velocity, not just the part along the normal. Two
            // bodies meeting head-on at 10 and 5 give 15, and one that touches a wall while
            // sliding along it at 10 gives 10.
            float speed = (pointVelocity(c.bodyA) - pointVelocity(c.bodyB)).length();
            emit(EventKind::CollisionEnter, c.a, c.b, speed);
        }
        contactPairs = std::move(touching);
    }

    /// Calls one side of an event on every live component of the collider's object and of its
    /// body's object. The component list is copied first: handlers may add or remove components.
    static void deliverSide(const Event& e, Collider& self, Collider& other, SceneObject* bodyObject) {
        SceneObject* targets[2] = {&self.object(), bodyObject};
        for (SceneObject* target : targets) {
            if (!target) continue;
            std::vector<Ref<Component>> recipients;
            recipients.reserve(target->components().size());
            for (const auto& c : target->components())
                recipients.emplace_back(c.get());
            for (const Ref<Component>& ref : recipients) {
                Component* c = ref.get();
                // Checked right before each call, because an earlier handler for the same event
                // may have destroyed or disabled this component.
                if (!c || !c->isActiveAndEnabled() || c->destroyRequested()) continue;
                switch (e.kind) {
                case EventKind::TriggerEnter:
                    c->onTriggerEnter(other);
                    break;
                case EventKind::TriggerStay:
                    c->onTriggerStay(other);
                    break;
                case EventKind::TriggerExit:
                    c->onTriggerExit(other);
                    break;
                case EventKind::CollisionEnter: {
                    Collision col{&other.object(), &other, e.speed};
                    c->onCollisionEnter(col);
                    break;
                }
                }
            }
        }
    }

    void deliver() {
        // Handlers may destroy, move or switch off anything, so walk a copy of the events.
        std::vector<Event> batch;
        batch.swap(events);
        for (const Event& e : batch) {
            Collider* a = e.a.get();
            Collider* b = e.b.get();
            // An event is dropped for both sides if either collider has gone, exits included.
            if (!a || !b) continue;
            deliverSide(e, *a, *b, e.aBody.get());
            deliverSide(e, *b, *a, e.bBody.get());
        }
        batch.clear();
        if (events.empty()) events.swap(batch); // keep the capacity for the next step
    }

    // ---- wheels ----

    void runWheels(PhysicsWorld& self, float step) {
        bool any = false;
        for (auto& b : bodies)
            any = any || (!b->wheels.empty() && b->inWorld);
        // Without wheels in the world the refresh of the bounds below is left for a raycast to do
        // when one needs it.
        if (!any) return;
        if (aabbsStale) {
            world.updateAabbs();
            aabbsStale = false;
        }
        for (auto& up : bodies) {
            BodyEntry& b = *up;
            if (b.wheels.empty() || !b.inWorld) continue;
            std::vector<WheelCollider*> wheels;
            for (ColliderEntry* w : b.wheels)
                if (auto* wheel = dynamic_cast<WheelCollider*>(w->collider)) wheels.push_back(wheel);
            const int count = static_cast<int>(wheels.size());
            // Each stage finishes for all the wheels before the next begins, so every wheel is
            // probed before any of them pushes the body.
            for (WheelCollider* w : wheels)
                w->probe(self, *b.rb, count, step);
            for (WheelCollider* w : wheels)
                w->push(*b.rb, step);
            for (WheelCollider* w : wheels)
                w->drive(*b.rb, step);
            // The rounds are the outer loop, so the wheels take turns instead of one wheel using
            // up its rounds first. Four wheels make 16 calls.
            for (int round = 0; round < kGripRounds; ++round)
                for (WheelCollider* w : wheels)
                    w->grip(*b.rb);
            for (WheelCollider* w : wheels)
                w->finish(step);
        }
    }

    // ---- start-up ----

    void adoptExisting(World& w, PhysicsWorld& self) {
        // Runs once, on the first step, for components that were already active and have no entry
        // yet. The m_entry checks leave out those that have signed in themselves. What is added
        // here marks the topology dirty, and the same step resolves it.
        scanned = true;
        w.forEachObject(
            [&](SceneObject& o) {
                if (!o.activeInHierarchy()) return;
                for (const auto& c : o.components()) {
                    if (!c->isActiveAndEnabled() || c->destroyRequested()) continue;
                    if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !rb->m_entry) self.addBody(*rb);
                    if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->m_entry)
                        self.addCollider(*col);
                }
            },
            false);
    }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {}

// Defined here because destroying the unique_ptr needs the complete Impl type.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec3 gravity) {
    m_gravity = gravity;
    m_impl->gravity = physics_detail::toBt(gravity);
    m_impl->world.setGravity(m_impl->gravity);
    // Bodies opt out of Bullet's world gravity, so each must be given the new value. The update is
    // forced because their on/off state has not changed. A body not created yet picks the value up
    // when it is built.
    for (auto& b : m_impl->bodies)
        if (b->body) m_impl->applyCheapSettings(*b, true);
}

// The order matters. Hierarchy and shapes are settled before anything is moved, and wheels act
// before the solver runs. Poses are written back before events go out, so handlers see the new
// positions. Delivery comes last because handlers may remove entries that the candidate lists
// still point at.
void PhysicsWorld::onPhysicsStep(World& world, float step) {
    Impl& im = *m_impl;
    if (!im.scanned) im.adoptExisting(world, *this);
    im.noticeHierarchyChanges();
    im.resolveTopology();
    im.prepareBodies(step);
    im.pushColliders();
    im.runWheels(*this, step);
    // Zero substeps makes Bullet take a single step of exactly this length, with no stored
    // remainder and no interpolation between steps.
    im.world.stepSimulation(step, 0, step);
    im.aabbsStale = true;
    im.writeBack();
    im.collectContacts();
    im.buildEvents();
    im.deliver();
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                const RaycastFilter& filter) {
    Impl& im = *m_impl;
    Vec3 dir = normalize(direction);
    // Written as a negated comparison so that a NaN distance is refused as well.
    if (!(maxDistance > 0) || length(dir) == 0) return std::nullopt;
    // Colliders added or removed since the last step are taken into account. This can rebuild
    // bodies, so a raycast is not a read-only call.
    im.resolveTopology();
    if (im.aabbsStale) {
        im.world.updateAabbs();
        im.aabbsStale = false;
    }

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        const SceneObject* ignore = nullptr;
        ColliderEntry* collider = nullptr;

        static const SceneObject* ownerOf(const btCollisionObject* o) {
            if (o->getUserIndex() == kProxyBody)
                return &static_cast<BodyEntry*>(o->getUserPointer())->rb->object();
            if (o->getUserIndex() == kProxyCollider)
                return &static_cast<ColliderEntry*>(o->getUserPointer())->collider->object();
            return nullptr;
        }
        // A cheap first filter by the object that owns the whole Bullet object. For a body that is
        // the body's object, so a single child collider under ignore passes here and is caught in
        // addSingleResult.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
            if (!ignore) return true;
            const SceneObject* owner = ownerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return !owner || !owner->isDescendantOf(ignore);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // For a compound, Bullet passes the child index in the triangle index. Plain shapes
            // come without shape info and use 0.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            ColliderEntry* c = Impl::colliderOf(r.m_collisionObject, child);
            // Returning the fraction unchanged discards the hit without shortening the ray, so
            // something behind it can still be found.
            if (!c || (ignore && c->collider->object().isDescendantOf(ignore))) return m_closestHitFraction;
            // Bullet reports only hits nearer than the closest so far, so the last one stored
            // belongs to the final hit point.
            collider = c;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };

    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * maxDistance);
    Callback cb(from, to);
    cb.ignore = filter.ignore;
    // The ray claims every group so that the masks of the objects accept it. What it can hit is
    // then decided by its own mask alone.
    cb.m_collisionFilterGroup = kAllGroups;
    cb.m_collisionFilterMask =
        kStaticGroup | kBodyGroup | (filter.hitTriggers ? (kStaticTriggerGroup | kBodyTriggerGroup) : 0);
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    im.world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.collider) return std::nullopt;
    RaycastHit hit;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = normalize(fromBt(cb.m_hitNormalWorld));
    // The fraction runs from 0 to 1 along the ray: 0.25 of a 40-unit ray is a distance of 10.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.collider = cb.collider->collider;
    hit.rigidbody = cb.collider->body ? cb.collider->body->rb : nullptr;
    return hit;
}

// Counts what has signed in, including bodies that have not been built yet.
std::size_t PhysicsWorld::bodyCount() const {
    return m_impl->bodies.size();
}
std::size_t PhysicsWorld::colliderCount() const {
    return m_impl->colliders.size();
}

// Only records the collider. Whether it becomes static, trigger, child or wheel waits for the next
// resolve, so it does not matter whether a collider or its body is enabled first. A second call
// does nothing.
void PhysicsWorld::addCollider(Collider& collider) {
    if (collider.m_entry) return;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &collider;
    e->id = m_impl->nextId++;
    collider.m_entry = e.get();
    collider.m_world = this;
    m_impl->colliders.push_back(std::move(e));
    m_impl->topologyDirty = true;
}

void PhysicsWorld::removeCollider(Collider& collider) {
    ColliderEntry* e = collider.m_entry;
    if (!e) return;
    Impl& im = *m_impl;
    // Bullet and the body must let go of the entry before it is freed at the end.
    im.detach(*e);
    // No exit calls for a collider that is switched off or destroyed: its pairs just end.
    im.purgeTriggerPairs(e->id);
    collider.m_entry = nullptr;
    collider.m_world = nullptr;
    std::erase_if(im.colliders, [e](const auto& p) { return p.get() == e; });
    im.topologyDirty = true;
}

void PhysicsWorld::addBody(Rigidbody& body) {
    if (body.m_entry) return;
    auto e = std::make_unique<BodyEntry>();
    e->rb = &body;
    e->id = m_impl->nextId++;
    body.m_entry = e.get();
    body.m_world = this;
    m_impl->bodies.push_back(std::move(e));
    // The resolve also moves colliders that were static until now under the new body.
    m_impl->topologyDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& body) {
    BodyEntry* e = body.m_entry;
    if (!e) return;
    Impl& im = *m_impl;
    // Keep what the body was doing, in case it is enabled again.
    if (e->body) {
        // rebuildBody reads these fields on the first build of a new entry, so the motion carries
        // over.
        body.m_velocity = fromBt(e->body->getLinearVelocity());
        body.m_angularVelocity = fromBt(e->body->getAngularVelocity());
    }
    if (e->inWorld) im.world.removeRigidBody(e->body.get());
    e->inWorld = false;
    // Its colliders fall back to static geometry (or their next body) at the next resolve.
    for (auto& c : im.colliders)
        if (c->body == e) im.detach(*c);
    // Has to happen here, as detaching a child purges nothing and contact pairs carry the body's
    // id.
    im.purgeContactPairs(e->id);
    body.m_entry = nullptr;
    body.m_world = nullptr;
    // Frees the Bullet body and its shapes, so it comes after the body has left the world and its
    // colliders have let go of the entry.
    std::erase_if(im.bodies, [e](const auto& p) { return p.get() == e; });
    im.topologyDirty = true;
}

} // namespace engine
