// The scene flow outside the menu and the ride: the splash's timed load of the menu, the
// cut-scene's pages and its end, the fader's frame-counted fades and real-time load, and the one
// object that survives every load. Scenes are built in code by a small provider.
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/preference_store.h"
#include "engine/ui/graphics.h"
#include "game/app/register_app_types.h"
#include "game/app/scene_flow.h"

#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace engine;
using game::CutScene;
using game::DoNotDestroyOnLoad;
using game::Fader;
using game::SplashScreen;

class SceneFlowTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game::registerAppTypes();
        // The menu is reduced to one marker object, so a test can tell that the scene was really
        // built and not just named.
        scenes.scenes["MainMenu"] = [](World& w) { w.createObject("MenuMarker"); };
        world.setSceneProvider(&scenes);
    }

    // Registers the builder under the name first, because the load looks it up there. The provider
    // keeps the builder afterwards, so one that captures a test's locals by reference must not be
    // run again once they are gone. A failed ASSERT here leaves only this helper; the calling test
    // goes on.
    void open(const char* name, std::function<void(World&)> build) {
        scenes.scenes[name] = std::move(build);
        std::string error;
        ASSERT_TRUE(world.loadSceneNow(name, error)) << error;
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            world.runFrame(dt);
    }
};

// ---- splash ------------------------------------------------------------------------------------

TEST_F(SceneFlowTest, SplashLoadsTheMenuAfterOneAndAHalfSecondsOfGameTime) {
    // An authored 0 is replaced by 1 on the first frame, while another value such as 5 is kept.
    // The wait before the load is the same for both.
    for (int authored : {0, 5}) {
        SCOPED_TRACE(authored);
        SplashScreen* splash = nullptr;
        open("Splash", [&](World& w) {
            splash = w.createObject("Splash")->addComponent<SplashScreen>();
            splash->splash = authored;
        });
        frames(1, 0.1); // the first frame: the wait starts here
        // The splash object goes away with its scene, so the pointer is read here and not after
        // the load.
        EXPECT_EQ(splash->splash, authored == 0 ? 1 : authored);
        frames(14, 0.1);
        ASSERT_EQ(world.sceneName(), "Splash") << "1.4 s after the first frame";
        frames(2, 0.1); // 1.5 s reached, then the load replaces the scene a frame later
        EXPECT_EQ(world.sceneName(), "MainMenu");
        EXPECT_NE(world.find("MenuMarker"), nullptr);
    }
}

TEST_F(SceneFlowTest, APausedClockHoldsTheSplash) {
    open("Splash", [](World& w) { w.createObject("Splash")->addComponent<SplashScreen>(); });
    world.time().timeScale = 0;
    // Three seconds of frames, twice the splash's wait, pass at time scale 0 without a load.
    frames(30, 0.1);
    EXPECT_EQ(world.sceneName(), "Splash");
    world.time().timeScale = 1;
    // Seventeen frames of 0.1 s cover the 1.5 s wait and the extra frame in which the load
    // replaces the scene.
    frames(17, 0.1);
    EXPECT_EQ(world.sceneName(), "MainMenu");
}

// ---- cut-scene ---------------------------------------------------------------------------------

class CutSceneTest : public SceneFlowTest {
protected:
    void SetUp() override {
        SceneFlowTest::SetUp();
        open("CutScene", [this](World& w) {
            // The pager is built detached so that its four page references are filled in before it
            // joins the world, as it brings up the first page by itself.
            auto detached = w.createDetached("CutScene");
            pager = detached->addComponent<CutScene>();
            const char* names[] = {"First", "Second", "Third", "Fourth"};
            // Pairs each field with the name at the same index, so the loop can create a page and
            // store it in one go.
            Ref<SceneObject>* slots[] = {&pager->first, &pager->second, &pager->third, &pager->fourth};
            for (int i = 0; i < 4; ++i) {
                SceneObject* page = w.createObject(names[i]);
                // Every page starts hidden, so a visible first page can only be the pager's doing.
                page->setActive(false);
                *slots[i] = page;
            }
            w.attach(std::move(detached));
        });
        frames(1);
    }
    // Works for hidden pages too, since find() returns inactive objects. The name must exist,
    // because the result is used without a check.
    bool shown(const char* name) const { return world.find(name)->activeSelf(); }
    CutScene* pager = nullptr;
};

TEST_F(CutSceneTest, PagesHideOnlyTheirPredecessor) {
    EXPECT_TRUE(shown("First")) << "the first picture is brought up before the first frame";
    EXPECT_FALSE(shown("Second"));
    // Opening the third page hides only the second, which was not up, so the first stays visible.
    pager->OpenThirdImage();
    EXPECT_TRUE(shown("First")) << "skipping a page leaves the first one up";
    EXPECT_TRUE(shown("Third"));
    // Opening the second page hides the first but leaves the third alone. The next two calls then
    // hide the second and the third in turn, and only the fourth is left.
    pager->OpenSecondImage();
    EXPECT_FALSE(shown("First"));
    EXPECT_TRUE(shown("Second"));
    pager->OpenThirdImage();
    pager->OpenFourthImage();
    EXPECT_FALSE(shown("Second"));
    EXPECT_FALSE(shown("Third"));
    EXPECT_TRUE(shown("Fourth"));
}

TEST_F(CutSceneTest, TheEndSavesTheFlagEveryTimeAndLoadsTheMenu) {
    // Cleared first, so the 1 read below must come from the call.
    store.setInt("CutScene", 0);
    pager->LoadMainMenu();
    EXPECT_EQ(store.getInt("CutScene"), 1);
    EXPECT_EQ(world.sceneName(), "CutScene") << "the load happens at the start of the next frame";
    frames(1);
    EXPECT_EQ(world.sceneName(), "MainMenu");
}

