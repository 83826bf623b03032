// The tutorial's handlers: each hides its button's hint, locks that button and shows the next one,
// in whatever order they run; the last ends the tutorial and gives the pedals back.
#include "game/ride/tutorial.h"

#include "engine/ui/controls.h"
#include "game/ride/game_manger.h"
#include "game/ride/register_ride_types.h"
#include "tests/game/game_test_support.h"

namespace {

// Builds a tutorial with four lesson buttons under one root, of which only the brake is shown at
// first. The mask panel stands outside that root, so hiding the tutorial does not hide the panel
// with it.
class TutorialTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game::registerRideTypes();
        engine::SceneObject* root = object("Tutorial");
        tutorial = root->addComponent<game::Tutorial>();
        tutorial->brake = lesson("Brake", root, true);
        tutorial->race = lesson("Race", root);
        tutorial->right = lesson("Right", root);
        tutorial->left = lesson("Left", root);
        tutorial->mskPanel = object("Done", false);
    }
    // The hint is added as the button's only child, so it sits at index 0, where taught() looks
    // for it.
    engine::Ref<engine::SceneObject> lesson(const char* name, engine::SceneObject* parent,
                                            bool shown = false) {
        engine::SceneObject* b = object(name, shown, parent);
        b->addComponent<engine::Button>();
        object("Hint", true, b);
        return b;
    }
    // Taught means the hint is hidden and the button is locked. Whether the button itself is shown
    // is not part of it, so tests check that separately.
    static bool taught(const engine::Ref<engine::SceneObject>& b) {
        return !b->child(0)->activeSelf() && !b->getComponent<engine::Button>()->interactable;
    }

    game::Tutorial* tutorial = nullptr;
};

TEST_F(TutorialTest, EachHandlerTeachesItsButtonAndShowsTheNextInAnyOrder) {
    tutorial->RightBtnPressed(); // out of order: its three steps all the same
    EXPECT_TRUE(taught(tutorial->right));
    EXPECT_TRUE(tutorial->left->activeSelf());
    // Running the right-hand handler first must leave the earlier lessons alone: brake is still
    // untaught and race still hidden.
    EXPECT_FALSE(taught(tutorial->brake));
    EXPECT_FALSE(tutorial->race->activeSelf());

    tutorial->BrakeBtnPressed();
    EXPECT_TRUE(taught(tutorial->brake));
    EXPECT_TRUE(tutorial->brake->activeSelf()) << "a taught button stays in sight";
    EXPECT_TRUE(tutorial->race->activeSelf());
    tutorial->RaceBtnPressed();
    EXPECT_TRUE(taught(tutorial->race));
    // Three of the four handlers have run, and none of them ends the tutorial; that is left to
    // LeftPressed.
    EXPECT_FALSE(tutorial->finished);
}

TEST_F(TutorialTest, TheLastStepShowsTheMaskPanelEndsTheTutorialAndGivesEveryPedalBack) {
    engine::SceneObject* controller = object("GameManager");
    auto* gm = controller->addComponent<game::GameManger>();
    game::GameManger::instance = gm;
    // The pedals start hidden, so finding them active later can only come from the handler.
    for (auto* pedal : {&gm->brake, &gm->left, &gm->right, &gm->handBreak})
        *pedal = object("Pedal", false);
    gm->tutorial = &tutorial->object();

    tutorial->LeftPressed();
    EXPECT_TRUE(taught(tutorial->left));
    EXPECT_TRUE(tutorial->mskPanel->activeSelf());
    EXPECT_FALSE(tutorial->object().activeSelf());
    EXPECT_TRUE(tutorial->finished);
    for (auto* pedal : {&gm->brake, &gm->left, &gm->right, &gm->handBreak})
        EXPECT_TRUE((*pedal)->activeSelf());
    // The static outlives this test's world, so it is cleared to keep later tests from reaching a
    // destroyed controller.
    game::GameManger::instance = nullptr;
}

} // namespace
