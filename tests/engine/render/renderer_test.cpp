// Offscreen pictures through the real GL path (Mesa's software renderer here). Skipped, with the
// reason, on machines where no GL context can be made at all.
#include "engine/core/device_memory.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// Draws small scenes into a 160 × 90 offscreen target and judges them by single pixels and by the
// renderer's statistics. SetUp makes the renderer, a camera 5 m back on -Z and a sun; a test adds
// boxes or effects, calls frame() and looks at the bitmap, often at a spot found with
// worldToScreenPoint. Quality level, software adaptation and mipmap limit are static settings
// shared by all tests in the program, so whoever changes one has to put it back.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerRenderTypes();
        Renderer::setQualityLevel(1);
        renderer = Renderer::createOffscreen(160, 90);
        std::string error;
        // Skipping returns from SetUp at once and the test body does not run, so the null camera
        // and light are not touched. TearDown still runs.
        if (!renderer->init(error)) GTEST_SKIP() << "no GL context for offscreen rendering: " << error;
        camObj = world.createObject("Main Camera");
        camObj->tag = "MainCamera";
        camera = camObj->addComponent<Camera>();
        camera->clearColor = {0.2f, 0.4f, 0.6f, 1};
        camObj->setPosition({0, 0, -5});
        SceneObject* sun = world.createObject("Sun");
        sun->setEulerAngles({30, 20, 0}); // shining down and away from the camera
        light = sun->addComponent<Light>();
    }
    // The level outlives the fixture, so it is set back here whatever level a test ended on.
    void TearDown() override { Renderer::setQualityLevel(2); }

    MeshRenderer* addBox(Vec3 at, Color colour, Vec3 size = Vec3::one()) {
        SceneObject* o = world.createObject("Box");
        o->setPosition(at);
        o->setLocalScale(size);
        auto* r = o->addComponent<MeshRenderer>();
        // All boxes share one mesh, while each gets a material of its own; a test that wants them
        // in one draw call has to give them the same material.
        r->mesh = box;
        r->material = Material::make(colour);
        return r;
    }

    // Draws without running a world frame, so no time passes and particles and trails stay as they
    // are between two pictures. A failed read is reported, but the test goes on with whatever the
    // bitmap holds.
    Bitmap frame() {
        renderer->onRender(world);
        Bitmap img;
        std::string error;
        EXPECT_TRUE(renderer->readPixels(img, error)) << error;
        return img;
    }

    // Alpha is not compared. The default tolerance is about five steps of an 8-bit channel.
    static bool near(Color a, Color b, float tol = 0.02f) {
        return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
    }

    // Members are destroyed from the last to the first, so the renderer goes before the world
    // whose objects it drew.
    World world;
    std::unique_ptr<Renderer> renderer;
    std::shared_ptr<Mesh> box = Mesh::box();
    SceneObject* camObj = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
};

} // namespace

TEST_F(RendererTest, ColouredBoxAtTheCentreClearColourAtTheCorner) {
    addBox({0, 0, 0}, {0.9f, 0.1f, 0.1f, 1}, {2, 2, 2});
    Bitmap img = frame();
    ASSERT_EQ(img.width, 160);
    ASSERT_EQ(img.height, 90);
    // The near face is 4 m away and reaches about 19 pixels from the centre, so (80, 45) is well
    // inside it and (2, 2) far outside.
    Color centre = img.get(80, 45), corner = img.get(2, 2);
    EXPECT_TRUE(near(corner, camera->clearColor)) << corner.r << " " << corner.g << " " << corner.b;
    EXPECT_GT(centre.r, 0.4f);
    EXPECT_LT(centre.g, 0.15f);
    EXPECT_LT(centre.b, 0.15f);
    // The face towards the camera is lit by the sun behind it, so brighter than ambient alone.
    EXPECT_GT(centre.r, 0.9f * Renderer::ambientLight.r + 0.05f);
    const RenderStats& s = renderer->stats();
    EXPECT_EQ(s.cameras, 1);
    EXPECT_EQ(s.instances, 1);
    EXPECT_EQ(s.triangles, 12);
}

