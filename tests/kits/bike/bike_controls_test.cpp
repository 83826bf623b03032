// The pedals, the camera's hand brake and follow, the engine note and the speedometer, each on the
// test yard's bike.
#include "bike_fixture.h"

#include "engine/audio/audio_source.h"
#include "kits/bike/bike_camera.h"
#include "kits/bike/bike_engine_sound.h"
#include "kits/bike/bike_pedals.h"
#include "kits/bike/speedometer.h"

namespace biketest {
namespace {

using kits::bike::BikeCamera;
using kits::bike::BikeEngineSound;
using kits::bike::BikePedals;

// Tests the parts around the bike by calling their named operations, or setting the bike's fields,
// and reading what they write after a frame or more. Throttle, brake and steering presses are only
// noted when they arrive and reach the bike on the next frame, while the hand brake acts at once.
// The pedal and camera fixtures run the base set-up first and then add their component to an
// object of its own. The engine note and speedometer tests use the plain bike fixture and attach
// what they need themselves.
class PedalTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        // On a canvas of their own, finding the bike by its tag, as the sandbox has them.
        pedals = world.createObject("Canvas")->addComponent<BikePedals>();
    }
    /// Runs an operation the way a button binding does.
    void press(const char* op) { ASSERT_TRUE(pedals->callOperation(op)); }

    BikePedals* pedals = nullptr;
};

TEST_F(PedalTest, ThrottleAndBrakeButtonsDriveTheAcceleration) {
    press("ThrottleDown");
    frames(1);
    EXPECT_EQ(bike->acceleration, 1);
    seconds(2);
    EXPECT_GT(bike->speed, 20);
    press("ThrottleUp");
    frames(1);
    EXPECT_EQ(bike->acceleration, 0);
    press("BrakeDown");
    frames(1);
    // The same pedal has two meanings. While the bike rolls it is plain negative acceleration with
    // the gear left forward, and from a standstill it shifts into reverse.
    EXPECT_EQ(bike->acceleration, -1) << "the brake pedal brakes while the bike rolls";
    EXPECT_FALSE(bike->gearShift);
    press("BrakeUp");
    frames(1);
    EXPECT_EQ(bike->acceleration, 0);
}

TEST_F(PedalTest, HoldingTheBrakeAtAStandstillBacksUp) {
    press("BrakeDown");
    // The bike is already at rest, so holding the pedal changes gear and then drives backwards for
    // the remaining time.
    seconds(3);
    EXPECT_TRUE(bike->gearShift);
    EXPECT_LT(bikeObject().position().z, -2);
    press("BrakeUp");
    frames(1);
    EXPECT_FALSE(bike->gearShift) << "letting go takes it out of reverse";
    EXPECT_EQ(bike->acceleration, 0);
}

TEST_F(PedalTest, SteeringEasesInAndBackToCentre) {
    press("LeftDown");
    frames(1);
    EXPECT_LT(bike->steering, 0);
    // Steering moves towards its target by a limited step each frame. The exact values checked
    // after a second mean that it must stop on the target, without overshooting or creeping up to
    // it.
    EXPECT_GT(bike->steering, -0.2f) << "not at full lock at once";
    seconds(1);
    EXPECT_EQ(bike->steering, -1);
    press("RightDown"); // both held: back to the middle
    seconds(1);
    EXPECT_EQ(bike->steering, 0);
    // The right pedal is still held, so releasing the left one sends the steering to full right
    // rather than leaving it centred.
    press("LeftUp");
    seconds(1);
    EXPECT_EQ(bike->steering, 1);
    press("RightUp");
    frames(2);
    EXPECT_GT(bike->steering, 0);
    EXPECT_LT(bike->steering, 1);
    seconds(1);
    EXPECT_EQ(bike->steering, 0);
}

TEST_F(PedalTest, AKeyAndAFingerOnOnePedalReleaseTogether) {
    press("ThrottleDown");
    // Presses are counted. Two downs and one up leave one hold, so the throttle stays on.
    press("ThrottleDown");
    press("ThrottleUp");
    frames(1);
    EXPECT_EQ(bike->acceleration, 1);
    press("ThrottleUp");
    // The count stops at zero. If it fell to -1 here, the next press would only bring it back to 0
    // and the throttle would stay off.
    press("ThrottleUp"); // a stray release never goes below nothing held
    press("ThrottleDown");
    frames(1);
    EXPECT_EQ(bike->acceleration, 1);
}

