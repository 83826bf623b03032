// The device's quality pick from its memory, the player's choice and its ticks, a damaged saved
// level, the answer to low-memory warnings and the held frame rate, on objects built in code.
#include "engine/core/device_memory.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "game/app/device_quality.h"
#include "game/app/register_app_types.h"

#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using game::FPSSetter;
using game::LowMemoryHandler;
using game::QualityButton;

// The quality level, the mipmap limit and the memory figure are static state that outlives the
// test's world. The fixture therefore puts them back around each test; otherwise one test's choice
// would be the next one's starting point.
class DeviceQualityTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game::registerAppTypes();
        Renderer::setQualityLevel(1);
        Texture::globalMipmapLimit = 0;
    }
    void TearDown() override {
        // Tests lower the memory to as little as 512 MB, so a fixed figure is put back for
        // whatever runs next.
        device_memory::setSystemMemoryMB(4096);
        Renderer::setQualityLevel(1);
        Texture::globalMipmapLimit = 0;
        GameTest::TearDown();
    }

    /// A settings panel with its three ticks, hidden until shown() (its first activation).
    QualityButton* panel() {
        // Created inactive so that the ticks can be filled in before the first activation, which
        // is when the level is picked and the ticks are set.
        SceneObject* p = object("Settings", false);
        auto* q = p->addComponent<QualityButton>();
        // The order matters: a tick's index is its quality level, with low at 0 and high at 2.
        for (const char* name : {"TickLow", "TickMedium", "TickHigh"})
            q->ticks.emplace_back(object(name, true, p));
        return q;
    }
    void show(QualityButton* q, bool on = true) { q->object().setActive(on); }
    std::vector<bool> ticks(const QualityButton* q) const {
        std::vector<bool> on;
        // Reads each tick's own switch, which does not depend on whether the panel above it is
        // shown.
        for (const auto& t : q->ticks)
            on.push_back(t->activeSelf());
        return on;
    }
};

TEST_F(DeviceQualityTest, TheFirstShowPicksTheLevelFromTheDevicesMemory) {
    // The pairs sit on both sides of each limit: 4000 MB and up gives 2, 3000 to 3999 gives 1, and
    // less gives 0.
    const struct {
        int megabytes, level;
    } cases[] = {{6000, 2}, {4000, 2}, {3999, 1}, {3000, 1}, {2999, 0}, {512, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.megabytes);
        // The store is shared by all passes. Without this reset the second pass would find the
        // check already done and keep the first pass's level.
        store.setInt("FirsttimeMemeoryCheck", 0); // a fresh install
        device_memory::setSystemMemoryMB(c.megabytes);
        QualityButton* q = panel();
        show(q);
        // The default of -1 tells a level that was never written from a saved 0.
        EXPECT_EQ(store.getInt("Quality_Lvl", -1), c.level);
        EXPECT_EQ(store.getInt("FirsttimeMemeoryCheck"), 1);
        EXPECT_EQ(Renderer::qualityLevel(), c.level);
        std::vector<bool> want(3, false);
        want[static_cast<std::size_t>(c.level)] = true;
        EXPECT_EQ(ticks(q), want);
        // The panel is destroyed and a frame is run before the next pass builds another one.
        world.destroy(&q->object());
        world.runFrame(0.02);
    }
}

