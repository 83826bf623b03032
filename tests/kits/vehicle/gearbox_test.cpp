// The gearbox on its own: revs climb through each gear and fall back at every change up, first
// gear revs on the throttle alone, and a speed held at a change does not hunt between gears.
#include "kits/vehicle/gearbox.h"

#include <gtest/gtest.h>

namespace {

using kits::vehicle::Gearbox;

// The number of gears and the revs the box should fall to right after a change up.
struct SweepCase {
    int gears;
    float shiftRevs;
};

class GearboxSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(GearboxSweep, RevsRiseWithinAGearAndDropAtEachShift) {
    Gearbox box;
    box.gears = GetParam().gears;
    box.shiftRevs = GetParam().shiftRevs;
    float last = box.update(0, 0);
    EXPECT_EQ(last, 0) << "idle at a standstill";
    int drops = 0;
    int lastGear = box.gear();
    // Speed rises in steps of a thousandth of top speed at full throttle. With five gears a change
    // comes every 0.2, so each gear gets about 200 steps.
    for (int i = 1; i <= 1000; ++i) {
        const float revs = box.update(i / 1000.0f, 1);
        ASSERT_GE(revs, 0);
        ASSERT_LE(revs, 1);
        if (box.gear() != lastGear) {
            EXPECT_EQ(box.gear(), lastGear + 1) << "one gear at a time";
            EXPECT_LT(revs, last) << "a change up drops the revs";
            EXPECT_NEAR(revs, box.shiftRevs, 0.01f);
            ++drops;
        } else if (i > 1) {
            // The first step is left out because the reading before it was taken with no throttle.
            EXPECT_GE(revs, last) << "within a gear the revs only climb, at share " << i / 1000.0f;
        }
        last = revs;
        lastGear = box.gear();
    }
    // Each gear but the last ends in one change, so the box with a single gear must climb to full
    // revs without a drop.
    EXPECT_EQ(drops, box.gears - 1);
    EXPECT_EQ(box.gear(), box.gears);
    EXPECT_FLOAT_EQ(last, 1) << "full revs at top speed";
    EXPECT_FLOAT_EQ(box.update(1.5f, 1), 1) << "past the top the revs stay full";
}

INSTANTIATE_TEST_SUITE_P(Boxes, GearboxSweep,
                         ::testing::Values(SweepCase{5, 0.35f}, SweepCase{4, 0.5f}, SweepCase{1, 0.35f}));

TEST(Gearbox, ThrottleRevsTheEngineOnlyInFirst) {
    Gearbox box;
    EXPECT_FLOAT_EQ(box.update(0, 1), box.freeRevs) << "revving on the spot";
    EXPECT_FLOAT_EQ(box.update(0, 0.5f), box.freeRevs * 0.5f);
    // First gear ends at 0.2 of top speed, so 0.05 is a quarter of it: 0.05 / 0.2 = 0.25.
    EXPECT_FLOAT_EQ(box.update(-0.05f, 0), 0.25f) << "backwards counts by its size";
    // This call only brings the box up out of first gear. The next one gives the revs to compare
    // with.
    box.update(0.5f, 0);
    const float coasting = box.update(0.5f, 0);
    EXPECT_FLOAT_EQ(box.update(0.5f, 1), coasting) << "in a higher gear the revs follow the speed";
}

TEST(Gearbox, HoldingSpeedAtAChangeDoesNotHunt) {
    Gearbox box; // five gears: the change from first to second at 0.2
    box.update(0.205f, 1);
    ASSERT_EQ(box.gear(), 2);
    // The comma runs the update first and then reads the gear it left. Dropping to 0.18 keeps
    // second gear and 0.16 does not, so the change down lies somewhat below the change up at 0.2.
    for (float wobble : {0.195f, 0.205f, 0.19f, 0.2f, 0.18f})
        EXPECT_EQ((box.update(wobble, 1), box.gear()), 2) << "at " << wobble;
    box.update(0.16f, 1);
    EXPECT_EQ(box.gear(), 1) << "clearly slower: back down";
    box.update(0.9f, 1);
    EXPECT_EQ(box.gear(), 5) << "a jump in speed goes up several gears at once";
    box.reset();
    EXPECT_EQ(box.gear(), 1);
}

} // namespace
