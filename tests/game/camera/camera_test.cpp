// The cameras on a live world with the real input: the follow camera's settings, its shorter-way
// turn and its view switch beside the kit's camera; the orbit's limits and inertia; the touch pad
// following its finger by index or the mouse; the turn-around view and its zoom limits.
#include "engine/platform/input.h"
#include "engine/render/components.h"
#include "engine/ui/ui_system.h"
#include "game/camera/cam.h"
#include "game/camera/fixed_touch_field.h"
#include "game/camera/orbit_movement.h"
#include "game/camera/register_camera_types.h"
#include "game/camera/rotate_around.h"
#include "kits/bike/bike_camera.h"
#include "kits/bike/bike_types.h"
#include "tests/game/game_test_support.h"
#include "tests/kits/bike/bike_fixture.h"

#include <cmath>

using engine::Input;
using engine::PointerEvent;
using engine::Vec2;
using engine::Vec3;
using Kind = PointerEvent::Kind;

namespace {

constexpr double kFrame = 1.0 / 30;

class CameraTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::registerUiTypes();
        engine::registerRenderTypes();
        kits::registerBikeTypes();
        game::registerCameraTypes();
        Input::get().reset();
        Input::get().setWindowSize({1280, 720});
    }
    void TearDown() override {
        Input::get().reset();
        GameTest::TearDown();
    }
    /// One frame with these input events (window pixels).
    void frame(std::initializer_list<PointerEvent> events = {}, float scroll = 0) {
        Input::get().beginFrame();
        for (const PointerEvent& e : events)
            Input::get().pointer(e);
        Input::get().addScroll(scroll);
        world.runFrame(kFrame);
    }
    static float heading(const engine::SceneObject& o) { return o.eulerAngles().y; }
};

TEST_F(CameraTest, CamTakesItsSettingsAtActivationAndAlternatesItsViews) {
    engine::SceneObject* camera = object("Camera", false);
    auto* cam = camera->addComponent<game::Cam>();
    EXPECT_FLOAT_EQ(cam->heightDamping, 60);
    cam->topCam = true;
    camera->setActive(true);
    EXPECT_FLOAT_EQ(cam->distance, 10);
    EXPECT_FLOAT_EQ(cam->height, 6.5f);
    EXPECT_FLOAT_EQ(cam->rotationDamping, 60);
    cam->ChangeCamera(); // the first press: the far view
    EXPECT_FLOAT_EQ(cam->distance, 12.5f);
    EXPECT_FLOAT_EQ(cam->height, 9);
    EXPECT_FLOAT_EQ(cam->heightDamping, 6);
    camera->setActive(false);
    cam->topCam = false;
    camera->setActive(true);
    EXPECT_FLOAT_EQ(cam->distance, game::Cam::kNearDistance);
    EXPECT_FLOAT_EQ(cam->height, game::Cam::kNearHeight);
    EXPECT_FLOAT_EQ(cam->rotationDamping, 4);
    cam->ChangeCamera(); // the alternation goes on from before: the near view
    EXPECT_FLOAT_EQ(cam->distance, game::Cam::kNearDistance);
    cam->ChangeCamera();
    EXPECT_FLOAT_EQ(cam->distance, 12.5f);
}

TEST_F(CameraTest, CamWithoutATargetStaysAndTurnsTheShorterWayRound) {
    engine::SceneObject* camera = object("Camera");
    camera->setPosition({3, 4, 5});
    camera->setEulerAngles({0, 350, 0});
    auto* cam = camera->addComponent<game::Cam>();
    frame();
    EXPECT_EQ(camera->position(), (Vec3{3, 4, 5}));

    engine::SceneObject* bike = object("Bike");
    bike->setEulerAngles({0, 10, 0});
    cam->target = bike;
    frame();
    // 20 degrees to go the short way through 0, of which rotationDamping 4 x 1/30 s is turned.
    const float turned = std::fmod(heading(*camera) - 350 + 360, 360.0f);
    EXPECT_NEAR(turned, 20 * 4 / 30.0f, 0.05f);
    // Behind the bike at the chosen distance, looking past it down the road, the bike low in view.
    const Vec3 p = camera->position();
    EXPECT_NEAR(std::hypot(p.x, p.z), game::Cam::kNearDistance, 1e-3f);
    const Vec3 ahead = engine::Quat::euler({0, heading(*camera), 0}) * Vec3::forward();
    const Vec3 look = bike->position() + ahead * cam->lookAhead + Vec3::up() * cam->lookHeight;
    EXPECT_GT(engine::dot(camera->forward(), engine::normalize(look - p)), 0.999f);
}

TEST_F(CameraTest, CamAndTheKitCameraNeverBothMoveOneCamera) {
    engine::SceneObject* bike = object("Bike");
    bike->tag = "Player";
    biketest::fitTyres(world, *bike);
    bike->addComponent<kits::bike::BikeController>();
    engine::SceneObject* camera = object("Camera", false);
    auto* kit = camera->addComponent<kits::bike::BikeCamera>();
    auto* cam = camera->addComponent<game::Cam>();
    camera->setActive(true);
    EXPECT_FALSE(kit->follow);
    frame();
    // Cam's near view, following the kit camera's bike (no target of its own); the height eases
    // up at 6 a second.
    EXPECT_NEAR(camera->position().y, game::Cam::kNearHeight * 6 / 30, 1e-3f);
    EXPECT_NEAR(std::hypot(camera->position().x, camera->position().z), game::Cam::kNearDistance, 1e-3f);
    cam->setEnabled(false);
    EXPECT_TRUE(kit->follow);
    frame();
    EXPECT_NEAR(std::hypot(camera->position().x, camera->position().z), kit->distance, 0.05f);
}

