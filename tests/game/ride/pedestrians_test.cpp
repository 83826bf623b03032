// The crossings' pedestrians: the walk along the markers in game time (and when the markers are
// in one place or missing), arrival by gender, the crossing count that lifts the barrier, the
// shared notification and the walk cycle a hit freezes.
#include "game/ride/pedestrians.h"

#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "game/ride/register_ride_types.h"
#include "tests/game/game_test_support.h"

#include <algorithm>
#include <cmath>

namespace {

using engine::Vec3;
using game::PedCheck;
using game::PedType;
using game::walk;

// Runs pedestrians and crossings in a small world without the ride controller. Walking is driven
// by frames, while arrivals and hits are made by calling the walker's handlers directly. An
// arrival in the right zone hides the walker and raises one notification, which reaches the
// crossings that are registered while active. Each of those adds one to its own count and hides
// its Block when the count equals its total, so crossings must exist and be active before a walker
// arrives.
class PedestrianTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game::registerRideTypes();
    }

    walk* walker(Vec3 from, Vec3 to, float speed, PedType gender = PedType::Man) {
        engine::SceneObject* o = world.createObject("Walker");
        auto* w = o->addComponent<walk>();
        // The markers are given after the component is added, which works because the walk reads
        // them on its first frame. A test may still change or clear one before running that frame.
        w->startMarker = marker(from);
        w->endMarker = marker(to);
        w->speed = speed;
        w->SetGender = gender;
        o->addComponent<game::WalkCycle>();
        return w;
    }
    engine::SceneObject* marker(Vec3 at) {
        engine::SceneObject* m = world.createObject("Marker");
        m->setPosition(at);
        return m;
    }
    // The tag decides whose goal the zone is: MenPedReachPoint for PedType::Man and GirlPedReached
    // for PedType::Women.
    engine::Collider* zone(const char* tag) {
        engine::SceneObject* o = world.createObject("Zone");
        o->tag = tag;
        auto* box = o->addComponent<engine::BoxCollider>();
        box->isTrigger = true;
        return box;
    }
    // counted is the number already passed, so a test can start a crossing part-way or above its
    // total.
    PedCheck* crossing(int total, int counted = 0) {
        auto* check = world.createObject("Crossing")->addComponent<PedCheck>();
        check->Block = world.createObject("Block");
        check->TotalPedestrians = total;
        check->PassedPedestrian = counted;
        return check;
    }
    void seconds(float s, float dt = 0.1f) {
        // Rounding instead of cutting off keeps the frame count right when the float quotient
        // falls just below a whole number. Two seconds at 0.1 give 20 frames.
        for (int i = 0; i < static_cast<int>(std::lround(s / dt)); ++i)
            world.runFrame(dt);
    }
    // Matches the part of the message that a missing start and a missing end have in common, so
    // one count serves for both.
    static int warnings() {
        const auto& lines = engine::log::lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("the pedestrian stays where it is") != std::string::npos;
        }));
    }
};

TEST_F(PedestrianTest, WalksItsLineAtItsSpeedInGameTimeAndStopsAtTheEnd) {
    walk* w = walker({0, 0, 0}, {10, 0, 0}, 2);
    world.runFrame(0.1); // the first frame starts the walk
    EXPECT_FLOAT_EQ(w->journeyLength, 10);
    // Two seconds at speed 2 make 4 units, counted from the frame that started the walk.
    seconds(2);
    EXPECT_NEAR(w->object().position().x, 4, 0.01f);
    world.time().timeScale = 0; // the pause holds it mid-street
    // Thirty frames still run here with time scaled to zero, so the walk must measure scaled time
    // and not frames.
    seconds(3);
    EXPECT_NEAR(w->object().position().x, 4, 0.01f);
    world.time().timeScale = 1;
    // Ten more seconds would carry it 20 units further, to 24; the walk is held at the end of its
    // 10 units.
    seconds(10);
    EXPECT_EQ(w->object().position(), (Vec3{10, 0, 0}));
    // It follows the end marker where it stands now.
    w->endMarker->setPosition({10, 0, 5});
    world.runFrame(0.1);
    EXPECT_EQ(w->object().position(), (Vec3{10, 0, 5}));
}

TEST_F(PedestrianTest, MarkersInOnePlacePutItThereAndAMissingMarkerLeavesItStandingWithOneWarning) {
    // Start and end coincide, so the journey is zero units long.
    walk* still = walker({3, 0, 3}, {3, 0, 3}, 2);
    seconds(1);
    EXPECT_EQ(still->journeyLength, 0);
    // Dividing zero by zero would give NaN, which equals nothing, so this comparison would fail.
    EXPECT_EQ(still->object().position(), (Vec3{3, 0, 3})) << "no division by a zero journey";

    for (bool startMissing : {true, false}) {
        SCOPED_TRACE(startMissing ? "no start marker" : "no end marker");
        // Clearing gives this pass its own warnings. The walker from the first pass is still in
        // the world during the second, so a count of one also shows that it does not warn again.
        engine::log::clear();
        walk* lost = walker({0, 0, 0}, {10, 0, 0}, 2);
        // This spot lies on neither marker, so any movement towards one would show.
        lost->object().setPosition({1, 2, 3});
        (startMissing ? lost->startMarker : lost->endMarker) = nullptr;
        // Twenty frames run without a marker, and still a single warning is expected.
        seconds(2);
        EXPECT_EQ(lost->object().position(), (Vec3{1, 2, 3}));
        EXPECT_EQ(warnings(), 1);
        EXPECT_TRUE(gametest::logged(startMissing ? "no start marker" : "no end marker"));
    }
}

