// The bike seen through the vehicle interface, as engine sound, wheel effects, lamps and drivers
// see every vehicle: registered fields, revs through the gears, the pedals and steering, each
// wheel's contact and travel, and the slides (hard braking, the hand brake, a sharp turn at
// speed, a landing) with the wheel effects' calls they make.
#include "tests/kits/bike/bike_fixture.h"

#include "engine/core/registry.h"
#include "kits/vehicle/vehicle_controller.h"

#include <algorithm>

namespace biketest {
namespace {

using kits::vehicle::VehicleController;
using kits::vehicle::WheelEffectsListener;

/// Counts the calls a wheel's effects get, as smoke, squeal and skid trails would.
class CountingEffects : public WheelEffectsListener {
public:
    // Tallied per wheel from the moment the component is added and never reset, so a test that
    // wants only the calls of one phase has to take a reading first and compare against it.
    int smoke = 0, squealStarts = 0, squealStops = 0, trailEnds = 0;
    // The answer isSquealing() gives back to the vehicle. It follows the last play or stop call,
    // so the start and stop tallies can be checked against it.
    bool squealing = false;
    void emitTyreSmoke() override { ++smoke; }
    void playSqueal() override {
        ++squealStarts;
        squealing = true;
    }
    void stopSqueal() override {
        ++squealStops;
        squealing = false;
    }
    void endSkidTrail() override { ++trailEnds; }
    bool isSquealing() const override { return squealing; }
};

// Gives the fixture's bike two wheel objects with counting effects, and holds the same bike
// through its base pointer, so the tests set pedals on `bike` and read results from `vehicle`.
class VehicleTest : public BikeTest {
protected:
    // The base SetUp has to run first, since the bike and its "Body" child are looked up here. The
    // wheels hang on that child 0.7 ahead and 0.7 behind, both at height 0.33, and the tests below
    // measure contacts and suspension against these numbers.
    void SetUp() override {
        BikeTest::SetUp();
        SceneObject* lean = bikeObject().findChild("Body");
        SceneObject* front = world.createObject("FrontWheel", lean);
        front->setLocalPosition({0, 0.33f, 0.7f});
        SceneObject* rear = world.createObject("RearWheel", lean);
        rear->setLocalPosition({0, 0.33f, -0.7f});
        bike->frontWheel = front;
        bike->rearWheel = rear;
        // One listener on each wheel object rather than one on the bike, so that a test can tell
        // which end smoked or squealed.
        frontFx = front->addComponent<CountingEffects>();
        rearFx = rear->addComponent<CountingEffects>();
        vehicle = bike;
    }
    int sliding() const { return vehicle->slidingWheels; }

