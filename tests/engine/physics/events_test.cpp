// Trigger and collision calls: the enter/stay/exit sequence on both objects, collision enter on
// both, handlers that destroy things, switched-off triggers and zones that are moved.
#include "physics_fixture.h"

namespace physicstest {
namespace {

/// Checks calls read "enter:T", then only "stay:T", then "exit:T"; returns the number of stays.
int expectPassage(const std::vector<std::string>& calls, const std::string& tag) {
    EXPECT_GE(calls.size(), 3u);
    if (calls.size() < 3) return 0;
    EXPECT_EQ(calls.front(), "enter:" + tag);
    EXPECT_EQ(calls.back(), "exit:" + tag);
    for (std::size_t i = 1; i + 1 < calls.size(); ++i)
        EXPECT_EQ(calls[i], "stay:" + tag) << "call " << i;
    return static_cast<int>(calls.size()) - 2;
}

TEST_F(PhysicsTest, PassingThroughATriggerCallsEnterStayExitOnBothObjects) {
    for (bool colliderOnChild : {false, true}) {
        SCOPED_TRACE(colliderOnChild ? "collider on a child of the body" : "collider on the body");
        SceneObject* gate = zone({0, 0, 0}, {2, 2, 2}, "Checkpoint");
        auto* gateProbe = gate->addComponent<Probe>();

        SceneObject* player = world.createObject("Player");
        player->tag = "Player";
        player->setPosition({-4, 0, 0});
        SceneObject* shell = colliderOnChild ? world.createObject("Shell", player) : player;
        shell->tag = "Player";
        shell->addComponent<SphereCollider>()->radius = 0.5f;
        auto* body = player->addComponent<Rigidbody>();
        body->useGravity = false;
        body->setVelocity({5, 0, 0});
        auto* playerProbe = player->addComponent<Probe>();
        Probe* shellProbe = colliderOnChild ? shell->addComponent<Probe>() : nullptr;

        frames(80); // 8 m: through the gate and out
        // Overlapping while the centre is within 1.5 m of the gate's: 3 m at 5 m/s, 30 steps.
        int stays = expectPassage(gateProbe->calls, "Player");
        EXPECT_GE(stays, 27);
        EXPECT_LE(stays, 31);
        EXPECT_EQ(expectPassage(playerProbe->calls, "Checkpoint"), stays);
        if (shellProbe) {
            EXPECT_EQ(shellProbe->calls, playerProbe->calls);
        }

        world.destroy(gate);
        world.destroy(player);
        frames(1);
    }
}

TEST_F(PhysicsTest, EachColliderOfACompoundBodyEntersOnItsOwn) {
    SceneObject* gate = zone({0, 0, 0}, {2, 2, 6}, "Gate");
    auto* gateProbe = gate->addComponent<Probe>();
    SceneObject* sled = world.createObject("Sled");
    sled->setPosition({-4, 0, 0});
    auto* body = sled->addComponent<Rigidbody>();
    body->useGravity = false;
    body->setVelocity({5, 0, 0});
    for (auto [tag, z] : {std::pair{"Left", -1.5f}, std::pair{"Right", 1.5f}}) {
        SceneObject* runner = world.createObject("Runner", sled);
        runner->tag = tag;
        runner->setLocalPosition({0, 0, z});
        runner->addComponent<SphereCollider>()->radius = 0.4f;
    }

    frames(80);
    for (const char* tag : {"Left", "Right"}) {
        EXPECT_EQ(gateProbe->count(std::string("enter:") + tag), 1) << tag;
        EXPECT_EQ(gateProbe->count(std::string("exit:") + tag), 1) << tag;
        EXPECT_GE(gateProbe->count(std::string("stay:") + tag), 25) << tag;
    }
}

TEST_F(PhysicsTest, CollisionEnterReachesBothObjectsOnce) {
    SceneObject* ground = staticBox({0, 0, 0}, {10, 1, 10}, "Road");
    auto* groundProbe = ground->addComponent<Probe>();
    SceneObject* box = crate({0, 3, 0});
    box->tag = "Crate";
    auto* boxProbe = box->addComponent<Probe>();

    frames(150); // falls two metres, lands, rests
    ASSERT_EQ(groundProbe->hits.size(), 1u);
    ASSERT_EQ(boxProbe->hits.size(), 1u);
    EXPECT_EQ(groundProbe->calls, std::vector<std::string>{"hit:Crate"});
    EXPECT_EQ(boxProbe->calls, std::vector<std::string>{"hit:Road"});
    EXPECT_EQ(groundProbe->hits[0].other, box);
    EXPECT_EQ(groundProbe->hits[0].collider, box->getComponent<Collider>());
    EXPECT_EQ(boxProbe->hits[0].other, ground);
    // Approach speed, about sqrt(2 g h) for the two-metre drop.
    EXPECT_NEAR(boxProbe->hits[0].relativeSpeed, 6.26f, 0.6f);
    EXPECT_FLOAT_EQ(groundProbe->hits[0].relativeSpeed, boxProbe->hits[0].relativeSpeed);
}

TEST_F(PhysicsTest, DestroyingObjectsInsideTriggerHandlersIsSafe) {
    // Coins remove themselves when touched; the hazard removes whoever touches it.
    for (int i = 0; i < 3; ++i) {
        SceneObject* coin = zone({float(i) * 2, 0, 0}, {0.5f, 0.5f, 0.5f}, "Coin");
        coin->addComponent<Probe>()->onEnter = [](Probe& self, Collider&) {
            self.world().destroy(&self.object());
        };
    }
    SceneObject* hazard = zone({8, 0, 0}, {1, 1, 1}, "Hazard");
    hazard->addComponent<Probe>()->onEnter = [](Probe& self, Collider& other) {
        self.world().destroy(&other.attachedRigidbody()->object());
    };
    SceneObject* player = ball({-2, 0, 0}, 0.3f, "Player");
    auto* body = player->getComponent<Rigidbody>();
    body->useGravity = false;
    body->setVelocity({6, 0, 0});
    std::vector<std::string> heard; // outlives the player
    player->addComponent<Probe>()->journal = &heard;

    frames(150);
    EXPECT_EQ(world.find("Zone"), hazard) << "every coin is gone, the hazard stays";
    EXPECT_EQ(world.find("Ball"), nullptr);
    EXPECT_EQ(physics->bodyCount(), 0u);
    EXPECT_EQ(physics->colliderCount(), 1u);
    // Each coin's side ran first and removed it, yet the player still heard it touch (and no
    // exit, as the coin was gone); the hazard's side ran first too, so the player heard nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"enter:Coin", "enter:Coin", "enter:Coin"}));
}

TEST_F(PhysicsTest, SwitchedOffTriggerGetsNoCallsUntilOnAgain) {
    SceneObject* gate = zone({0, 0, 0}, {3, 3, 3}, "Gate");
    auto* gateProbe = gate->addComponent<Probe>();
    SceneObject* b = ball({0, 0, 0}, 0.5f, "Player");
    b->getComponent<Rigidbody>()->useGravity = false;
    auto* probe = b->addComponent<Probe>();

    frames(5);
    EXPECT_EQ(probe->count("enter:Gate"), 1);
    EXPECT_EQ(probe->count("stay:Gate"), 4);
    EXPECT_EQ(gateProbe->count("stay:Player"), 4);

    gate->getComponent<Collider>()->setEnabled(false);
    frames(5);
    EXPECT_EQ(probe->calls.size(), 5u) << "no stay and no exit while switched off";
    EXPECT_EQ(gateProbe->calls.size(), 5u);

    gate->getComponent<Collider>()->setEnabled(true);
    frames(2);
    EXPECT_EQ(probe->count("enter:Gate"), 2);
    EXPECT_EQ(gateProbe->count("enter:Player"), 2);
}

TEST_F(PhysicsTest, MovingOrGrowingAZoneOntoARestingBodyEntersIt) {
    SceneObject* gate = zone({10, 0, 0}, {2, 2, 2}, "Gate");
    SceneObject* b = ball({0, 0, 0}, 0.5f, "Player");
    b->getComponent<Rigidbody>()->useGravity = false;
    auto* probe = b->addComponent<Probe>();
    frames(3);
    EXPECT_TRUE(probe->calls.empty());

    gate->setPosition({0.5f, 0, 0});
    frames(2);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"enter:Gate", "stay:Gate"}));
    gate->setPosition({10, 0, 0});
    frames(1);
    EXPECT_EQ(probe->calls.back(), "exit:Gate");

    // Growing the zone where it stands reaches the body too.
    gate->getComponent<BoxCollider>()->size = {30, 2, 2};
    frames(1);
    EXPECT_EQ(probe->calls.back(), "enter:Gate");
}

