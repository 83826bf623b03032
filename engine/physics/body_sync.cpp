// Rigid bodies to and from Bullet: the compound, mass and inertia built from the colliders, the
// settings, teleports and scripted moves pushed before each step and the poses written back after.
#include "engine/physics/physics_world_impl.h"

#include "engine/core/object.h"
#include "engine/physics/bullet_shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

// Each body starts as a Bullet body with an empty shape, marked dirty and not yet in the world;
// the next prepareBodies pass sees the mark and rebuildBody gives it shape, mass and pose and adds
// it. From then on the built fields record what Bullet was given, and needsRebuild compares them
// with the component to choose between a full rebuild and the cheap settings. prepareBodies
// belongs before the Bullet step and writeBack after it: they share lastPosition and lastRotation,
// which tell a pose written by physics from one set by game code. comFrame converts between the
// object's frame and Bullet's.
void PhysicsWorld::Impl::createBody(BodyEntry& b) {
    auto empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(b.rb->mass, nullptr, empty.get(), btVector3(1, 1, 1));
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
void PhysicsWorld::Impl::rebuildBody(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    // Bullet files a body by its shape and groups when it is added, so the body is taken out while
    // these change and added again below.
    if (b.inWorld) world.removeRigidBody(&body);
    b.inWorld = false;
    const bool wasKinematic = b.builtKinematic;

    // Sorting by id makes the child order, and the rounding of the sums below, independent of the
    // order in which colliders joined the body.
    std::sort(b.members.begin(), b.members.end(), [](auto* x, auto* y) { return x->id < y->id; });
    const SceneObject& obj = rb.object();
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<ChildPlacement> placements;
    std::vector<ShapeKey> keys;
    std::vector<float> volumes;
    std::vector<ColliderEntry*> built;
    for (ColliderEntry* m : b.members) {
        ShapeKey key = keyOf(*m->collider);
        auto shape = makeShape(key);
        if (!shape) continue;
        // These lists grow together, so one index means the same collider in each of them and is
        // also its child index in the compound.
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
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        // Volume stands in for mass, as if the colliders shared one density: volumes 1 at x = 0
        // and 3 at x = 4 put the centre at 12 / 4 = 3.
        total += volumes[i];
        autoCom += placements[i].position * volumes[i];
    }
    if (total > 0) autoCom = autoCom / total;
    Vec3 com = rb.automaticCenterOfMass ? autoCom : rb.m_centerOfMass;
    Vec3 inertia = rb.m_inertiaTensor;
    Quat inertiaRot = rb.m_inertiaTensorRotation;
    if (rb.automaticInertiaTensor) {
        inertiaRot = Quat::identity();
        // With no volume to spread the mass over, a unit tensor still lets the body turn.
        if (total <= 0) {
            inertia = {1, 1, 1};
        } else {
            btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
            const btVector3 c = toBt(com);
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                btScalar mi = mass * volumes[i] / total;
                btVector3 local;
                shapes[i]->calculateLocalInertia(mi, local);
                btMatrix3x3 rot(toBt(placements[i].rotation));
                btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
                btMatrix3x3 part = rot * diag * rot.transpose();
                // Moves the part's tensor from its own centre to the body's centre of mass
                // (parallel axis theorem). A part of mass 2 at d = (3, 0, 0) adds 2 * (9 - 9) = 0
                // about x and 2 * 9 = 18 about y and z.
                btVector3 d = toBt(placements[i].position) - c;
                btScalar dd = d.dot(d);
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 3; ++k)
                        tensor[r][k] += part[r][k] + mi * ((r == k ? dd : 0) - d[r] * d[k]);
            }
            // Bullet stores inertia as three diagonal values, so the tensor is turned onto its
            // principal axes and that rotation goes into comFrame with the centre of mass.
            btMatrix3x3 axes = btMatrix3x3::getIdentity();
            tensor.diagonalize(axes, btScalar(1e-5), 20);
            btQuaternion q;
            axes.getRotation(q);
            inertiaRot = normalize(fromBt(q));
            inertia = {tensor[0][0], tensor[1][1], tensor[2][2]};
        }
        // Bullet reads zero inertia as an axis that cannot turn, so each computed value is kept
        // above zero. A tensor set by the game does not pass through here.
        const float floor = 1e-5f * mass;
        inertia = {std::max(inertia.x, floor), std::max(inertia.y, floor), std::max(inertia.z, floor)};
    }
    b.com = com;
    b.inertia = inertia;
    b.inertiaRotation = inertiaRot;
    b.comFrame = toBt(com, inertiaRot);
    // Placements are relative to the object, compound children to the centre of mass: with com at
    // (0, 1, 0) and no rotation, a collider at (0, 3, 0) becomes a child at (0, 2, 0).
    const btTransform toCom = b.comFrame.inverse();

    std::unique_ptr<btCollisionShape> newShape;
    if (shapes.empty()) {
        newShape = std::make_unique<btEmptyShape>();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shapes.size()));
        for (std::size_t i = 0; i < shapes.size(); ++i)
            compound->addChildShape(toCom * toBt(placements[i].position, placements[i].rotation),
                                    shapes[i].get());
        newShape = std::move(compound);
    }
    body.setCollisionShape(newShape.get());
    b.shape = std::move(newShape); // the old compound goes before the children it points at
    b.childShapes = std::move(shapes);
    b.built = std::move(built);
    b.builtKeys = std::move(keys);
    b.builtPlacements = std::move(placements);

    const bool kinematic = rb.isKinematic;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        body.setMassProps(mass, toBt(inertia));
    }
    // setMassProps marks a body of zero mass as static, so the flags worked out before it are
    // written after it; otherwise a kinematic body would count as static too.
    body.setCollisionFlags(flags);
    // Without this flag addRigidBody would overwrite the body's own gravity with the world's.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setDamping(0, 0);
    body.updateInertiaTensor();

    const btTransform pose = toBt(obj.position(), obj.rotation()) * b.comFrame;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    b.lastPosition = obj.position();
    b.lastRotation = obj.rotation();

    // The first build takes its velocities from the component. Later the Bullet body holds them,
    // so a rebuild leaves them alone unless a kinematic body turns dynamic.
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
        // Sweeping starts once a step moves the body more than half its thinnest extent: an extent
        // of 1 gives a threshold of 0.5 and a swept sphere of radius 0.4, which fits inside the
        // body.
        btScalar smallest = std::max(btScalar(0.01), std::min({ext.x(), ext.y(), ext.z()}));
        body.setCcdMotionThreshold(smallest * btScalar(0.5));
        body.setCcdSweptSphereRadius(smallest * btScalar(0.4));
    }

    // The mass as set, not the floored one: for a mass of 0, comparing with 1e-4 would ask for a
    // rebuild before every step.
    b.builtMass = rb.mass;
    b.builtKinematic = kinematic;
    b.builtAutoCom = rb.automaticCenterOfMass;
    b.builtCom = rb.m_centerOfMass;
    b.builtAutoInertia = rb.automaticInertiaTensor;
    b.builtInertia = rb.m_inertiaTensor;
    b.builtInertiaRotation = rb.m_inertiaTensorRotation;
    // Must follow builtKinematic, which it reads, and setMassProps, because Bullet turns gravity
    // into a force using the current mass. That is also why it is forced here.
    applyCheapSettings(b, true);

    // A body without shapes gets an empty mask: it can move but touches nothing.
    world.addRigidBody(&body, kBodyGroup, b.childShapes.empty() ? 0 : kAllGroups);
    body.forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
    b.dirty = false;

    if (!b.everBuilt) {
        // Forces and impulses given before the body existed.
        b.everBuilt = true;
        if (!kinematic) {
            body.applyCentralForce(toBt(rb.m_pendingForce));
            body.applyTorque(toBt(rb.m_pendingTorque));
        }
        // Cleared for kinematic bodies too, so what was given to one before its first build is
        // dropped.
        rb.m_pendingForce = {};
        rb.m_pendingTorque = {};
    }
}

