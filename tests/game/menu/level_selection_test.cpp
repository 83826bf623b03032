// The rules and stunt level panels: lock markers by the saved progress, the locked panel's two
// seconds, opening a level (saved level, shared level, analytics event, the ride's load), and the
// once-per-installation story panels.
#include "game/menu/level_progress_marks.h"
#include "game/menu/level_selection.h"
#include "selection_fixture.h"

#include "engine/ui/controls.h"

namespace {

using namespace selectiontest;
using game::GameConstants;

// Number of level buttons per panel; valid level indices are 0 to 5.
constexpr int kLevels = 6;
// Positions among a level button's children. They start at 1 because the caption is child 0, and
// must match the order in which panel() creates the children.
enum Child { Highlight = 1, Lock = 2, SecondLock = 3 };

// Tests save the mode and progress, build either kind of panel with panel(), then read the markers
// and button flags from `levels`. Lock markers can be checked as soon as panel() returns; the
// story and the shared highlight need a run() first.
class LevelTest : public SelectionTest {
protected:
    /// A panel of six level buttons, each with a caption and three markers; the markers start
    /// as `markersShown` and the buttons non-interactable, as authored for a locked level.
    template <class Panel>
    Panel* panel(bool markersShown = false) {
        auto holder = world.createDetached("LevelPanel");
        Panel* p = holder->template addComponent<Panel>();
        for (int i = 0; i < kLevels; ++i) {
            auto* level = object("Level" + std::to_string(i));
            // Starts off, so a button found interactable was switched on by the panel.
            level->addComponent<engine::Button>()->interactable = false;
            // Creation order sets the child index that marker() uses; a child added before these
            // would shift the Child values.
            object("Caption", true, level);
            object("Highlight", false, level);
            object("Lock", markersShown, level);
            object("SecondLock", markersShown, level);
            p->unlockedLevels.emplace_back(level);
        }
        p->rulesFollowStory = object("RulesStory", false);
        p->stuntStory = object("StuntStory", false);
        p->UnlockLevelPanel = object("LevelLocked", false);
        // Copied so that the helpers can reach the buttons without knowing which panel type was
        // built.
        levels = p->unlockedLevels;
        // Attaching starts the panel with its lists filled. Nothing is run here, so a test can set
        // up more before the first frame.
        world.attach(std::move(holder));
        return p;
    }
    bool marker(int level, Child c) const {
        return levels[static_cast<std::size_t>(level)]->child(c)->activeSelf();
    }
    std::vector<bool> markers(Child c) const {
        std::vector<bool> out;
        for (int i = 0; i < kLevels; ++i)
            out.push_back(marker(i, c));
        return out;
    }
    std::vector<bool> interactable() const {
        std::vector<bool> out;
        for (const auto& l : levels)
            out.push_back(l->getComponent<engine::Button>()->interactable);
        return out;
    }
    bool lockedPanel() const { return world.find("LevelLocked")->activeSelf(); }

