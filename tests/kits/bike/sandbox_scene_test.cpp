// The Sandbox scene from the real content folder: it loads, the bike sits on the road, and the
// on-screen pedals (pressed as a finger or a key would) ride it off with the camera behind.
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "engine/scene/content_catalogue.h"
#include "engine/ui/ui_system.h"
#include "kits/bike/bike_camera.h"
#include "kits/bike/bike_controller.h"
#include "kits/bike/bike_types.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using kits::bike::BikeController;

// Loads the real content and works the bike through the user interface, so a press travels from a
// canvas button or key through the scene's wiring into the BikeController's fields. Setup
// registers the component types and adds the UI and physics systems before it loads the scene,
// then finds the bike by its "Player" tag. Time runs in frames of 1/60 s, unlike the 0.02 s of the
// yard tests. The jump test reloads the scene for each case and has to look the bike up again.
class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerUiTypes();
        registerRenderTypes();
        kits::registerBikeTypes();
        world.setSceneProvider(&catalogue);
        ui = world.addSystem(std::make_unique<UiSystem>(world));
        world.addSystem(std::make_unique<PhysicsWorld>());
        std::string error;
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use bike
        // without checking it.
        ASSERT_TRUE(catalogue.loadAssets(world, error)) << error;
        ASSERT_TRUE(world.loadSceneNow("Sandbox", error)) << error;
        SceneObject* player = world.findWithTag("Player");
        ASSERT_NE(player, nullptr);
        bike = player->getComponent<BikeController>();
        ASSERT_NE(bike, nullptr);
    }
    void seconds(float s) {
        // The cast drops any part frame: 0.5 s is 30 frames.
        for (int i = 0; i < static_cast<int>(s * 60); ++i)
            world.runFrame(1.0 / 60);
    }
    void hold(const char* path) {
        std::string error;
        // The path must name an object in the loaded scene, because the result is dereferenced at
        // once. A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_TRUE(ui->press(*world.find(path), error)) << error;
    }
    void letGo(const char* path) {
        std::string error;
        ASSERT_TRUE(ui->release(*world.find(path), error)) << error;
    }

    // Declared before the world, which is given a pointer to it: members are destroyed in reverse
    // order, so the catalogue outlives the world.
    ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
    World world;
    UiSystem* ui = nullptr;
    BikeController* bike = nullptr;
};

TEST_F(SandboxTest, BikeWaitsOnTheRoadWithItsEngineIdling) {
    seconds(1);
    EXPECT_TRUE(bike->grounded);
    EXPECT_LT(bike->speed, 0.5f);
    EXPECT_NEAR(bike->object().position().y, 0.01f, 0.05f) << "on the road surface";
    EXPECT_NE(bike->rigidbody(), nullptr);
    auto* engineNote = bike->object().getComponent<AudioSource>();
    ASSERT_NE(engineNote, nullptr);
    EXPECT_TRUE(engineNote->isPlaying());
}

TEST_F(SandboxTest, PedalButtonsRideTheBikeDownTheStreet) {
    seconds(0.5f);
    const Vec3 start = bike->object().position();
    hold("/Canvas/Throttle");
    seconds(3);
    EXPECT_GT(bike->speed, 40);
    hold("/Canvas/Right");
    seconds(0.5f);
    // Read after half a second and against 0.9 instead of 1, which leaves room for steering that
    // builds up gradually.
    EXPECT_GT(bike->steering, 0.9f);
    letGo("/Canvas/Right");
    letGo("/Canvas/Throttle");
    hold("/Canvas/HandBrake");
    // No frame runs between the press and this check: the brake has to respond within the press
    // itself, and likewise within the release below.
    EXPECT_TRUE(bike->brake);
    seconds(3);
    EXPECT_LT(bike->speed, 0.5f);
    letGo("/Canvas/HandBrake");
    EXPECT_FALSE(bike->brake);
    // The distance includes the braking, and 20 units rule out a bike that merely spun its wheel.
    EXPECT_GT(bike->object().position().z, start.z + 20);

    SceneObject* camera = world.findWithTag("MainCamera");
    ASSERT_NE(camera, nullptr);
    // The camera must have kept up through the ride and the stop, not stayed at the start.
    EXPECT_LT(distance(camera->position(), bike->object().position()), 9);
}

