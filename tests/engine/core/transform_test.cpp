// Transforms: world and local placement through parents, re-parenting with and without keeping
// the world position, look-at and Euler angles.
#include "engine/core/world.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Compares each component with an absolute tolerance, since rotations leave small float errors.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A local point is scaled, then rotated, then moved: (0,0,1) doubles to (0,0,2), turns to (2,0,0)
// and lands at (12,0,0).
TEST(Transform, ChildFollowsParentRotationScaleAndTranslation) {
    World w;
    auto* p = w.createObject("p");
    auto* c = w.createObject("c", p);
    p->setLocalPosition({10, 0, 0});
    p->setLocalEulerAngles({0, 90, 0}); // yaw left: +Z turns to +X
    p->setLocalScale({2, 2, 2});
    c->setLocalPosition({0, 0, 1});
    expectNear(c->position(), {12, 0, 0});
    expectNear(c->forward(), {1, 0, 0});
    expectNear(p->inverseTransformPoint(c->position()), {0, 0, 1});
    // The way back undoes this in reverse: the offset (0,0,4) turns to (-4,0,0) and halves to
    // (-2,0,0).
    c->setPosition({10, 0, 4});
    expectNear(c->localPosition(), {-2, 0, 0});
}

TEST(Transform, ReparentKeepsOrDropsWorldPlacement) {
    World w;
    auto* a = w.createObject("a");
    auto* b = w.createObject("b");
    a->setPosition({5, 0, 0});
    b->setPosition({1, 2, 3});
    b->setParent(a, true);
    expectNear(b->position(), {1, 2, 3});
    expectNear(b->localPosition(), {-4, 2, 3});
    // Detaching with the world position kept makes the local position (1,2,3) again. The next call
    // keeps those local numbers, so the parent's 5 is added to x.
    b->setParent(nullptr, true);
    b->setParent(a, false);
    expectNear(b->localPosition(), {1, 2, 3});
    expectNear(b->position(), {6, 2, 3});
    a->setParent(b); // a cycle is refused
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(Transform, EulerRoundTripAndLookAt) {
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{0, 270, 0}, Vec3{350, 5, 0}, Vec3{45, 0, 300}}) {
        Vec3 back = Quat::euler(e).eulerAngles();
        // Compares a rotated vector, not the angles, because different Euler triples can describe
        // the same rotation.
        expectNear(Quat::euler(back) * Vec3{1, 2, 3}, Quat::euler(e) * Vec3{1, 2, 3}, 1e-3f);
    }
    World w;
    auto* o = w.createObject("o");
    o->setPosition({1, 1, 1});
    o->lookAt({1, 1, 11});
    expectNear(o->forward(), {0, 0, 1});
    o->lookAt({-9, 1, 1});
    expectNear(o->forward(), {-1, 0, 0});
    // Facing -X reads as a yaw of 270, not -90.
    expectNear(o->eulerAngles(), {0, 270, 0}, 1e-2f);
}

} // namespace