TEST_F(PedestrianTest, ArrivingAtItsOwnZoneReportsToEveryCrossingAndTheBarrierGoesAtTheTotal) {
    // The three crossings hear the same two arrivals and end differently: 2 of 2 lifts, 2 of 3
    // waits, and 2 + 2 = 4 against a total of 1 stays down.
    PedCheck* here = crossing(2);
    PedCheck* there = crossing(3);
    PedCheck* overCounted = crossing(1, 2); // authored above its total: never lifts
    world.runFrame(0.1);

    walk* man = walker({0, 0, 0}, {1, 0, 0}, 1, PedType::Man);
    walk* woman = walker({0, 0, 0}, {1, 0, 0}, 1, PedType::Women);
    // The other gender's zone is only noted.
    man->onTriggerEnter(*zone("GirlPedReached"));
    woman->onTriggerEnter(*zone("MenPedReachPoint"));
    EXPECT_TRUE(gametest::logged("other object =>GirlPedReached"));
    EXPECT_TRUE(man->object().activeSelf());
    EXPECT_TRUE(woman->object().activeSelf());
    // A visit to the wrong zone neither hides the walker nor counts.
    EXPECT_EQ(here->PassedPedestrian, 0);

    // Now the tag matches the gender, so the walker is hidden and the count goes up by one.
    man->onTriggerEnter(*zone("MenPedReachPoint"));
    EXPECT_FALSE(man->object().activeSelf());
    EXPECT_TRUE(gametest::logged("Do Something For Men"));
    EXPECT_EQ(here->PassedPedestrian, 1);
    EXPECT_EQ(there->PassedPedestrian, 1) << "the notification is shared";
    // One of two has passed, so the barrier stays.
    EXPECT_TRUE(here->Block->activeSelf());

    woman->onTriggerEnter(*zone("GirlPedReached"));
    EXPECT_TRUE(gametest::logged("Do Something For Women"));
    EXPECT_TRUE(gametest::logged("Ped Check Call"));
    EXPECT_EQ(here->PassedPedestrian, 2);
    EXPECT_FALSE(here->Block->activeSelf()) << "count equals total";
    EXPECT_TRUE(there->Block->activeSelf());
    // The count has moved from 2 to 4 and never equalled 1. The barrier lifts on equality, not on
    // reaching or passing the total.
    EXPECT_EQ(overCounted->PassedPedestrian, 4);
    EXPECT_TRUE(overCounted->Block->activeSelf());
}

TEST_F(PedestrianTest, ACrossingIsRegisteredOnceWhileActiveAndKeepsItsCount) {
    PedCheck* check = crossing(5);
    world.runFrame(0.1);
    // Called by hand while already registered. With two entries the next raise would count 2
    // instead of 1.
    check->onEnable(); // a second registration replaces the first
    PedCheck::raisePassedCount();
    EXPECT_EQ(check->PassedPedestrian, 1);

    // Switching off removes the registration, but the count lives in the component and survives
    // until it is switched on again.
    check->object().setActive(false);
    PedCheck::raisePassedCount();
    EXPECT_EQ(check->PassedPedestrian, 1) << "switched off, it hears nothing";
    check->object().setActive(true);
    PedCheck::raisePassedCount();
    EXPECT_EQ(check->PassedPedestrian, 2) << "switched on again, it counts on";

    // A check whose barrier is its own object switches itself off while the list is walked.
    check->Block = &check->object();
    // The next raise makes 4 + 1 = 5, the total, so the crossing hides its own object and its
    // entry leaves the list during the call that is walking it.
    check->PassedPedestrian = 4;
    PedCheck::raisePassedCount();
    EXPECT_FALSE(check->object().activeSelf());
    // An empty list shows that the entry was really removed.
    EXPECT_TRUE(PedCheck::PassedCount.empty());
}

TEST_F(PedestrianTest, TheBikeRunningIntoAWalkerFreezesItsWalkCycleButNotItsWalk) {
    walk* w = walker({0, 0, 0}, {10, 0, 0}, 2);
    auto* cycle = w->getComponent<game::WalkCycle>();
    // The leg is a child of the walker, so its local rotation shows the swing apart from the
    // walking movement.
    cycle->legLeft = world.createObject("Leg", &w->object());
    seconds(0.3f);
    EXPECT_NE(cycle->legLeft->localRotation(), engine::Quat::identity()) << "the legs swing";

    engine::SceneObject* other = world.createObject("Crate");
    // An untagged object changes nothing. The second call has the same other values and differs by
    // the Player tag.
    w->onCollisionEnter({other, nullptr, 3});
    EXPECT_TRUE(cycle->enabled());
    engine::SceneObject* bike = world.createObject("Bike");
    bike->tag = "Player";
    w->onCollisionEnter({bike, nullptr, 3});
    EXPECT_FALSE(cycle->enabled());

    const engine::Quat frozen = cycle->legLeft->localRotation();
    const float x = w->object().position().x;
    seconds(1);
    EXPECT_EQ(cycle->legLeft->localRotation(), frozen);
    // One second at speed 2 adds about 2 units; 1.5 leaves room for rounding, and the end at 10 is
    // still far away.
    EXPECT_GT(w->object().position().x, x + 1.5f);
}

} // namespace