    Objects levels;
};

TEST_F(LevelTest, FirstRunRulesPanelUnlocksOnlyLevelZeroAndOpensIt) {
    store.setInt("SelectedMode", 0);
    store.setInt("RulesLevel", 0);
    auto* p = panel<game::LevelSelection>();
    // The markers were built hidden, so the padlocks on levels 1 to 5 were put up by the panel
    // itself.
    EXPECT_EQ(markers(Lock), std::vector<bool>({false, true, true, true, true, true}));
    EXPECT_EQ(interactable(), std::vector<bool>({true, false, false, false, false, false}))
        << "locked buttons keep their authored flag";
    EXPECT_TRUE(engine::log::contains("Level Rules Unlock=>0"));
    EXPECT_TRUE(engine::log::contains("Enters"));

    // Level 1 is the first one past a progress of 0: the press shows the locked panel, saves no
    // level and starts no ride.
    p->CheckLevel(1);
    EXPECT_TRUE(lockedPanel());
    EXPECT_FALSE(store.hasKey("SelectedLevel"));
    EXPECT_FALSE(rideStarted());

    p->CheckLevel(0);
    // The default of -9 keeps a missing key apart from level 0, and also from the -1 that the
    // shared level takes here.
    EXPECT_EQ(store.getInt("SelectedLevel", -9), 0);
    EXPECT_EQ(GameConstants::currentRuleLevel, -1) << "the rules panel remembers the level before";
    EXPECT_TRUE(eventLogged("Rules Level 0Selected"));
    EXPECT_TRUE(marker(0, Highlight));
    EXPECT_TRUE(rideStarted());
    // The ride's scene is loaded after the call returns, so time must pass before its marker can
    // be found.
    run(0.2);
    EXPECT_NE(world.find("RideMarker"), nullptr) << "the riding scene replaced the menu";
}

TEST_F(LevelTest, StuntPanelUnlocksUpToProgressAndLeavesTheRestAsAuthored) {
    store.setInt("SelectedMode", 1);
    store.setInt("StuntLevel", 3);
    // The markers start shown this time, which makes the ones the panel clears visible: levels 1
    // to 3 for a progress of 3.
    auto* p = panel<game::StuntLevelSelection>(/*markersShown=*/true);
    EXPECT_EQ(markers(Lock), std::vector<bool>({true, false, false, false, true, true}))
        << "level 0 is never scanned; levels past the progress keep their authored marker";
    EXPECT_EQ(interactable(), std::vector<bool>({false, true, true, true, false, false}));

    // The first level past the progress, just beyond the last one allowed.
    p->CheckLevel(4);
    EXPECT_TRUE(lockedPanel());
    EXPECT_FALSE(rideStarted());
    p->CheckLevel(3);
    // This panel stores the opened level itself, 3, where the rules panel would store 2.
    EXPECT_EQ(GameConstants::currentStuntLevel, 3);
    EXPECT_EQ(store.getInt("SelectedLevel"), 3);
    EXPECT_TRUE(eventLogged("Stunt Level 3Selected"));
    EXPECT_TRUE(rideStarted());
}

TEST_F(LevelTest, RulesPanelInStuntModeUsesTheSecondLockAndAlwaysAcceptsLevelZero) {
    store.setInt("SelectedMode", 1);
    store.setInt("StuntLevel", 2);
    auto* p = panel<game::LevelSelection>(/*markersShown=*/true);
    // Levels 1 and 2 are cleared for a progress of 2. Level 0 keeps its marker, yet the press
    // below is still accepted.
    EXPECT_EQ(markers(SecondLock), std::vector<bool>({true, false, false, true, true, true}));
    EXPECT_EQ(markers(Lock), std::vector<bool>(kLevels, true)) << "the first lock marker is the rules mode's";
    p->CheckLevel(0);
    EXPECT_EQ(store.getInt("SelectedLevel", -9), 0);
    EXPECT_EQ(GameConstants::currentStuntLevel, -1);
    // The event name goes with the panel and not with the mode: stunt mode is saved, but the rules
    // panel logs a rules level.
    EXPECT_TRUE(eventLogged("Rules Level 0Selected"));
}

TEST_F(LevelTest, StuntPanelInRulesModeScansFromLevelOne) {
    store.setInt("SelectedMode", 0);
    store.setInt("RulesLevel", 2);
    auto* p = panel<game::StuntLevelSelection>(/*markersShown=*/true);
    EXPECT_EQ(markers(Lock), std::vector<bool>({true, false, false, true, true, true}));
    EXPECT_TRUE(engine::log::contains("2here 025"));
    // Opens the level directly, without going through CheckLevel().
    p->OpenLevel(2);
    EXPECT_EQ(GameConstants::currentRuleLevel, 2) << "the stunt panel remembers the level itself";
}

TEST_F(LevelTest, EachLockedPressHidesThePanelTwoSecondsAfterItself) {
    store.setInt("SelectedMode", 0);
    auto* p = panel<game::LevelSelection>();
    // Each press starts its own two-second wait: this one ends at 2.0 seconds, the one made at 1.0
    // ends at 3.0.
    p->CheckLevel(3);
    run(1.0);
    p->CheckLevel(3);
    EXPECT_TRUE(lockedPanel());
    // Brings the time to 2.06 seconds, a little past the first wait and well before the end of the
    // second.
    run(1.06);
    EXPECT_FALSE(lockedPanel()) << "the first press's sequence hides it";
    // Shown again by hand so that the second hiding can be observed; the next run reaches 3.06
    // seconds.
    p->UnlockLevelPanel->setActive(true);
    run(1.0);
    EXPECT_FALSE(lockedPanel()) << "the second press's sequence hides it again";
}

TEST_F(LevelTest, ThirdModeRefusesCheckLevelButOpenLevelStillStartsTheRide) {
    store.setInt("SelectedMode", 2);
    // A value that opening level 4 cannot leave behind: the rules panel stores the level before,
    // 3, in its place.
    GameConstants::currentRuleLevel = 7;
    auto* p = panel<game::LevelSelection>();
    EXPECT_EQ(interactable(), std::vector<bool>(kLevels, false));
    p->CheckLevel(0);
    EXPECT_FALSE(store.hasKey("SelectedLevel"));
    EXPECT_FALSE(lockedPanel());
    EXPECT_FALSE(rideStarted());
    // The refusal of mode 2 belongs to CheckLevel(); OpenLevel() does not repeat the check, so it
    // saves the level and starts the ride.
    p->OpenLevel(4);
    EXPECT_EQ(store.getInt("SelectedLevel"), 4);
    EXPECT_EQ(GameConstants::currentRuleLevel, 3);
    EXPECT_TRUE(rideStarted());
}

struct StoryCase {
    const char* name;
    bool stuntPanel;
    int mode;
    int a, b; // flags before; -1 = absent
    // Starting values of the shared levels. Most rows use 2 and 4, so the highlighted tile tells
    // which of the two the panel read.
    int ruleLevel, stuntLevel;
    const char* storyShown; // nullptr = none
    int aAfter, bAfter;     // -1 = absent
    int highlighted;        // -1 = none
    const char* line;       // a log line expected, or nullptr
};

class LevelStoryTest : public LevelTest, public ::testing::WithParamInterface<StoryCase> {};

TEST_P(LevelStoryTest, FirstFrameShowsTheStoryOnceAndHighlightsTheSharedLevel) {
    const StoryCase& c = GetParam();
    store.setInt("SelectedMode", c.mode);
    // Writes nothing for a negative value, so the panel meets a key that is truly missing and not
    // one holding -1.
    if (c.a >= 0) store.setInt("A", c.a);
    if (c.b >= 0) store.setInt("B", c.b);
    GameConstants::currentRuleLevel = c.ruleLevel;
    GameConstants::currentStuntLevel = c.stuntLevel;
    if (c.stuntPanel)
        panel<game::StuntLevelSelection>();
    else
        panel<game::LevelSelection>();
    // The story and the highlight belong to the first frame, so they are not there yet when
    // panel() returns.
    run(0.02);
    EXPECT_EQ(world.find("RulesStory")->activeSelf(),
              c.storyShown && std::string(c.storyShown) == "RulesStory");
    EXPECT_EQ(world.find("StuntStory")->activeSelf(),
              c.storyShown && std::string(c.storyShown) == "StuntStory");
    // Reading with -1 as the default turns a missing key into the table's own mark for absent.
    EXPECT_EQ(store.getInt("A", -1), c.aAfter);
    EXPECT_EQ(store.getInt("B", -1), c.bAfter);
    // A highlighted value of -1 matches no index, so no tile may be lit.
    EXPECT_EQ(markers(Highlight), only(kLevels, c.highlighted));
    if (c.line) {
        EXPECT_TRUE(logged(c.line)) << c.line;
    }
}

// Flag and highlight go together: rows ending with A set use the rule level, those ending with B
// set use the stunt level, and the row that does nothing touches neither. The stunt panel sets its
// flag without showing a story, while the rules panel shows one only if the flag was missing.
INSTANTIATE_TEST_SUITE_P(
    Panels, LevelStoryTest,
    ::testing::Values(
        StoryCase{"RulesPanelStuntModeFirstVisit", false, 1, -1, -1, 2, 4, "RulesStory", 1, -1, 2, nullptr},
        StoryCase{"RulesPanelStuntModeSeen", false, 1, 1, -1, 2, 4, nullptr, 1, -1, 2, nullptr},
        StoryCase{"RulesPanelThirdMode", false, 2, -1, -1, 2, 4, "StuntStory", -1, 1, 4, nullptr},
        StoryCase{"RulesPanelRulesModeDoesNothing", false, 0, -1, -1, 2, 4, nullptr, -1, -1, -1, nullptr},
        StoryCase{"StuntPanelRulesMode", true, 0, -1, -1, 2, 4, nullptr, 1, -1, 2, "here 01"},
        StoryCase{"StuntPanelStuntMode", true, 1, -1, -1, 2, 4, nullptr, -1, 1, 4, "STUNT"},
        // Opening rules level 0 leaves -1 behind; the next visit highlights nothing and says so.
        StoryCase{"LeftoverLevelBeforeZero", false, 1, 1, -1, -1, 4, nullptr, 1, -1, -1, "no level -1"}),
    [](const ::testing::TestParamInfo<StoryCase>& info) { return std::string(info.param.name); });

} // namespace