TEST_F(DeviceQualityTest, ThePlayersChoiceHoldsAndTheMemoryIsReadOnce) {
    device_memory::setSystemMemoryMB(6000);
    QualityButton* q = panel();
    show(q);
    ASSERT_EQ(store.getInt("Quality_Lvl"), 2);
    // One call has to update three places together: the saved value, the renderer and the ticks.
    q->QualitySettingMethod(0);
    EXPECT_EQ(store.getInt("Quality_Lvl"), 0);
    EXPECT_EQ(Renderer::qualityLevel(), 0);
    EXPECT_EQ(ticks(q), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(log::contains("0")) << "the level in use, as a bare number";
    // Reopened: the saved choice, no second look at the memory.
    show(q, false);
    show(q);
    // The device still reports 6000 MB, which would pick 2 again. Finding 0 shows that the saved
    // flag stopped a second pick.
    EXPECT_EQ(store.getInt("Quality_Lvl"), 0);
    EXPECT_EQ(Renderer::qualityLevel(), 0);
    EXPECT_EQ(ticks(q), (std::vector<bool>{true, false, false}));
    // Indexes that are no option change nothing.
    for (int bad : {-1, 3, 100}) {
        q->QualitySettingMethod(bad);
        EXPECT_EQ(store.getInt("Quality_Lvl"), 0) << bad;
        EXPECT_EQ(ticks(q), (std::vector<bool>{true, false, false})) << bad;
    }
    q->OffAll();
    EXPECT_EQ(ticks(q), (std::vector<bool>{false, false, false}));
}

TEST_F(DeviceQualityTest, ADamagedSavedLevelFallsBackToLowWithAWarning) {
    for (int saved : {3, 7, -1}) {
        SCOPED_TRACE(saved);
        log::clear();
        // With the flag already set, the pick from memory is skipped and the saved level is the
        // one that gets used.
        store.setInt("FirsttimeMemeoryCheck", 1);
        store.setInt("Quality_Lvl", saved);
        QualityButton* q = panel();
        show(q);
        EXPECT_TRUE(
            log::contains("Quality_Lvl " + std::to_string(saved) + " is out of range (0-2); using 0"));
        // A saved 7, for example, logs the warning with its own number and then runs at level 0
        // with the low tick lit.
        EXPECT_EQ(Renderer::qualityLevel(), 0);
        EXPECT_EQ(ticks(q), (std::vector<bool>{true, false, false}));
        world.destroy(&q->object());
        world.runFrame(0.02);
    }
}

TEST_F(DeviceQualityTest, TooFewTicksShowWhatThereIs) {
    // An authoring slip (a tick left out) must not index past the list.
    store.setInt("FirsttimeMemeoryCheck", 1);
    store.setInt("Quality_Lvl", 2);
    QualityButton* q = panel();
    // Removes the high tick, the one level 2 would light. The renderer still goes to 2, and the
    // two remaining ticks are both off.
    q->ticks.pop_back();
    show(q);
    EXPECT_EQ(Renderer::qualityLevel(), 2);
    EXPECT_EQ(ticks(q), (std::vector<bool>{false, false}));
}

TEST_F(DeviceQualityTest, LowMemoryHalvesTexturesAndAsksForUnusedAssetsToGo) {
    auto* handler = object("Device")->addComponent<LowMemoryHandler>();
    // The request counter keeps running across tests, so the checks compare against its value at
    // the start and not against zero.
    const std::uint64_t before = device_memory::unloadRequests();
    device_memory::raiseLowMemory();
    // A limit of 1 skips the largest mipmap level, which halves a texture's width and height.
    EXPECT_EQ(Texture::globalMipmapLimit, 1);
    EXPECT_EQ(device_memory::unloadRequests(), before + 1);
    EXPECT_TRUE(log::contains("Low memory detected. Taking action to free up memory."));
    device_memory::raiseLowMemory();
    EXPECT_EQ(Texture::globalMipmapLimit, 1) << "set, not raised";
    EXPECT_EQ(device_memory::unloadRequests(), before + 2);
    // Hidden, it no longer listens; shown again, it listens once, not twice.
    handler->object().setActive(false);
    device_memory::raiseLowMemory();
    EXPECT_EQ(device_memory::unloadRequests(), before + 2);
    handler->object().setActive(true);
    // Exactly one more request is expected: a handler that registered again without having let go
    // would add two.
    device_memory::raiseLowMemory();
    EXPECT_EQ(device_memory::unloadRequests(), before + 3);
    // Destroyed with its scene: gone for good.
    world.destroy(&handler->object());
    world.runFrame(0.02);
    // A handler still registered here would be called after its object is gone, so destroying must
    // unregister it just as hiding does.
    device_memory::raiseLowMemory();
    EXPECT_EQ(device_memory::unloadRequests(), before + 3);
}

// The component writes its target again on each frame, so the 90 set from outside is back to 30
// after the next one.
TEST_F(DeviceQualityTest, FPSSetterHoldsTheTargetFrameRate) {
    auto* fps = object("Device")->addComponent<FPSSetter>();
    fps->TargetFPS = 30;
    world.runFrame(0.02);
    EXPECT_EQ(world.time().targetFrameRate, 30);
    world.time().targetFrameRate = 90; // someone else's change lasts one frame
    world.runFrame(0.02);
    EXPECT_EQ(world.time().targetFrameRate, 30);
}

} // namespace