/// Gravity and axis locks: no rebuild needed.
void PhysicsWorld::Impl::applyCheapSettings(BodyEntry& b, bool force) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    const bool gravityOn = rb.useGravity && !b.builtKinematic;
    if (force || gravityOn != b.builtUseGravity) {
        body.setGravity(gravityOn ? gravity : btVector3(0, 0, 0));
        b.builtUseGravity = gravityOn;
    }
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

// True when something baked into the compound, mass or inertia differs from the last build.
// Comparisons are exact, and a centre or tensor set by the game counts only while its automatic
// mode is off.
bool PhysicsWorld::Impl::needsRebuild(const BodyEntry& b) const {
    const Rigidbody& rb = *b.rb;
    if (b.dirty || rb.mass != b.builtMass || rb.isKinematic != b.builtKinematic ||
        rb.automaticCenterOfMass != b.builtAutoCom || rb.automaticInertiaTensor != b.builtAutoInertia)
        return true;
    if (!rb.automaticCenterOfMass && !(rb.m_centerOfMass == b.builtCom)) return true;
    if (!rb.automaticInertiaTensor &&
        (!(rb.m_inertiaTensor == b.builtInertia) || !(rb.m_inertiaTensorRotation == b.builtInertiaRotation)))
        return true;
    if (b.built.size() != b.members.size()) return true;
    const SceneObject& obj = rb.object();
    for (std::size_t i = 0; i < b.built.size(); ++i) {
        const ColliderEntry* m = b.built[i];
        if (!m) return true;
        if (!(keyOf(*m->collider) == b.builtKeys[i])) return true;
        // A collider on the body's own object has no transform between it and the body, so only
        // those on other objects can shift relative to it.
        if (&m->collider->object() != &obj && !(placementInBody(obj, *m->collider) == b.builtPlacements[i]))
            return true;
    }
    return false;
}