// What the tiles show whatever the panel's own rules left: a padlock past the progress of the mode
// being chosen, one highlight on the next level to play (the first on a fresh save).
TEST_F(LevelTest, TheTilesShowPadlocksPastTheProgressAndTheNextLevelHighlighted) {
    struct Case {
        int mode, progress;
        bool stuntPanel;
    };
    // Covers a fresh save, progress midway on either panel, and a progress of 9 that lies beyond
    // the six tiles.
    for (const Case c : {Case{1, 0, true}, Case{1, 3, true}, Case{0, 2, false}, Case{1, 9, false}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " progress " + std::to_string(c.progress));
        store.setInt("SelectedMode", c.mode);
        store.setInt(c.mode == 0 ? "RulesLevel" : "StuntLevel", c.progress);
        // None of the cases expects the highlight on tile 1, so one left there by the panel's own
        // rule would fail the check.
        GameConstants::currentRuleLevel = GameConstants::currentStuntLevel = 1; // what highlighted 02
        // The two branches give different pointer types; casting one to the shared base lets the
        // other convert to it.
        game::LevelPanel* p = c.stuntPanel
                                  ? static_cast<game::LevelPanel*>(panel<game::StuntLevelSelection>(true))
                                  : panel<game::LevelSelection>(true);
        // Added once the panel has applied its own locks, so the marks have to correct what is
        // already there.
        p->object().addComponent<game::LevelProgressMarks>();
        run(0.02);
        std::vector<bool> locks;
        // The level equal to the progress is open: a progress of 3 locks 4 and 5, a progress of 0
        // locks 1 to 5, and 9 locks none.
        for (int i = 0; i < kLevels; ++i)
            locks.push_back(i > c.progress);
        EXPECT_EQ(markers(Lock), locks);
        // These markers were built shown, so the marks must have hidden them on each tile,
        // whatever the mode.
        EXPECT_EQ(markers(SecondLock), std::vector<bool>(kLevels, false));
        // Limited to the last tile: a progress of 9 gives min(9, 5) = 5, where the raw value would
        // point past the end.
        EXPECT_EQ(markers(Highlight), only(kLevels, std::min(c.progress, kLevels - 1)));
        // The next case builds another panel in the same world, so this one is removed and given
        // time to go before that.
        world.destroy(&p->object());
        run(0.02);
    }
}
