// CarAudio2 on a vehicle whose revs and throttle the test sets: pitch and the four-way blend over
// a table of revs and throttle, sources made and destroyed as the camera crosses the roll-off
// distance (an authored source on the same object left alone), a clip with no sound skipped with
// one warning, and the rule that a bike's own engine note and CarAudio2 never both sound.
#include "game/vehicle/car_audio2.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "game/vehicle/register_vehicle_types.h"
#include "kits/bike/bike_engine_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace engine;
using game::CarAudio2;

/// A vehicle that only reports what the test writes into its revs and throttle.
class StandingVehicle : public kits::vehicle::VehicleController {
public:
    void applyControls(const kits::vehicle::DriveControls&) override {}
    float drivingSpeed() const override { return 0; }
    float maxDrivingSpeed() const override { return 20; }
    float maxBraking() const override { return 8; }
    float tyreGrip() const override { return 9.81f; }
    float steeringRate(float) const override { return 0; }
    bool drivable() const override { return true; }
    Rigidbody* rigidbody() const override { return nullptr; }
};

std::shared_ptr<AudioClip> tone(const char* name, float seconds = 1) {
    return std::make_shared<AudioClip>(
        name, std::vector<std::int16_t>(static_cast<std::size_t>(44100 * seconds), 1000));
}

class CarAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::registerVehicleFeedbackTypes();
        log::setQuiet(true);
        log::clear();
        SceneObject* cam = world.createObject("Main Camera");
        cam->tag = "MainCamera";
        cam->addComponent<Camera>();
        camera = cam;
        car = world.createObject("Car");
        car->setPosition({0, 0, 100});
        vehicle = car->addComponent<StandingVehicle>();
        audio = car->addComponent<CarAudio2>();
        audio->lowAccelClip = tone("LowAccel");
        audio->lowDecelClip = tone("LowDecel");
        audio->highAccelClip = tone("HighAccel", 2);
        audio->highDecelClip = tone("HighDecel");
        audio->maxRolloffDistance = 50;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            world.runFrame(1.0 / 60);
    }
    void cameraAt(float z) { camera->setPosition({0, 0, z}); }
    std::vector<AudioSource*> sources() const { return car->getComponents<AudioSource>(); }
    AudioSource* playing(const std::shared_ptr<AudioClip>& clip) const {
        for (AudioSource* s : sources())
            if (s->clip == clip) return s;
        return nullptr;
    }
    bool started() const {
        const TypeInfo* t = Registry::global().find("CarAudio2");
        return std::get<bool>(*t->field("m_StartedSound")->get(t->fromComponent(audio)));
    }

    World world;
    SceneObject* camera = nullptr;
    SceneObject* car = nullptr;
    StandingVehicle* vehicle = nullptr;
    CarAudio2* audio = nullptr;
};

TEST_F(CarAudioTest, PitchAndBlendFollowRevsAndTheSizeOfTheThrottle) {
    cameraAt(90);
    struct Case {
        float revs, accel;
        float lowPitch, highPitch; // before the source's clamp
        float lowAccel, lowDecel, highAccel, highDecel;
    };
    // Pitch p = lerp(1, 6, revs) capped at 6; the high pair plays at a quarter of it. Weights:
    // h = (revs − 0.2) / 0.6 clamped; low 1 − h², high 1 − (1 − h)²; accel 1 − (1 − a)², decel 1 − a².
    const Case cases[] = {
        {0, 0, 1, 0.25f, 0, 1, 0, 0},
        {1, 1, 6, 1.5f, 0, 0, 1, 0},
        {1.5f, -1, 6, 1.5f, 0, 0, 1, 0},             // over full revs the pitch stays at the top
        {0.2f, 0.5f, 2, 0.5f, 0.75f, 0.75f, 0, 0},   // at 0.2 only the low pair
        {0.8f, -0.5f, 5, 1.25f, 0, 0, 0.75f, 0.75f}, // at 0.8 only the high pair; −0.5 is 0.5
        {0.5f, 0, 3.5f, 0.875f, 0, 0.75f, 0, 0.75f}, // half revs: both pairs at 0.75
    };
    for (const Case& c : cases) {
        vehicle->revs = c.revs;
        vehicle->accelInput = c.accel;
        frames();
        SCOPED_TRACE(::testing::Message() << "revs " << c.revs << " accel " << c.accel);
        ASSERT_EQ(sources().size(), 4u);
        EXPECT_FLOAT_EQ(playing(audio->lowAccelClip)->pitch, c.lowPitch);
        EXPECT_FLOAT_EQ(playing(audio->highDecelClip)->pitch, c.highPitch);
        EXPECT_NEAR(playing(audio->lowAccelClip)->volume, c.lowAccel, 1e-5f);
        EXPECT_NEAR(playing(audio->lowDecelClip)->volume, c.lowDecel, 1e-5f);
        EXPECT_NEAR(playing(audio->highAccelClip)->volume, c.highAccel, 1e-5f);
        EXPECT_NEAR(playing(audio->highDecelClip)->volume, c.highDecel, 1e-5f);
        EXPECT_FLOAT_EQ(playing(audio->highAccelClip)->dopplerLevel, 1);
    }
    // Revs below idle would ask for a pitch under 0, which no mixer plays: it bottoms out above 0.
    vehicle->revs = -1;
    frames();
    for (AudioSource* s : sources())
        EXPECT_GT(s->pitch, 0) << s->clip->name;
    audio->useDoppler = false;
    frames();
    for (AudioSource* s : sources())
        EXPECT_EQ(s->dopplerLevel, 0);
}

