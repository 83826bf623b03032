// The lifecycle and frame-order promises of the world: creation, activation, first frame,
// physics steps, every-frame calls, destruction and scene replacement.
#include "recorder.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/singleton.h"

#include <gtest/gtest.h>

using namespace engine;
using enginetest::journal;
using enginetest::Recorder;

namespace {

// Stands for a component that allows one holder at a time. The slot is static, so it is shared by
// every World in the process, and claimed keeps the result so a test can tell the winner from the
// later copy.
struct Boss : Component {
    static inline Ref<Boss> instance;
    bool claimed = false;
    void onCreate() override { claimed = claimSingleton(instance, *this); }
};

// Each test gets a fresh World, but the journal is one list for the whole process, so SetUp must
// empty it or calls left by an earlier test would show up in the next one's expectations.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder::registerType();
        journal().clear();
        log::setQuiet(true);
    }
    // The label is set only after addComponent returns. On a live, active object create and enable
    // have already run by then and are journaled under the default "r"; on a detached object
    // nothing has run yet, so every call carries the given label.
    Recorder* add(SceneObject* o, std::string label) {
        auto* r = o->addComponent<Recorder>();
        r->label = std::move(label);
        return r;
    }
    // The default is half a 0.02 s physics step, so a single default frame in a new world journals
    // start, update and late but no fixed call.
    void frame(double dt = 0.01) { world.runFrame(dt); }
    // Empties the journal as it reads it, so each expectation covers only the calls since the
    // previous take().
    std::vector<std::string> take() {
        auto j = journal();
        journal().clear();
        return j;
    }
    World world;
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, DetachedTreeAttachedCreatesDepthFirstInOrder) {
    auto root = world.createDetached("root");
    auto a = world.createDetached("a");
    auto b = world.createDetached("b");
    add(root.get(), "root");
    add(a.get(), "a1");
    add(a.get(), "a2");
    // The raw pointer is kept because b itself is moved into the root below; it is used again
    // after the tree goes live.
    auto* bRec = add(b.get(), "b");
    b->setActive(false);
    root->addDetachedChild(std::move(a));
    root->addDetachedChild(std::move(b));
    EXPECT_TRUE(journal().empty()) << "nothing runs while an object is detached";
    SceneObject* live = world.attach(std::move(root));
    EXPECT_EQ(take(), (V{"root.create", "root.enable", "a1.create", "a1.enable", "a2.create", "a2.enable"}));

    // First frame: start then per-frame calls; a physics step needs 0.02 s of game time.
    frame(0.02);
    // Each phase runs through the whole tree before the next one begins: all starts, then all
    // fixed calls, then updates, then late calls. The inactive b appears in none of them.
    EXPECT_EQ(take(), (V{"root.start", "a1.start", "a2.start", "root.fixed", "a1.fixed", "a2.fixed",
                         "root.update", "a1.update", "a2.update", "root.late", "a1.late", "a2.late"}));

    // The inactive child is created on its first activation, and starts in the next frame.
    live->findChild("b")->setActive(true);
    EXPECT_EQ(take(), (V{"b.create", "b.enable"}));
    frame(0.01);
    auto j = take();
    ASSERT_FALSE(j.empty());
    EXPECT_EQ(j.front(), "b.start");
    EXPECT_EQ(bRec->counter, 0);
}

TEST_F(LifecycleTest, ObjectCreatedDuringFrameStartsNextFrame) {
    struct Spawner : Component {
        // Limits the spawning to one object; without it the second frame would journal another
        // create and enable.
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            auto* o = world().createObject("spawned");
            auto* r = o->addComponent<Recorder>();
            r->label = "s";
        }
    };
    world.createObject("spawner")->addComponent<Spawner>();
    // Frames of zero length add no game time, so no fixed calls mix into the expected lists.
    frame(0.0);
    EXPECT_EQ(take(), (V{"r.create", "r.enable"})) << "created at once, labelled after";
    frame(0.0);
    EXPECT_EQ(take(), (V{"s.start", "s.update", "s.late"}));
}

