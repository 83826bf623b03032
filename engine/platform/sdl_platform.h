// The desktop back-end on SDL2: a resizable window with an OpenGL 3.3 core context, the real
// frame clock, keyboard, mouse, multi-touch and game controllers fed into Input. SDL types stay
// in the .cpp so nothing that includes this sees SDL.
#pragma once

#include "engine/platform/platform.h"

#include <memory>
#include <string>

namespace engine {

class SdlPlatform final : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    /// Opens the window and makes its GL context current on this thread. False with `error` naming
    /// what is missing ("no display found (DISPLAY is not set?): run with --headless", no GL 3.3).
    bool open(const PlatformOptions& options, std::string& error) override;
    /// Drains SDL's events into Input (the caller runs Input::beginFrame() first); false once the
    /// player closed the window.
    bool pumpEvents() override;
    double frameTime() override;
    /// Swaps the window's buffers, then waits out the rest of the frame when a target frame rate
    /// is set (here or in the world's Time::targetFrameRate).
    void present() override;
    void waitForNextFrame() override;
    bool headless() const override { return false; }
    Vec2 windowSize() const override;
    int systemMemoryMB() const override;
    void setTargetFrameRate(int fps) override;
    /// In a browser, hands the loop to the page's frame callbacks (see Platform::runFrames).
    void runFrames(std::function<bool()> frame) override;

    /// The window's GL context (an SDL_GLContext), as an opaque handle.
    void* glContext() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// The SDL2 window back-end (open() it before use).
std::unique_ptr<Platform> makeSdlPlatform();
/// True for a name the platform gives a key or a controller button (lower case: "space", "left",
/// "keypad enter", "pad_a"), as Input and scenarios know them.
bool isKeyName(const std::string& name);

} // namespace engine
