// The race's laps and clock: laps at the last waypoint or the lap line, the lap counter, lap times
// and their texts, the finish with its place, coins and drag, the countdown that holds the field,
// and the mended faults (a finish never repeated, a countdown with no text, English ordinals).
#include "race_fixture.h"

#include "engine/physics/colliders.h"
#include "game/core/saved_state.h"
#include "game/race/race_bike_choice.h"

#include <cmath>
#include <limits>

namespace {

using racetest::RaceFixture;

// Drives a live race manager in a test world and reads the results back from its labels, its car
// records and the saved preferences. The text helpers are called directly. The other tests lay the
// waypoints, add racers and set the race's options before the first `frames()` call, then move
// racers by hand, so no riding physics decides a result. Rewards and bike choice meet the race
// through the shared `game::prefs()`, where coins, best laps, difficulty and owned bikes are kept.
TEST(RaceTexts, LapTimesReadMinutesSecondsAndHundredths) {
    EXPECT_EQ(game::lapTimeText(75.5f), "Lap time: 01:15:50");
    EXPECT_EQ(game::lapTimeText(0), "Lap time: 00:00:00");
    // Hundredths are cut, not rounded: 59.999 rounded would give 60.00 and turn the text into a
    // whole minute that was never ridden.
    EXPECT_EQ(game::lapTimeText(59.999f), "Lap time: 00:59:99");
    EXPECT_EQ(game::lapTimeText(6000.25f), "Lap time: 100:00:25") << "minutes are not cut to two digits";
}

TEST(RaceTexts, PlacesReadInEnglishOrdinals) {
    // The last two digits decide before the last one: 11, 12, 13 and 111 take "th", while 21 and
    // 101 go by their final 1.
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"}, {13, "13th"},
        {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {101, "101st"}, {111, "111th"}, {0, "0th"}};
    for (auto [place, text] : cases)
        EXPECT_EQ(game::ordinal(place), text) << place;
    // The exclamation mark belongs to the place, not to the suffix: 2 and 3 have it, while 21 ends
    // in "st" and goes without.
    EXPECT_EQ(game::finishedText(2), "You finished 2nd!");
    EXPECT_EQ(game::finishedText(3), "You finished 3rd!");
    EXPECT_EQ(game::finishedText(4), "You finished 4th");
    EXPECT_EQ(game::finishedText(21), "You finished 21st");
    EXPECT_EQ(game::finishedText(0), "You finished 0th");
}

class RaceLaps : public RaceFixture {
protected:
    // Rides a racer over every waypoint of the route, two frames on each.
    void ride(engine::SceneObject* o) {
        // The pass ends at the last waypoint, so without a lap line one call is one full lap. With
        // a lap line it leaves the racer still heading for the last waypoint, ready for a crossing
        // to count.
        for (const auto& w : route->wp) {
            o->setPosition(w->position());
            frames(2);
        }
    }
};

TEST_F(RaceLaps, TheLastWaypointCountsLapsAndTheThirdFinishesThePlayer) {
    waypoints(3);
    engine::SceneObject* you = racer("You", 0, true);
    engine::SceneObject* ana = racer("Ana", -50);
    frames();
    ride(you);
    EXPECT_EQ(race->LapTracker->text, "Lap: 2/3");
    EXPECT_EQ(car("You").CurrentPosition, 0);
    // Only the label's start is compared, since the time itself depends on how many frames the
    // ride took.
    EXPECT_EQ(race->LastLapTime->text.substr(0, 10), "Lap time: ");
    ride(you);
    EXPECT_EQ(race->LapTracker->text, "Lap: 3/3");
    EXPECT_FALSE(race->Finished);
    // Ana, lapping faster, goes past the last lap and never ends the race.
    for (int lap = 0; lap < 3; ++lap)
        ride(ana);
    // One to start with plus three rides makes 4, past the limit of three laps: a rival's counter
    // has no ceiling, and only the player's laps can end the race.
    EXPECT_EQ(car("Ana").CurrentLap, 4);
    EXPECT_FALSE(race->Finished);
    ride(you);
    EXPECT_TRUE(race->Finished);
    EXPECT_EQ(race->LapTracker->text, "Lap: 3/3");
    // The finishing lap is not added to the counter, which would otherwise show "Lap: 4/3".
    EXPECT_EQ(car("You").CurrentLap, 3);
    EXPECT_TRUE(race->finishedPanel.Finished_Panel->activeSelf());
    EXPECT_EQ(race->finishedPanel.FinishedText->text, "You finished 2nd!");
    EXPECT_FLOAT_EQ(you->getComponent<engine::Rigidbody>()->drag, 1);
    // Finished: standings and clock stand still, the minimap markers go on.
    const std::string standings = race->PlayerPositionList->text;
    const float clock = race->LapTime;
    ana->setPosition({5, 0, 5});
    frames(3);
    EXPECT_EQ(race->PlayerPositionList->text, standings);
    EXPECT_FLOAT_EQ(race->LapTime, clock);
    EXPECT_FLOAT_EQ(car("Ana").carArrow->position().y, 20);
    EXPECT_FLOAT_EQ(car("Ana").carArrow->position().x, 5);
}

TEST_F(RaceLaps, TheLapLineCountsOnlyForARacerHeadingForTheLastWaypoint) {
    waypoints(3);
    race->UsesFinishLapCollider = true;
    engine::SceneObject* you = racer("You", 0, true);
    // The wheel is a child object with its own collider, so the race has to find the racer from a
    // part of the bike as well as from its body.
    engine::SceneObject* wheel = object("Wheel", true, you);
    auto* wheelCollider = wheel->addComponent<engine::SphereCollider>();
    auto* bodyCollider = you->addComponent<engine::BoxCollider>();
    frames();
    race->HittedFinishLine(*wheelCollider);
    EXPECT_EQ(car("You").CurrentLap, 1) << "heading for waypoint 0: nothing to count";
    ride(you);
    EXPECT_EQ(car("You").CurrentPosition, 2) << "reaching the last waypoint counts nothing with a lap line";
    EXPECT_EQ(car("You").CurrentLap, 1);
    race->HittedFinishLine(*bodyCollider);
    // The first collider has already sent the racer back to waypoint 0, so this one meets a racer
    // no longer heading for the last waypoint. Without that reset one crossing would give lap 3.
    race->HittedFinishLine(*wheelCollider); // the bike's second collider on the line
    EXPECT_EQ(car("You").CurrentLap, 2);
    EXPECT_EQ(car("You").CurrentPosition, 0);
}

TEST_F(RaceLaps, AfterTheFinishTheLapLineRepeatsNothing) {
    waypoints(2);
    race->UsesFinishLapCollider = true;
    // With a single lap, the first crossing that counts is also the finish.
    race->MaxLaps = 1;
    engine::SceneObject* you = racer("You", 0, true);
    auto* body = you->addComponent<engine::BoxCollider>();
    auto* rewards = object("Rewards")->addComponent<game::RaceRewards>();
    race->rewards = rewards;
    game::prefs().setInt("Coins", 10);
    frames();
    ride(you);
    frames(30);
    race->HittedFinishLine(*body);
    ASSERT_TRUE(race->Finished);
    const std::string last = race->LastLapTime->text;
    // A time above zero is needed here, or a repeat that wrote zero again would pass the
    // comparison below unnoticed.
    EXPECT_NE(last, "Lap time: 00:00:00");
    // Emptied so that a second run of the finish would betray itself by filling the text again.
    race->finishedPanel.FinishedText->text = "";
    race->HittedFinishLine(*body);
    // The lap is also reported directly, past the collider lookup, so the guard must hold on this
    // way in too.
    race->PassedLapLine(car("You"));
    EXPECT_EQ(race->LastLapTime->text, last);
    EXPECT_EQ(race->finishedPanel.FinishedText->text, "") << "the finish is not run again";
    EXPECT_EQ(game::prefs().getInt("Coins"), 10 + 500) << "paid once";
}

TEST_F(RaceLaps, WithoutARunningClockEveryLapReadsZeroAndNoBestLapIsKept) {
    waypoints(2);
    race->CurrentLapTime.reset();
    auto* rewards = object("Rewards")->addComponent<game::RaceRewards>();
    race->rewards = rewards;
    engine::SceneObject* you = racer("You", 0, true);
    frames();
    ride(you);
    EXPECT_EQ(race->LastLapTime->text, "Lap time: 00:00:00");
    // Getting the default of -1 back means the key was never written: a lap of zero must not
    // become a best lap nobody could beat.
    EXPECT_FLOAT_EQ(game::prefs().getFloat("RaceBestLap", -1), -1);
}

TEST_F(RaceLaps, TheCountdownHoldsTheFieldForThreeRealSecondsEvenWhilePaused) {
    waypoints(2);
    race->CountDown = true;
    race->CountDownText = label("CountDown");
    race->CountDownText->object().setActive(false);
    racer("Ana", 0);
    engine::SceneObject* you = racer("You", 0, true);
    // Starts out free to move, so the kinematic state seen below can only come from the countdown.
    you->getComponent<engine::Rigidbody>()->isKinematic = false;
    engine::time().timeScale = 0;
    frames();
    EXPECT_TRUE(race->CountDownText->object().activeSelf());
    EXPECT_EQ(race->CountDownText->text, "3");
    EXPECT_EQ(race->PlayerPositionList->text, "1. Ana\n2. You\n") << "the standings read the grid";
    EXPECT_EQ(race->PlayerPosition->text, "2");
    EXPECT_TRUE(you->getComponent<engine::Rigidbody>()->isKinematic);
    std::vector<std::string> seen;
    // The frame limit makes a countdown that never reaches "GO!" fail the comparison below instead
    // of looping for ever. Only changes of text are recorded, so each number appears once however
    // many frames it lasts.
    for (int i = 0; i < 4 * 60; ++i) {
        frames();
        if (seen.empty() || seen.back() != race->CountDownText->text)
            seen.push_back(race->CountDownText->text);
        if (race->CountDownText->text == "GO!") break;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "GO!"}));
    EXPECT_TRUE(race->hasStarted);
    EXPECT_FALSE(you->getComponent<engine::Rigidbody>()->isKinematic);
    frames(61);
    EXPECT_FALSE(race->CountDownText->object().activeSelf());
    EXPECT_FLOAT_EQ(race->LapTime, 0) << "paused: the lap clock stands";
    // The time scale sits in the engine's shared clock, not in this race, so it is put back before
    // the test ends.
    engine::time().timeScale = 1;
}

