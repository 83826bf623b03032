// A browser has one GL context, the page's canvas (WebGL 2); it makes none without a window, so
// headless pictures stay a desktop feature.
#include "engine/render/gl_context.h"

#include <emscripten/html5.h>

namespace engine {

bool glContextIsCurrent() {
    return emscripten_webgl_get_current_context() != 0;
}

std::unique_ptr<OffscreenContext> OffscreenContext::create(std::string& error) {
    error = "no offscreen rendering in a browser";
    return nullptr;
}

OffscreenContext::~OffscreenContext() = default;

bool OffscreenContext::makeCurrent() {
    return false;
}

} // namespace engine
