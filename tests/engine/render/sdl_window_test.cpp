// The SDL window back-end: a clear refusal without a display, and, when a display is there
// (xvfb-run gives one), a real window whose GL context the renderer draws into.
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/platform/sdl_platform.h"
#include "engine/render/components.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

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
        Renderer renderer(Renderer::Output::Window);
        renderer.setOutputSizeSource([] { return Input::get().windowSize(); });
        ASSERT_TRUE(renderer.init(error)) << error;
        for (int i = 0; i < 3; ++i) {
            Input::get().beginFrame();
            EXPECT_TRUE(platform->pumpEvents());
            renderer.onRender(world);
            platform->present();
        }
        Bitmap img;
        ASSERT_TRUE(renderer.readPixels(img, error)) << error;
        EXPECT_EQ(img.width, 320);
        EXPECT_GT(img.get(10, 10).r, 0.95f);
        EXPECT_GT(platform->frameTime(), 0.0);
    }
}