// ---- fader -------------------------------------------------------------------------------------

class FaderTest : public SceneFlowTest {
protected:
    // The starting alpha chooses the case: 1 gives an image that fades out on its own, 0 a clear
    // one that is ready for a faded load. The fader gets its image before it is attached.
    void build(float alpha) {
        open("Faded", [this, alpha](World& w) {
            auto detached = w.createDetached("Fader");
            fader = detached->addComponent<Fader>();
            image = w.createObject("FadingCanvas")->addComponent<Image>();
            image->color = Color{0, 0, 0, alpha};
            // Switched off here so that the test can see the fader enable it.
            image->setEnabled(false);
            fader->FadingCanvas = image;
            w.attach(std::move(detached));
        });
    }
    // Looks at the object's switch, which the end of a fade turns off, and not at the image
    // component's own, which the fader turns on at the start.
    bool imageShown() const { return image->object().activeSelf(); }
    Fader* fader = nullptr;
    Image* image = nullptr;
};

TEST_F(FaderTest, AnOpaqueImageFadesOutOverFiftyFrames) {
    build(1);
    frames(1);
    EXPECT_TRUE(image->enabled()) << "the image is switched on at the start";
    EXPECT_FALSE(fader->fading());
    // Each frame takes 0.02 off the alpha. After 1 + 49 frames it is about 0 and the image still
    // shows; the 51st step takes it to 1 - 1.02 = -0.02 and hides the object.
    frames(49);
    EXPECT_TRUE(imageShown()) << "visible for 50 frames";
    frames(1);
    EXPECT_FALSE(imageShown());
    EXPECT_NEAR(image->color.a, -0.02f, 1e-4f);
    frames(5);
    EXPECT_NEAR(image->color.a, -0.02f, 1e-4f) << "a finished fade-out stays put";
    EXPECT_FLOAT_EQ(image->color.r, 0);
}

TEST_F(FaderTest, AFadedLoadFadesInByFramesAndLoadsAfterOneRealSecond) {
    build(0);
    frames(1);
    world.time().timeScale = 0; // real time: a paused game still leaves
    fader->LoadLevel("MainMenu");
    EXPECT_TRUE(fader->fading());
    frames(50);
    EXPECT_TRUE(imageShown());
    EXPECT_LT(image->color.a, 1.0f) << "fifty steps of 0.02 stay just under 1";
    frames(1);
    EXPECT_FALSE(imageShown()) << "past 1 the image hides";
    EXPECT_NEAR(image->color.a, 1.02f, 1e-4f);
    // 50 + 1 + 8 frames at 1/60 s make about 0.98 s. The six after them bring it to 65 frames,
    // about 1.08 s, enough for the wait and the load itself.
    frames(8);
    EXPECT_EQ(world.sceneName(), "Faded") << "59 frames: under a real second";
    frames(6);
    EXPECT_EQ(world.sceneName(), "MainMenu");
    EXPECT_NE(world.find("MenuMarker"), nullptr);
}

TEST_F(FaderTest, AnUnknownSceneIsRefusedWithAnErrorAndNoLoad) {
    build(0);
    frames(1);
    Fader::FadeToLevel("Nowhere");
    EXPECT_TRUE(log::contains("unknown scene \"Nowhere\": not in the content catalogue"));
    EXPECT_FALSE(fader->fading()) << "nothing fades for a scene that cannot come";
    // Two seconds of frames, twice the usual wait, so a load that had been started by mistake
    // would have happened by now.
    frames(120);
    EXPECT_EQ(world.sceneName(), "Faded");
}

TEST_F(FaderTest, FadeToLevelFindsTheSceneFader) {
    build(0);
    frames(1);
    Fader::FadeToLevel("MainMenu");
    EXPECT_TRUE(fader->fading());
    // The fader and its image go away with the old scene here, so neither pointer may be used from
    // this point on.
    frames(65);
    EXPECT_EQ(world.sceneName(), "MainMenu");
    Fader::FadeToLevel("MainMenu"); // no fader any more: nothing starts
    frames(65);
    EXPECT_EQ(world.sceneName(), "MainMenu");
}

// ---- the persistent object ---------------------------------------------------------------------

TEST_F(SceneFlowTest, OnePersistentObjectLivesAcrossLoads) {
    // Both scenes bring a keeper of their own and one ordinary object, so each load offers a
    // duplicate that has to give way.
    auto scene = [](World& w) {
        w.createObject("Keeper")->addComponent<DoNotDestroyOnLoad>();
        w.createObject("Scenery");
    };
    open("A", scene);
    scenes.scenes["B"] = scene;
    frames(1);
    DoNotDestroyOnLoad* first = DoNotDestroyOnLoad::_DNDOL_Instance();
    ASSERT_NE(first, nullptr);
    // The address is kept to show after each load that the same object is still there, and not a
    // copy with the same name.
    SceneObject* keeper = &first->object();

    // The list goes back to A and then to B again, so the rule is also checked for scenes that
    // were loaded before.
    for (const char* next : {"B", "A", "B"}) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(world.loadScene(next));
        frames(2);
        int keepers = 0;
        world.forEachObject([&](SceneObject& o) { keepers += o.name == "Keeper"; });
        EXPECT_EQ(keepers, 1) << "the copy that came with the scene removed itself";
        EXPECT_EQ(DoNotDestroyOnLoad::_DNDOL_Instance(), first);
        EXPECT_EQ(world.find("Keeper"), keeper);
        // Scenery carries no such component, so finding it shows that the new scene was built in
        // full around the surviving keeper.
        EXPECT_NE(world.find("Scenery"), nullptr);
    }
}

} // namespace
