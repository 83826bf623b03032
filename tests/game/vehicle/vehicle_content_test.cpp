// The shipped scenes' vehicles as authored: no bike carries two engine notes (the bike kit's and
// CarAudio2), every computer rider of the race sounds through CarAudio2 with its four recordings,
// and every wheel with effects has a squeal, a mark template and a smoke emitter on its bike.
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/store/preference_store.h"
#include "game/vehicle/car_audio2.h"
#include "game/vehicle/wheel_effects2.h"
#include "kits/bike/bike_controller.h"
#include "kits/bike/bike_engine_sound.h"
#include "tests/game/shipped_content.h"

#include <gtest/gtest.h>

namespace {

using engine::SceneObject;

// Loads the scene named by the test parameter into a fresh world for each test, with this
// fixture's own preference store made current.
class VehicleContentTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Installed before the content opens and the scene loads, so preferences read during
        // loading come from this store.
        engine::PreferenceStore::setCurrent(&store);
        // A fatal assertion inside a helper returns only from that helper; the wrapper makes SetUp
        // stop here too.
        ASSERT_NO_FATAL_FAILURE(gametest::openShippedContent(world, catalogue));
        std::string error;
        ASSERT_TRUE(world.loadSceneNow(GetParam(), error)) << error;
    }
    // TearDown runs before the members are destroyed, so the global pointer is cleared while the
    // store still exists.
    void TearDown() override { engine::PreferenceStore::setCurrent(nullptr); }

    // Members are destroyed in reverse order: the world goes first, while the catalogue and store
    // it was loaded with are still alive.
    engine::PreferenceStore store;
    engine::ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
    engine::World world;
};

TEST_P(VehicleContentTest, EachBikeHasOneEngineNoteAndCompleteWheelEffects) {
    int bikes = 0, wheeled = 0, wheels = 0;
    world.forEachObject([&](SceneObject& o) {
        if (auto* bike = o.getComponent<kits::bike::BikeController>()) {
            ++bikes;
            wheeled += bike->frontWheel ? 1 : 0; // the traffic's cars wear their wheels in the body
            // Together the two checks demand exactly one engine sound: this one rejects both at
            // once, the next rejects neither.
            EXPECT_FALSE(o.getComponent<kits::bike::BikeEngineSound>() && o.getComponent<game::CarAudio2>())
                << o.path() << " would sound as two engines";
            EXPECT_TRUE(o.getComponent<kits::bike::BikeEngineSound>() || o.getComponent<game::CarAudio2>())
                << o.path() << " has no engine sound";
        }
        if (auto* fx = o.getComponent<game::WheelEffects2>()) {
            ++wheels;
            EXPECT_TRUE(fx->SkidTrailTemplate) << o.path();
            EXPECT_NE(o.getComponent<engine::AudioSource>(), nullptr) << o.path() << " has no squeal";
            EXPECT_NE(o.root()->getComponentInChildren<engine::ParticleSystem>(true), nullptr) << o.path();
            EXPECT_NE(o.getComponentInParent<kits::vehicle::VehicleController>(), nullptr) << o.path();
        }
    });
    // Without this, a scene with no bikes would pass the next check as 0 == 0.
    EXPECT_GT(bikes, 0);
    // Three bikes with a frontWheel need six WheelEffects2; a wheel lacking its effects, or
    // effects on a stray object, breaks the equality.
    EXPECT_EQ(wheels, 2 * wheeled) << "both wheels of every bike with wheels of its own";
}

INSTANTIATE_TEST_SUITE_P(Scenes, VehicleContentTest, ::testing::Values("Race", "GamePlayFinal"));

TEST(RaceEngineAudio, EveryComputerRiderSoundsThroughFourRecordings) {
    engine::PreferenceStore store;
    engine::PreferenceStore::setCurrent(&store);
    engine::ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
    engine::World world;
    ASSERT_NO_FATAL_FAILURE(gametest::openShippedContent(world, catalogue));
    std::string error;
    ASSERT_TRUE(world.loadSceneNow("Race", error)) << error;
    SceneObject* riders = world.find("/Riders");
    ASSERT_NE(riders, nullptr);
    // The exact count also keeps the loop below from passing over an empty list.
    ASSERT_EQ(riders->childCount(), 5u);
    for (std::size_t i = 0; i < riders->childCount(); ++i) {
        SceneObject* r = riders->child(i);
        auto* audio = r->getComponent<game::CarAudio2>();
        ASSERT_NE(audio, nullptr) << r->path();
        EXPECT_EQ(audio->engineSoundStyle, game::CarAudio2::EngineAudioOptions::FourChannel);
        for (const auto* clip :
             {&audio->lowAccelClip, &audio->lowDecelClip, &audio->highAccelClip, &audio->highDecelClip})
            EXPECT_TRUE(*clip && (*clip)->frames() > 0) << r->path();
        // No frame has run since the load, so a source found here would have been authored in the
        // scene.
        EXPECT_EQ(r->getComponent<engine::AudioSource>(), nullptr) << "sources come and go with the camera";
    }
    engine::PreferenceStore::setCurrent(nullptr);
}

} // namespace
