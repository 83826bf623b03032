// A machine without any GL: the headless renderer must keep the game running and say why
// pictures cannot be taken. Its own program, because EGL reads its vendor list once per process.
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

TEST(RendererWithoutAnyGl, FramesRunAndScreenshotsFailWithTheReason) {
    // No EGL vendor library at all, as on a server without Mesa.
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
    registerRenderTypes();
    World world;
    SceneObject* cam = world.createObject("Camera");
    cam->addComponent<Camera>();
    world.createObject("Box")->addComponent<MeshRenderer>()->mesh = Mesh::box();
    auto* renderer = world.addSystem(Renderer::createOffscreen(64, 36));
    for (int i = 0; i < 3; ++i)
        world.runFrame(1.0 / 60);
    EXPECT_FALSE(renderer->ready());
    std::string error;
    EXPECT_FALSE(renderer->screenshot("/tmp/never-written.png", error));
    EXPECT_NE(error.find("no OpenGL for offscreen rendering"), std::string::npos) << error;

    // Drawn on demand, nothing fails until a picture is asked for.
    World quiet;
    auto* lazy = quiet.addSystem(Renderer::createOffscreen(64, 36, false));
    quiet.runFrame(1.0 / 60);
    EXPECT_TRUE(lazy->ready()) << "no GL was needed yet";
    EXPECT_FALSE(lazy->screenshot("/tmp/never-written.png", error));
    EXPECT_NE(error.find("no OpenGL"), std::string::npos) << error;
    EXPECT_FALSE(lazy->ready());
}