TEST_F(RendererTest, RightIsRightAndUpIsUp) {
    addBox({1.5f, 0, 0}, {1, 0, 0, 1});
    addBox({0, 1.2f, 0}, {0, 1, 0, 1});
    Bitmap img = frame();
    // A channel has to be more than twice both others to count. The clear colour, with 0.4 green
    // against 0.6 blue, gives '-'.
    auto dominant = [&](int x, int y) {
        Color c = img.get(x, y);
        return c.r > 2 * c.g && c.r > 2 * c.b ? 'r' : c.g > 2 * c.r && c.g > 2 * c.b ? 'g' : '-';
    };
    // A 60° vertical field of view at 5 m: 1.5 m right lands near x = 80 + 0.26 * 80 * (9/16)^-1...
    Vec3 r = camera->worldToScreenPoint({1.5f, 0, -0.5f}, {160, 90});
    // z = -0.5 is the face towards the camera, the one that is seen; the box's centre would
    // project a little nearer the middle of the picture.
    Vec3 u = camera->worldToScreenPoint({0, 1.2f, -0.5f}, {160, 90});
    EXPECT_GT(r.x, 80);
    // Screen y grows downwards, as bitmap rows do, so up means a smaller y.
    EXPECT_LT(u.y, 45);
    EXPECT_EQ(dominant(static_cast<int>(r.x), static_cast<int>(r.y)), 'r');
    EXPECT_EQ(dominant(static_cast<int>(u.x), static_cast<int>(u.y)), 'g');
    // The same distance on the other side of the centre must show background.
    EXPECT_EQ(dominant(160 - static_cast<int>(r.x), static_cast<int>(r.y)), '-') << "no mirror image";
}

TEST_F(RendererTest, SharedMaterialChangeShowsOnTheNextFrame) {
    auto shared = Material::make({0, 0, 1, 1});
    // The material addBox makes is replaced at once, so both boxes point to the same one.
    for (float x : {-1.5f, 1.5f})
        addBox({x, 0, 0}, {})->material = shared;
    Bitmap before = frame();
    shared->color = {1, 1, 0, 1};
    Bitmap after = frame();
    // x only picks the left or the right box; the column that is read comes from the projection.
    for (int x : {40, 120}) {
        Vec3 p = camera->worldToScreenPoint({x < 80 ? -1.5f : 1.5f, 0, -0.5f}, {160, 90});
        Color b = before.get(static_cast<int>(p.x), 45), a = after.get(static_cast<int>(p.x), 45);
        EXPECT_GT(b.b, b.r);
        EXPECT_GT(a.r, a.b) << "both boxes changed colour";
    }
    EXPECT_EQ(renderer->stats().drawCalls, 1) << "two boxes, one instanced draw";
}

TEST_F(RendererTest, CityOfBoxesDrawsInAFewCalls) {
    camObj->setPosition({0, 30, -60});
    camObj->lookAt({0, 0, 0});
    auto grey = Material::make({0.6f, 0.6f, 0.65f, 1});
    auto lamp = Material::make({1, 0.9f, 0.6f, 1});
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            SceneObject* o = world.createObject("Building");
            o->setPosition({i * 3.0f - 60, 1, j * 3.0f - 60});
            auto* r = o->addComponent<MeshRenderer>();
            r->mesh = box;
            // Every fifth diagonal gets the second material, 320 of the 1600 boxes. The two are
            // mixed in creation order, so two draw calls are only possible if the renderer groups
            // by material.
            r->material = (i + j) % 5 ? grey : lamp;
        }
    SceneObject* l = world.createObject("Lamp");
    l->addComponent<Light>()->type = Light::Type::Point;
    frame();
    const RenderStats& s = renderer->stats();
    EXPECT_LE(s.drawCalls, 2);
    // A lower bound, since boxes out of view may be left out of the 1600.
    EXPECT_GT(s.instances, 500) << "most of the city is in view";
    // The fixture's sun is in the scene too but does not count as a point light.
    EXPECT_EQ(s.pointLights, 1);
}

TEST_F(RendererTest, AShortDrawDistanceLeavesFarFurnitureOut) {
    // Two benches in view, 6 m and 40 m away, each to be drawn out to 20 m; and a wall drawn as far
    // as the camera sees.
    MeshRenderer* nearBench = addBox({0, 0, 1}, {0.6f, 0.4f, 0.2f, 1});
    MeshRenderer* farBench = addBox({0, 0, 35}, {0.6f, 0.4f, 0.2f, 1});
    addBox({0, 0, 60}, {0.5f, 0.5f, 0.5f, 1}, {20, 10, 1});
    nearBench->drawDistance = farBench->drawDistance = 20;
    frame();
    EXPECT_EQ(renderer->stats().instances, 2) << "the near bench and the wall";
    farBench->drawDistance = 0;
    frame();
    EXPECT_EQ(renderer->stats().instances, 3);
}

