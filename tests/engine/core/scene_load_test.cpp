// Scene replacement through the world: immediate and asynchronous loads, surviving objects, and
// refusal of names the catalogue does not know. Uses a provider built in code.
#include "recorder.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace engine;
using enginetest::journal;
using enginetest::Recorder;

namespace {

// Supplies scenes built by functions held in memory and uses them to test how a world swaps one
// scene for another. Preparing a known name yields an object whose instantiate runs the stored
// function, and an unknown name yields null with an error text. Each scene holds one Recorder with
// its own label, so the journal shows when the old scene is taken down and the new one built. The
// tests cover immediate, next-frame and asynchronous loads.
class CodeScenes : public SceneProvider {
public:
    // std::less<> lets the map be searched with a string_view directly, without building a
    // std::string for each lookup.
    std::map<std::string, std::function<void(World&)>, std::less<>> scenes;
    int prepared = 0;

    bool has(std::string_view name) const override { return scenes.count(name) != 0; }
    std::unique_ptr<PreparedScene> prepare(World&, std::string_view name, std::string& error) override {
        auto it = scenes.find(name);
        if (it == scenes.end()) {
            error = "missing";
            return nullptr;
        }
        ++prepared;
        struct P : PreparedScene {
            std::function<void(World&)> build;
            void instantiate(World& w) override { build(w); }
        };
        auto p = std::make_unique<P>();
        // Copies the function, so the prepared scene does not depend on the map entry afterwards.
        p->build = it->second;
        return p;
    }
};

class SceneLoadTest : public ::testing::Test {
protected:
    // As a loader does: build detached, then attach, so creation sees the authored fields.
    static void build(World& w, const char* name, const char* label) {
        auto o = w.createDetached(name);
        o->addComponent<Recorder>()->label = label;
        w.attach(std::move(o));
    }
    void SetUp() override {
        Recorder::registerType();
        log::setQuiet(true);
        log::clear();
        journal().clear();
        scenes.scenes["A"] = [](World& w) { build(w, "inA", "a"); };
        scenes.scenes["B"] = [](World& w) { build(w, "inB", "b"); };
        world.setSceneProvider(&scenes);
    }
    // Declared before world because members are destroyed in reverse order: the world is given a
    // pointer to this provider and has to go first.
    CodeScenes scenes;
    World world;
};

TEST_F(SceneLoadTest, LoadReplacesSceneNextFrameKeepingSurvivors) {
    std::string error;
    ASSERT_TRUE(world.loadSceneNow("A", error));
    auto* keeper = world.createObject("keeper");
    keeper->addComponent<Recorder>()->label = "k";
    keeper->markSurvivesLoads();
    world.runFrame(0.01);
    // The frame above has let both objects start, so what remains in the journal comes from the
    // scene change alone.
    journal().clear();

    ASSERT_TRUE(world.loadScene("B"));
    EXPECT_NE(world.find("inA"), nullptr) << "the old scene stays until the next frame";
    world.runFrame(0.01);
    EXPECT_EQ(world.find("inA"), nullptr);
    EXPECT_NE(world.find("inB"), nullptr);
    EXPECT_NE(world.find("keeper"), nullptr);
    EXPECT_EQ(world.sceneName(), "B");
    auto& j = journal();
    ASSERT_GE(j.size(), 4u);
    // Old objects are deactivated and destroyed, then the new scene is created, all in step (1).
    EXPECT_EQ(j[0], "a.disable");
    EXPECT_EQ(j[1], "a.destroy");
    EXPECT_EQ(j[2], "b.create");
    EXPECT_EQ(j[3], "b.enable");
    EXPECT_EQ(j[4], "b.start") << "objects of a scene loaded at step (1) start in the same frame";
}

TEST_F(SceneLoadTest, UnknownNamesAreRefusedAndTheSceneStays) {
    std::string error;
    ASSERT_TRUE(world.loadSceneNow("A", error));
    for (const char* bad : {"Nope", "../A", "/etc/passwd", ""}) {
        EXPECT_FALSE(world.loadScene(bad)) << bad;
        EXPECT_FALSE(world.loadSceneNow(bad, error)) << bad;
    }
    // Gives a wrongly accepted request the chance to take effect, so finding the old object
    // afterwards proves that nothing was queued.
    world.runFrame(0.01);
    EXPECT_NE(world.find("inA"), nullptr);
    EXPECT_TRUE(log::contains("unknown scene \"Nope\": not in the content catalogue"));
}

TEST_F(SceneLoadTest, AsyncLoadReportsProgressAndResumesWaitersWhenDone) {
    std::string error;
    ASSERT_TRUE(world.loadSceneNow("A", error));
    auto* keeper = world.createObject("keeper");
    auto* rec = keeper->addComponent<Recorder>();
    // The waiting sequence runs on this object's component, so the object has to outlast the scene
    // being replaced.
    keeper->markSurvivesLoads();
    world.runFrame(0.01);

    std::vector<float> progress;
    bool resumed = false;
    auto op = world.loadSceneAsync("B");
    // The coroutine reaches op and resumed through the lambda's captures, which are not copied
    // into its frame. The lambda must therefore stay alive until the sequence ends, which is why
    // it is a named variable and not a temporary.
    auto waiter = [&]() -> Sequence {
        co_await WaitUntilDone{op};
        resumed = true;
    };
    rec->startSequence(waiter());
    // The limit of four frames turns a load that never finishes into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 4 && !op->isDone; ++i) {
        world.runFrame(0.01);
        progress.push_back(op->progress);
    }
    EXPECT_TRUE(op->isDone);
    EXPECT_GE(progress.size(), 2u) << "an asynchronous load takes more than one frame";
    EXPECT_LT(progress.front(), 1.0f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // The loop ends right after the frame that completes the load, so the waiter must have resumed
    // within that same frame.
    EXPECT_TRUE(resumed);
    EXPECT_NE(world.find("inB"), nullptr);
}

} // namespace
