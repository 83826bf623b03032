// The rivals' pace for a race: the saved difficulty scales every rival, each rival's form moves
// it a little, the same seed gives the same field and another seed another.
#include "engine/core/random.h"
#include "game/race/rival_form.h"
#include "kits/vehicle/waypoint_driver.h"
#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using kits::vehicle::WaypointDriver;

// Fields are built in a detached tree and then attached. The pace is read back with no frame run
// in between, so the tests rely on the form being applied by the time attach returns.
class RivalFormTest : public gametest::GameTest {
protected:
    engine::World world;
    // Not owned: the objects belong to the world. Each call of field() refills the list, while
    // earlier fields stay in the world.
    std::vector<WaypointDriver*> drivers; // the latest field's

    // Five rivals at 0.8 of their top speed under a field's form, created as the race scene does.
    std::vector<float> field(std::uint64_t seed, float spread = 0.04f) {
        // Seeding comes first because the draws made during the attach must start from a known
        // state; an extra draw in between would change the field.
        engine::random::seed(seed);
        auto detached = world.createDetached("Riders");
        auto* form = detached->addComponent<game::RivalForm>();
        form->formSpread = spread;
        drivers.clear();
        for (int k = 0; k < 5; ++k) {
            auto* driver = world.createObject("Rival" + std::to_string(k), detached.get())
                               ->addComponent<WaypointDriver>();
            driver->topSpeedShare = 0.8f;
            driver->cornerGrip = 7;
            drivers.push_back(driver);
        }
        // The spread, the rivals and their starting values must all be in place before this, or
        // the form would work on an incomplete field.
        world.attach(std::move(detached));
        std::vector<float> shares;
        for (auto* d : drivers)
            shares.push_back(d->topSpeedShare);
        return shares;
    }
};

TEST_F(RivalFormTest, TheDifficultyScalesEveryRivalsPace) {
    struct Case {
        int saved;
        float pace;
    };
    // Saved values outside 0 to 2 race at pace 1.
    for (const Case c : {Case{0, 0.9f}, Case{1, 1.0f}, Case{2, 1.06f}, Case{7, 1.0f}, Case{-1, 1.0f}}) {
        store.setInt("RaceDifficulty", c.saved);
        // A spread of 0 takes the random part out, so the share is exact: saved 2 gives 0.8 × 1.06
        // = 0.848.
        for (float share : field(1, 0))
            EXPECT_FLOAT_EQ(share, 0.8f * c.pace) << c.saved;
        // Cornering speed goes with the square root of grip, so grip takes the pace squared: at
        // 1.06, 7 × 1.1236 = 7.8652.
        EXPECT_FLOAT_EQ(drivers.front()->cornerGrip, 7 * c.pace * c.pace)
            << "the bends' speed takes the same share";
        EXPECT_FLOAT_EQ(drivers.front()->cornerGripShare, c.pace * c.pace);
        EXPECT_FLOAT_EQ(drivers.front()->steeringShare, 0.85f * c.pace * c.pace);
    }
    EXPECT_TRUE(gametest::logged("RaceDifficulty 7 is out of range (0-2); racing on NORMAL"));
}

TEST_F(RivalFormTest, EachRaceDrawsEachRivalsFormFromTheSeed) {
    const std::vector<float> first = field(11);
    EXPECT_EQ(field(11), first) << "the same seed, the same field";
    EXPECT_NE(field(12), first) << "another seed, another field";
    for (float share : first) {
        // With the default spread of 0.04 and a pace of 1, shares lie between 0.768 and 0.832.
        EXPECT_GE(share, 0.8f * 0.96f);
        EXPECT_LE(share, 0.8f * 1.04f);
    }
    EXPECT_NE(first[0], first[1]) << "rivals differ from each other";
}

TEST_F(RivalFormTest, EachRaceDrawsTheGridFromTheSeed) {
    auto grid = [&](std::uint64_t seed) {
        engine::random::seed(seed);
        auto detached = world.createDetached("Riders");
        detached->addComponent<game::RivalForm>();
        std::vector<engine::SceneObject*> riders;
        for (int k = 0; k < 5; ++k) {
            riders.push_back(world.createObject("Rival" + std::to_string(k), detached.get()));
            // Slots run back from 0 in steps of 7, down to -28 for the fifth rider.
            riders.back()->setPosition({0, 0, -7.0f * static_cast<float>(k)});
            riders.back()->addComponent<WaypointDriver>();
        }
        world.attach(std::move(detached));
        std::vector<float> slots;
        for (auto* r : riders)
            slots.push_back(r->position().z);
        return slots;
    };
    const std::vector<float> first = grid(11);
    EXPECT_EQ(grid(11), first);
    EXPECT_NE(grid(12), first) << "another seed, another grid";
    // Sorting a copy drops who stands where, so a lost or doubled slot shows up.
    std::vector<float> slots = first;
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<float>{-28, -21, -14, -7, 0})) << "every slot taken once";
}

} // namespace