TEST_F(RendererTest, ShadowsOnlyAtTheTopQualityLevel) {
    // A roof over the floor, the sun straight above: the floor under the roof is darker at level 2.
    light->object().setEulerAngles({90, 0, 0});
    camObj->setPosition({0, 6, -6});
    camObj->lookAt({0, 0, 0});
    addBox({0, -0.05f, 0}, {0.8f, 0.8f, 0.8f, 1}, {30, 0.1f, 30});
    addBox({0, 3, 0}, {0.8f, 0.8f, 0.8f, 1}, {2, 0.1f, 2});
    Vec3 under = camera->worldToScreenPoint({0, 0, -0.3f}, {160, 90});
    Vec3 open = camera->worldToScreenPoint({4, 0, -0.3f}, {160, 90});
    auto brightness = [&](const Bitmap& img, Vec3 p) {
        return img.get(static_cast<int>(p.x), static_cast<int>(p.y)).r;
    };

    Renderer::setQualityLevel(1);
    Bitmap flat = frame();
    EXPECT_NEAR(brightness(flat, under), brightness(flat, open), 0.03f);
    Renderer::setQualityLevel(2);
    Bitmap shaded = frame();
    EXPECT_GT(renderer->stats().shadowCasters, 0);
    EXPECT_LT(brightness(shaded, under), brightness(shaded, open) - 0.1f);
    EXPECT_EQ(shaded.width, 160) << "every level reads back at the output size";
    Renderer::setQualityLevel(0);
    EXPECT_EQ(frame().height, 90);
}

TEST_F(RendererTest, EveryLevelReadsBackWhetherOrNotItAdaptsToASoftwareRasteriser) {
    // Adapting skips multisampling and scaling; without it the scaled and resolved paths run too.
    addBox({0, 0, 0}, {0.9f, 0.1f, 0.1f, 1}, {2, 2, 2});
    // One renderer goes through all six combinations, so changing the level between frames is
    // covered as well.
    for (bool adapt : {true, false}) {
        Renderer::adaptToSoftwareRasteriser = adapt;
        for (int level = 0; level < 3; ++level) {
            Renderer::setQualityLevel(level);
            Bitmap img = frame();
            EXPECT_EQ(img.width, 160) << "level " << level << " adapt " << adapt;
            EXPECT_GT(img.get(80, 45).r, 0.4f) << "level " << level << " adapt " << adapt;
            EXPECT_TRUE(near(img.get(2, 2), camera->clearColor)) << "level " << level << " adapt " << adapt;
        }
    }
    // The loop uses EXPECT only, so this is reached after a failure too; an ASSERT there would
    // leave the setting off for later tests.
    Renderer::adaptToSoftwareRasteriser = true;
}

TEST_F(RendererTest, SkyGradientFillsOnlyWhatTheSceneLeaves) {
    camObj->setPosition({0, 0, -6});
    camObj->lookAt({0, 0, 0});
    camera->skyColor = {0.1f, 0.2f, 0.9f, 1};
    addBox({0, 0, 0}, {0.9f, 0.1f, 0.1f, 1}, {1, 1, 1});
    Renderer::setQualityLevel(0); // the bare gradient: the lowest level draws no clouds over it
    Bitmap img = frame();
    Renderer::setQualityLevel(1);
    Color top = img.get(80, 1), horizon = img.get(2, 45), centre = img.get(80, 45);
    // The camera looks level: the middle row is the horizon (the clear colour), the top is bluer.
    EXPECT_TRUE(near(horizon, camera->clearColor, 0.04f))
        << horizon.r << " " << horizon.g << " " << horizon.b;
    EXPECT_GT(top.b - top.r, horizon.b - horizon.r + 0.1f);
    EXPECT_GT(centre.r, 0.4f) << "the sky never covers the scene";
    EXPECT_LT(centre.b, 0.15f);
}

