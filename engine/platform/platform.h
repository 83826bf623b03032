// The platform back-end behind the main loop: a window with a GL context and real input (SDL2),
// or the headless back-end with a fixed frame clock. A phone port adds one more of these.
#pragma once

#include "engine/core/math.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class World;

struct PlatformOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    /// Frames a second a window aims for: -1 the display's pace (or the game's target), 0 no
    /// limiter at all (benchmarks: frames follow each other as fast as they are drawn).
    int frameRate = -1;
    double fixedFrameTime = 1.0 / 60.0; ///< headless frame clock
    std::string title = "Moto City";
};

class Platform {
public:
    virtual ~Platform() = default;
    /// False with `error` naming what is missing (display, GL 3.3) and how to run headless.
    virtual bool open(const PlatformOptions& options, std::string& error) = 0;
    /// Pumps window events into Input; false when the player closed the window.
    virtual bool pumpEvents() = 0;
    /// Seconds since the previous frame (the fixed step when headless).
    virtual double frameTime() = 0;
    /// Shows the rendered frame.
    virtual void present() {}
    /// Waits until the next frame is due: the target frame rate when one is set, else the display's
    /// own pace, or 60 a second when the display does not pace frames (no vsync).
    virtual void waitForNextFrame() {}
    virtual bool headless() const = 0;
    virtual Vec2 windowSize() const = 0;
    /// Memory of the device in megabytes.
    virtual int systemMemoryMB() const = 0;
    /// Frame rate to aim for; -1 for the platform's default.
    virtual void setTargetFrameRate(int fps) { (void)fps; }
    /// Runs `frame` until it returns false. A browser calls it once per display frame instead and
    /// this never returns: whatever `frame` uses must live on the heap.
    virtual void runFrames(std::function<bool()> frame) {
        while (frame()) {
        }
    }
};

/// The headless back-end: no window, no devices, a fixed frame clock.
std::unique_ptr<Platform> makeHeadlessPlatform();

} // namespace engine
