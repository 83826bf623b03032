// The race's standings: waypoints reached one frame after coming inside the radius (never at it),
// the progress key, the sort from last place to first, the places and floating labels, the pointer
// and distance text, and the authoring faults that cost one line instead of a crash.
#include "race_fixture.h"

#include <cmath>

namespace {

using racetest::RaceFixture;

// Places racers along a straight route, runs frames and reads back the standings. Waypoints lie
// 100 apart on z, the first at 100, with a radius of 15, which makes the distances easy to work
// out. In a frame the race first tests the distance stored by the frame before, then measures
// anew, so moving a racer shows in its distance at once and in its waypoint a frame later.
// Progress keys in A run parallel to Cars, and sorting both gives the places, lists and labels.
// The fault tests count log lines over several frames.
class RaceStandings : public RaceFixture {};

TEST_F(RaceStandings, SetUpMakesLabelsMarkersAndTheArrowAndShowsTheFieldSize) {
    waypoints(4);
    racer("Ana", 0);
    racer("You", -5, true);
    racer("Bo", -10);
    // Shown beforehand, so that finding it hidden after the first frame proves the set-up hides
    // it.
    race->finishedPanel.Finished_Panel->setActive(true);
    frames();
    EXPECT_EQ(race->NumberOfPlayers->text, "/3");
    EXPECT_EQ(race->CurrentLapTime->text.substr(0, 9), "Lap time:")
        << "the first frame already runs the clock";
    EXPECT_FALSE(race->finishedPanel.Finished_Panel->activeSelf());
    EXPECT_TRUE(car("Ana").PositionText);
    EXPECT_TRUE(car("Bo").PositionText);
    EXPECT_FALSE(car("You").PositionText) << "the player gets no floating label";
    for (const char* name : {"Ana", "You", "Bo"})
        EXPECT_TRUE(car(name).carArrow) << name;
    EXPECT_EQ(car("Ana").PositionText->parent(), &race->WorldCanvas->object());
    ASSERT_TRUE(race->Arrow);
    EXPECT_EQ(race->Arrow->parent(), camera);
    EXPECT_EQ(race->A.size(), 3u);
    EXPECT_EQ(race->SavedList, &race->Cars) << "the very list, not a copy";
}

TEST_F(RaceStandings, AWaypointCountsOneFrameAfterTheRacerCameStrictlyInsideTheRadius) {
    waypoints(3);
    engine::SceneObject* you = racer("You", 0, true);
    frames();
    EXPECT_EQ(car("You").CurrentPosition, 0) << "a start distance past the radius reaches nothing";
    EXPECT_FLOAT_EQ(car("You").distance, 100);
    you->setPosition({0, 0, 85}); // exactly at the radius: not reached
    frames(2);
    EXPECT_EQ(car("You").CurrentPosition, 0);
    // Now 14 from the waypoint, but the next frame still tests the stored 15, which is not below
    // the radius.
    you->setPosition({0, 0, 86});
    frames();
    EXPECT_EQ(car("You").CurrentPosition, 0) << "the test reads last frame's distance";
    frames();
    EXPECT_EQ(car("You").CurrentPosition, 1);
    EXPECT_FLOAT_EQ(car("You").distance, 114);
    // Key: lap × n + (1 / (distance + 1) + waypoint), in single precision.
    EXPECT_FLOAT_EQ(car("You").finalConverted, 1 * 3 + (1.0f / 115.0f + 1));
}

TEST_F(RaceStandings, AStartDistanceOfZeroCountsWaypointZeroOnTheFirstFrame) {
    waypoints(3);
    racer("You", 0, true);
    // 0 is below the radius and is tested before the first measurement, so a racer's starting
    // distance has to lie beyond the radius.
    car("You").distance = 0;
    frames();
    EXPECT_EQ(car("You").CurrentPosition, 1);
}

TEST_F(RaceStandings, TheListRunsFromLastToFirstAndPlacesLabelsByCameraDistance) {
    waypoints(4);
    racer("Far", 40);
    racer("You", 20, true);
    racer("Mid", 30);
    racer("Near", 10);
    camera->setPosition({0, 0, 40 - 49.5f}); // "Far" just under 50 away, "Mid" 39.5, "Near" 19.5
    frames();
    EXPECT_EQ(order(), (std::vector<std::string>{"Far", "Mid", "You", "Near"}));
    EXPECT_EQ(race->PlayerPosition->text, "3");
    EXPECT_EQ(race->playerPlaceInArray, 1);
    EXPECT_EQ(race->GetPlayerPosition(), 3);
    EXPECT_EQ(race->PlayerPositionList->text, "1. Far\n2. Mid\n3. You\n4. Near\n");
    EXPECT_EQ(race->LapTracker->text, "Lap: 1/3");
    auto labelText = [&](const char* name) {
        return car(name).PositionText->getComponent<engine::Text>()->text;
    };
    EXPECT_EQ(labelText("Far"), "1 : Far");
    // 50 from the camera: the place alone; 120: nothing.
    camera->setPosition({0, 0, 40 - 50});
    frames();
    EXPECT_EQ(labelText("Far"), "1");
    camera->setPosition({0, 0, 40 - 120});
    frames();
    EXPECT_EQ(labelText("Far"), "");
    EXPECT_EQ(labelText("Mid"), "2");
    const engine::Vec3 p = car("Mid").PositionText->position();
    EXPECT_FLOAT_EQ(p.y, car("Mid").CarHeight);
    EXPECT_FLOAT_EQ(p.z, 30);
    // A label with nothing to say, or one right by the lens, is not drawn as an empty or
    // screen-filling box.
    EXPECT_FALSE(car("Far").PositionText->activeSelf());
    EXPECT_TRUE(car("Mid").PositionText->activeSelf());
    camera->setPosition({0, car("Mid").CarHeight, 28});
    frames();
    EXPECT_FALSE(car("Mid").PositionText->activeSelf());
    EXPECT_EQ(labelText("Mid"), "2 : Mid");
    EXPECT_TRUE(car("Near").PositionText->activeSelf());
}

TEST_F(RaceStandings, SelectionSortExchangesTheKeysAndTheListTogether) {
    waypoints(2);
    for (const char* n : {"a", "b", "c", "d"})
        racer(n, 0);
    // No frame runs here, so the keys set by hand stand. The sort swaps a with b, then a with d,
    // then c with a, giving b, d, a, c. Of the two equal keys the earlier one, b, is picked first.
    race->A = {3, 1, 4, 1};
    race->SelectionSort(race->Cars, race->Cars);
    EXPECT_EQ(race->A, (std::vector<float>{1, 1, 3, 4}));
    std::vector<std::string> names;
    for (const auto& c : race->Cars)
        names.push_back(c.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "a", "c"}));
    // One racer or none: nothing to do.
    race->Cars.resize(1);
    race->A = {7};
    race->SelectionSort(race->Cars, race->Cars);
    EXPECT_EQ(race->A, std::vector<float>{7});
}