    VehicleController* vehicle = nullptr;
    CountingEffects* frontFx = nullptr;
    CountingEffects* rearFx = nullptr;
};

TEST_F(VehicleTest, TheBikeIsAVehicleByTypeAndByName) {
    EXPECT_EQ(bikeObject().getComponent<VehicleController>(), bike);
    const TypeInfo* vehicleType = Registry::global().find("VehicleController");
    ASSERT_NE(vehicleType, nullptr);
    EXPECT_EQ(bikeObject().getComponent(*vehicleType), bike) << "scenarios find it as VehicleController";
    // Throttle and half steering for a second, so the values read through the registry below are
    // live ones and not the zeros of a bike at rest.
    bike->acceleration = 1;
    bike->steering = 0.5f;
    seconds(1);
    const TypeInfo* bikeType = Registry::global().find("BikeController");
    // Every name is looked up through the base type and through the bike's own type, so a field
    // registered on the base has to be reachable from the derived type as well.
    for (const TypeInfo* t : {vehicleType, bikeType}) {
        for (const char* name : {"Revs", "AccelInput", "BrakeInput", "CurrentSteerAngle", "gear",
                                 "slidingWheels", "slideCount"}) {
            const FieldInfo* f = t->field(name);
            ASSERT_TRUE(f && f->get) << t->name << "." << name;
        }
        // The getter works on the pointer fromComponent() makes of the bike, not on the component
        // pointer itself. std::get<float> also requires the registered value to be held as a
        // float.
        EXPECT_EQ(std::get<float>(*t->field("AccelInput")->get(t->fromComponent(bike))), 1);
        EXPECT_EQ(std::get<float>(*t->field("CurrentSteerAngle")->get(t->fromComponent(bike))),
                  bike->frontTyre.get()->steerAngle)
            << "the front tyre's angle, gentler at speed";
    }
}

TEST_F(VehicleTest, RevsClimbThroughTheGearsAndDropAtEachChange) {
    EXPECT_EQ(vehicle->revs, 0);
    bike->gears = 4;
    bike->acceleration = 1;
    float last = 0, peak = 0;
    int drops = 0, lastGear = 1;
    // Ends just under top speed, with 1500 frames as a limit so that a bike that never gets there
    // fails the checks below instead of hanging the test.
    for (int i = 0; i < 1500 && bike->speed < bike->topSpeed * 0.97f; ++i) {
        frames(1);
        // `last` still holds the revs of the frame before, so the drop has to show in the very
        // frame the gear goes up. Updating `last` before this check would compare the revs with
        // themselves.
        if (vehicle->gear > lastGear) {
            EXPECT_LT(vehicle->revs, last) << "gear " << vehicle->gear;
            ++drops;
        }
        lastGear = vehicle->gear;
        last = vehicle->revs;
        peak = std::max(peak, last);
    }
    // Four gears make three changes. A skipped gear would count as one drop only, so three drops
    // together with gear 4 at the end show each gear was used.
    EXPECT_EQ(drops, 3);
    EXPECT_EQ(vehicle->gear, 4);
    EXPECT_GT(vehicle->revs, 0.8f) << "near the top of the last gear";
    EXPECT_LE(peak, 1);
    bike->acceleration = 0;
    bike->brake = true;
    seconds(5);
    EXPECT_EQ(vehicle->gear, 1);
    EXPECT_LT(vehicle->revs, 0.05f) << "stopped, off the throttle: idle";
}

struct PedalCase {
    const char* what;
    float acceleration;
    bool reverse, handBrake, activeControl;
    float accelInput, brakeInput;
};

class PedalInputs : public VehicleTest, public ::testing::WithParamInterface<PedalCase> {};

TEST_P(PedalInputs, AccelAndBrakeInputsFollowThePedals) {
    const PedalCase& c = GetParam();
    // Every case starts from a moving bike, which the "hands off while rolling" case depends on.
    rideUpTo(30);
    bike->acceleration = c.acceleration;
    bike->gearShift = c.reverse;
    bike->brake = c.handBrake;
    bike->activeControl = c.activeControl;
    frames(1);
    EXPECT_FLOAT_EQ(vehicle->accelInput, c.accelInput) << c.what;
    EXPECT_FLOAT_EQ(vehicle->brakeInput, c.brakeInput) << c.what;
}

// The last case and the hand brake case both keep the throttle at 1, to show that it is dropped to
// 0 and the brake reads full.
INSTANTIATE_TEST_SUITE_P(
    Pedals, PedalInputs,
    ::testing::Values(PedalCase{"throttle", 1, false, false, true, 1, 0},
                      PedalCase{"half throttle", 0.5f, false, false, true, 0.5f, 0},
                      PedalCase{"reverse gear", 0.8f, true, false, true, -0.8f, 0},
                      PedalCase{"foot brake", -0.6f, false, false, true, 0, 0.6f},
                      PedalCase{"hand brake over the throttle", 1, false, true, true, 0, 1},
                      PedalCase{"coasting", 0, false, false, true, 0, 0},
                      PedalCase{"hands off while rolling", 1, false, false, false, 0, 1}));

TEST_F(VehicleTest, EachWheelTouchesTheRoadUnderItself) {
    seconds(1);
    ASSERT_EQ(vehicle->wheelCount(), 2u);
    // Wheel 0 is the front and wheel 1 the rear; the slide tests rely on the same order.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& w = vehicle->wheel(i);
        EXPECT_TRUE(w.grounded) << i;
        EXPECT_NEAR(w.contactPoint.y, 0, 0.02f) << i;
        EXPECT_NEAR(w.contactPoint.z, i == 0 ? 0.7f : -0.7f, 0.02f) << "front ahead, rear behind";
        EXPECT_NEAR(w.contactNormal.y, 1, 1e-3f);
        EXPECT_NEAR(w.travel, bike->suspensionSag, 0.03f) << "at rest: pushed in from its droop";
        EXPECT_FALSE(w.sliding);
    }
    // Lifted well clear of the road, and checked after two frames, long before it can fall back.
    // Travel has to be exactly 0 then, not merely small.
    bikeObject().setPosition({0, 6, 0});
    frames(2);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(vehicle->wheel(i).grounded);
        EXPECT_EQ(vehicle->wheel(i).travel, 0);
    }
}

TEST_F(VehicleTest, WheelsFollowTheirSuspensionWhenAsked) {
    SceneObject* front = bike->frontWheel.get();
    bike->wheelsFollowSuspension = true;
    seconds(1);
    EXPECT_NEAR(front->localPosition().y, 0.33f, 0.02f) << "at rest where it was authored";
    bikeObject().setPosition({0, 6, 0});
    frames(3);
    // The authored height is the loaded one, so a wheel with no road under it drops by the whole
    // sag below 0.33.
    EXPECT_NEAR(front->localPosition().y, 0.33f - bike->suspensionSag, 0.01f) << "hanging in the air";
}

enum class Slide { FootBrake, HandBrake, SharpTurn, Spin };

class SlideTest : public VehicleTest, public ::testing::WithParamInterface<Slide> {};