TEST_F(RendererTest, NightLightingDarkensTheSkyAndLightsLampsAndWindows) {
    // A floor with a night-only lamp over its left half, and a wall of one dark room and one lit
    // room (alpha below 1) in front of it; the same scene by day, then under the Night preset.
    camObj->setPosition({0, 3, -6});
    camObj->lookAt({0, 0, 0});
    addBox({0, -0.05f, 0}, {0.6f, 0.6f, 0.6f, 1}, {30, 0.1f, 30});
    Bitmap rooms(2, 1);
    rooms.set(0, 0, {0.2f, 0.3f, 0.4f, 1});
    rooms.set(1, 0, {0.2f, 0.3f, 0.4f, 0});
    auto roomsTexture = Texture::fromImage(rooms);
    roomsTexture->filter = Texture::Filter::Point;
    MeshRenderer* wall = addBox({0, 1, 2}, Color::white(), {2, 1, 0.1f});
    wall->material->mainTexture = roomsTexture;
    wall->material->windowGlow = 1;
    SceneObject* lamp = world.createObject("Lamp");
    lamp->setPosition({-2.5f, 2, 0});
    Light* bulb = lamp->addComponent<Light>();
    bulb->type = Light::Type::Point;
    bulb->range = 5;
    bulb->intensity = 2;
    bulb->nightOnly = true;
    auto at = [&](const Bitmap& img, Vec3 p) {
        Vec3 s = camera->worldToScreenPoint(p, {160, 90});
        return img.get(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    // The wall's face towards the camera runs its texture from right to left.
    const Vec3 underLamp{-2.5f, 0, 0}, awayFromLamp{2.5f, 0, 0}, darkRoom{0.5f, 1, 1.9f},
        litRoom{-0.5f, 1, 1.9f};

    Bitmap day = frame();
    EXPECT_EQ(renderer->stats().pointLights, 0) << "a night-only lamp is off by day";
    EXPECT_NEAR(at(day, underLamp).r, at(day, awayFromLamp).r, 0.03f);
    EXPECT_NEAR(at(day, litRoom).r, at(day, darkRoom).r, 0.03f) << "by day every room looks alike";

    SceneObject* settings = world.createObject("Lighting");
    settings->addComponent<SceneLighting>()->preset = SceneLighting::Preset::Night;
    Bitmap night = frame();
    EXPECT_EQ(renderer->stats().pointLights, 1);
    Color sky = night.get(80, 1), daySky = day.get(80, 1), dayFloor = at(day, awayFromLamp);
    EXPECT_LT(sky.r + sky.g + sky.b, daySky.r + daySky.g + daySky.b - 0.4f) << "the night sky is dark";
    EXPECT_LT(at(night, awayFromLamp).r, dayFloor.r - 0.2f) << "moonlight is dimmer than the sun";
    EXPECT_GT(at(night, underLamp).r, at(night, awayFromLamp).r + 0.15f) << "the lamp lights the road";
    Color lit = at(night, litRoom), dark = at(night, darkRoom);
    EXPECT_GT(lit.r, dark.r + 0.3f) << "a lit room glows";
    EXPECT_GT(lit.r, lit.b) << "in warm light";
    wall->material->windowGlow = 0;
    EXPECT_LT(at(frame(), litRoom).r, dark.r + 0.1f) << "without a window glow no room lights up";
}

TEST_F(RendererTest, TileBySizeRepeatsTheTexturePerMetreOfTheWall) {
    // A wall 4 m wide, face on, with two stripes to a tile: once per face, or once per 2 m.
    camObj->setPosition({0, 0, -4});
    camObj->lookAt({0, 0, 0});
    auto stripes = Texture::stripes(16, 16, Color::white(), Color::black(), 2);
    // Hard stripe edges, so a band does not fade through the brightness threshold.
    stripes->filter = Texture::Filter::Point;
    // From 4 m the view is about 8 m wide at the wall, so the whole wall is in the picture with
    // background on both sides.
    MeshRenderer* wall = addBox({0, 0, 0}, Color::white(), {4, 1, 0.1f});
    auto countBands = [&] {
        Bitmap img = frame();
        int bands = 0;
        bool wasBright = false;
        for (int x = 0; x < img.width; ++x) {
            Color c = img.get(x, 45);
            bool bright = c.r > 0.28f && c.g > 0.28f; // a white stripe in ambient light, not the sky
            // Counts changes from dark to bright, so the width of a stripe does not matter.
            if (bright && !wasBright) ++bands;
            wasBright = bright;
        }
        return bands;
    };
    wall->material->mainTexture = stripes;
    EXPECT_EQ(countBands(), 1);
    wall->material->tileBySize = true;
    // Now in repeats per metre: 0.5 * 4 m makes two tiles, each with one white stripe.
    wall->material->tiling = {0.5f, 1};
    EXPECT_EQ(countBands(), 2);
}

TEST_F(RendererTest, ParticlesAndTrailsShowUp) {
    SceneObject* fx = world.createObject("Smoke");
    auto* ps = fx->addComponent<ParticleSystem>();
    // No emission over time, so the single emit() below fixes the particle count at 1.
    ps->rate = 0;
    ps->speed = 0;
    // Equal start and end values keep size and colour the same at any age; the 21 frames run below
    // make the particle 0.35 s older.
    ps->size = ps->endSize = 3;
    ps->startColor = ps->endColor = {1, 1, 1, 1};
    ps->emit(1);

    // A green ribbon left behind by an object sweeping across below the centre.
    SceneObject* bike = world.createObject("Bike");
    auto* trail = bike->addComponent<TrailRenderer>();
    trail->time = 10;
    trail->width = trail->endWidth = 0.4f;
    trail->startColor = trail->endColor = {0, 1, 0, 1};
    for (int i = 0; i <= 20; ++i) {
        bike->setPosition({-3 + 0.3f * static_cast<float>(i), -1.2f, 0});
        world.runFrame(1.0 / 60);
    }
    ASSERT_GT(trail->points().size(), 10u);

    Bitmap img = frame();
    Color c = img.get(80, 45);
    EXPECT_GT(c.r, 0.9f);
    EXPECT_GT(c.b, 0.9f);
    EXPECT_EQ(renderer->stats().particles, 1);
    Vec3 onTrail = camera->worldToScreenPoint({-1.5f, -1.2f, 0}, {160, 90});
    Color t = img.get(static_cast<int>(onTrail.x), static_cast<int>(onTrail.y));
    EXPECT_GT(t.g, 0.8f);
    EXPECT_LT(t.r, 0.2f);
}

TEST_F(RendererTest, ScreenshotWritesThePictureOrSaysWhyNot) {
    std::string error;
    auto path = std::filesystem::temp_directory_path() / "motocity_renderer_test.png";
    // The context is ready since SetUp, but a screenshot needs a finished frame as well.
    EXPECT_FALSE(renderer->screenshot(path.string(), error)) << "nothing drawn yet";
    EXPECT_NE(error.find("nothing has been drawn"), std::string::npos) << error;
    addBox({}, {1, 1, 1, 1});
    renderer->onRender(world);
    ASSERT_TRUE(renderer->screenshot(path.string(), error)) << error;
    std::ifstream in(path, std::ios::binary);
    // Enough for the 8-byte signature, the length and type of IHDR, then the width at 16 and the
    // height at 20.
    std::vector<char> head(24);
    in.read(head.data(), 24);
    std::filesystem::remove(path);
    EXPECT_EQ(std::string(head.data() + 1, 3), "PNG");
    auto be32 = [&](int at) {
        // Through unsigned char first: the width 160 is 0xA0, which a signed char would turn into
        // a negative number and spoil the sum.
        auto b = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(head[at + i])); };
        return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    };
    EXPECT_EQ(be32(16), 160u);
    EXPECT_EQ(be32(20), 90u);
}

