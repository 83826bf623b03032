// The showroom carousel and its stat card: the cyclic order, the follow point moving onto the
// bike shown at its box centre's height, the one-off offset, and the authoring faults (no bikes,
// a start index outside the list, a bike without "Follow", a reference to itself) as one warning.
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"
#include "game/menu/car_info.h"
#include "game/menu/env_manager.h"
#include "game/menu/register_menu_types.h"
#include "tests/game/game_test_support.h"

using engine::Vec3;
using game::EnvManager;
using gametest::logged;

namespace {

// Builds showroom carousels and a stat card in code, then checks object flags, references,
// positions and log lines. The carousel helper creates its host inactive, fills it and turns it
// on, so the component's start-up code sees the finished list and start index. NextBike acts at
// once and takes the follow point along, while CarChange and the stat card are handled by a frame.
// Warnings are counted from the log, so it is cleared before a later step is counted.
class ShowroomTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::registerUiTypes();
        engine::registerPhysicsTypes();
        game::registerMenuTypes();
    }
    /// Bikes whose box centres stand at 0.5, 0.8, 1.1 ...; the follow point under bike `followOn`.
    EnvManager* carousel(int bikes, int current, int followOn) {
        engine::SceneObject* o = world.createObject("Showroom");
        o->setActive(false);
        auto* env = o->addComponent<EnvManager>();
        for (int i = 0; i < bikes; ++i) {
            engine::SceneObject* b = object("Bike" + std::to_string(i), i == current, o);
            b->setPosition({10.0f * static_cast<float>(i), 0, 0});
            // The z of 0.2 must not reach the follow point, which takes the centre's height and
            // stays at 0 on the other axes.
            b->addComponent<engine::BoxCollider>()->center = {0, 0.5f + 0.3f * static_cast<float>(i), 0.2f};
            env->Bike.emplace_back(b);
        }
        if (followOn >= 0) {
            follow = object("Follow", true, env->Bike[static_cast<std::size_t>(followOn)].get());
            // Off-centre and turned, so the zeros and the identity rotation expected later must
            // come from the move.
            follow->setLocalPosition({0.3f, 2, -1});
            follow->setLocalEulerAngles({0, 40, 0});
        }
        env->CurrentBike = current;
        o->setActive(true);
        return env;
    }
    // Counts log lines that contain the class name; the index line logged by NextBike does not and
    // stays out of the count.
    int warnings() {
        int n = 0;
        for (const auto& l : engine::log::lines())
            n += l.find("EnvManager") != std::string::npos;
        return n;
    }
    engine::SceneObject* follow = nullptr;
};