// Rides up to speed, provokes a slide in one of four ways, watches 40 frames of it, then lets go
// of everything and checks that smoke and squeal end.
TEST_P(SlideTest, LosingGripSmokesSquealsOnceAndEndsWhenGripReturns) {
    const Slide how = GetParam();
    rideUpTo(60);
    ASSERT_EQ(vehicle->slideCount, 0) << "plain riding keeps its grip";
    ASSERT_EQ(frontFx->smoke + rearFx->smoke, 0);
    switch (how) {
    case Slide::FootBrake:
        bike->acceleration = -1;
        bike->brakeTorque = 1200; // brakes stronger than the tyres hold
        break;
    case Slide::HandBrake:
        bike->brake = true;
        break;
    case Slide::SharpTurn:
        bike->acceleration = 0.3f;
        bike->cornering = 1.4f; // steering that asks past the tyres' grip
        bike->steering = 1;
        break;
    case Slide::Spin:
        // Takes away the speed gained above, because this case needs a start from rest.
        body->setVelocity({});
        bike->power = 40; // full throttle from rest, more than the rear tyre holds
        bike->acceleration = 1;
        break;
    }
    // Latched over the whole run, as a wheel may slide for a few frames only. `both` needs the two
    // in the same frame, which `front && rear` would not show.
    bool front = false, rear = false, both = false;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        front = front || vehicle->wheel(0).sliding;
        rear = rear || vehicle->wheel(1).sliding;
        both = both || vehicle->slidingWheels == 2;
    }
    EXPECT_TRUE(rear);
    if (how == Slide::HandBrake || how == Slide::Spin)
        EXPECT_FALSE(front) << "the hand brake locks the rear wheel alone; the drive spins it alone";
    else
        EXPECT_TRUE(front);
    EXPECT_GT(vehicle->slideCount, 0);
    EXPECT_GT(frontFx->smoke + rearFx->smoke, 0);
    if (both) {
        EXPECT_FALSE(frontFx->squealing && rearFx->squealing) << "one squeal a vehicle";
    }
    // Starts less stops has to equal the wheels squealing now. Starting a squeal that already
    // plays would break it: two starts and no stop make 2, with one wheel squealing.
    EXPECT_EQ(frontFx->squealStarts + rearFx->squealStarts - frontFx->squealStops - rearFx->squealStops,
              static_cast<int>(frontFx->squealing) + static_cast<int>(rearFx->squealing));

    bike->brake = false;
    bike->acceleration = 0;
    bike->steering = 0;
    seconds(5);
    EXPECT_EQ(sliding(), 0);
    EXPECT_FALSE(frontFx->squealing || rearFx->squealing) << "grip back: the squeal stops";
    // Readings taken once grip is back. Over the next three frames smoke must not grow, while the
    // rear trail's end is called once a frame, hence `ends + 3`.
    const int smoke = frontFx->smoke + rearFx->smoke, ends = rearFx->trailEnds;
    frames(3);
    EXPECT_EQ(frontFx->smoke + rearFx->smoke, smoke) << "no smoke while gripping";
    EXPECT_EQ(rearFx->trailEnds, ends + 3) << "the trail is told to end every step";
}

INSTANTIATE_TEST_SUITE_P(Ways, SlideTest,
                         ::testing::Values(Slide::FootBrake, Slide::HandBrake, Slide::SharpTurn,
                                           Slide::Spin));

TEST_F(VehicleTest, GentleRidingAndAStopOnTheSpotNeverSlide) {
    bike->acceleration = 0.5f; // a gentle pull away: full throttle from rest spins the rear
    seconds(4);
    bike->acceleration = -0.4f; // a gentle stop
    seconds(6);
    bike->acceleration = 0;
    bike->brake = true; // the hand brake held at rest
    bike->steering = 1;
    seconds(1);
    bike->brake = false;
    bike->acceleration = 0.15f; // a slow full-lock circle
    seconds(2);
    // The smoke tallies only grow, so this one check at the end covers the pull away, the stop,
    // the hand brake at rest and the circle.
    EXPECT_EQ(vehicle->slideCount, 0);
    EXPECT_EQ(frontFx->smoke + rearFx->smoke, 0);
}

TEST_F(VehicleTest, AFrozenBikeEndsItsSlides) {
    rideUpTo(60);
    bike->brake = true;
    frames(3);
    // The slide must be under way before the freeze, or the checks after it would pass without
    // showing anything.
    ASSERT_GT(sliding(), 0);
    // A kinematic body has one frame to clear its slides and squeal, while the pedal inputs go on
    // being worked out.
    body->isKinematic = true;
    frames(1);
    EXPECT_EQ(sliding(), 0);
    EXPECT_FALSE(rearFx->squealing);
    EXPECT_EQ(vehicle->brakeInput, 1) << "the lamp still shows the hand brake";
}

} // namespace
} // namespace biketest