TEST_F(CameraTest, ClampAngleWrapsOneTurnThenClamps) {
    const struct {
        float angle, want;
    } cases[] = {{-370, -10}, {370, 10}, {100, 80}, {-30, -20}, {45, 45}, {-719, -20}, {719, 80}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(game::OrbitMovement::ClampAngle(c.angle, -20, 80), c.want) << c.angle;
}

TEST_F(CameraTest, TheOrbitTurnsWithTheDragKeepsItsPitchAndCoastsToAStop) {
    engine::SceneObject* pad = object("Pad");
    auto* field = pad->addComponent<game::FixedTouchField>();
    engine::SceneObject* centre = object("Centre");
    centre->setPosition({0, 1, 0});
    engine::SceneObject* camera = object("Camera", false);
    camera->setEulerAngles({-10, 30, 0}); // a little upwards: -10, not 350
    auto* orbit = camera->addComponent<game::OrbitMovement>();
    orbit->target = centre;
    camera->setActive(true);
    EXPECT_EQ(game::OrbitMovement::instance.get(), orbit);
    EXPECT_EQ(game::FixedTouchField::instance.get(), field);
    frame();
    EXPECT_NEAR(orbit->rotationXAxis, -10, 1e-3f);
    EXPECT_NEAR(orbit->rotationYAxis, 30, 1e-3f);
    EXPECT_NEAR(engine::distance(camera->position(), centre->position()), 5, 1e-3f);

    // A finger drags right and down across the pad, then lets go.
    field->onPointerDown({0, {600, 300}});
    frame({{Kind::Down, 1, {600, 300}}});
    for (int i = 1; i <= 10; ++i)
        frame({{Kind::Move, 1, {600.0f + 4 * i, 300.0f + 30 * i}}});
    EXPECT_GT(orbit->rotationYAxis, 30);
    EXPECT_FLOAT_EQ(orbit->rotationXAxis, 80); // dragged far down: held at the top limit
    field->onPointerUp({0, {640, 600}});
    frame({{Kind::Up, 1, {640, 600}}});
    const float v = orbit->velocityX;
    ASSERT_GT(v, 0);
    frame();
    EXPECT_NEAR(orbit->velocityX / v, 1 - 2 * kFrame, 1e-4); // 93 % a frame at 30 a second
    const float coasting = orbit->rotationYAxis;
    for (int i = 0; i < 200; ++i)
        frame();
    EXPECT_GT(orbit->rotationYAxis, coasting);
    EXPECT_NEAR(orbit->velocityX, 0, 1e-3f);
    EXPECT_GE(orbit->rotationXAxis, -20);
}

TEST_F(CameraTest, TheTouchPadFollowsItsFingerByIndexElseTheMouse) {
    auto* field = object("Pad")->addComponent<game::FixedTouchField>();
    frame({{Kind::Move, 0, {100, 100}}, {Kind::Down, 4, {500, 500}}, {Kind::Down, 9, {800, 400}}});
    // The second finger (index 1) pressed the pad.
    field->onPointerDown({1, {800, 400}});
    frame({{Kind::Move, 9, {810, 380}}, {Kind::Move, 4, {0, 0}}});
    EXPECT_EQ(field->TouchDist, (Vec2{10, 20})); // y counts upwards
    // The first finger lifts: only one touch is left, so the pad reads the mouse.
    frame({{Kind::Up, 4, {0, 0}}, {Kind::Move, 0, {130, 100}}});
    EXPECT_TRUE(field->Pressed);
    const Vec2 mouseScreen{130, 720 - 100};
    EXPECT_EQ(field->PointerOld, mouseScreen);
    // The mouse pressed it: the mouse is always followed.
    field->onPointerUp({});
    frame();
    EXPECT_EQ(field->TouchDist, (Vec2{0, 0}));
    field->onPointerDown({-1, {130, 100}});
    frame({{Kind::Move, 0, {150, 90}}});
    EXPECT_EQ(field->TouchDist, (Vec2{20, 10}));
    // Hidden under the finger, it lets go: nothing keeps turning the orbit.
    field->object().setActive(false);
    EXPECT_FALSE(field->Pressed);
    EXPECT_EQ(field->TouchDist, (Vec2{0, 0}));
}

TEST_F(CameraTest, TheTurnAroundViewTurnsWhileHeldAndZoomsWithinItsLimits) {
    engine::SceneObject* cameraObject = object("Main Camera");
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->fieldOfView = 50;
    engine::SceneObject* pivot = object("Pivot");
    engine::SceneObject* rider = object("Rider");
    rider->setPosition({2, 0, 0});
    auto* turn = rider->addComponent<game::RotateAround>();
    turn->target = pivot;
    frame({{Kind::Move, 0, {600, 300}}});
    frame({{Kind::Move, 0, {636, 300}}}); // not held: no turn
    EXPECT_EQ(rider->position(), (Vec3{2, 0, 0}));
    frame({{Kind::Down, 0, {636, 300}}});
    frame({{Kind::Move, 0, {672, 300}}}); // one unit of "Mouse X": 10 degrees
    EXPECT_NEAR(engine::length(rider->position()), 2, 1e-4f);
    EXPECT_NEAR(std::atan2(-rider->position().z, rider->position().x) * 180 / 3.14159265f, 10, 1e-2f);
    EXPECT_NEAR(rider->eulerAngles().y, 10, 1e-2f);

    frame({}, 1); // 17 degrees in
    EXPECT_FLOAT_EQ(camera->fieldOfView, 35);
    frame({}, -2);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 69);
    frame({}, -10);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 100);
}

} // namespace