// Not on the fixture, so it also runs where the other tests are skipped.
TEST(RendererWithoutGl, ScreenshotFailsCleanlyWhenTheContextIsMissing) {
    // A window renderer with no window context never touches GL before its first frame, and a
    // screenshot before any frame is a clean error.
    Renderer r(Renderer::Output::Window);
    Bitmap img;
    std::string error;
    EXPECT_FALSE(r.readPixels(img, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(RendererTest, FreeingMemoryHalvesTexturesAndDropsTheOnesNotDrawn) {
    // Sets the static limit back however the test is left.
    struct Restore {
        ~Restore() { Texture::globalMipmapLimit = 0; }
    } restore;
    MeshRenderer* near = addBox({-1, 0, 0}, Color::white());
    MeshRenderer* far = addBox({1, 0, 0}, Color::white());
    near->material->mainTexture = Texture::checker(64, 64, Color::white(), Color::black());
    far->material->mainTexture = Texture::checker(64, 64, Color::white(), Color::black());
    frame();
    const long long whole = renderer->stats().textureBytes;
    // 5461 texels in a chain at 4 bytes each, twice: 43688 bytes.
    EXPECT_EQ(whole, 2 * (64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1) * 4)
        << "both whole mip chains";
    // One box goes out of sight; on a request to free memory its texture goes at once, and the
    // other is drawn from its second level.
    far->object().setActive(false);
    // Drawn once without the far box, so its texture is out of use when the request comes.
    frame();
    Texture::globalMipmapLimit = 1;
    // The request names no renderer; its effect is read after the next frame.
    device_memory::unloadUnusedAssets();
    frame();
    const long long half = (32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1) * 4;
    EXPECT_EQ(renderer->stats().textureBytes, half) << "one chain from 32×32 down";
    // Back in sight, it comes back (at half size).
    far->object().setActive(true);
    frame();
    // The limit is still 1, so the returning texture also starts at 32×32: 2 * 5460 bytes.
    EXPECT_EQ(renderer->stats().textureBytes, 2 * half);
}
