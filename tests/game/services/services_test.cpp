// The services components in a world built in code: the ad wrapper's rewards through the wallet
// and its one live copy, the analytics logger's detail line and its binding of three arguments,
// and the social service's hide and show of the game.
#include "engine/core/binding.h"
#include "engine/core/time.h"
#include "game/services/ads.h"
#include "game/services/game_tracking.h"
#include "game/services/register_services_types.h"
#include "game/services/service_startup.h"
#include "kits/analytics/analytics_agent.h"
#include "kits/dailyreward/daily_reward_schedule.h"
#include "kits/social/social_agent.h"

#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

using namespace engine;
using game::AddImplimantation;
using game::AddRewardType;
using game::GameTracking;

// Each test starts from cleared process-wide state. SetUp empties the two static instance handles
// and resets the shared ad, analytics and social agents, so nothing registered, counted or
// simulated by one test reaches the next. Tests then set up the store or an agent, add the
// component with make and read the outcome from the store, the log or the agent.
class ServicesTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game::registerServicesTypes();
        AddImplimantation::_instance = nullptr;
        GameTracking::instance = nullptr;
        kits::ads::AdAgent::shared().reset();
        kits::analytics::AnalyticsAgent::shared().reset();
        kits::social::SocialAgent::shared().reset();
    }
    void TearDown() override {
        // The social test writes the time scale, so it goes back to 1 here, and the static handles
        // are emptied before the base fixture tears down.
        world.time().timeScale = 1;
        AddImplimantation::_instance = nullptr;
        GameTracking::instance = nullptr;
        GameTest::TearDown();
    }
    // Runs one frame after adding the component, so its start-up work is done when the caller
    // looks. A duplicate that stands down is removed within that frame, so its returned pointer
    // must not be used.
    template <class T>
    T* make(const std::string& name) {
        T* c = world.createObject(name)->addComponent<T>();
        world.runFrame(0.01);
        return c;
    }
};

TEST_F(ServicesTest, RewardMethodPaysByItsTypeThroughTheWallet) {
    auto* ads = make<AddImplimantation>("Ads");
    // A balance other than zero shows that the next two calls neither add to it nor wipe it.
    store.setInt("Coins", 100);
    ads->rewardtype = AddRewardType::Coin;
    ads->RewardMethod();
    EXPECT_EQ(store.getInt("Coins"), 100);
    EXPECT_TRUE(log::lines().empty()) << "the coin reward pays and says nothing";

    ads->rewardtype = AddRewardType::empty;
    ads->RewardMethod();
    EXPECT_EQ(store.getInt("Coins"), 100);
    EXPECT_TRUE(log::contains("NoReward"));

    ads->rewardtype = AddRewardType::rewadedCoin;
    // Two closes at 2000 each take the balance from 100 to 4100, so each call pays once.
    ads->RewardMethod();
    ads->RewardMethod();
    EXPECT_EQ(store.getInt("Coins"), 4100);
    EXPECT_TRUE(log::contains("rewadedCoin 2000 video close"));
    // Near the top of an int the balance stops there instead of turning negative.
    store.setInt("Coins", INT_MAX - 5);
    // Only 5 coins of room are left, so 5 of the 2000 are added.
    ads->RewardMethod();
    EXPECT_EQ(store.getInt("Coins"), INT_MAX);
}

TEST_F(ServicesTest, TheFreeCoinsVideoPaysThreeTimesADayCountedInTheSave) {
    std::int64_t clock = 20000 * std::int64_t{86400} + 3600; // an hour into a day
    // The lambda holds `clock` by reference, so adding to the variable later moves the schedule's
    // time with no second call.
    kits::DailyRewardSchedule::setDefaultClock([&] { return clock; });
    auto* ads = make<AddImplimantation>("Ads");
    ads->rewardtype = AddRewardType::rewadedCoin;
    kits::ads::Simulation fills;
    fills.rewardedVideoFills = true;
    kits::ads::AdAgent::shared().setSimulation(fills);
    store.setInt("Coins", 0);
    // A video is loaded afresh before each showing, so a missing video cannot be what stops the
    // fourth payment.
    auto watch = [&] {
        kits::ads::AdAgent::shared().loadRewardedVideo();
        ads->AddRewaded();
    };
    // Four tries against a limit of three: 3 × 2000 makes 6000, and the saved count stops at 3.
    for (int k = 0; k < 4; ++k)
        watch();
    EXPECT_EQ(store.getInt("Coins"), 6000) << "the fourth video of the day pays nothing";
    EXPECT_EQ(store.getInt("FreeCoinsVideos"), 3);
    EXPECT_EQ(ads->VideosLeftToday(), 0);
    EXPECT_TRUE(log::contains("Free coins: today's 3 videos are watched"));

    // One hour into the day plus 23 hours is exactly 86400 seconds, so this lands on the first
    // second of the next day and checks the boundary itself.
    clock += 23 * 3600; // the next day
    EXPECT_EQ(ads->VideosLeftToday(), 3);
    watch();
    EXPECT_EQ(store.getInt("Coins"), 8000);
    // The count starts over at 1 on the new day instead of going on to 4.
    EXPECT_EQ(store.getInt("FreeCoinsVideos"), 1);

    // Plain subtraction would give 3 - (-4) = 7 videos; the expected answer is none.
    store.setInt("FreeCoinsVideos", -4); // a damaged count uses the day up
    EXPECT_EQ(ads->VideosLeftToday(), 0);
    // The default clock is shared and the lambda refers to a local variable, so it must be
    // replaced before this test returns.
    kits::DailyRewardSchedule::setDefaultClock({});
}

