// The headless back-end: no window and no devices, a fixed frame clock, so every run with the
// same seed and scenario replays exactly.
#include "engine/platform/platform.h"

namespace engine {
namespace {

class HeadlessPlatform final : public Platform {
public:
    bool open(const PlatformOptions& options, std::string&) override {
        m_options = options;
        return true;
    }
    bool pumpEvents() override { return true; }
    double frameTime() override { return m_options.fixedFrameTime; }
    bool headless() const override { return true; }
    Vec2 windowSize() const override {
        return {static_cast<float>(m_options.width), static_cast<float>(m_options.height)};
    }
    int systemMemoryMB() const override { return 4096; }

private:
    PlatformOptions m_options;
};

} // namespace

std::unique_ptr<Platform> makeHeadlessPlatform() {
    return std::make_unique<HeadlessPlatform>();
}

} // namespace engine