TEST_F(PedalTest, IdlePedalsLeaveInputsSetByCodeAlone) {
    bike->acceleration = 0.5f;
    bike->steering = 0.25f;
    // With nothing held, the pedals must not write zeros each frame, or they would wipe out inputs
    // set by a script.
    frames(5);
    EXPECT_EQ(bike->acceleration, 0.5f);
    EXPECT_EQ(bike->steering, 0.25f);
}

TEST_F(PedalTest, HandBrakeButtonSetsAndClearsTheBrakeFlag) {
    press("HandBrakeDown");
    // No frame is run first: the operation itself sets the flag.
    EXPECT_TRUE(bike->brake);
    press("ThrottleDown");
    seconds(1);
    EXPECT_LT(bike->speed, 0.5f);
    press("HandBrakeUp");
    EXPECT_FALSE(bike->brake);
    bike->brake = true; // a release with nothing held leaves the game's own brake alone
    press("HandBrakeUp");
    EXPECT_TRUE(bike->brake);
}

TEST_F(PedalTest, DrivesTheBikeItIsGivenOverTheTaggedOne) {
    BikeController* other = makeBike({10, 0, 0});
    // Taking the tag off the second bike leaves the first as the tagged one, so only the direct
    // assignment can explain which bike responds.
    other->object().tag = "Untagged";
    pedals->bike = other;
    press("ThrottleDown");
    frames(1);
    EXPECT_EQ(other->acceleration, 1);
    EXPECT_EQ(bike->acceleration, 0);
}

class CameraTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        SceneObject* o = world.createObject("Main Camera");
        o->tag = "MainCamera";
        // The tag is set before the component is added, so the camera object already carries it
        // when the component arrives.
        camera = o->addComponent<BikeCamera>();
    }
    BikeCamera* camera = nullptr;
};

TEST_F(CameraTest, HandBrakeSetsTheBrakeAndReleasingHandsControlBack) {
    // How a level starts: the bike is frozen with its control taken, then the hand brake released.
    bike->activeControl = false;
    // Applying the brake leaves activeControl alone, and only the release turns it on. A level
    // that starts with control taken away therefore stays locked until the brake comes off.
    ASSERT_TRUE(camera->callOperation("HandBrake", engine::Arg(true)));
    EXPECT_TRUE(bike->brake);
    EXPECT_FALSE(bike->activeControl);
    ASSERT_TRUE(camera->callOperation("HandBrake", engine::Arg(false)));
    EXPECT_FALSE(bike->brake);
    EXPECT_TRUE(bike->activeControl);
}

TEST_F(CameraTest, FollowsBehindAndAboveLookingAtTheBike) {
    frames(1);
    bike->acceleration = 1;
    bike->steering = 0.5f;
    // Four seconds of turning swing the camera off its starting line, and three straight ones let
    // it settle. Without the turn, a camera that never rotated would pass too.
    seconds(4);
    bike->steering = 0;
    seconds(3);
    const SceneObject& cam = camera->object();
    const Vec3 toBike = bikeObject().position() - cam.position();
    // Height is dropped from both directions, so the camera's elevation does not count against it.
    // A dot product above 0.95 means within about 18 degrees of straight behind.
    const Vec3 flat = normalize(Vec3{toBike.x, 0, toBike.z});
    EXPECT_GT(dot(flat, normalize(Vec3{bikeObject().forward().x, 0, bikeObject().forward().z})), 0.95f)
        << "behind the bike";
    EXPECT_GT(cam.position().y, bikeObject().position().y + 1);
    EXPECT_GT(dot(cam.forward(), normalize(toBike)), 0.98f) << "looking at it";
    EXPECT_LT(length(toBike), camera->distance * 1.6f) << "keeping up";
}

