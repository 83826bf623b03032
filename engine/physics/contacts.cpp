// Bullet's contact manifolds turned into trigger enter/stay/exit and collision enter calls,
// delivered to both objects of every pair after the step.
#include "engine/physics/physics_world_impl.h"

#include "engine/core/object.h"

#include <algorithm>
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

} // namespace

void PhysicsWorld::Impl::collectContacts() {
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

        int deepest = 0;
        for (int j = 1; j < points; ++j)
            if (m->getContactPoint(j).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = j;
        const btManifoldPoint& pt = m->getContactPoint(deepest);
        const float dist = pt.getDistance();
        if (dist >= kKeepDistance) continue;

        if (t0 || t1) {
            ColliderEntry* trigger = t0 ? c0 : c1;
            const btCollisionObject* otherObj = t0 ? o1 : o0;
            ColliderEntry* other = t0 ? c1 : c0;
            BodyEntry* otherBody = bodyOf(otherObj);
            if (otherBody) {
                if (otherBody == trigger->body || otherBody->built.empty()) continue;
                if (otherBody->built.size() > 1) {
                    // One manifold is shared by all children of a compound; ask per child.
                    pairTests.push_back({const_cast<btCollisionObject*>(t0 ? o0 : o1), trigger, otherBody});
                    continue;
                }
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
        if (!dynamic0 && !dynamic1) continue;
        ColliderEntry* a = colliderOf(o0, pt.m_index0);
        ColliderEntry* b = colliderOf(o1, pt.m_index1);
        if (!a || !b) continue;
        PairKey key = orderedKey(proxyId(o0), proxyId(o1));
        btVector3 p = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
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
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                     const btCollisionObjectWrapper* w1, int, int index1) override {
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
        cb.nearest.assign(t.body->built.size(), std::numeric_limits<float>::infinity());
        cb.m_closestDistanceThreshold = kKeepDistance;
        world.contactPairTest(t.ghost, t.body->body.get(), cb);
        for (std::size_t k = 0; k < cb.nearest.size(); ++k)
            if (t.body->built[k] && cb.nearest[k] < kKeepDistance)
                addTrigger(t.trigger, t.body->built[k], cb.nearest[k]);
    }
}

void PhysicsWorld::Impl::addTrigger(ColliderEntry* x, ColliderEntry* y, float dist) {
    if (x == y) return;
    if (x->id > y->id) std::swap(x, y);
    triggerCandidates.push_back({{x->id, y->id}, dist, x, y, btVector3(0, 0, 0), nullptr, nullptr});
}

/// Sorts candidates by pair and keeps each pair's nearest point.
void PhysicsWorld::Impl::mergeCandidates(std::vector<Candidate>& list) {
    std::sort(list.begin(), list.end(), [](const Candidate& x, const Candidate& y) {
        return x.key < y.key || (x.key == y.key && x.distance < y.distance);
    });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Candidate& x, const Candidate& y) { return x.key == y.key; }),
               list.end());
}

Ref<SceneObject> PhysicsWorld::Impl::bodyObjectIfOther(const ColliderEntry* e) {
    if (!e->body) return {};
    SceneObject* bo = &e->body->rb->object();
    return bo == &e->collider->object() ? Ref<SceneObject>() : Ref<SceneObject>(bo);
}

void PhysicsWorld::Impl::buildEvents() {
    events.clear();
    mergeCandidates(triggerCandidates);
    mergeCandidates(contactCandidates);

    // Triggers: enter on the first overlapping step, stay after, exit when apart.
    std::vector<TriggerPair> now;
    now.reserve(triggerCandidates.size());
    for (const Candidate& c : triggerCandidates) {
        bool was = std::binary_search(triggerPairs.begin(), triggerPairs.end(),
                                      TriggerPair{c.key, nullptr, nullptr});
        if (c.distance < 0 || (was && c.distance < kKeepDistance)) now.push_back({c.key, c.a, c.b});
    }
    auto emit = [&](EventKind kind, ColliderEntry* a, ColliderEntry* b, float speed) {
        events.push_back({kind, a->collider, b->collider, bodyObjectIfOther(a), bodyObjectIfOther(b), speed});
    };
    std::size_t i = 0, j = 0;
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
        if (!(c.distance <= kContactOffset || (was && c.distance < kKeepDistance))) continue;
        touching.push_back(c.key);
        if (was) continue;
        auto pointVelocity = [&](const BodyEntry* b) {
            if (!b || b->builtKinematic) return btVector3(0, 0, 0);
            return b->preLinear + b->preAngular.cross(c.point - b->preOrigin);
        };
        float speed = (pointVelocity(c.bodyA) - pointVelocity(c.bodyB)).length();
        emit(EventKind::CollisionEnter, c.a, c.b, speed);
    }
    contactPairs = std::move(touching);
}

/// Calls one side of an event on every live component of the collider's object and of its
/// body's object. The component list is copied first: handlers may add or remove components.
void PhysicsWorld::Impl::deliverSide(const Event& e, Collider& self, Collider& other,
                                     SceneObject* bodyObject) {
    SceneObject* targets[2] = {&self.object(), bodyObject};
    for (SceneObject* target : targets) {
        if (!target) continue;
        std::vector<Ref<Component>> recipients;
        recipients.reserve(target->components().size());
        for (const auto& c : target->components())
            recipients.emplace_back(c.get());
        for (const Ref<Component>& ref : recipients) {
            Component* c = ref.get();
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

void PhysicsWorld::Impl::deliver() {
    // Handlers may destroy, move or switch off anything, so walk a copy of the events.
    std::vector<Event> batch;
    batch.swap(events);
    for (const Event& e : batch) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        deliverSide(e, *a, *b, e.aBody.get());
        deliverSide(e, *b, *a, e.bBody.get());
    }
    batch.clear();
    if (events.empty()) events.swap(batch); // keep the capacity for the next step
}

} // namespace engine
