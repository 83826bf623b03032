// The house-ad screen in a world: its timers run in real seconds while the game it covers stands
// still, the interstitial cannot be closed before its time, and the video pays only at its end.
#include "kits/ads/house_ad_screen.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using kits::ads::AdAgent;
using kits::ads::HouseAdScreen;

// Builds a two-page ad screen by hand, so the tests can look at every part the screen switches on
// or off.
class HouseAdScreenTest : public ::testing::Test {
protected:
    // The agent is shared by the whole process, so it is reset before use; a showing or a loaded
    // ad from an earlier test would otherwise carry over.
    HouseAdScreenTest() {
        log::setQuiet(true);
        kits::ads::registerAdTypes();
        agent.reset();
        agent.setProvider(kits::ads::AdProvider::House);
        agent.setPauseGameWhileAdShows(true);
        AudioListener::setPause(false);
        // Authored first, woken after, as a scene load does.
        SceneObject* root = world.createObject("HouseAds");
        root->setActive(false);
        canvas = root->addComponent<Canvas>();
        screen = root->addComponent<HouseAdScreen>();
        screen->interstitial = world.createObject("Interstitial", root);
        screen->pages = {world.createObject("Page0", screen->interstitial.get()),
                         world.createObject("Page1", screen->interstitial.get())};
        screen->interstitialClose = world.createObject("Close", screen->interstitial.get());
        screen->rewardedVideo = world.createObject("RewardedVideo", root);
        screen->countdown = world.createObject("Seconds", screen->rewardedVideo.get())->addComponent<Text>();
        screen->banner = world.createObject("Banner", root);
        // Stages sit at the top of the world, not under the ad root, so hiding the root would not
        // hide them; the screen has to switch each one itself. Stage i goes with page i.
        screen->stages = {world.createObject("Stage0"), world.createObject("Stage1")};
        screen->videoStage = world.createObject("VideoStage");
        root->setActive(true);
        // This frame moves the game clock to 0.1, the value the interstitial test expects to find
        // again after its ad.
        frames(1);
    }
    // The body runs before the members are destroyed, so the agent lets go of its ad while the
    // world and screen still exist. The listener's pause is static and would outlive the test.
    ~HouseAdScreenTest() override {
        agent.reset();
        AudioListener::setPause(false);
    }
    // Each frame is a tenth of a second, so n frames make n / 10 seconds; the counts in the tests
    // rest on this step.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(0.1);
    }

    AdAgent& agent = AdAgent::shared();
    World world;
    // Plain pointers to components the world owns; once the root is destroyed they must not be
    // followed.
    HouseAdScreen* screen = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(HouseAdScreenTest, InterstitialHoldsTheGameAndClosesOnlyAfterThreeRealSeconds) {
    EXPECT_FALSE(screen->interstitial->activeSelf()) << "hidden until asked for";
    agent.loadInterstitial();
    ASSERT_TRUE(agent.isInterstitialReady());
    agent.showInterstitial();
    // No frame has run since the call, so the screen has to come up within showInterstitial
    // itself.
    EXPECT_TRUE(screen->interstitial->activeSelf());
    EXPECT_TRUE(screen->pages[0]->activeSelf());
    EXPECT_FALSE(screen->pages[1]->activeSelf());
    EXPECT_TRUE(screen->stages[0]->activeSelf()) << "the page's picture is staged with it";
    EXPECT_FALSE(screen->stages[1]->activeSelf());
    EXPECT_FALSE(screen->videoStage->activeSelf());
    EXPECT_TRUE(canvas->hidesCanvasesBelow) << "the scene's screens would show over the set's picture";
    EXPECT_FALSE(screen->interstitialClose->activeSelf());
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(AudioListener::getPause());
    frames(20);
    // Called directly while the button is still hidden, so the refusal has to come from Close and
    // not from the button's absence.
    screen->Close(); // two seconds in: too early, whatever pressed it
    EXPECT_TRUE(screen->interstitial->activeSelf());
    EXPECT_FALSE(screen->interstitialClose->activeSelf());
    // Thirty frames in all, 3.0 s, bring the button out.
    frames(10);
    EXPECT_TRUE(screen->interstitialClose->activeSelf());
    screen->Close();
    EXPECT_FALSE(screen->interstitial->activeSelf());
    EXPECT_FALSE(screen->stages[0]->activeSelf());
    EXPECT_FALSE(canvas->hidesCanvasesBelow);
    EXPECT_EQ(world.time().timeScale, 1.0f);
    EXPECT_FALSE(AudioListener::getPause());
    EXPECT_NEAR(world.time().time, 0.1, 1e-6) << "the game's clock moved only in the frame before the ad";

    agent.loadInterstitial(); // the next showing advertises the next page
    agent.showInterstitial();
    EXPECT_TRUE(screen->pages[1]->activeSelf());
    EXPECT_FALSE(screen->pages[0]->activeSelf());
    EXPECT_TRUE(screen->stages[1]->activeSelf());
    EXPECT_FALSE(screen->stages[0]->activeSelf());
}

TEST_F(HouseAdScreenTest, VideoCountsDownFiveSecondsAndPaysAtItsEnd) {
    agent.loadRewardedVideo();
    int paid = 0;
    agent.showRewardedVideo([&] { ++paid; });
    EXPECT_TRUE(screen->rewardedVideo->activeSelf());
    EXPECT_TRUE(screen->videoStage->activeSelf());
    EXPECT_FALSE(screen->stages[0]->activeSelf());
    EXPECT_EQ(screen->countdown->text, "5");
    // 1.1 s gone leaves 3.9, shown rounded up as 4.
    frames(11);
    EXPECT_EQ(screen->countdown->text, "4");
    // 49 frames leave 0.1 s, which still reads 1 and pays nothing.
    frames(38);
    EXPECT_EQ(screen->countdown->text, "1");
    EXPECT_EQ(paid, 0);
    // The fiftieth frame reaches 5.0 s; hiding the video, paying once and restarting the clock all
    // happen in it.
    frames(1);
    EXPECT_FALSE(screen->rewardedVideo->activeSelf());
    EXPECT_FALSE(screen->videoStage->activeSelf());
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(world.time().timeScale, 1.0f);
}

TEST_F(HouseAdScreenTest, AScreenThatGoesTakesItsAdWithIt) {
    agent.loadRewardedVideo();
    int paid = 0;
    agent.showRewardedVideo([&] { ++paid; });
    world.destroy(&screen->object());
    // Destruction takes effect at the end of a frame, so the checks wait for one.
    frames(1);
    EXPECT_FALSE(agent.isShowingAd());
    // An ad cut short by its screen's removal ends without paying.
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(world.time().timeScale, 1.0f) << "the game is not left frozen";
    agent.loadRewardedVideo();
    EXPECT_FALSE(agent.isRewardedVideoAvailable()) << "nothing is left to draw house ads";
}

} // namespace
