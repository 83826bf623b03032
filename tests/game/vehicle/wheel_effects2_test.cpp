// WheelEffects2 and SkidTrail2 on a real bike in the test yard: a hand-brake slide smokes, squeals
// on one wheel and lays a mark under the locked wheel only; once the tyre grips the mark stays on
// the road under "Skid Trails - Detached" and goes after its time. Also the faults a scene can
// bring: no smoke emitter, no mark template, and the shared parent gone with a scene load.
#include "game/vehicle/wheel_effects2.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/components.h"
#include "game/vehicle/register_vehicle_types.h"
#include "tests/game/game_test_support.h"
#include "tests/kits/bike/bike_fixture.h"

#include <algorithm>

namespace {

using namespace engine;
using game::SkidTrail2;
using game::WheelEffects2;

class WheelEffectsTest : public biketest::BikeTest {
protected:
    void SetUp() override {
        game::registerVehicleFeedbackTypes();
        log::setQuiet(true);
        log::clear();
        BikeTest::SetUp();
        addMarkTemplate();
    }
    void addMarkTemplate() {
        auto mark = world.createDetached("SkidTrail");
        mark->addComponent<TrailRenderer>()->alignment = TrailRenderer::Alignment::Local;
        trailTime = mark->addComponent<SkidTrail2>();
        trailTime->m_PersistTime = 30;
        world.addTemplate("SkidTrail", std::move(mark));
    }

    /// The bike's wheels with their effects, and (unless told not to) the tyre-smoke emitter.
    void fitEffects(bool smoke = true) {
        SceneObject* lean = bikeObject().findChild("Body");
        if (smoke) {
            emitter = world.createObject("TyreSmoke", &bikeObject())->addComponent<ParticleSystem>();
            emitter->maxParticles = 1000;
        }
        for (int k = 0; k < 2; ++k) {
            SceneObject* w = world.createObject(k == 0 ? "FrontWheel" : "RearWheel", lean);
            w->setLocalPosition({0, 0.33f, k == 0 ? 0.7f : -0.7f});
            w->setLocalRotation(Quat::euler({0, 0, 90})); // laid on its side, as the scenes lay wheels
            auto* squeal = w->addComponent<AudioSource>();
            squeal->playOnAwake = false;
            squeal->loop = true;
            squeal->clip = std::make_shared<AudioClip>("Squeal", std::vector<std::int16_t>(44100, 500));
            fx[k] = w->addComponent<WheelEffects2>();
            fx[k]->SkidTrailTemplate = world.findTemplate("SkidTrail");
            (k == 0 ? bike->frontWheel : bike->rearWheel) = w;
        }
    }
    /// Up to speed, then the hand brake until the bike stands.
    void handBrakeSlide(float kmh = 50) {
        rideUpTo(kmh);
        bike->brake = true;
        for (int i = 0; i < 400 && bike->speed > 0.5f; ++i) {
            frames(1);
            if (fx[1]->skidding) sawRearSkid = true;
            if (fx[0]->skidding) sawFrontSkid = true;
            if (fx[0]->PlayingAudio && fx[1]->PlayingAudio) bothSquealed = true;
            if (emitter) mostSmoke = std::max(mostSmoke, emitter->particleCount());
        }
        bike->brake = false;
    }
    SceneObject* detached() const { return WheelEffects2::skidTrailsDetachedParent.get(); }
    std::size_t detachedMarks() const { return detached() ? detached()->children().size() : 0; }

    SkidTrail2* trailTime = nullptr;
    ParticleSystem* emitter = nullptr;
    WheelEffects2* fx[2] = {nullptr, nullptr};
    bool sawRearSkid = false, sawFrontSkid = false, bothSquealed = false;
    int mostSmoke = 0;
};

TEST_F(WheelEffectsTest, AHandBrakeSlideSmokesSquealsAndLeavesAMarkThatGoesTenSecondsLater) {
    fitEffects();
    frames(1);
    ASSERT_NE(detached(), nullptr);
    EXPECT_EQ(detached()->name, "Skid Trails - Detached");
    EXPECT_EQ(detached()->parent(), nullptr);
    EXPECT_FALSE(emitter->isPlaying()) << "the emitter only puffs on request";

    rideUpTo(50);
    bike->brake = true;
    frames(5);
    ASSERT_TRUE(fx[1]->skidding) << "the locked rear slides";
    EXPECT_FALSE(fx[0]->skidding);
    EXPECT_TRUE(fx[1]->PlayingAudio);
    EXPECT_TRUE(fx[1]->getComponent<AudioSource>()->isPlaying());
    EXPECT_GT(emitter->particleCount(), 0);
    // The mark hangs under the wheel, flat on the road where the tyre touches it.
    SceneObject* mark = fx[1]->object().findChild("SkidTrail");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->parent(), &fx[1]->object());
    EXPECT_NEAR(mark->position().y, 0.02f, 0.05f);
    EXPECT_NEAR(dot(mark->right(), bikeObject().right()), 1, 1e-3f);
    EXPECT_EQ(fx[1]->object().getComponentsInChildren<TrailRenderer>().size(), 1u)
        << "one mark per skid, however many steps it smokes";

