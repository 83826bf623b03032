// Ray casts against the physics world: bodies where the last step left them, static geometry
// where it was last pushed.
#include "engine/physics/physics_world_impl.h"

#include "engine/core/object.h"

namespace engine {

using namespace physics_detail;

// Finds the nearest collider along a ray, or returns nothing. It first brings pending hierarchy
// changes and stale bounds up to date, so a cast between steps can alter the world's internal
// state. The callback then filters whole Bullet objects, maps each remaining hit to its collider
// entry, and keeps the closest.
std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                const RaycastFilter& filter) {
    Impl& im = *m_impl;
    Vec3 dir = normalize(direction);
    // The negated comparison refuses NaN as well as zero and negative distances.
    if (!(maxDistance > 0) || length(dir) == 0) return std::nullopt;
    im.resolveTopology();
    // Each step marks the bounds stale, and one refresh serves later casts until the next step.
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
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
            if (!ignore) return true;
            const SceneObject* owner = ownerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            // This skips a whole body at once. A child under the ignored object may belong to a
            // body outside it, so addSingleResult tests again per collider.
            return !owner || !owner->isDescendantOf(ignore);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // For a compound, Bullet puts the child index in m_triangleIndex; with no shape info
            // the index is 0.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            ColliderEntry* c = Impl::colliderOf(r.m_collisionObject, child);
            // Returning the current fraction leaves the best hit as it was, so an ignored collider
            // does not hide what lies behind it.
            if (!c || (ignore && c->collider->object().isDescendantOf(ignore))) return m_closestHitFraction;
            collider = c;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };

    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * maxDistance);
    Callback cb(from, to);
    cb.ignore = filter.ignore;
    // The ray claims every group so that each object's own mask accepts it; the mask below does
    // the choosing.
    cb.m_collisionFilterGroup = kAllGroups;
    cb.m_collisionFilterMask =
        kStaticGroup | kBodyGroup | (filter.hitTriggers ? (kStaticTriggerGroup | kBodyTriggerGroup) : 0);
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    im.world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.collider) return std::nullopt;
    RaycastHit hit;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = normalize(fromBt(cb.m_hitNormalWorld));
    // The direction has unit length, so a fraction of 0.25 with maxDistance 40 gives 10.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.collider = cb.collider->collider;
    hit.rigidbody = cb.collider->body ? cb.collider->body->rb : nullptr;
    return hit;
}

} // namespace engine
