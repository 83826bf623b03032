// The body behaviours on bodies built in code: the brake lamp against the brake input (and on a
// real bike braking), self-righting's wait, threshold, pause and the nose-up case, the mudguard,
// suspension part and tyre against what they follow, the rotator's rate and the inertia set-up.
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "game/vehicle/body_parts.h"
#include "game/vehicle/brake_light2.h"
#include "game/vehicle/car_self_righting2.h"
#include "game/vehicle/register_vehicle_types.h"
#include "game/vehicle/rigid_body_behaviours.h"
#include "kits/bike/bike_controller.h"
#include "kits/bike/bike_types.h"
#include "tests/kits/bike/bike_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace engine;
using namespace game;

/// A vehicle whose outputs a test sets by hand.
class HandVehicle : public kits::vehicle::VehicleController {
public:
    // Ignores the controls, so the brake input and steering angle a test writes stay as written
    // until the test changes them.
    void applyControls(const kits::vehicle::DriveControls&) override {}
    float drivingSpeed() const override { return 0; }
    float maxDrivingSpeed() const override { return 10; }
    float maxBraking() const override { return 8; }
    float tyreGrip() const override { return 9.81f; }
    float steeringRate(float) const override { return 60; }
    bool drivable() const override { return true; }
    // There is no body behind this vehicle; the lamp and the mudguard are tested on its input and
    // angle alone.
    Rigidbody* rigidbody() const override { return nullptr; }
};

/// Degrees between two directions.
float angle(Vec3 a, Vec3 b) {
    // Rounding can put the dot product of two unit vectors just outside -1 to 1, where acos gives
    // NaN, hence the clamp. Neither vector may have zero length.
    return std::acos(std::clamp(dot(normalize(a), normalize(b)), -1.0f, 1.0f)) * kRad2Deg;
}

// Supplies the types and the physics system but no ground. Bodies float unless a test builds a
// floor, so a change of pose comes from the behaviour under test.
class BodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerVehicleFeedbackTypes();
        kits::registerBikeTypes();
        world.addSystem(std::make_unique<PhysicsWorld>());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(0.02);
    }
    // Rounds to the nearest whole frame: 2.9 s is 145 frames, and cutting off the fraction could
    // lose one when the division comes out slightly low.
    void seconds(float s) { frames(static_cast<int>(std::lround(s / 0.02f))); }

    /// A 1 × 1 × 2 box body floating with no gravity, so only the test moves it.
    Rigidbody* floatingBody(Vec3 at, Quat rotation) {
        SceneObject* o = world.createObject("Car");
        o->setPosition(at);
        o->setRotation(rotation);
        o->addComponent<BoxCollider>()->size = {1, 1, 2};
        auto* rb = o->addComponent<Rigidbody>();
        rb->useGravity = false;
        // Without angular drag a spin set by a test is not damped, which the tyre test needs for
        // its steady reference.
        rb->angularDrag = 0;
        return rb;
    }

    World world;
};

TEST_F(BodyTest, TheBrakeLampIsLitExactlyWhileTheBrakeInputIsAboveZero) {
    SceneObject* car = world.createObject("Car");
    auto* vehicle = car->addComponent<HandVehicle>();
    SceneObject* lamp = world.createObject("BrakeLamp", car);
    auto* renderer = lamp->addComponent<MeshRenderer>();
    lamp->addComponent<BrakeLight2>()->car = vehicle;
    // The sequence goes on and off more than once, so a lamp that latched would fail. 0.01 shows
    // there is no dead zone, and -0.5 that a negative input counts as no brake.
    for (float brake : {0.0f, 0.01f, 1.0f, 0.0f, -0.5f, 0.5f}) {
        vehicle->brakeInput = brake;
        frames(1);
        EXPECT_EQ(renderer->enabled(), brake > 0) << "brake input " << brake;
    }
}