TEST_F(CarAudioTest, SimplePlaysTheHighRecordingAloneAtFullVolume) {
    audio->engineSoundStyle = CarAudio2::EngineAudioOptions::Simple;
    cameraAt(90);
    for (float accel : {0.0f, 1.0f}) {
        vehicle->revs = 0.4f;
        vehicle->accelInput = accel;
        frames();
        ASSERT_EQ(sources().size(), 1u);
        EXPECT_EQ(sources()[0]->clip, audio->highAccelClip);
        EXPECT_EQ(sources()[0]->volume, 1);
        EXPECT_FLOAT_EQ(sources()[0]->pitch, 3 * 0.25f);
    }
}

TEST_F(CarAudioTest, SourcesLiveOnlyInsideTheRangeAndAnAuthoredSourceStays) {
    auto horn = car->addComponent<AudioSource>();
    horn->clip = tone("Horn");
    cameraAt(-200);
    frames(3);
    EXPECT_FALSE(started());
    EXPECT_EQ(sources().size(), 1u);

    cameraAt(60); // 40 m away, inside 50
    frames();
    EXPECT_TRUE(started());
    ASSERT_EQ(sources().size(), 5u);
    AudioSource* high = playing(audio->highAccelClip);
    ASSERT_NE(high, nullptr);
    EXPECT_TRUE(high->isPlaying());
    EXPECT_TRUE(high->loop);
    EXPECT_EQ(high->minDistance, 5);
    EXPECT_EQ(high->maxDistance, 50);
    EXPECT_EQ(std::get<std::string>(*Registry::global().find("CarAudio2")->field("m_HighAccel")->get(audio)),
              "/Car");

    cameraAt(50); // exactly on the edge: no change
    frames();
    EXPECT_TRUE(started());
    cameraAt(49.9f);
    frames(2); // the destruction lands at the end of the frame
    EXPECT_FALSE(started());
    ASSERT_EQ(sources().size(), 1u);
    EXPECT_EQ(sources()[0], horn) << "only the engine's own sources go";
    EXPECT_EQ(std::get<std::string>(*Registry::global().find("CarAudio2")->field("m_HighAccel")->get(audio)),
              "");

    // Back in range: fresh sources, each started somewhere along its loop.
    std::vector<float> starts;
    for (int round = 0; round < 8; ++round) {
        cameraAt(90);
        frames();
        ASSERT_EQ(sources().size(), 5u);
        starts.push_back(playing(audio->highAccelClip)->time());
        cameraAt(-200);
        frames(2);
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_GT(starts.back() - starts.front(), 0.1f) << "start positions are random";
    EXPECT_LT(starts.back(), 2.1f);
}

TEST_F(CarAudioTest, AClipWithNoSoundIsLeftOutWithOneWarning) {
    audio->lowDecelClip = nullptr;
    audio->highDecelClip = std::make_shared<AudioClip>("Empty", std::vector<std::int16_t>{});
    for (int round = 0; round < 3; ++round) {
        cameraAt(90);
        frames();
        EXPECT_EQ(sources().size(), 2u);
        cameraAt(-200);
        frames(2);
    }
    const auto& lines = log::lines();
    auto count = [&](const char* text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("lowDecelClip has no sound"), 1);
    EXPECT_EQ(count("highDecelClip has no sound"), 1);
}

TEST_F(CarAudioTest, ABikeWithItsOwnEngineNoteKeepsCarAudioSilent) {
    car->addComponent<kits::bike::BikeEngineSound>();
    cameraAt(90);
    frames(3);
    EXPECT_FALSE(started());
    EXPECT_TRUE(sources().empty());
    EXPECT_TRUE(
        log::contains("CarAudio2 on /Car: the object's BikeEngineSound already plays its engine; CarAudio2 "
                      "stays silent"));
}

} // namespace
