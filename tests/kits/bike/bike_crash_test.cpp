// Crashes on the test yard: a wall met at several speeds, the bike down and up again where the
// game or the crash puts it, and the buzz asked for on the way.
#include "bike_fixture.h"

#include "engine/core/haptics.h"
#include "kits/bike/bike_crash.h"

namespace biketest {
namespace {

using kits::bike::BikeCrash;
using kits::bike::CrashPose;

class CrashTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        crash = bikeObject().addComponent<BikeCrash>();
        SceneObject* wall = world.createObject("Wall");
        wall->setPosition({0, 1.5f, 12});
        wall->addComponent<BoxCollider>()->size = {40, 3, 1};
        frames(10); // settled on its springs
    }
    /// Coasts into the wall (its face 10.3 m ahead of the bike's nose) at `kmh`, and on until it
    /// has lain down for 0.4 s or has stood against the wall for as long.
    void hitTheWall(float kmh) {
        body->setVelocity({0, 0, kmh / 3.6f});
        frames(5);
        for (int i = 0; i < 200 && bike->crashCount == 0 && bike->speed > 0.5f; ++i)
            frames(1);
        seconds(0.4f);
    }
    BikeCrash* crash = nullptr;
};

struct BlowCase {
    float kmh;
    bool crashes;
};

class WallTest : public CrashTest, public ::testing::WithParamInterface<BlowCase> {};

TEST_P(WallTest, ABlowOf30KmhBringsTheBikeDownAndItStandsUpAStepBack) {
    const BlowCase c = GetParam();
    hitTheWall(c.kmh);
    EXPECT_EQ(bike->crashCount, c.crashes ? 1 : 0);
    EXPECT_EQ(bike->crashed, c.crashes);
    if (!c.crashes) {
        EXPECT_LT(tilt(bikeObject()), 10) << "stopped upright against the wall";
        return;
    }
    EXPECT_GT(tilt(bikeObject()), 60) << "down on its side";
    seconds(1.3f);
    EXPECT_TRUE(bike->crashed) << "down for 2 s";
    seconds(0.4f);
    EXPECT_FALSE(bike->crashed);
    EXPECT_EQ(bike->crashCount, 1);
    EXPECT_LT(tilt(bikeObject()), 1);
    EXPECT_LT(bikeObject().position().z, 10.3f) << "a step back from the wall";
    EXPECT_NEAR(std::fabs(heading(bikeObject())), 90, 1) << "turned along it";
    EXPECT_LT(bike->speed, 0.5f);
    seconds(0.5f);
    EXPECT_TRUE(bike->grounded);
}

// A blow is measured from the velocity, and the bike coasts a little before it meets the wall:
// 25 km/h meets it at about 20, 36 km/h at about 32.
INSTANTIATE_TEST_SUITE_P(Speeds, WallTest,
                         ::testing::Values(BlowCase{25, false}, BlowCase{36, true}, BlowCase{90, true}));

TEST_F(CrashTest, PushingAgainstTheWallOnTheThrottleIsNoCrash) {
    bikeObject().setPosition({0, 0, 9.5f}); // its nose half a metre off the wall
    frames(5);
    bike->acceleration = 1;
    seconds(3);
    EXPECT_EQ(bike->crashCount, 0);
    EXPECT_GT(bikeObject().position().z, 10) << "it stands against the wall";
}

TEST_F(CrashTest, TheGameSaysWhereTheBikeStandsUpAndThePhoneBuzzes) {
    crash->vibrateMilliseconds = 300;
    const int buzzes = engine::haptics::vibrations();
    CrashPose suggestion;
    crash->placeAfterCrash = [&](const BikeController&,
                                 const CrashPose& suggested) -> std::optional<CrashPose> {
        suggestion = suggested;
        return CrashPose{{20, 0, -5}, Quat::euler({0, 180, 0})};
    };
    hitTheWall(60);
    EXPECT_EQ(engine::haptics::vibrations(), buzzes + 1);
    seconds(1.7f);
    EXPECT_FALSE(bike->crashed);
    EXPECT_NEAR(bikeObject().position().x, 20, 0.01f);
    EXPECT_NEAR(bikeObject().position().z, -5, 0.01f);
    EXPECT_NEAR(std::fabs(heading(bikeObject())), 180, 1);
    EXPECT_LT(suggestion.position.z, 10.3f) << "the crash's own suggestion is a step back from the wall";
}

TEST_F(CrashTest, AFrozenBikeIsNoLongerDown) {
    hitTheWall(60);
    ASSERT_TRUE(bike->crashed);
    body->isKinematic = true;
    frames(1);
    EXPECT_FALSE(bike->crashed);
    EXPECT_EQ(bike->crashCount, 1);
}

} // namespace
} // namespace biketest