TEST_F(BodyTest, TheBrakeLampOfARealBikeLightsOnTheBrakeAndGoesOutOnTheThrottle) {
    SceneObject* ground = world.createObject("Ground");
    // A floor one unit thick centred at -0.5 has its top at y = 0, where the tyres stand.
    ground->setPosition({0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->size = {400, 1, 400};
    SceneObject* o = world.createObject("Bike");
    o->addComponent<Rigidbody>()->mass = 200;
    auto* capsule = o->addComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    capsule->direction = 2;
    capsule->center = {0, 0.7f, 0};
    biketest::fitTyres(world, *o);
    auto* bike = o->addComponent<kits::bike::BikeController>();
    SceneObject* lamp = world.createObject("BrakeLamp", o);
    auto* renderer = lamp->addComponent<MeshRenderer>();
    lamp->addComponent<BrakeLight2>()->car = bike;
    // Two seconds of throttle give the bike some speed to brake from.
    bike->acceleration = 1;
    seconds(2);
    EXPECT_FALSE(renderer->enabled()) << "on the throttle";
    // Negative acceleration is the foot brake. Two frames leave time for the controller to take
    // the input and for the lamp to read it, whichever of them runs first.
    bike->acceleration = -1;
    frames(2);
    EXPECT_TRUE(renderer->enabled()) << "on the foot brake";
    bike->acceleration = 0;
    frames(2);
    EXPECT_FALSE(renderer->enabled()) << "coasting";
    // The hand brake is a separate flag. With acceleration at 0 it is the only thing that can
    // light the lamp here.
    bike->brake = true;
    frames(2);
    EXPECT_TRUE(renderer->enabled()) << "on the hand brake";
}

TEST_F(BodyTest, AVehicleOnItsRoofIsStoodOnItsWheelsAfterTheWaitKeepingItsHeading) {
    // On its roof, heading 30° east of north.
    Rigidbody* rb = floatingBody({5, 2, 5}, Quat::euler({0, 30, 180}));
    rb->object().addComponent<CarSelfRighting2>();
    // The component keeps its default wait, and the checks bracket it: after 145 frames (2.9 s)
    // the vehicle is still on its roof, after 155 (3.1 s) it stands.
    seconds(2.9f);
    EXPECT_LT(rb->object().up().y, 0) << "still inside the wait";
    seconds(0.2f);
    const SceneObject& o = rb->object();
    EXPECT_NEAR(o.up().y, 1, 1e-4f);
    EXPECT_NEAR(o.position().y, 3, 1e-3f) << "lifted one unit";
    // With x as east and z as north, atan2(x, z) is the heading clockwise from north, so the 30°
    // it started with must come back.
    EXPECT_NEAR(std::atan2(o.forward().x, o.forward().z) * kRad2Deg, 30, 0.1f);
    const Vec3 righted = o.position();
    // Longer than another full wait, so a timer that kept running would lift the vehicle a second
    // time.
    seconds(5);
    EXPECT_NEAR(o.position().y, righted.y, 1e-3f) << "righted once, not again";
}

TEST_F(BodyTest, ExactlyOnItsSideCountsAsNotFineAndAPauseHoldsTheWait) {
    Rigidbody* rb = floatingBody({0, 2, 0}, Quat::euler({0, 0, 90}));
    // Makes sure the body starts right on the borderline, since a slight tilt either way would
    // test another case.
    ASSERT_NEAR(rb->object().up().y, 0, 1e-6f);
    rb->object().addComponent<CarSelfRighting2>();
    seconds(1);
    world.time().timeScale = 0;
    // Ten seconds of frames is more than three times the wait, so a timer running on unscaled time
    // would right the vehicle here.
    seconds(10);
    EXPECT_NEAR(rb->object().up().y, 0, 1e-4f) << "paused: game time stands still";
    world.time().timeScale = 1;
    // Makes 2.9 s of game time in all. The 0.2 s further on pass the wait, which shows that the
    // second before the pause was kept and not started over.
    seconds(1.9f);
    EXPECT_NEAR(rb->object().up().y, 0, 1e-4f) << "1 s before the pause and 1.9 s after it";
    seconds(0.2f);
    EXPECT_NEAR(rb->object().up().y, 1, 1e-4f);
}

TEST_F(BodyTest, AnUpsideDownVehicleMovingFasterThanTheThresholdIsLeftAlone) {
    Rigidbody* rb = floatingBody({0, 2, 0}, Quat::euler({0, 0, 180}));
    rb->object().addComponent<CarSelfRighting2>();
    rb->setVelocity({3, 0, 0});
    // Well past the wait, so speed is the only thing holding the righting back.
    seconds(5);
    EXPECT_LT(rb->object().up().y, 0) << "sliding on its roof at 3 m/s";
    rb->setVelocity({1, 0, 0}); // at the threshold: no longer fine
    // The wait starts only when the vehicle has slowed down: the five seconds spent sliding do not
    // count, and 2.9 s later it is still on its roof.
    seconds(2.9f);
    EXPECT_LT(rb->object().up().y, 0);
    seconds(0.2f);
    EXPECT_GT(rb->object().up().y, 0.99f);
}

TEST_F(BodyTest, AVehicleStandingOnItsNoseOrTailIsRightedAlongItsHeading) {
    // Nose straight up, heading east before it reared: its roof faces west.
    for (float pitch : {-90.0f, 90.0f}) {
        // At ±90° the forward direction is vertical and holds no heading, so the heading has to
        // come from the roof. Nose up, the roof faces away from it, to the west; nose down, it
        // faces along it, to the east. Trying both pitches catches a wrong sign.
        Rigidbody* rb = floatingBody({0, 2, 0}, Quat::euler({pitch, 90, 0}));
        rb->object().addComponent<CarSelfRighting2>();
        seconds(3.1f);
        const SceneObject& o = rb->object();
        EXPECT_NEAR(o.up().y, 1, 1e-4f) << "pitch " << pitch;
        EXPECT_LT(angle(o.forward(), {1, 0, 0}), 0.5f) << "pitch " << pitch << ": still heading east";
        EXPECT_NEAR(o.position().y, 3, 1e-3f) << "pitch " << pitch << ": righted once";
        // The next body is made at the same point, so this one is destroyed and a frame run first
        // to leave the place empty.
        world.destroy(&rb->object());
        frames(1);
    }
}

TEST_F(BodyTest, TheMudguardTurnsWithTheSteeringFromItsAuthoredPose) {
    SceneObject* car = world.createObject("Car");
    auto* vehicle = car->addComponent<HandVehicle>();
    SceneObject* guard = world.createObject("Mudguard", car);
    // A tilt of its own, so a guard that overwrote its pose with the steering angle would be found
    // out.
    const Quat authored = Quat::euler({-10, 0, 0});
    guard->setLocalRotation(authored);
    guard->addComponent<Mudguard2>()->carController = vehicle;
    // Going from 25 to -12.5 shows that the angle is applied to the authored pose each time;
    // adding it to the last pose would end at 12.5.
    for (float steer : {0.0f, 25.0f, -12.5f}) {
        vehicle->steerAngle = steer;
        frames(1);
        // The steering is multiplied on the right, so the turn is about the guard's own tilted
        // vertical and not the car's.
        EXPECT_LT(angleBetween(guard->localRotation(), authored * Quat::euler({0, steer, 0})), 0.01f)
            << steer;
    }
}

TEST_F(BodyTest, TheSuspensionPartFollowsItsWheelsTravelFromItsOwnPlace) {
    SceneObject* car = world.createObject("Car");
    SceneObject* wheel = world.createObject("Wheel", car);
    wheel->setLocalPosition({0, 0.33f, 0.7f});
    SceneObject* fork = world.createObject("Fork", car);
    fork->setLocalPosition({0.1f, 0.7f, 0.6f});
    fork->addComponent<Suspension2>()->wheel = wheel;
    // This frame lets the part note where it and the wheel rest. If the wheel moved first, its
    // raised place would pass for the resting one and no travel would show.
    frames(1);
    wheel->setLocalPosition({0, 0.45f, 0.7f});
    frames(1);
    // The wheel rises from 0.33 to 0.45, a travel of 0.12, and the fork goes from 0.7 to 0.82. It
    // takes over the travel and not the wheel's height, and its x and z stay put.
    EXPECT_NEAR(fork->localPosition().y, 0.82f, 1e-5f);
    EXPECT_NEAR(fork->localPosition().x, 0.1f, 1e-5f);
    EXPECT_NEAR(fork->localPosition().z, 0.6f, 1e-5f);
}

TEST_F(BodyTest, TheTyreSpinsAtItsSetRateAboutItsOwnAxis) {
    Rigidbody* reference = floatingBody({0, 5, 0}, {});
    reference->setAngularVelocity({0, 0, -2}); // backwards: the size counts, never the sign
    struct Case {
        RotationType type;
        bool withReference;
        Vec3 axis;
        float degreesPerSecond;
    };
    // The reference turns at 2 rad/s, or about 114.6° a second. Its spin is about z, yet the tyre
    // must turn about its own x. Without a reference body the matching type stands still.
    for (const Case& c : {Case{RotationType::ConstantSpeed, false, Vec3::up(), 50},
                          Case{RotationType::MatchRigidBodyTorque, true, Vec3::right(), 2 * 57.29578f},
                          Case{RotationType::MatchRigidBodyTorque, false, Vec3::right(), 0},
                          Case{RotationType::CustomTorque, false, Vec3::right(), 10}}) {
        SceneObject* tyre = world.createObject("Tyre");
        auto* spin = tyre->addComponent<RareTyreRotation>();
        spin->rotationType = c.type;
        if (c.withReference) spin->referenceRigidBody = reference;
        frames(1); // started
        const Quat before = tyre->localRotation();
        // Ten frames are 0.2 s, so the expected turns are 10° at constant speed, about 22.9°
        // matching the body and 2° for the custom rate.
        frames(10);
        // Taking the earlier rotation off on the left leaves the turn in the tyre's own axes, the
        // ones the expected axis is given in.
        const Quat turned = before.inverse() * tyre->localRotation();
        EXPECT_NEAR(angleBetween(turned, Quat::identity()), c.degreesPerSecond * 0.2f, 0.05f)
            << static_cast<int>(c.type) << " reference " << c.withReference;
        // A tyre that has not turned has no axis to compare.
        if (c.degreesPerSecond > 0) {
            EXPECT_LT(angleBetween(turned, Quat::angleAxis(c.degreesPerSecond * 0.2f, c.axis)), 0.05f);
        }
        world.destroy(tyre);
    }
}

TEST_F(BodyTest, TheRotatorTurns70DegreesASecondPer100AboutTheBodysOwnAxis) {
    // Tilted 90° about x: its own vertical is the world's -z... whatever it is, the turn is about it.
    Rigidbody* rb = floatingBody({0, 5, 0}, Quat::euler({90, 0, 0}));
    // A kinematic body is not moved by forces, so the turn measured is the rotator's alone.
    rb->isKinematic = true;
    auto* rotator = rb->object().addComponent<RigidbodyRotator>();
    rotator->rb = rb;
    // 100 stands for 70° a second, a factor of 0.7, so the 50 frames measured below must add up to
    // 70°.
    rotator->velocity = {0, 100, 0};
    // The pose is taken after this frame, so start-up is left out of the measured second.
    frames(1);
    const Quat start = rb->object().rotation();
    const Vec3 ownUp = rb->object().up();
    seconds(1);
    const Quat turned = start.inverse() * rb->object().rotation();
    EXPECT_NEAR(angleBetween(turned, Quat::identity()), 70, 0.5f);
    // A turn about the body's own up leaves that direction where it was. Tilted like this, the up
    // lies level, and a turn about the world's vertical would swing it by 70°.
    EXPECT_LT(angle(rb->object().up(), ownUp), 0.1f) << "it turned about its own up";
}

TEST_F(BodyTest, HandlingSetsTheInertiaAtTheStartAndSquaresItsAxesOnceTheBodyMoves) {
    Rigidbody* rb = floatingBody({0, 5, 0}, {});
    auto* handling = rb->object().addComponent<PlayerHandling>();
    // Three different moments, so two swapped axes would show.
    handling->inertiaTensor = {40, 60, 20};
    handling->inertiaTensorRotationEuler = {0, 45, 0};
    // These frames cover the start-up and also show that a body at rest keeps the 45° rotation it
    // was given.
    frames(2);
    EXPECT_NEAR(rb->inertiaTensor().x, 40, 1e-3f);
    EXPECT_NEAR(rb->inertiaTensor().y, 60, 1e-3f);
    EXPECT_NEAR(rb->inertiaTensor().z, 20, 1e-3f);
    EXPECT_LT(angleBetween(rb->inertiaTensorRotation(), Quat::euler({0, 45, 0})), 0.01f)
        << "at rest it keeps the start";
    rb->setVelocity({2, 0, 0});
    frames(2); // set in one frame, in the body from the next step
    EXPECT_LT(angleBetween(rb->inertiaTensorRotation(), Quat::identity()), 0.01f);
}

} // namespace