TEST_F(RaceLaps, ACountdownWithNoTextStartsAtOnceWithOneWarning) {
    waypoints(2);
    race->CountDown = true;
    racer("You", 0, true);
    // Several frames are run so that a warning repeated on each one would be counted.
    frames(3);
    EXPECT_TRUE(race->hasStarted);
    EXPECT_EQ(lines("there is no CountDownText"), 1);
}

TEST_F(RaceLaps, MinimapMarkersFloatOverTheirRacersTurnedWithThem) {
    waypoints(2);
    engine::SceneObject* you = racer("You", 0, true);
    you->setPosition({3, 1, 4});
    you->setEulerAngles({0, 30, 0});
    race->CountDown = true;
    race->CountDownText = label("CountDown");
    frames();
    engine::SceneObject* marker = car("You").carArrow.get();
    EXPECT_FALSE(race->hasStarted) << "the markers move before the start too";
    // The marker rides 20 above its racer: 1 + 20 = 21.
    EXPECT_FLOAT_EQ(marker->position().y, 21);
    const engine::Vec3 e = marker->eulerAngles();
    EXPECT_NEAR(e.x, 90, 1e-3);
    // Lying flat, the marker's top points where its racer heads.
    const engine::Vec3 top = marker->up();
    // With the pitch at 90 degrees, yaw and roll turn about the same axis and the Euler angles no
    // longer give a dependable heading. The up vector does: (0.5, 0, 0.866) gives atan2(0.5,
    // 0.866), which is 30 degrees.
    EXPECT_NEAR(std::atan2(top.x, top.z) * engine::kRad2Deg, 30, 1e-3);
}