TEST_F(CameraTest, StaysInFrontOfAWallBehindTheBike) {
    SceneObject* wall = world.createObject("Wall");
    wall->setPosition({0, 2, -3});
    wall->addComponent<BoxCollider>()->size = {20, 4, 0.5f};
    frames(2);
    // The wall is centred at z -3 and is 0.5 thick, so its near face lies at -2.75. The camera
    // must stop on the bike's side of it.
    EXPECT_GT(camera->object().position().z, -2.75f);
}

TEST_F(CameraTest, JumpsWithATeleportedBike) {
    frames(1);
    bikeObject().setPosition({200, 0, 300});
    frames(1);
    // The jump is about 360 units. Easing after the bike would leave the camera far behind, so it
    // has to move there within a single frame.
    EXPECT_LT(distance(camera->object().position(), bikeObject().position()), camera->distance * 1.5f);
}

TEST_F(BikeTest, EngineNoteRisesWithSpeedAndTheThrottle) {
    auto* source = bikeObject().addComponent<AudioSource>();
    // A silent clip is enough, since only the source's pitch, volume and playing state are read.
    source->clip = std::make_shared<AudioClip>("Idle", std::vector<std::int16_t>(2205, 0));
    auto* sound = bikeObject().addComponent<BikeEngineSound>();
    frames(2);
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->isPlaying());
    const float idlePitch = source->pitch, idleVolume = source->volume;
    EXPECT_NEAR(idlePitch, sound->idlePitch, 0.05f);

    // A frozen body keeps its speed at zero, so the rise in pitch and volume can come only from
    // the throttle.
    body->isKinematic = true; // revving on the spot
    bike->acceleration = 1;
    seconds(1);
    EXPECT_GT(source->pitch, idlePitch + 0.2f);
    EXPECT_GT(source->volume, idleVolume + 0.2f);

    body->isKinematic = false;
    float highest = 0;
    bool droppedAtAChange = false;
    float last = source->pitch;
    for (int i = 0; i < 500; ++i) {
        frames(1);
        highest = std::max(highest, source->pitch);
        // A drop of more than 0.01 within one frame counts as a gear change, and the margin keeps
        // tiny wobbles out. One such drop is enough, so the flag stays set.
        droppedAtAChange = droppedAtAChange || source->pitch < last - 0.01f;
        last = source->pitch;
    }
    EXPECT_TRUE(droppedAtAChange) << "the note falls back as it changes up";
    EXPECT_GT(highest, sound->topPitch - 0.15f);
    EXPECT_LE(highest, sound->topPitch + 1e-4f);
}

TEST_F(BikeTest, SpeedometerTurnsItsNeedleAndShowsWholeKilometresPerHour) {
    SceneObject* dial = world.createObject("Speedo");
    auto* speedo = dial->addComponent<kits::bike::Speedometer>();
    speedo->needle = world.createObject("Needle", dial);
    speedo->readout = world.createObject("Speed", dial)->addComponent<engine::Text>();
    const struct {
        float speed;
        float angle; // counter-clockwise from straight up, as the UI turns it
        // The needle sweeps 240 degrees over 0 to 160, from 120 down to -120. At 35.6 it has
        // turned 53.4 degrees and stands at 66.6, while the text rounds to 36. At 200 the needle
        // rests at -120 but the text still says 200.
        const char* text;
    } cases[] = {{0, 120, "0"}, {80, 0, "80"}, {35.6f, 120 - 240 * 35.6f / 160, "36"}, {200, -120, "200"}};
    for (const auto& k : cases) {
        bike->speed = k.speed;
        // Updating the dial directly keeps the speed just written. A full frame would also run the
        // bike, which works out its own speed.
        speedo->update();
        float z = speedo->needle->localEulerAngles().z;
        // Angles may come back as 0 to 360, so -120 can read as 240. This brings them into the
        // signed range used by the table.
        if (z > 180) z -= 360;
        EXPECT_NEAR(z, k.angle, 0.01f) << k.speed << " km/h";
        EXPECT_EQ(speedo->readout->text, k.text) << "past full scale the needle stops, the number does not";
    }
    // Found by its tag: with no active bike it reads 0.
    bikeObject().setActive(false);
    // The last case left 200 on the readout, so a 0 here shows that the dial was rewritten and not
    // merely left alone.
    speedo->update();
    EXPECT_EQ(speedo->readout->text, "0");
}

} // namespace
} // namespace biketest