TEST_F(LifecycleTest, DeactivationDisablesSubtreeAndReactivationDoesNotRecreate) {
    auto* p = world.createObject("p");
    auto* c = world.createObject("c", p);
    add(p, "p");
    add(c, "c");
    frame();
    take();
    p->setActive(false);
    EXPECT_EQ(take(), (V{"p.disable", "c.disable"}));
    // The child's own switch stays on; only the combined state, which takes in the parent, turns
    // off. That is why switching the parent back on is enough to bring the child back.
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(c->activeSelf());
    frame();
    EXPECT_TRUE(take().empty()) << "inactive objects get no calls";
    p->setActive(true);
    // Neither create nor start is journaled a second time; only the enable calls repeat, parent
    // first.
    EXPECT_EQ(take(), (V{"p.enable", "c.enable"}));
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdatesButKeepsObjectActive) {
    auto* o = world.createObject("o");
    auto* r = add(o, "r");
    frame();
    take();
    r->setEnabled(false);
    EXPECT_EQ(take(), (V{"r.disable"}));
    // A full physics step falls due here, so the empty journal shows that fixedUpdate is skipped
    // as well as update and lateUpdate.
    frame(0.02);
    EXPECT_TRUE(take().empty());
    r->setEnabled(true);
    frame(0.0);
    EXPECT_EQ(take(), (V{"r.enable", "r.update", "r.late"}));
}