TEST_F(SandboxTest, KeysPressThePedalsToo) {
    seconds(0.2f);
    ui->keyDown("w");
    seconds(1);
    EXPECT_EQ(bike->acceleration, 1);
    ui->keyDown("up"); // both throttle keys down, then one let go: still riding
    ui->keyUp("w");
    seconds(0.1f);
    EXPECT_EQ(bike->acceleration, 1);
    ui->keyUp("up");
    // The throttle is read after a few frames, whereas the brake below is read straight after its
    // key event.
    seconds(0.1f);
    EXPECT_EQ(bike->acceleration, 0);
    ui->keyDown("space");
    EXPECT_TRUE(bike->brake);
    ui->keyUp("space");
    EXPECT_FALSE(bike->brake);
}

// Off the north ramp at full throttle. Landed upright, the bike rides on; the steering held from
// the lip throws it over in the air, and a landing that far over brings it down; a short tap
// leans it a little and it lands.
TEST_F(SandboxTest, JumpsTheNorthRampAndALandingTooFarOverCrashes) {
    struct Case {
        const char* name;
        float steerSeconds; // how long Right is held from the moment the tyres leave the ramp
        bool crashes;
    };
    for (const Case& c : {Case{"no steering", 0, false}, Case{"a tap", 0.15f, false},
                          Case{"held through the air", 2, true}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(world.loadSceneNow("Sandbox", error)) << error;
        // Loading the scene replaces its objects, so the pointer from SetUp or from the previous
        // case must not be used any more.
        bike = world.findWithTag("Player")->getComponent<BikeController>();
        seconds(0.2f);
        hold("/Canvas/Throttle");
        bool flew = false, steering = false;
        float steered = 0, leanInAir = 0;
        // Ends after 12 s, past z 150, or at a crash, whichever comes first; the checks below tell
        // these endings apart.
        for (int i = 0; i < 60 * 12 && bike->object().position().z < 150 && !bike->crashed; ++i) {
            world.runFrame(1.0 / 60);
            const Vec3 p = bike->object().position();
            // Leaving the ground before z 80 is ignored, so a bump on the way to the ramp cannot
            // start the steering.
            const bool airborne = !bike->grounded && p.z > 80;
            flew = flew || (airborne && p.y > 1.6f);
            // steered is above zero once Right has been held, so a later moment in the air does
            // not press it again.
            if (airborne && !steering && steered == 0 && c.steerSeconds > 0) {
                hold("/Canvas/Right");
                steering = true;
            }
            // The time grows only while Right is held, because the addition sits behind the &&
            // test. A tap of 0.15 s lasts about nine passes of the loop, the pass of the press
            // included.
            if (steering && (steered += 1.0f / 60) >= c.steerSeconds) {
                letGo("/Canvas/Right");
                steering = false;
            }
            if (airborne)
                leanInAir = std::max(
                    leanInAir,
                    std::acos(std::clamp(dot(bike->object().up(), Vec3::up()), -1.0f, 1.0f)) * kRad2Deg);
        }
        // A crash can end the loop before the two seconds are up, with Right still pressed.
        if (steering) letGo("/Canvas/Right");
        EXPECT_TRUE(flew);
        EXPECT_EQ(bike->crashed, c.crashes) << "leaned " << leanInAir << " degrees in the air";
        EXPECT_EQ(bike->crashCount, c.crashes ? 1 : 0);
        if (c.crashes) {
            // Shows that the crash came with a large lean in flight and not from an upright
            // landing.
            EXPECT_GT(leanInAir, 55);
            continue;
        }
        EXPECT_GT(bike->object().position().z, 150) << "landed and rode on";
        EXPECT_LT(std::acos(std::clamp(dot(bike->object().up(), Vec3::up()), -1.0f, 1.0f)) * kRad2Deg, 10);
    }
}

} // namespace