TEST_F(ShowroomTest, NextBikeWrapsAndCarriesTheFollowPointToTheBoxCentreHeight) {
    // Starts on the last of three bikes, so the next index is (2 + 1) % 3 = 0.
    EnvManager* env = carousel(3, 2, 2);
    EXPECT_EQ(env->PreviousBike.get(), env->Bike[2].get());
    env->NextBike();
    EXPECT_EQ(gametest::shown(env->Bike), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(env->CurrentBike, 0);
    EXPECT_TRUE(engine::log::contains("Current Bike Index=>0"));
    EXPECT_EQ(env->PreviousBike.get(), env->Bike[2].get());
    EXPECT_EQ(env->CurrentVehicle.get(), env->Bike[0].get());
    EXPECT_EQ(env->FollowPoint.get(), follow);
    EXPECT_EQ(follow->parent(), env->Bike[0].get());
    EXPECT_EQ(follow->localPosition(), (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(follow->localRotation(), engine::Quat::identity());

    // Two more steps go through 1 to 2, where the box centre stands at 0.5 + 0.3 * 2 = 1.1.
    env->NextBike();
    env->NextBike();
    EXPECT_EQ(env->CurrentBike, 2);
    EXPECT_EQ(follow->parent(), env->Bike[2].get());
    EXPECT_NEAR(follow->localPosition().y, 1.1f, 1e-6f);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(ShowroomTest, CarChangeShiftsTheFollowPointOnce) {
    EnvManager* env = carousel(2, 0, 0);
    env->NextBike();
    const Vec3 before = follow->position();
    env->OffsetPosition = {0, 0.25f, 1};
    env->CarChange = true;
    world.runFrame(1.0 / 60);
    EXPECT_FALSE(env->CarChange);
    // If the flag stayed set, this second frame would add the offset again, giving 0.5 and 2
    // instead of 0.25 and 1.
    world.runFrame(1.0 / 60);
    const Vec3 after = follow->position();
    EXPECT_NEAR(after.y - before.y, 0.25f, 1e-5f);
    EXPECT_NEAR(after.z - before.z, 1, 1e-5f);
}

TEST_F(ShowroomTest, AuthoringFaultsAreOneWarningAndNoIndexPastTheList) {
    EnvManager* none = carousel(0, 0, -1);
    // Creation and this step share one warning between them, so the count below covers both.
    none->NextBike();
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(logged("no showroom bikes"));
    world.destroy(&none->object());
    // The frame lets the destruction finish before the log is cleared.
    world.runFrame(1.0 / 60);
    engine::log::clear();

    EnvManager* wrong = carousel(3, 7, -1);
    EXPECT_EQ(warnings(), 1); // at creation: 7 is brought back to 0
    EXPECT_EQ(wrong->PreviousBike.get(), wrong->Bike[0].get());
    // The step first brings -4 back to 0 and then moves on, so bike 1 is the one shown.
    wrong->CurrentBike = -4; // set from outside later
    engine::log::clear();
    wrong->NextBike();
    EXPECT_EQ(gametest::shown(wrong->Bike), (std::vector<bool>{false, true, false}));
    // Two faults, a line each: the index, and no "Follow" under the bike shown before.
    EXPECT_EQ(warnings(), 2);
    EXPECT_TRUE(logged("has no \"Follow\" child"));
    EXPECT_FALSE(wrong->FollowPoint);
}

TEST_F(ShowroomTest, AReferenceToItselfNeverDestroysItselfAnotherCarouselRetires) {
    EnvManager* first = carousel(2, 0, 0);
    // A Ref turns empty when its target is destroyed, which the raw pointer could not show.
    engine::Ref<EnvManager> firstRef(first);
    engine::SceneObject* host = world.createObject("Second");
    host->setActive(false);
    auto* second = host->addComponent<EnvManager>();
    // On start-up the newcomer retires the carousel it points at and puts itself in the reference.
    second->EnvManagerIns = first;
    host->setActive(true);
    world.runFrame(1.0 / 60);
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(second->EnvManagerIns.get(), second);

    engine::SceneObject* again = world.createObject("Again");
    again->setActive(false);
    auto* mirror = again->addComponent<EnvManager>();
    // Here the target is the component itself, so retiring it would remove the carousel just
    // started. The check waits a frame, by when a destruction would have taken effect.
    mirror->EnvManagerIns = mirror;
    again->setActive(true);
    world.runFrame(1.0 / 60);
    EXPECT_EQ(again->getComponent<EnvManager>(), mirror);
    EXPECT_EQ(mirror->EnvManagerIns.get(), mirror);
}

TEST_F(ShowroomTest, TheStatCardShowsAChangeInTheSameFrame) {
    engine::SceneObject* card = object("Card");
    auto* info = card->addComponent<game::CarInfo>();
    engine::Image* bars[4];
    for (auto*& b : bars)
        b = object("Bar", true, card)->addComponent<engine::Image>();
    info->multiple = bars[0];
    info->multiple1 = bars[1];
    info->multiple2 = bars[2];
    info->multiple3 = bars[3];
    // Four different values, so two bars fed from each other's field would be noticed.
    info->speed = 0.9f;
    info->control = 0.4f;
    info->brake = 0.3f;
    info->fuel = 0.7f;
    world.runFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(bars[0]->fillAmount, 0.9f);
    EXPECT_FLOAT_EQ(bars[1]->fillAmount, 0.4f);
    EXPECT_FLOAT_EQ(bars[2]->fillAmount, 0.3f);
    EXPECT_FLOAT_EQ(bars[3]->fillAmount, 0.7f);
    // Changed after a first display, so filling the bars just once at the start would fail here.
    info->speed = 0.2f;
    world.runFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(bars[0]->fillAmount, 0.2f);
}

} // namespace
