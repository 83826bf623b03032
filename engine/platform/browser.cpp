// The browser's save folder and test hook (see browser.h). The folder itself is mounted and loaded
// from IndexedDB by the page's start-up script (web/pre.js) before the game starts.
#include "engine/platform/browser.h"

#ifdef __EMSCRIPTEN__
#include "engine/core/component.h"
#include "engine/core/haptics.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/value.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/render/renderer.h"
#include "engine/store/preference_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>
#endif

namespace engine::browser {

#ifdef __EMSCRIPTEN__

namespace {

World* g_world = nullptr;
std::string g_text; // what the last hook call returned, kept alive for the page to copy
std::vector<double> g_frameTimes;

Component* liveComponent(const char* typeName) {
    const TypeInfo* type = Registry::global().find(typeName);
    return g_world && type ? g_world->findObjectOfType(*type) : nullptr;
}

} // namespace

void flushSaveFolder(bool together) {
    if (together)
        EM_ASM(Module.motocitySave.flush(true));
    else
        EM_ASM(Module.motocitySave.flush(false));
}

EM_JS(void, motocity_buzz, (int milliseconds), {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
});

void exposeWorld(World* world) {
    g_world = world;
    haptics::setMotor([](int milliseconds) { motocity_buzz(milliseconds); });
}

void fitRendererToPage(float pixelRatio) {
    // A phone has two or three device pixels to each of the page's pixels: the 3-D scene is drawn
    // at each level's share of the device's pixels, but at no more than 1, 1.5 or 2 device pixels
    // to a page pixel (a GPU sized for the page's pixels cannot fill nine to one); the UI is always
    // drawn at the device's, so text and icons stay sharp.
    constexpr float kMostPixelsPerPagePixel[3] = {1.0f, 1.5f, 2.0f};
    for (int level = 0; pixelRatio > 1.0f && level < 3; ++level) {
        QualitySettings q = Renderer::qualitySettings(level);
        q.resolutionScale = std::min(q.resolutionScale, kMostPixelsPerPagePixel[level] / pixelRatio);
        Renderer::setQualitySettings(level, q);
    }
    // A browser drawing WebGL on the CPU (no GPU, or a blocked one) keeps up only at the fastest
    // level, with the scene at one device pixel to a page pixel: straight into the canvas at a
    // ratio of 1, and above that scaled up, which costs far less than the pixels it saves (at
    // three to one, a third of the frame). The page hides the GPU's name unless asked through the
    // debug extension.
    const bool softwareGl = EM_ASM_INT({
        const gl = Module.canvas.getContext("webgl2");
        const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
        const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : "";
        return new RegExp("swiftshader|llvmpipe|softpipe|software", "i").test(name) ? 1 : 0;
    });
    if (!softwareGl) return;
    Renderer::setQualityLevel(0);
    for (int level = 0; level < 3; ++level) {
        QualitySettings q = Renderer::qualitySettings(level);
        q.resolutionScale = std::min(1.0f, 1.0f / pixelRatio);
        Renderer::setQualitySettings(level, q);
    }
}

void noteFrameTime(double milliseconds) {
    if (g_frameTimes.size() < 100000) g_frameTimes.push_back(milliseconds);
}

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* motocity_scene() {
    g_text = g_world ? g_world->sceneName() : "";
    return g_text.c_str();
}

// The field's text, or "" when no such component is live or the type has no such field.
EMSCRIPTEN_KEEPALIVE const char* motocity_field(const char* typeName, const char* fieldName) {
    g_text.clear();
    Component* c = liveComponent(typeName);
    if (!c) return g_text.c_str();
    const TypeInfo* type = Registry::global().find(typeName);
    const FieldInfo* f = type->field(fieldName);
    if (!f || !f->get) return g_text.c_str();
    if (std::optional<Scalar> value = f->get(type->fromComponent(c))) g_text = scalarText(*value);
    return g_text.c_str();
}

// Where the centre of an on-screen object ("/Canvas/MainPanel/QuickRide") is, as "x y" fractions of
// the canvas (what a test's finger aims at), or "" when it is not active or not on screen.
EMSCRIPTEN_KEEPALIVE const char* motocity_place(const char* path) {
    g_text.clear();
    SceneObject* found = g_world ? g_world->find(path) : nullptr;
    if (!found || !found->activeInHierarchy()) return g_text.c_str();
    const ScreenRect r = screenRectOf(*found);
    const CanvasFit fit = screenFitOf(*g_world);
    const Vec2 window = fit.toWindow(r.center());
    const Vec2 size = fit.toWindow(fit.size);
    if (r.empty() || size.x <= 0 || size.y <= 0) return g_text.c_str();
    g_text = std::to_string(window.x / size.x) + " " + std::to_string(window.y / size.y);
    return g_text.c_str();
}

// The page tells the game the player left it (hidden, unloaded, the focus elsewhere, the phone
// upright: 1) or came back (0).
EMSCRIPTEN_KEEPALIVE void motocity_application_pause(int away) {
    if (g_world) g_world->setApplicationPaused(away != 0);
}

// The device turned like a steering wheel, in degrees (right positive), from its orientation
// sensor; NaN: the sensor stopped or there is none.
EMSCRIPTEN_KEEPALIVE void motocity_tilt(double degrees) {
    Input::get().setTilt(std::isnan(degrees) ? std::nullopt
                                             : std::optional<float>(static_cast<float>(degrees)));
}

// The screen's safe area (env(safe-area-inset-*)) and the smallest touch target and text a
// finger and an eye need on this screen, all in the canvas's pixels.
EMSCRIPTEN_KEEPALIVE void motocity_set_screen(double left, double top, double right, double bottom,
                                              double target, double text) {
    UiSystem* ui = g_world ? g_world->system<UiSystem>() : nullptr;
    if (!ui) return;
    ui->setSafeArea({static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                     static_cast<float>(bottom)});
    ui->setMinimumSizes({static_cast<float>(target), static_cast<float>(text)});
}

// Every touch target (an interactable button or slider a touch at its centre reaches) and every
// visible text on screen, one a line: "target|text TAB path TAB width TAB height" in canvas pixels
// (a text's height is its font size as drawn), for the page's test of thumb and text sizes.
EMSCRIPTEN_KEEPALIVE const char* motocity_sizes() {
    g_text.clear();
    UiSystem* ui = g_world ? g_world->system<UiSystem>() : nullptr;
    if (!ui) return g_text.c_str();
    const CanvasFit fit = ui->fit();
    const std::vector<UiElement> list = ui->drawList();
    const ScreenRect screen = fit.screen();
    auto onScreen = [&](const ScreenRect& r) {
        return !r.empty() && r.x < screen.width && r.y < screen.height && r.x + r.width > 0 &&
               r.y + r.height > 0;
    };
    auto line = [&](const char* kind, const UiElement& e, float w, float h) {
        g_text += std::string(kind) + "\t" + e.object->path() + "\t" + std::to_string(w) + "\t" +
                  std::to_string(h) + "\n";
    };
    for (const UiElement& e : list) {
        if (!onScreen(e.rect)) continue;
        Selectable* widget = nullptr;
        for (Selectable* s : e.object->getComponents<Selectable>())
            if (s->isActiveAndEnabled() && s->interactable && !dynamic_cast<PointerArea*>(s)) widget = s;
        if (widget && UiSystem::hitTest(list, e.rect.center()).widget == widget)
            line("target", e, e.rect.width * fit.scale, e.rect.height * fit.scale);
        const Text* text = e.object->getComponent<Text>();
        if (text && text->isActiveAndEnabled() && !text->text.empty() && text->color.a > 0)
            line("text", e, 0, std::max(static_cast<float>(text->fontSize), fit.minimum.text) * fit.scale);
    }
    return g_text.c_str();
}

// The work time of each frame since the last call, in milliseconds, space-separated.
EMSCRIPTEN_KEEPALIVE const char* motocity_frame_times() {
    g_text.clear();
    for (double ms : g_frameTimes)
        g_text += std::to_string(ms) + " ";
    g_frameTimes.clear();
    return g_text.c_str();
}

// The saved whole number under `key`, or `fallback` when there is none.
EMSCRIPTEN_KEEPALIVE int motocity_saved_int(const char* key, int fallback) {
    return PreferenceStore::current().getInt(key, fallback);
}

// Degrees round the vertical axis of the component's object, NaN when none is live.
EMSCRIPTEN_KEEPALIVE double motocity_heading(const char* typeName) {
    Component* c = liveComponent(typeName);
    if (!c) return NAN;
    Vec3 f = c->object().forward();
    return std::atan2(f.x, f.z) * 180.0 / M_PI;
}

} // extern "C"

#else

void flushSaveFolder(bool) {}
void exposeWorld(World*) {}
void fitRendererToPage(float) {}
void noteFrameTime(double) {}

#endif

} // namespace engine::browser