TEST_F(RaceLaps, RestartReloadsTheSceneItIsIn) {
    bool built = false;
    scenes.scenes["RaceTest"] = [&](engine::World&) { built = true; };
    world.setSceneProvider(&scenes);
    std::string error;
    ASSERT_TRUE(world.loadSceneNow("RaceTest", error)) << error;
    // The first load has set the flag as well, so it is cleared to let only the restart set it.
    built = false;
    auto* again = world.createObject("Race")->addComponent<game::SCPSManager>();
    again->Restart();
    frames();
    EXPECT_TRUE(built);
}

// ---- rewards ----

TEST_F(RaceLaps, PlacesPayTheirCoinsAndTheBestLapOnlyComesDown) {
    auto* rewards = object("Rewards")->addComponent<game::RaceRewards>();
    const std::pair<int, int> pay[] = {{1, 500}, {2, 300}, {3, 150}, {4, 50}, {6, 50}, {0, 50}};
    for (auto [place, coins] : pay)
        EXPECT_EQ(rewards->coinsFor(place), coins) << place;
    // The saved difficulty takes its share: an easy win pays less, a hard one more.
    rewards->difficultyShare = {60, 100, 125};
    // Shares are percentages of the place's coins: 500 × 60 / 100 = 300 and 500 × 125 / 100 = 625.
    // Difficulty 5 has no entry in the table and pays the full 500.
    const std::pair<int, int> byDifficulty[] = {{0, 300}, {1, 500}, {2, 625}, {5, 500}};
    for (auto [difficulty, coins] : byDifficulty) {
        game::prefs().setInt("RaceDifficulty", difficulty);
        EXPECT_EQ(rewards->coinsFor(1), coins) << difficulty;
    }
    EXPECT_TRUE(rewards->LapCompleted(80));
    EXPECT_FALSE(rewards->LapCompleted(81));
    // Equalling the best is not beating it.
    EXPECT_FALSE(rewards->LapCompleted(80));
    EXPECT_TRUE(rewards->LapCompleted(79.5f));
    // Zero would win a plain "smaller is better" comparison, and NaN compares false with
    // everything, so both must be refused by a check of their own. The saved 79.5 survives them.
    EXPECT_FALSE(rewards->LapCompleted(0));
    EXPECT_FALSE(rewards->LapCompleted(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FLOAT_EQ(game::prefs().getFloat("RaceBestLap"), 79.5f);
    // A damaged saved value is no best lap at all.
    game::prefs().setFloat("RaceBestLap", -3);
    EXPECT_TRUE(rewards->LapCompleted(90));
    EXPECT_FLOAT_EQ(game::prefs().getFloat("RaceBestLap"), 90);
}

TEST_F(RaceLaps, EachCircuitKeepsItsOwnBestLap) {
    auto* first = object("First")->addComponent<game::RaceRewards>();
    auto* other = object("Other")->addComponent<game::RaceRewards>();
    other->bestLapKey = "RaceBestLapWestEnd";
    EXPECT_TRUE(first->LapCompleted(80));
    EXPECT_TRUE(other->LapCompleted(95)) << "a slower lap elsewhere is that circuit's best";
    EXPECT_FALSE(other->LapCompleted(96));
    EXPECT_FLOAT_EQ(game::prefs().getFloat("RaceBestLap"), 80);
    EXPECT_FLOAT_EQ(game::prefs().getFloat("RaceBestLapWestEnd"), 95);
    EXPECT_FLOAT_EQ(first->savedBestLap(), 80);
}

// ---- the player's bike ----

TEST_F(RaceLaps, ThePlayerRidesTheChosenBikeOnlyWhenItIsOwned) {
    racer("You", 0, true);
    // An unowned bike 12 gives way to bike 10, not to bike 0.
    const std::pair<bool, int> cases[] = {{true, 12}, {false, 10}};
    for (auto [owned, expected] : cases) {
        game::prefs().setInt("SelectedBike", 12);
        game::prefs().setInt("Car12", owned ? 1 : 0);
        // Built outside the world because the choice is made on creation: the bikes and the race
        // must be in place before the holder is attached.
        std::unique_ptr<engine::SceneObject> holder = world.createDetached("PlayerBikes");
        auto* choice = holder->addComponent<game::RaceBikeChoice>();
        std::vector<engine::SceneObject*> bikes;
        for (int i = 0; i < 15; ++i) {
            auto bike = world.createDetached("Bike" + std::to_string(i));
            bike->setActive(false);
            // The holder takes ownership of each bike, and the plain pointers kept here stay
            // usable because the holder itself then passes to the world.
            bikes.push_back(holder->addDetachedChild(std::move(bike)));
            choice->bikes.push_back(bikes.back());
        }
        choice->race = race;
        world.attach(std::move(holder)); // its creation picks the bike
        EXPECT_EQ(choice->chosen, expected) << owned;
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(bikes[static_cast<std::size_t>(i)]->activeSelf(), i == expected) << i;
        // The race must follow the bike that was picked, or its laps and standings would track the
        // object the player started with.
        EXPECT_EQ(car("You").CarTransform.get(), bikes[static_cast<std::size_t>(expected)]);
    }
    // One line over both passes: the owned bike causes no warning.
    EXPECT_EQ(lines("bike 12 is not owned"), 1);
}

} // namespace
