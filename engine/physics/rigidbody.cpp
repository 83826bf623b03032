// Rigidbody: velocities, forces and scripted moves, straight onto the Bullet body once it exists
// and held on the component until then (a body is built at the next step after it is enabled).
#include "engine/physics/rigidbody.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/physics/bullet_bridge.h"

namespace engine {

using namespace physics_detail;

namespace {

// Null means the entry is missing or its body is out of the Bullet world. Each accessor below
// takes that as the cue to use the values held on the component, so a built body outside the world
// is not touched through here.
btRigidBody* liveBody(BodyEntry* e) {
    return e && e->inWorld ? e->body.get() : nullptr;
}

/// I·v in world axes, for torques given as angular acceleration.
btVector3 inertiaTimes(const btRigidBody& body, const btVector3& v) {
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    // Bullet keeps the inverse of the diagonal, so multiplying by the inertia means dividing by
    // it: an inverse of 0.5 turns 3 into 6. An axis with inverse 0 cannot turn, and gives 0
    // instead of a division by zero.
    btVector3 inv = body.getInvInertiaDiagLocal();
    // Vector times matrix multiplies by the transpose, which for a rotation is the inverse: world
    // axes to local.
    btVector3 local = v * basis;
    btVector3 scaled(inv.x() > 0 ? local.x() / inv.x() : 0, inv.y() > 0 ? local.y() / inv.y() : 0,
                     inv.z() > 0 ? local.z() / inv.z() : 0);
    return basis * scaled;
}

} // namespace

// In a world without a physics system nothing signs in, and the component just keeps its own
// values.
void Rigidbody::onEnable() {
    if (auto* physics = world().system<PhysicsWorld>()) physics->addBody(*this);
}

void Rigidbody::onDisable() {
    if (m_world) m_world->removeBody(*this);
}

Vec3 Rigidbody::velocity() const {
    if (btRigidBody* b = liveBody(m_entry)) return fromBt(b->getLinearVelocity());
    return m_velocity;
}

void Rigidbody::setVelocity(Vec3 v) {
    if (btRigidBody* b = liveBody(m_entry)) {
        // A kinematic body drops the new velocity altogether; it is not stored for later either.
        if (!m_entry->kinematic()) b->setLinearVelocity(toBt(v));
        return;
    }
    m_velocity = v;
}

Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = liveBody(m_entry)) return fromBt(b->getAngularVelocity());
    return m_angularVelocity;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (btRigidBody* b = liveBody(m_entry)) {
        if (!m_entry->kinematic()) b->setAngularVelocity(toBt(w));
        return;
    }
    m_angularVelocity = w;
}

// Tests everBuilt rather than whether the body is live, so the last built value still answers
// while the body is out of the world.
Vec3 Rigidbody::centerOfMass() const {
    return m_entry && m_entry->everBuilt ? m_entry->com : m_centerOfMass;
}

void Rigidbody::setCenterOfMass(Vec3 local) {
    // Only the authored value changes here; Bullet's body is not touched by this call.
    m_centerOfMass = local;
    automaticCenterOfMass = false;
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* b = liveBody(m_entry)) return fromBt(b->getCenterOfMassPosition());
    // The offset is rotated but not scaled, as it is already in world units.
    return object().position() + object().rotation() * centerOfMass();
}

Vec3 Rigidbody::inertiaTensor() const {
    return m_entry && m_entry->everBuilt ? m_entry->inertia : m_inertiaTensor;
}

Quat Rigidbody::inertiaTensorRotation() const {
    return m_entry && m_entry->everBuilt ? m_entry->inertiaRotation : m_inertiaTensorRotation;
}

void Rigidbody::setInertiaTensor(Vec3 diagonal) {
    // Setting one half of the tensor keeps the other as it currently is.
    if (automaticInertiaTensor) m_inertiaTensorRotation = inertiaTensorRotation();
    m_inertiaTensor = diagonal;
    automaticInertiaTensor = false;
}

void Rigidbody::setInertiaTensorRotation(Quat rotation) {
    // With the flag already off, the other half was set by hand and must stay. So setInertiaTensor
    // followed by this call keeps both values, and the built tensor does not overwrite the first.
    if (automaticInertiaTensor) m_inertiaTensor = inertiaTensor();
    m_inertiaTensorRotation = normalize(rotation);
    automaticInertiaTensor = false;
}

// Only records the target, so the last call before the step wins. The flag tells a request to go
// to the origin from no request.
void Rigidbody::movePosition(Vec3 position) {
    m_movePosition = position;
    m_hasMovePosition = true;
}

void Rigidbody::moveRotation(Quat rotation) {
    m_moveRotation = rotation;
    m_hasMoveRotation = true;
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    btRigidBody* b = liveBody(m_entry);
    if (!b) {
        switch (mode) {
        case ForceMode::Force:
            m_pendingForce += force;
            break;
        case ForceMode::Acceleration:
            m_pendingForce += force * mass;
            // Turned into a force with the mass at the time of the call: 2 m/s² on a mass of 5 is
            // held as 10 N.
            break;
        case ForceMode::Impulse:
            // An impulse acts at once, so it goes into the held velocity: 10 N·s on a mass of 2
            // adds 5 m/s. The floor keeps a zero mass from dividing by zero.
            m_velocity += force / std::max(mass, 1e-4f);
            break;
        case ForceMode::VelocityChange:
            m_velocity += force;
            break;
        }
        return;
    }
    if (m_entry->kinematic()) return;
    const btVector3 f = toBt(force);
    switch (mode) {
    case ForceMode::Force:
        b->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        // Uses the mass Bullet holds, not the field, so it cancels exactly when Bullet divides by
        // it, even if the field has changed since.
        b->applyCentralForce(f * b->getMass());
        break;
    case ForceMode::Impulse:
        b->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        // Writing the velocity directly bypasses the linear factor that Bullet applies to forces
        // and impulses, so it is applied by hand; an axis with factor 0 gains nothing.
        b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
        break;
    }
}