TEST_F(LifecycleTest, DestroyHappensAtEndOfFrameAndRefsEmpty) {
    struct Killer : Component {
        Ref<SceneObject> victim;
        void update() override {
            // The reference is tested first because it becomes empty once the victim is gone.
            if (victim) world().destroy(victim.get());
        }
    };
    auto* victim = world.createObject("victim");
    add(victim, "v");
    auto* k = world.createObject("killer")->addComponent<Killer>();
    k->victim = victim;
    Ref<SceneObject> ref = victim;
    // Drops the victim's create and enable, which were journaled before its label was set.
    take();
    frame();
    auto j = take();
    // The victim ran its update (it comes first), was disabled when destruction was requested,
    // got no late call, and was destroyed at the end of the frame.
    EXPECT_EQ(j, (V{"v.start", "v.update", "v.disable", "v.destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.find("victim"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
    auto* o = world.createObject("o");
    add(o, "o");
    world.destroy(o, 0.05f);
    // Four frames reach 0.04 s, short of the 0.05 s delay. The two after the check reach 0.06 s,
    // so the result doesn't hang on how repeated additions of 0.01 round.
    for (int i = 0; i < 4; ++i)
        frame(0.01);
    EXPECT_NE(world.find("o"), nullptr);
    frame(0.01);
    frame(0.01);
    EXPECT_EQ(world.find("o"), nullptr);
}

TEST_F(LifecycleTest, ManyDelayedDestroysFallingDueTogetherAllGo) {
    // Each one that falls due joins the queue being walked (skid marks of a whole race going at once).
    // 64 objects booked twice fill the queue to its capacity exactly, so the first request moves it.
    std::vector<Ref<SceneObject>> doomed;
    for (int i = 0; i < 64; ++i) {
        SceneObject* o = world.createObject("o" + std::to_string(i));
        world.destroy(o, 0.02f);
        world.destroy(o, 0.02f); // booked twice: still removed once
        // References are kept instead of raw pointers because they can still be tested after the
        // objects are gone.
        doomed.emplace_back(o);
    }
    frame(0.01);
    // The first frame stops at 0.01 s, before the 0.02 s delay; this one reaches 0.03 s, so all
    // 128 bookings fall due in the same frame.
    frame(0.02);
    frame(0.01);
    for (const Ref<SceneObject>& o : doomed)
        EXPECT_FALSE(o);
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTimeAndStopAtScaleZero) {
    struct Counter : Component {
        int fixed = 0;
        float seenDelta = 0;
        void fixedUpdate() override {
            ++fixed;
            // Inside a physics step deltaTime is the step length, 0.02, and not the 0.01 of the
            // frame around it.
            seenDelta = time().deltaTime;
        }
    };
    auto* c = world.createObject("c")->addComponent<Counter>();
    frame(0.0); // start
    // Ten frames of 0.01 s make 0.1 s, which is five steps of 0.02 s.
    for (int i = 0; i < 10; ++i)
        frame(0.01);
    EXPECT_EQ(c->fixed, 5);
    EXPECT_FLOAT_EQ(c->seenDelta, 0.02f);
    world.time().timeScale = 0;
    for (int i = 0; i < 10; ++i)
        frame(0.01);
    EXPECT_EQ(c->fixed, 5);
    EXPECT_FLOAT_EQ(world.time().deltaTime, 0.0f);
    EXPECT_GT(world.time().unscaledDeltaTime, 0.0f);
    world.time().timeScale = 2;
    // At double speed 0.03 s becomes 0.06 s of game time, three steps: 5 + 3 = 8.
    frame(0.03);
    EXPECT_EQ(c->fixed, 8);
    frame(0.1); // 10 steps' worth: a slow frame runs 4 and lets the rest go
    EXPECT_EQ(c->fixed, 12);
    // Scaled to 0.02 s, this is exactly one step, 12 + 1 = 13. Had the six steps dropped by the
    // slow frame been kept, more would run here.
    frame(0.01);
    EXPECT_EQ(c->fixed, 13) << "no backlog left for the next frame";
    frame(5.0); // real frame time is capped at 1/3 s
    EXPECT_NEAR(world.time().unscaledDeltaTime, 1.0 / 3.0, 1e-6);
}

TEST_F(LifecycleTest, SingletonSecondCopyDestroysItself) {
    auto* first = world.createObject("first")->addComponent<Boss>();
    auto* secondObj = world.createObject("second");
    auto* second = secondObj->addComponent<Boss>();
    EXPECT_TRUE(first->claimed);
    EXPECT_FALSE(second->claimed);
    EXPECT_EQ(Boss::instance.get(), first);
    // Destruction takes effect at the end of a frame, so the second object can be looked up as
    // missing only after one has run.
    frame();
    EXPECT_EQ(world.find("second"), nullptr);
    world.destroy(&first->object());
    frame();
    EXPECT_FALSE(Boss::instance) << "the slot empties with its holder";
}

TEST_F(LifecycleTest, FindByTypeAndTagSeeOnlyLiveActiveObjects) {
    auto* a = world.createObject("a");
    a->tag = "Player";
    auto* ra = add(a, "a");
    // a comes before b in the hierarchy, so it would be the first match for both searches;
    // switched off, it is passed over and b is found. Switching it on again makes it the first
    // match once more.
    a->setActive(false);
    auto* b = world.createObject("b");
    b->tag = "Player";
    auto* rb = add(b, "b");
    EXPECT_EQ(world.findObjectOfType<Recorder>(), rb);
    EXPECT_EQ(world.findWithTag("Player"), b);
    a->setActive(true);
    EXPECT_EQ(world.findObjectOfType<Recorder>(), ra);
    EXPECT_EQ(world.find("/b"), b);
    EXPECT_EQ(world.find("b"), b);
    EXPECT_EQ(world.find("/nope"), nullptr);
}

TEST_F(LifecycleTest, TemplateCopyRemapsInternalReferences) {
    struct Pointer : Component {
        Ref<SceneObject> target;
        Ref<Recorder> rec;
        static void describe(TypeBuilder<Pointer>& t) {
            t.field("target", &Pointer::target);
            t.field("rec", &Pointer::rec);
        }
    };
    registerComponent<Pointer>("TestPointer");
    auto outside = world.createObject("outside");
    auto proto = world.createDetached("proto");
    auto* inner = proto->addDetachedChild(world.createDetached("inner"));
    auto* rec = inner->addComponent<Recorder>();
    // Set while the object is detached, so the copy's create and enable are journaled as "tpl" and
    // not "r".
    rec->label = "tpl";
    rec->counter = 7;
    auto* ptr = proto->addComponent<Pointer>();
    ptr->target = inner;
    ptr->rec = rec;
    auto* outerPtr = inner->addComponent<Pointer>();
    // This target lies outside the template's tree, so it has no counterpart in the copy and must
    // go on pointing at the same object.
    outerPtr->target = outside;
    // Taken before ownership moves into the world; instantiate needs the template itself later.
    SceneObject* protoRaw = proto.get();
    world.addTemplate("proto", std::move(proto));
    EXPECT_TRUE(journal().empty()) << "templates are not live";

    SceneObject* copy = world.instantiate(*protoRaw, {1, 2, 3}, Quat::identity());
    auto* copyPtr = copy->getComponent<Pointer>();
    SceneObject* copyInner = copy->findChild("inner");
    ASSERT_NE(copyInner, nullptr);
    EXPECT_EQ(copyPtr->target.get(), copyInner) << "inner references follow the copy";
    EXPECT_EQ(copyPtr->rec.get(), copyInner->getComponent<Recorder>());
    EXPECT_EQ(copyInner->getComponent<Pointer>()->target.get(), outside) << "outer references stay";
    EXPECT_EQ(copyInner->getComponent<Recorder>()->counter, 7);
    EXPECT_EQ(copy->position(), (Vec3{1, 2, 3}));
    // One create and one enable: only the copy's Recorder came to life, the template's own stayed
    // silent.
    EXPECT_EQ(take(), (V{"tpl.create", "tpl.enable"}));
}

TEST_F(LifecycleTest, LiveComponentsKeepHierarchyOrderThroughSwitchesMovesAndDestruction) {
    auto* a = world.createObject("a");
    auto* ra = add(a, "a");
    auto* a1 = world.createObject("a1", a);
    auto* ra1 = add(a1, "a1");
    auto* b = world.createObject("b");
    auto* rb = add(b, "b");
    using L = std::vector<Recorder*>;
    EXPECT_EQ(world.liveComponents<Recorder>(), (L{ra, ra1, rb}));

    ra->setEnabled(false);
    EXPECT_EQ(world.liveComponents<Recorder>(), (L{ra1, rb}));
    ra->setEnabled(true);
    EXPECT_EQ(world.liveComponents<Recorder>(), (L{ra, ra1, rb})) << "hierarchy order, not switch order";
    a->setActive(false);
    EXPECT_EQ(world.liveComponents<Recorder>(), (L{rb})) << "an inactive object hides its subtree";
    a->setActive(true);
    EXPECT_EQ(world.liveComponents<Recorder>(), (L{ra, ra1, rb}));
    // Without a parent, a1 becomes a root and goes behind the existing roots a and b, so its
    // component moves from second place to last.
    a1->setParent(nullptr);
    EXPECT_EQ(world.liveComponents<Recorder>(), (L{ra, rb, ra1})) << "a new parent, a new place";

    // A pass over the list may switch components: it walks its copy, the next call sees the change.
    L seen;
    for (Recorder* r : world.liveComponents<Recorder>()) {
        seen.push_back(r);
        // Switched off during the first pass, before the loop reaches rb, yet rb is still visited.
        rb->setEnabled(false);
    }
    EXPECT_EQ(seen, (L{ra, rb, ra1}));
    EXPECT_EQ(world.liveComponents<Recorder>(), (L{ra, ra1}));

    // ra leaves the list before any frame has run. ra1 stays because a1 was moved out of a
    // earlier; as a child it would have gone too.
    world.destroy(a);
    EXPECT_EQ(world.liveComponents<Recorder>(), (L{ra1})) << "gone once its destruction is asked for";
    frame();
    auto* c = world.createObject("c");
    auto* rc = add(c, "c");
    // rb is missing because it is still switched off from the loop above.
    EXPECT_EQ(world.liveComponents<Recorder>(), (L{ra1, rc}));
}

// Ten Quiet components, which override no per-frame call, and one Recorder, which overrides them
// all, must leave a single entry in the update list.
TEST_F(LifecycleTest, IdleComponentsCostNoListSlot) {
    for (int i = 0; i < 10; ++i)
        world.createObject("q")->addComponent<enginetest::Quiet>();
    world.createObject("r")->addComponent<Recorder>();
    frame();
    EXPECT_EQ(world.updateListSize(), 1u);
}

} // namespace
