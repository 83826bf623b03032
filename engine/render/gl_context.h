// Private to engine/render: a GL context with no window, for headless runs that still need
// pictures (screenshots in scenarios and tests). EGL on Mesa's surfaceless platform first, then
// EGL's default display; desktop GL 3.3 core preferred, OpenGL ES 3.0 accepted.
#pragma once

#include <memory>
#include <string>

namespace engine {

// True when some GL context (EGL or GLX) is current on this thread: a window renderer outliving
// its window must not call GL any more.
bool glContextIsCurrent();

class OffscreenContext {
public:
    // Null with `error` saying what is missing when no context can be made.
    static std::unique_ptr<OffscreenContext> create(std::string& error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool makeCurrent();
    // "OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe ...", for logs.
    const std::string& description() const { return m_description; }

private:
    OffscreenContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
    std::string m_description;
};

} // namespace engine
