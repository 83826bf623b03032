// Offscreen GL contexts through EGL (via libepoxy), so headless runs can render and read back.
#include "engine/render/gl_context.h"

#include "engine/render/gl.h"

#include <epoxy/egl.h>
#if defined(__linux__) && !defined(__ANDROID__)
#include <epoxy/glx.h>
#endif

#include <string_view>
#include <vector>

namespace engine {
namespace {

// Makes an OpenGL context current without a window and wraps it in an object that owns it.
// create() goes through the EGL displays and, on each, tries desktop GL before GL ES; the first
// context that can be made current wins. If none does, the last recorded reason ends up in the
// error text. A new context is already current when create() returns, and makeCurrent() brings it
// back after another has taken its place on the thread.
std::string eglErrorText(EGLint e) {
    switch (e) {
    case EGL_NOT_INITIALIZED:
        return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS:
        return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC:
        return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE:
        return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG:
        return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
        return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY:
        return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
        return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER:
        return "EGL_BAD_PARAMETER";
    default:
        return "EGL error " + std::to_string(e);
    }
}

// One kind of context to try. The attribute list must end in EGL_NONE, as EGL reads it without a
// length; `what` goes into the failure text.
struct Attempt {
    EGLenum api;
    std::vector<EGLint> attributes;
    const char* what;
};

} // namespace

bool glContextIsCurrent() {
    // The library check comes first because libepoxy cannot resolve an EGL call when there is no
    // EGL library to load.
    if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) return true;
#if defined(__linux__) && !defined(__ANDROID__)
    // EGL does not know about contexts made through GLX, so a window on X11 may show up only here.
    if (glXGetCurrentContext() != nullptr) return true;
#endif
    return false;
}

std::unique_ptr<OffscreenContext> OffscreenContext::create(std::string& error) {
    if (!epoxy_has_egl()) {
        error = "no EGL library found for offscreen rendering (install libegl1 and libegl-mesa0)";
        return nullptr;
    }
    std::vector<EGLDisplay> displays;
    // Asking without a display lists the client extensions. Older EGL versions answer null, hence
    // the check before the string is searched.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions && epoxy_extension_in_string(clientExtensions, "EGL_MESA_platform_surfaceless"))
        displays.push_back(
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
    // Added even when the surfaceless display was, so a failure there still leaves a second
    // chance. Either entry may be EGL_NO_DISPLAY, which the loop skips.
    displays.push_back(eglGetDisplay(EGL_DEFAULT_DISPLAY));

    const Attempt attempts[] = {
        {EGL_OPENGL_API,
         {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
          EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE},
         "OpenGL 3.3 core"},
        {EGL_OPENGL_ES_API,
         {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE},
         "OpenGL ES 3.0"},
    };

    // Overwritten by later failures, so the final error tells of the last one recorded. This first
    // text survives only if no display was usable at all.
    std::string why = "no EGL display";
    for (EGLDisplay d : displays) {
        if (d == EGL_NO_DISPLAY) continue;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) {
            why = "EGL could not start (" + eglErrorText(eglGetError()) + ")";
            continue;
        }
        // We draw into our own framebuffers, so the context needs no surface at all.
        if (!epoxy_has_egl_extension(d, "EGL_KHR_surfaceless_context")) {
            why = "the EGL driver cannot make a context without a surface";
            continue;
        }
        // With either extension a context can be created without a config; otherwise one has to be
        // chosen for each API below.
        bool configless = epoxy_has_egl_extension(d, "EGL_KHR_no_config_context") ||
                          epoxy_has_egl_extension(d, "EGL_MESA_configless_context");
        for (const Attempt& a : attempts) {
            // The bound API decides what kind of context eglCreateContext makes, so this has to
            // come before it in every attempt.
            if (!eglBindAPI(a.api)) continue;
            EGLConfig config = EGL_NO_CONFIG_KHR;
            if (!configless) {
                EGLint type = a.api == EGL_OPENGL_API ? EGL_OPENGL_BIT : EGL_OPENGL_ES3_BIT;
                const EGLint want[] = {EGL_RENDERABLE_TYPE, type, EGL_NONE};
                EGLint n = 0;
                // eglChooseConfig can succeed and still match nothing, so the count is tested too.
                if (!eglChooseConfig(d, want, &config, 1, &n) || n < 1) continue;
            }
            EGLContext ctx = eglCreateContext(d, config, EGL_NO_CONTEXT, a.attributes.data());
            if (ctx == EGL_NO_CONTEXT) {
                why = std::string("no ") + a.what + " context (" + eglErrorText(eglGetError()) + ")";
                continue;
            }
            // No OffscreenContext owns ctx yet, so a context that cannot be made current is
            // destroyed by hand before the next attempt.
            if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
                why = std::string("the ") + a.what + " context could not be made current";
                eglDestroyContext(d, ctx);
                continue;
            }
            // The constructor is private, which rules out make_unique. From here on the destructor
            // releases the context.
            auto out = std::unique_ptr<OffscreenContext>(new OffscreenContext());
            out->m_display = d;
            out->m_context = ctx;
            // glGetString needs a current context, so the description is read only after
            // eglMakeCurrent. A null answer is written as "?".
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            out->m_description = std::string(version ? version : "?") + ", " + (renderer ? renderer : "?");
            return out;
        }
    }
    error = "no OpenGL for offscreen rendering: " + why;
    return nullptr;
}

OffscreenContext::~OffscreenContext() {
    auto d = static_cast<EGLDisplay>(m_display);
    // EGL puts off destroying a context that is still current, so it is released from this thread
    // first.
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // The display stays initialised: EGL displays are shared process-wide and other contexts
    // (a second renderer in a test) may still live on it.
    eglDestroyContext(d, static_cast<EGLContext>(m_context));
}

bool OffscreenContext::makeCurrent() {
    auto d = static_cast<EGLDisplay>(m_display);
    auto c = static_cast<EGLContext>(m_context);
    // Returning early avoids a needless switch, which can force the driver to flush.
    if (eglGetCurrentContext() == c) return true;
    return eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c);
}

} // namespace engine
