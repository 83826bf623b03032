// Rigid bodies: falling at the right rate, landing, compound bodies and scale, the drag rule,
// kinematic bodies, the time scale, repeatable runs and rays.
#include "physics_fixture.h"

#include <cmath>

namespace physicstest {
namespace {

constexpr float kStep = 0.02f;
constexpr float kG = 9.81f;

TEST_F(PhysicsTest, FallsAtGravityRateThenRestsOnStaticBox) {
    staticBox({0, 0, 0}, {20, 1, 20}); // top face at y = 0.5
    SceneObject* b = ball({0, 10, 0});
    auto* body = b->getComponent<Rigidbody>();

    // Semi-implicit Euler at 50 Hz: v_n = -g n dt, y_n = y0 - g dt² n(n+1)/2.
    const int n = 25;
    frames(n);
    EXPECT_NEAR(body->velocity().y, -kG * kStep * n, 1e-3);
    EXPECT_NEAR(b->position().y, 10 - kG * kStep * kStep * n * (n + 1) / 2, 1e-3);

    frames(150);
    EXPECT_NEAR(b->position().y, 1.0f, 0.02f);
    EXPECT_LT(length(body->velocity()), 0.05f);
}

TEST_F(PhysicsTest, ChildCollidersAndScaleShapeTheBody) {
    // Ground: a unit box scaled to 20 x 2 x 20, so its top is at y = 1.
    SceneObject* ground = staticBox({0, 0, 0}, {1, 1, 1});
    ground->setLocalScale({20, 2, 20});
    // A body whose only collider is a child box hanging one metre below it.
    SceneObject* root = world.createObject("Body");
    root->setPosition({0, 5, 0});
    root->addComponent<Rigidbody>();
    SceneObject* foot = world.createObject("Foot", root);
    foot->setLocalPosition({0, -1, 0});
    foot->addComponent<BoxCollider>();

    frames(200);
    EXPECT_NEAR(root->position().y, 1 + 0.5f + 1, 0.03f);
    EXPECT_LT(angleBetween(root->rotation(), Quat::identity()), 1.0f);
    // The centre of mass follows the colliders: it sits in the foot.
    EXPECT_NEAR(root->getComponent<Rigidbody>()->centerOfMass().y, -1, 1e-4);
}

TEST_F(PhysicsTest, DragScalesVelocityByOneMinusDragTimesStepEachStep) {
    struct Case {
        float drag, angularDrag;
        int steps;
    };
    const Case cases[] = {{0.5f, 1.5f, 30}, {0, 0, 10}, {100, 80, 1}}; // the last clamps to a stop
    for (const Case& c : cases) {
        SceneObject* o = crate({0, 0, 0});
        auto* body = o->getComponent<Rigidbody>();
        body->useGravity = false;
        body->drag = c.drag;
        body->angularDrag = c.angularDrag;
        body->setVelocity({10, 0, -4});
        body->setAngularVelocity({0, 2, 0});
        frames(c.steps);
        const float k = std::pow(std::max(0.0f, 1 - c.drag * kStep), float(c.steps));
        const float ka = std::pow(std::max(0.0f, 1 - c.angularDrag * kStep), float(c.steps));
        EXPECT_NEAR(body->velocity().x, 10 * k, 1e-4) << "drag " << c.drag;
        EXPECT_NEAR(body->velocity().z, -4 * k, 1e-4) << "drag " << c.drag;
        EXPECT_NEAR(body->angularVelocity().y, 2 * ka, 1e-4) << "angular drag " << c.angularDrag;
        world.destroy(o);
        frames(1);
    }
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected; // change of speed over one step for a push of 10 on a 2 kg body
    };
    const Case cases[] = {{ForceMode::Force, 10.0f / 2 * kStep},
                          {ForceMode::Acceleration, 10 * kStep},
                          {ForceMode::Impulse, 10.0f / 2},
                          {ForceMode::VelocityChange, 10}};
    for (const Case& c : cases) {
        // Pushed before its first step (the push waits for the body) and once it is running.
        for (bool fresh : {true, false}) {
            SceneObject* o = crate({0, 0, 0});
            o->setEulerAngles({0, 90, 0}); // its own forward is world +X
            auto* body = o->getComponent<Rigidbody>();
            body->useGravity = false;
            body->mass = 2;
            if (!fresh) frames(1);
            body->addRelativeForce({0, 0, 10}, c.mode);
            frames(1);
            EXPECT_NEAR(body->velocity().x, c.expected, 1e-4)
                << int(c.mode) << (fresh ? " fresh" : " running");
            EXPECT_NEAR(body->velocity().z, 0, 1e-4);
            world.destroy(o);
            frames(1);
        }
    }
}

TEST_F(PhysicsTest, KinematicBodyStaysPutAndSwitchesBothWays) {
    SceneObject* o = crate({0, 5, 0});
    auto* body = o->getComponent<Rigidbody>();
    body->isKinematic = true;
    SceneObject* dropped = crate({0, 8, 0}); // lands on the kinematic one
    frames(100);
    EXPECT_EQ(o->position(), (Vec3{0, 5, 0}));
    EXPECT_NEAR(dropped->position().y, 6, 0.03f);

    body->movePosition({2, 5, 0});
    frames(1);
    EXPECT_NEAR(o->position().x, 2, 1e-4);

    body->isKinematic = false;
    frames(10);
    EXPECT_LT(o->position().y, 4.9f);

    body->isKinematic = true;
    frames(1);
    const Vec3 held = o->position();
    frames(20);
    EXPECT_EQ(o->position(), held);
}

TEST_F(PhysicsTest, NoStepsWhileTimeScaleIsZero) {
    SceneObject* b = ball({0, 10, 0});
    auto* counter = b->addComponent<StepCounter>();
    world.time().timeScale = 0;
    for (int i = 0; i < 30; ++i)
        world.runFrame(1.0 / 60);
    EXPECT_EQ(counter->steps, 0);
    EXPECT_EQ(b->position(), (Vec3{0, 10, 0}));

    world.time().timeScale = 1;
    frames(5);
    EXPECT_EQ(counter->steps, 5);
    EXPECT_LT(b->position().y, 10);
}

/// A small pile-up on a ramp: enough contacts that any ordering slip would show.
std::vector<float> runPileUp() {
    registerPhysicsTypes();
    World world;
    world.addSystem(std::make_unique<PhysicsWorld>());
    SceneObject* ground = world.createObject("Ground");
    ground->addComponent<BoxCollider>()->size = {30, 1, 30};
    SceneObject* ramp = world.createObject("Ramp");
    ramp->setPosition({0, 1, 0});
    ramp->setEulerAngles({0, 20, 0});
    ramp->addComponent<RampCollider>()->size = {6, 1.5f, 6};
    std::vector<SceneObject*> bodies;
    for (int i = 0; i < 12; ++i) {
        SceneObject* o = world.createObject("B");
        o->setPosition({float(i % 3) * 0.7f - 0.7f, 3.0f + float(i) * 1.1f, float(i % 4) * 0.5f - 1});
        o->setEulerAngles({float(i) * 13, float(i) * 29, 0});
        if (i % 2)
            o->addComponent<SphereCollider>()->radius = 0.4f;
        else
            o->addComponent<BoxCollider>()->size = {0.8f, 0.5f, 1.1f};
        o->addComponent<Rigidbody>()->mass = 1 + float(i) * 0.3f;
        bodies.push_back(o);
    }
    for (int f = 0; f < 150; ++f)
        world.runFrame(0.02);
    std::vector<float> out;
    for (SceneObject* o : bodies) {
        Vec3 p = o->position();
        Quat r = o->rotation();
        out.insert(out.end(), {p.x, p.y, p.z, r.x, r.y, r.z, r.w});
    }
    return out;
}

TEST(PhysicsDeterminism, IdenticalRunsGiveIdenticalPoses) {
    std::vector<float> a = runPileUp();
    std::vector<float> b = runPileUp();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << "value " << i;
}

TEST_F(PhysicsTest, RaycastHitsMissesAndFilters) {
    SceneObject* ground = staticBox({0, 0, 0}, {10, 1, 10});
    SceneObject* gate = zone({0, 3, 0}, {2, 1, 2});
    SceneObject* ramp = world.createObject("Ramp");
    ramp->setPosition({20, 0, 0});
    ramp->addComponent<RampCollider>()->size = {2, 1, 2};
    SceneObject* b = ball({3, 10, 3});
    b->getComponent<Rigidbody>()->isKinematic = true;

    auto hit = physics->raycast({0, 5, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4);
    EXPECT_EQ(hit->collider, ground->getComponent<Collider>());
    EXPECT_EQ(hit->rigidbody, nullptr);

    EXPECT_FALSE(physics->raycast({0, 5, 0}, {0, 1, 0}, 100));
    EXPECT_FALSE(physics->raycast({0, 5, 0}, {0, -1, 0}, 4)) << "stops short of the ground";

    RaycastFilter withTriggers;
    withTriggers.hitTriggers = true;
    auto zoneHit = physics->raycast({0, 5, 0}, {0, -1, 0}, 100, withTriggers);
    ASSERT_TRUE(zoneHit);
    EXPECT_EQ(zoneHit->collider, gate->getComponent<Collider>());

    auto bodyHit = physics->raycast({3, 20, 3}, {0, -1, 0}, 100);
    ASSERT_TRUE(bodyHit);
    EXPECT_EQ(bodyHit->rigidbody, b->getComponent<Rigidbody>());
    RaycastFilter ignoreBall;
    ignoreBall.ignore = b;
    auto past = physics->raycast({3, 20, 3}, {0, -1, 0}, 100, ignoreBall);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->collider, ground->getComponent<Collider>());

    // A capsule lying along X, 3 m end to end: its top is at y = 0.5 until the rounded ends.
    SceneObject* pipe = world.createObject("Pipe");
    pipe->setPosition({-20, 0, 0});
    auto* capsule = pipe->addComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 3;
    capsule->direction = 0;
    auto onPipe = physics->raycast({-20 + 0.9f, 5, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(onPipe);
    EXPECT_EQ(onPipe->collider, capsule);
    EXPECT_NEAR(onPipe->point.y, 0.5f, 1e-3);
    EXPECT_FALSE(physics->raycast({-20 + 1.6f, 5, 0}, {0, -1, 0}, 4.9f)) << "past the capsule's end";

    // The ramp rises along +Z: halfway along it is at mid height, its face tilted back.
    auto rampHit = physics->raycast({20, 5, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(rampHit);
    EXPECT_NEAR(rampHit->point.y, 0, 0.01f);
    EXPECT_NEAR(rampHit->normal.y, 2 / std::sqrt(5.0f), 1e-3);
    EXPECT_NEAR(rampHit->normal.z, -1 / std::sqrt(5.0f), 1e-3);
}

TEST_F(PhysicsTest, WheeledBodySettlesOnItsSuspensionAndDrives) {
    staticBox({0, -0.5f, 0}, {200, 1, 200}); // ground surface at y = 0
    SceneObject* car = world.createObject("Car");
    car->setPosition({0, 1, 0});
    car->addComponent<BoxCollider>()->size = {1.6f, 0.5f, 3.5f};
    auto* body = car->addComponent<Rigidbody>();
    body->mass = 800;
    body->setCenterOfMass({0, -0.3f, 0});
    std::vector<WheelCollider*> wheels;
    for (float x : {-0.8f, 0.8f})
        for (float z : {-1.3f, 1.3f}) {
            SceneObject* w = world.createObject("Wheel", car);
            w->setLocalPosition({x, -0.2f, z});
            auto* wheel = w->addComponent<WheelCollider>();
            wheel->radius = 0.35f;
            wheel->suspensionDistance = 0.3f;
            wheels.push_back(wheel);
        }

    frames(150);
    for (WheelCollider* w : wheels) {
        EXPECT_TRUE(w->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_NEAR(hit.force, 800 * kG / 4, 800 * kG / 4 * 0.1f) << "each wheel carries a quarter";
    }
    EXPECT_LT(angleBetween(car->rotation(), Quat::identity()), 1.0f);
    EXPECT_LT(length(body->velocity()), 0.05f);
    // Hanging between full droop and full compression: wheel centre 0.2 below, 0.35 radius.
    EXPECT_GT(car->position().y, 0.35f + 0.2f);
    EXPECT_LT(car->position().y, 0.35f + 0.2f + 0.3f);

    for (WheelCollider* w : wheels)
        w->motorTorque = 400;
    frames(100);
    EXPECT_GT(car->position().z, 5);
    EXPECT_NEAR(car->position().x, 0, 0.1f);
    EXPECT_GT(wheels[0]->rpm(), 10);

    // Steering the front wheels left turns the car's heading left (towards -X).
    for (WheelCollider* w : wheels)
        if (w->object().localPosition().z > 0) w->steerAngle = -20;
    frames(100);
    EXPECT_LT(car->forward().x, -0.2f);
    EXPECT_GT(car->up().y, 0.98f) << "still on its wheels";
}

} // namespace
} // namespace physicstest
