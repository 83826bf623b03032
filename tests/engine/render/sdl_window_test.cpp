// The SDL window back-end: a clear refusal without a display, and, when a display is there
// (xvfb-run gives one), a real window whose GL context the renderer draws into.
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/platform/sdl_platform.h"
#include "engine/render/components.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

using namespace engine;

TEST(SdlPlatform, WithoutADisplayOpenFailsSayingHowToRunHeadless) {
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    {
        SdlPlatform p;
        EXPECT_FALSE(p.open({}, error));
    }
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_EQ(error, "no display found (DISPLAY is not set?): run with --headless");
}

TEST(SdlPlatform, WindowContextTakesTheRenderersFrames) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display (run under xvfb-run -a -s \"-screen 0 1280x720x24\")";
    registerRenderTypes();
    auto platform = makeSdlPlatform();
    PlatformOptions options;
    options.width = 320;
    options.height = 180;
    options.vsync = false;
    options.frameRate = 0; // --fps 0: frames follow each other with no wait
    std::string error;
    ASSERT_TRUE(platform->open(options, error)) << error;
    EXPECT_FALSE(platform->headless());
    EXPECT_EQ(platform->windowSize(), (Vec2{320, 180}));
    EXPECT_EQ(Input::get().windowSize(), (Vec2{320, 180}));
    EXPECT_GT(platform->systemMemoryMB(), 0);
    {
        World world;
        SceneObject* cam = world.createObject("Camera");
        cam->addComponent<Camera>()->clearColor = {1, 0, 0, 1};
        cam->setPosition({0, 0, -5});
        // A green box in the middle: the frame goes straight into the window's own framebuffer,
        // and a screenshot draws it again offscreen to read it back.
        SceneObject* box = world.createObject("Box");
        auto* r = box->addComponent<MeshRenderer>();
        r->mesh = Mesh::box();
        r->material = Material::make({0.1f, 0.9f, 0.1f, 1});
        Renderer renderer(Renderer::Output::Window);
        renderer.setOutputSizeSource([] { return Input::get().windowSize(); });
        ASSERT_TRUE(renderer.init(error)) << error;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 12; ++i) {
            Input::get().beginFrame();
            EXPECT_TRUE(platform->pumpEvents());
            renderer.onRender(world);
            platform->present();
            platform->waitForNextFrame();
        }
        // Held to 60 a second the twelve frames would take 200 ms of waiting alone.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
        Bitmap img;
        ASSERT_TRUE(renderer.readPixels(img, error)) << error;
        EXPECT_EQ(img.width, 320);
        EXPECT_GT(img.get(10, 10).r, 0.95f);
        EXPECT_GT(img.get(160, 90).g, 0.3f);
        EXPECT_LT(img.get(160, 90).r, 0.2f);
        EXPECT_GT(platform->frameTime(), 0.0);
    }
}