// Side by side on one grid row: the same distance to go, so the same key. Whichever way round the
// grid lists them, the later slot is placed behind, every frame. The parameter: the player is on
// the earlier slot of the row.
class GridTies : public RaceFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(GridTies, RacersLevelOnProgressKeepTheirGridOrder) {
    const bool playerFirst = GetParam();
    waypoints(3);
    racer("Ahead", 10);
    if (playerFirst) racer("You", 0, true);
    racer("Level", 0);
    if (!playerFirst) racer("You", 0, true);
    for (int f = 0; f < 3; ++f) {
        frames();
        EXPECT_EQ(race->PlayerPosition->text, playerFirst ? "2" : "3") << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Slots, GridTies, ::testing::Bool());

TEST_F(RaceStandings, TheNextMarkerShowsAndThePassedOneHidesOnceWellBehind) {
    waypoints(3);
    race->ShowNextCheckpoint = true;
    engine::SceneObject* you = racer("You", 0, true);
    auto shown = [&](int i) {
        return route->wp[static_cast<std::size_t>(i)]->getComponent<engine::MeshRenderer>()->enabled();
    };
    frames();
    EXPECT_TRUE(shown(0));
    you->setPosition({0, 0, 100});
    frames(3);
    EXPECT_TRUE(shown(1));
    EXPECT_TRUE(shown(0)) << "still within 2.5 radii of it";
    // 38 past waypoint 0, just over 2.5 × 15 = 37.5.
    you->setPosition({0, 0, 138});
    frames();
    EXPECT_FALSE(shown(0));
}

TEST_F(RaceStandings, TheDistanceTextNeedsThePointerArrowAndShowsWholeYardsPastTheRadius) {
    waypoints(2);
    engine::SceneObject* you = racer("You", 0, true);
    frames();
    EXPECT_EQ(race->DistanceText->text, "Distance: 85yds");
    you->setPosition({0, 0, 84.6f}); // 15.4 - 15 rounds to 0: still a number on the HUD
    frames();
    EXPECT_EQ(race->DistanceText->text, "Distance: 0yds");
    you->setPosition({0, 0, 100});
    frames();
    EXPECT_EQ(race->DistanceText->text, "Distance: -15yds");
}

TEST_F(RaceStandings, ThePointerTurnsUnderTheCameraTowardsTheNextWaypoint) {
    waypoints(2);
    racer("You", 0, true);
    camera->setPosition({30, 2, -10});
    camera->setEulerAngles({0, 90, 0});
    // Two seconds let the pointer finish turning. A dot product of 0.999 allows it to be about
    // 2.6° off.
    frames(120);
    engine::SceneObject& arrow = *race->Arrow;
    EXPECT_EQ(arrow.parent(), camera);
    const engine::Vec3 want = engine::normalize(route->wp[0]->position() - arrow.position());
    EXPECT_GT(engine::dot(arrow.forward(), want), 0.999f);
    // Taken off the camera, it is put back under it at its offset.
    arrow.setParent(nullptr);
    frames();
    EXPECT_EQ(arrow.parent(), camera);
    EXPECT_EQ(arrow.localPosition(), race->ArrowCameraOffset);
}

TEST_F(RaceStandings, WithoutThePointerTemplateTheDistanceTextIsNeverWritten) {
    waypoints(2);
    race->ArrowGb.reset();
    racer("You", 0, true);
    race->DistanceText->text = "untouched";
    frames(2);
    EXPECT_EQ(race->DistanceText->text, "untouched");
}

// ---- faults ----

TEST_F(RaceStandings, AnEmptyRouteIsOneErrorAndNoStandings) {
    racer("You", 0, true);
    frames(5);
    EXPECT_EQ(lines("the race has no waypoints"), 1);
    EXPECT_EQ(race->PlayerPosition->text, "1") << "the places of the order that stands are still shown";
}

TEST_F(RaceStandings, ARaceWithoutAPlayerIsOneErrorAndPlacesZero) {
    waypoints(2);
    racer("Ana", 0);
    frames(3);
    EXPECT_EQ(lines("no racer is the player"), 1);
    EXPECT_EQ(race->GetPlayerPosition(), 0);
    EXPECT_EQ(race->PlayerPositionList->text, "1. Ana\n");
}

TEST_F(RaceStandings, AWaypointIndexOffTheRouteIsOneErrorAndThatRacerIsSkipped) {
    waypoints(2);
    racer("Ana", 50);
    racer("You", 0, true);
    // The two waypoints have indices 0 and 1, so 2 is the first one off the end.
    car("Ana").CurrentPosition = 2;
    frames(4);
    EXPECT_EQ(lines("racer \"Ana\" heads for waypoint 2 of 2"), 1);
    EXPECT_EQ(car("Ana").CurrentPosition, 2);
    EXPECT_FLOAT_EQ(car("You").distance, 100) << "the others go on";
}

TEST_F(RaceStandings, ADestroyedRacerIsOneErrorAndTheRestRaceOn) {
    waypoints(2);
    engine::SceneObject* ana = racer("Ana", 50);
    engine::SceneObject* you = racer("You", 0, true);
    frames();
    world.destroy(ana);
    frames();
    you->setPosition({0, 0, 95});
    frames(4);
    EXPECT_EQ(lines("racer \"Ana\" has no vehicle"), 1);
    EXPECT_EQ(car("You").CurrentPosition, 1);
    // You started 50 behind Ana, so leading now shows that waypoints and sorting still work with
    // her entry in the list.
    EXPECT_EQ(order().front(), "You");
}

} // namespace