    handBrakeSlide(0); // on till it stands
    frames(2);
    EXPECT_FALSE(fx[1]->skidding);
    EXPECT_FALSE(fx[1]->PlayingAudio);
    EXPECT_FALSE(fx[1]->getComponent<AudioSource>()->isPlaying());
    ASSERT_EQ(detachedMarks(), 1u);
    const double detachedAt = world.time().time;
    SceneObject* left = detached()->children()[0].get();
    const Vec3 where = left->position();
    ASSERT_GE(left->getComponent<TrailRenderer>()->points().size(), 2u);
    rideUpTo(20);
    EXPECT_EQ(distance(left->position(), where), 0) << "a finished mark stays where it was laid";

    // Persist time 30: the wheel's own 10 s removal comes first.
    seconds(static_cast<float>(9.8 - (world.time().time - detachedAt)));
    EXPECT_EQ(detachedMarks(), 1u);
    seconds(0.4f);
    EXPECT_EQ(detachedMarks(), 0u);
}

TEST_F(WheelEffectsTest, AShortPersistTimeRemovesTheMarkSoonerAndIsBookedOnce) {
    fitEffects();
    trailTime->m_PersistTime = 0;
    const std::size_t idle = [&] {
        frames(1);
        return world.runningSequenceCount();
    }();
    handBrakeSlide();
    EXPECT_TRUE(sawRearSkid);
    bike->brake = false;
    // Detached at the first step with grip; removed one frame after (the watch looks a frame on).
    for (int i = 0; i < 3 && detachedMarks() == 0; ++i)
        frames(1);
    frames(3);
    EXPECT_EQ(detachedMarks(), 0u);
    EXPECT_EQ(world.runningSequenceCount(), idle) << "the mark's watch ended once its removal was booked";
}

TEST_F(WheelEffectsTest, SeveralWheelsShareOneEmitterAndOneSqueal) {
    fitEffects();
    frames(1);
    rideUpTo(60);
    bike->acceleration = -1; // the foot brake on both wheels, harder than the tyres hold
    bike->brakeTorque = 5000;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        if (fx[0]->skidding && fx[1]->skidding) sawFrontSkid = sawRearSkid = true;
        if (fx[0]->PlayingAudio && fx[1]->PlayingAudio) bothSquealed = true;
    }
    EXPECT_TRUE(sawFrontSkid && sawRearSkid);
    EXPECT_FALSE(bothSquealed) << "one squeal a vehicle";
    EXPECT_EQ(bikeObject().getComponentsInChildren<ParticleSystem>().size(), 1u);
}

TEST_F(WheelEffectsTest, WithoutAnEmitterOrATemplateTheWheelStillRolls) {
    fitEffects(/*smoke=*/false);
    fx[1]->SkidTrailTemplate = nullptr;
    frames(1);
    const auto& lines = log::lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         " no particle system found on car to generate smoke particles"),
              2)
        << "once per wheel";
    handBrakeSlide();
    EXPECT_FALSE(sawRearSkid) << "no template: nothing is laid, and nothing stays skidding";
    EXPECT_EQ(detachedMarks(), 0u);
    EXPECT_TRUE(log::contains("WheelEffects2 on /Bike/Body/RearWheel: no SkidTrailTemplate; no skid marks"));
}

TEST_F(WheelEffectsTest, ABikePutElsewhereOrAwayMidSkidEndsItsMark) {
    fitEffects();
    frames(1);
    rideUpTo(50);
    bike->brake = true;
    frames(5);
    ASSERT_TRUE(fx[1]->skidding);
    // Put 100 m on (a respawn): the mark stays where it was laid instead of striping the town.
    const Vec3 there = bikeObject().position() + Vec3{0, 0, 100};
    bikeObject().setPosition(there);
    body->movePosition(there);
    frames(2); // the tyres feel the new road in the step after the move
    ASSERT_EQ(detachedMarks(), 1u);
    const auto& pts = detached()->children()[0]->getComponent<TrailRenderer>()->points();
    for (std::size_t i = 1; i < pts.size(); ++i)
        EXPECT_LT(distance(pts[i - 1].position, pts[i].position), 4) << "no stripe";
    frames(3);
    EXPECT_TRUE(fx[1]->skidding) << "still sliding where it is now: a new mark";

    // Hidden mid-skid (the riding scene swaps bikes so): mark and squeal go with it.
    bikeObject().setActive(false);
    frames(1);
    EXPECT_FALSE(fx[1]->skidding);
    EXPECT_FALSE(fx[1]->PlayingAudio);
    EXPECT_EQ(fx[1]->object().findChild("SkidTrail"), nullptr);
    EXPECT_EQ(detachedMarks(), 1u);
}

TEST_F(WheelEffectsTest, TheDetachedParentIsMadeAgainAfterASceneLoad) {
    gametest::CodeScenes scenes;
    scenes.scenes["Next"] = [](World& w) { biketest::flatYard(w); };
    world.setSceneProvider(&scenes);
    fitEffects();
    frames(1);
    ASSERT_NE(detached(), nullptr);
    world.loadScene("Next");
    frames(2);
    EXPECT_EQ(detached(), nullptr) << "it went with the scene";

    // A bike of the new scene skids: its marks need a parent again.
    bike = makeBike({0, 0, 0});
    addMarkTemplate();
    fitEffects();
    frames(1);
    ASSERT_NE(detached(), nullptr);
    handBrakeSlide();
    frames(2);
    EXPECT_TRUE(sawRearSkid);
    EXPECT_EQ(detachedMarks(), 1u);
}

} // namespace