/// Before the step: settings, teleports, scripted moves, then drag on the velocities.
void PhysicsWorld::Impl::prepareBodies(float step) {
    for (auto& up : bodies) {
        BodyEntry& b = *up;
        if (!b.body) continue;
        Rigidbody& rb = *b.rb;
        // A rebuild also stores the object's current pose as the last one, so the teleport check
        // below then finds nothing to do.
        if (needsRebuild(b))
            rebuildBody(b);
        else
            applyCheapSettings(b, false);
        btRigidBody& body = *b.body;
        const SceneObject& obj = rb.object();
        b.movedThisStep = false;

        Vec3 pos = obj.position();
        Quat rot = obj.rotation();
        if (!(pos == b.lastPosition) || !(rot == b.lastRotation)) {
            // Game code moved the object: the body jumps there, nothing is swept.
            btTransform pose = toBt(pos, rot) * b.comFrame;
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            b.lastPosition = pos;
            b.lastRotation = rot;
        }
        if (rb.m_hasMovePosition || rb.m_hasMoveRotation) {
            // The half that was not requested keeps the object's current value, so a script can
            // move a body without turning it.
            Vec3 p = rb.m_hasMovePosition ? rb.m_movePosition : pos;
            Quat r = rb.m_hasMoveRotation ? normalize(rb.m_moveRotation) : rot;
            btTransform pose = toBt(p, r) * b.comFrame;
            body.setWorldTransform(pose);
            // A kinematic body keeps its old interpolation pose, so Bullet gives it the
            // velocity of the move and it shoves what is in the way.
            if (!b.builtKinematic) body.setInterpolationWorldTransform(pose);
            rb.m_hasMovePosition = rb.m_hasMoveRotation = false;
            b.movedThisStep = true;
        }

        if (!b.builtKinematic) {
            // Drag 2 with a step of 0.02 keeps 0.96 of the velocity. The floor at 0 makes very
            // strong drag stop the body instead of reversing it.
            btVector3 v = body.getLinearVelocity() * std::max(0.0f, 1.0f - rb.drag * step);
            btVector3 w = body.getAngularVelocity() * std::max(0.0f, 1.0f - rb.angularDrag * step);
            const float maxW = std::max(0.0f, rb.maxAngularVelocity);
            if (w.length2() > maxW * maxW) w *= maxW / w.length();
            // Bullet's factors act on forces and impulses, not on velocity already present, so the
            // locked axes are zeroed here as well.
            body.setLinearVelocity(v * b.builtLinearFactor);
            body.setAngularVelocity(w * b.builtAngularFactor);
        }
        b.preLinear = body.getLinearVelocity();
        b.preAngular = body.getAngularVelocity();
        b.preOrigin = body.getCenterOfMassPosition();
    }
}

// Moves the stepped poses to the objects. A kinematic body without a scripted move is skipped,
// since its object already holds the pose.
void PhysicsWorld::Impl::writeBack() {
    for (auto& up : bodies) {
        BodyEntry& b = *up;
        if (!b.inWorld || (b.builtKinematic && !b.movedThisStep)) continue;
        SceneObject& obj = b.rb->object();
        // Undoes comFrame: with com at (0, 1, 0) and no rotation, a Bullet origin of (5, 3, 0)
        // puts the object at (5, 2, 0).
        btTransform t = b.body->getWorldTransform() * b.comFrame.inverse();
        obj.setPosition(fromBt(t.getOrigin()));
        obj.setRotation(normalize(fromBt(t.getRotation())));
        // Read back from the object, not taken from Bullet, so that rounding in the setters is not
        // mistaken for a move by game code.
        b.lastPosition = obj.position();
        b.lastRotation = obj.rotation();
    }
}

} // namespace engine