TEST_F(PhysicsTest, KinematicBodyMovedByItsTransformReportsTriggersAndTheBikeHittingIt) {
    // A walker: a kinematic body with a trigger for the zones it walks into and a solid capsule
    // the bike runs into, moved only by setting its position every frame.
    SceneObject* reach = zone({4, 1, 0}, {1, 2, 4}, "Reach");
    auto* reachProbe = reach->addComponent<Probe>();
    SceneObject* walker = world.createObject("Walker");
    walker->tag = "Walker";
    walker->setPosition({0, 1, 0});
    auto* feel = walker->addComponent<BoxCollider>();
    feel->isTrigger = true;
    feel->size = {0.8f, 1.6f, 0.8f};
    walker->addComponent<CapsuleCollider>()->radius = 0.3f;
    walker->addComponent<Rigidbody>()->isKinematic = true;
    auto* walkerProbe = walker->addComponent<Probe>();

    for (int i = 1; i <= 80; ++i) { // 8 m at 5 m/s: into the zone and out again
        walker->setPosition({0.1f * float(i), 1, 0});
        frames(1);
    }
    // Both the trigger and the solid capsule overlap the zone; each pair passes in and out once.
    EXPECT_EQ(walkerProbe->count("enter:Reach"), 2);
    EXPECT_EQ(walkerProbe->count("exit:Reach"), 2);
    EXPECT_GT(walkerProbe->count("stay:Reach"), 10);
    EXPECT_EQ(reachProbe->count("enter:Walker"), 2);
    EXPECT_EQ(walker->position().x, 8.0f) << "nothing but its transform moves it";

    // The bike rides into the standing walker: both hear the collision once, and the walker is
    // solid, so the bike stops short of riding through it.
    SceneObject* bike = ball({8, 1, -4}, 0.4f, "Player");
    auto* bikeBody = bike->getComponent<Rigidbody>();
    bikeBody->useGravity = false;
    bikeBody->setVelocity({0, 0, 4});
    auto* bikeProbe = bike->addComponent<Probe>();
    frames(75);
    EXPECT_EQ(walkerProbe->count("hit:Player"), 1);
    EXPECT_EQ(bikeProbe->count("hit:Walker"), 1);
    EXPECT_EQ(bikeProbe->count("enter:Walker"), 1) << "and it is inside the walker's trigger";
    EXPECT_LT(bike->position().z, 0.0f);

    // The walker stepping into a bike that stands still is a collision too.
    bikeBody->setVelocity({});
    bike->setPosition({12, 1, 0});
    frames(2);
    for (int i = 1; i <= 40; ++i) {
        walker->setPosition({8 + 0.1f * float(i), 1, 0});
        frames(1);
    }
    EXPECT_EQ(walkerProbe->count("hit:Player"), 2);
    EXPECT_EQ(bikeProbe->count("hit:Walker"), 2);
}

} // namespace
} // namespace physicstest