void Rigidbody::addRelativeForce(Vec3 force, ForceMode mode) {
    addForce(object().rotation() * force, mode);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    btRigidBody* b = liveBody(m_entry);
    if (!b) {
        // Without a live body the push counts as central and the point is not used.
        addForce(force, mode);
        return;
    }
    if (m_entry->kinematic()) return;
    const btVector3 f = toBt(force);
    // Bullet wants the arm from the centre of mass, in world axes.
    const btVector3 rel = toBt(worldPoint) - b->getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force:
        b->applyForce(f, rel);
        break;
    case ForceMode::Acceleration:
        b->applyForce(f * b->getMass(), rel);
        break;
    case ForceMode::Impulse:
        // Changes linear and angular velocity at once, so the next getPointVelocity already sees
        // it. The wheels' grip rounds depend on that.
        b->applyImpulse(f, rel);
        break;
    case ForceMode::VelocityChange:
        // As an impulse of mass times change, 3 m/s on a mass of 2 becomes 6 N·s; the centre gains
        // 3 m/s and the arm adds spin.
        b->applyImpulse(f * b->getMass(), rel);
        break;
    }
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    btRigidBody* b = liveBody(m_entry);
    if (!b) {
        switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration:
            m_pendingTorque += torque;
            break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange:
            m_angularVelocity += torque;
            break;
        }
        return;
    }
    if (m_entry->kinematic()) return;
    const btVector3 t = toBt(torque);
    switch (mode) {
    case ForceMode::Force:
        b->applyTorque(t);
        break;
    case ForceMode::Acceleration:
        // Bullet multiplies torque by the inverse inertia when it steps, so multiplying by the
        // inertia first leaves the requested angular acceleration.
        b->applyTorque(inertiaTimes(*b, t));
        break;
    case ForceMode::Impulse:
        b->applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        // As with linear velocity, the factor must be applied by hand to keep locked axes still.
        b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
        break;
    }
}

void Rigidbody::addRelativeTorque(Vec3 torque, ForceMode mode) {
    addTorque(object().rotation() * torque, mode);
}

Vec3 Rigidbody::getPointVelocity(Vec3 worldPoint) const {
    btRigidBody* b = liveBody(m_entry);
    // Same rigid-body formula on the held values: a spin of (0, 2, 0) at an arm of (1, 0, 0) adds
    // (0, 0, -2).
    if (!b) return m_velocity + cross(m_angularVelocity, worldPoint - worldCenterOfMass());
    return fromBt(b->getVelocityInLocalPoint(toBt(worldPoint) - b->getCenterOfMassPosition()));
}

float Rigidbody::effectiveMassAt(Vec3 worldPoint, Vec3 direction) const {
    btRigidBody* b = liveBody(m_entry);
    // Kinematic, unbuilt and immovable bodies have no usable inverse mass, so the authored mass
    // stands in, floored to stay positive for callers.
    if (!b || m_entry->kinematic() || b->getInvMass() <= 0) return std::max(mass, 1e-4f);
    const btVector3 n = toBt(normalize(direction));
    const btVector3 arm = (toBt(worldPoint) - b->getCenterOfMassPosition()).cross(n);
    // Inverse masses add: the linear part plus the part that turns the body. With mass 2, an
    // inverse inertia of 0.5 and an arm of length 1, k is 0.5 + 0.5 = 1, so the push meets a mass
    // of 1; through the centre the arm is zero and it meets the full 2. Speed times this result is
    // the impulse that stops the point along that direction.
    const btScalar k = b->getInvMass() + arm.dot(b->getInvInertiaTensorWorld() * arm);
    return k > 0 ? float(1 / k) : std::max(mass, 1e-4f);
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
    // Velocities, centre of mass and tensor go through their accessors, so a read gives the body's
    // current values once it has them and the held ones before.
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("freezeRotationX", &Rigidbody::freezeRotationX)
        .field("freezeRotationY", &Rigidbody::freezeRotationY)
        .field("freezeRotationZ", &Rigidbody::freezeRotationZ)
        .field("freezePositionX", &Rigidbody::freezePositionX)
        .field("freezePositionY", &Rigidbody::freezePositionY)
        .field("freezePositionZ", &Rigidbody::freezePositionZ)
        // The setters switch the automatic flags off; the flags come after so a copy keeps them.
        .property<Vec3>("centerOfMass", &Rigidbody::centerOfMass, &Rigidbody::setCenterOfMass)
        .field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass)
        .property<Vec3>("inertiaTensor", &Rigidbody::inertiaTensor, &Rigidbody::setInertiaTensor)
        .property<Quat>("inertiaTensorRotation", &Rigidbody::inertiaTensorRotation,
                        &Rigidbody::setInertiaTensorRotation)
        .field("automaticInertiaTensor", &Rigidbody::automaticInertiaTensor)
        .property<Vec3>("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity)
        .property<Vec3>("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity);
}

} // namespace engine