TEST_F(ServicesTest, ASecondAdWrapperOrLoggerStandsDownAndTheFirstStaysRegistered) {
    auto* ads = make<AddImplimantation>("Ads");
    auto* tracking = make<GameTracking>("Tracking");
    EXPECT_TRUE(ads->object().survivesLoads());
    // The results are ignored on purpose: both duplicates are gone, object and all, by the time
    // make returns.
    make<AddImplimantation>("Ads2");
    make<GameTracking>("Tracking2");
    EXPECT_EQ(world.find("Ads2"), nullptr);
    EXPECT_EQ(world.find("Tracking2"), nullptr);
    EXPECT_EQ(AddImplimantation::_instance.get(), ads);
    EXPECT_EQ(GameTracking::instance.get(), tracking);
}

TEST_F(ServicesTest, ABoundDetailEventCarriesItsThreeArgumentsToTheLogAndTheAgent) {
    auto* tracking = make<GameTracking>("Tracking");
    Binding bound{&tracking->object(), "GameTracking", "LogCustomEventDetail",
                  Arg(ArgList{std::string("Level Done"), std::string("Time Left"), -12})};
    bound.invoke();
    EXPECT_TRUE(log::contains("Level Done Time Left -12")) << "texts joined unchanged, the minus sign kept";
    // This is a reference to the agent's own list, so the later size checks see new events without
    // fetching it again.
    const auto& events = kits::analytics::AnalyticsAgent::shared().events();
    // An assertion that ends the test, because the lines below index the first element.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Level Done");
    EXPECT_EQ(events[0].parameter.value_or(""), "Time Left");
    EXPECT_EQ(events[0].value, -12);

    // A service target by type finds the live logger wherever it lives; a list of the wrong shape
    // is refused with one error and sends nothing.
    Binding byType{{},
                   "GameTracking",
                   "LogCustomEventDetail",
                   Arg(ArgList{std::string("a"), std::string("b"), 1.0f}),
                   "GameTracking"};
    byType.invoke();
    EXPECT_EQ(events.size(), 2u) << "a whole float is an int";
    // Two arguments instead of three, with an int where the second string belongs; the event count
    // must stay at 2.
    Binding wrong{&tracking->object(), "GameTracking", "LogCustomEventDetail",
                  Arg(ArgList{std::string("a"), 3})};
    wrong.invoke();
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(
        log::contains("binding GameTracking.LogCustomEventDetail takes (a string, a string, an int)"));
}

TEST_F(ServicesTest, ShownAgainTheGameRunsAtTheTimeScaleItHadWhenHidden) {
    make<game::SocialSdkInitialization>("Social");
    auto& social = kits::social::SocialAgent::shared();
    EXPECT_EQ(social.activations(), 1);
    // Running, paused and half speed: a show that simply set the scale to 1 would pass the first
    // case alone.
    for (float before : {1.0f, 0.0f, 0.5f}) {
        SCOPED_TRACE(before);
        world.time().timeScale = before;
        social.setGameShown(false);
        EXPECT_EQ(world.time().timeScale, 0.0f);
        social.setGameShown(false); // hidden twice: the first time scale is the one kept
        social.setGameShown(true);
        EXPECT_EQ(world.time().timeScale, before) << "a paused ride stays paused";
        social.setGameShown(true); // shown without a hide changes nothing
        EXPECT_EQ(world.time().timeScale, before);
    }
}

TEST_F(ServicesTest, SocialStartThatFailsSaysSoAndAReloadOnlyReportsTheActivationAgain) {
    // Set before the component exists, because make already runs the frame in which it starts.
    kits::social::SocialAgent::shared().setInitialisationFails(true);
    make<game::SocialSdkInitialization>("Social");
    EXPECT_TRUE(log::contains("Failed to Initialize the Social SDK"));
    EXPECT_EQ(kits::social::SocialAgent::shared().activations(), 0);

    // The reset also drops the simulated failure, so the two starts below succeed.
    kits::social::SocialAgent::shared().reset();
    make<game::SocialSdkInitialization>("Social1");
    make<game::SocialSdkInitialization>("Social2");
    // Unlike a second ad wrapper, a second social component is not turned away: two starts count
    // as two activations.
    EXPECT_EQ(kits::social::SocialAgent::shared().activations(), 2);
}

TEST_F(ServicesTest, AnalyticsStartUpThatCannotResolveItsDependenciesLogsOneErrorFromTheMainThread) {
    auto& agent = kits::analytics::AnalyticsAgent::shared();
    agent.setDependencyStatus(kits::analytics::DependencyStatus::UnavailableUpdateRequired);
    make<game::AnalyticsInitialization>("Analytics");
    // The dependency check ends outside the frame loop. The test waits for it and then runs one
    // more frame, in which the main thread can log the result.
    agent.waitForDependencyCheck();
    world.runFrame(0.01);
    EXPECT_TRUE(log::contains("Could not resolve all Analytics dependencies: UnavailableUpdateRequired"));
    EXPECT_FALSE(agent.initialised());
}

} // namespace
