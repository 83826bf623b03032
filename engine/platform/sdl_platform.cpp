// SDL2 window back-end. Several sources may hold one key name at once (the keyboard's arrows,
// a pad's d-pad and its stick all drive "left"), so each name keeps a mask of who holds it and
// Input only hears the first press and the last release.
#include "engine/platform/sdl_platform.h"

#include "engine/core/device_memory.h"
#include "engine/core/haptics.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/browser.h"
#include "engine/platform/input.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

namespace engine {
namespace {

constexpr unsigned kKeyboard = 1, kPadButton = 2, kPadStick = 4;
// Frames a second when nothing else sets the pace (no vsync and no target frame rate).
constexpr int kUnpacedFrameRate = 60;
constexpr Sint16 kStickDeadZone = 12000;
constexpr Sint16 kTriggerThreshold = 16000;

std::string keyName(SDL_Keycode sym) {
    std::string n = SDL_GetKeyName(sym);
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n;
}

const char* padButtonName(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return "pad_a";
    case SDL_CONTROLLER_BUTTON_B:
        return "pad_b";
    case SDL_CONTROLLER_BUTTON_X:
        return "pad_x";
    case SDL_CONTROLLER_BUTTON_Y:
        return "pad_y";
    case SDL_CONTROLLER_BUTTON_START:
        return "pad_start";
    case SDL_CONTROLLER_BUTTON_BACK:
        return "pad_back";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return "pad_lb";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "pad_rb";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return "up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return "down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return "left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return "right";
    default:
        return nullptr;
    }
}

} // namespace

struct SdlPlatform::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool padsStarted = false;
    Uint64 lastCounter = 0;
    Uint64 lastPresent = 0;
    int targetFps = -1;
    bool unlimited = false;    // --fps 0: no vsync and no waiting between frames
    bool displayPaces = false; // vsync holds each swap to the display's refresh
    std::map<std::string, unsigned> holders;
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    std::map<SDL_FingerID, int> fingers; // SDL's finger → our pointer id (1, 2, ...)

    void hold(const std::string& name, unsigned source, bool on) {
        unsigned& mask = holders[name];
        unsigned before = mask;
        mask = on ? (mask | source) : (mask & ~source);
        if ((before != 0) != (mask != 0)) Input::get().setKey(name, mask != 0);
    }
    void releaseAll(unsigned source) {
        for (auto& [name, mask] : holders)
            if (mask & source) hold(name, source, false);
    }
    // In drawable pixels: a phone's screen has two or three of them to each of the window's
    // points, and the renderer and the UI both work in pixels.
    Vec2 size() const {
        int w = 0, h = 0;
        if (window) SDL_GL_GetDrawableSize(window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    // A mouse position (in window points) in drawable pixels.
    Vec2 pixels(int x, int y) const {
        int w = 0, h = 0;
        if (window) SDL_GetWindowSize(window, &w, &h);
        Vec2 s = size();
        return {w > 0 ? x * s.x / w : static_cast<float>(x), h > 0 ? y * s.y / h : static_cast<float>(y)};
    }
    int fingerId(SDL_FingerID f, bool create) {
        if (auto it = fingers.find(f); it != fingers.end()) return it->second;
        if (!create) return -1;
        int id = 1;
        while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& kv) { return kv.second == id; }))
            ++id;
        fingers[f] = id;
        return id;
    }
    void stick(Sint16 value, const char* negative, const char* positive) {
        hold(negative, kPadStick, value < -kStickDeadZone);
        hold(positive, kPadStick, value > kStickDeadZone);
    }
};

SdlPlatform::SdlPlatform() : m_impl(std::make_unique<Impl>()) {}

SdlPlatform::~SdlPlatform() {
    Impl& d = *m_impl;
#ifndef __EMSCRIPTEN__
    haptics::setMotor({});
#endif
    for (auto& [id, pad] : d.pads)
        SDL_GameControllerClose(pad);
    d.pads.clear();
    if (d.context) SDL_GL_DeleteContext(d.context);
    if (d.window) SDL_DestroyWindow(d.window);
    if (d.padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // SDL's video stays up until the process ends. Quitting it unloads libX11 and the GL
    // libraries while GL objects elsewhere may still be torn down, and whatever those libraries
    // held at that moment then shows up in leak checks as lost memory nobody can name.
}

bool SdlPlatform::open(const PlatformOptions& options, std::string& error) {
    Impl& d = *m_impl;
#if defined(__linux__)
    // SDL's own message for this case ("No available video device") hides the usual cause.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        error = "no display found (DISPLAY is not set?): run with --headless";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display found (") + SDL_GetError() + "): run with --headless";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        d.padsStarted = true;
    else
        log::warning(std::string("game controllers are unavailable: ") + SDL_GetError());
#ifndef __EMSCRIPTEN__
    // On a desktop the game controllers that rumble buzz (a browser has its own motor).
    haptics::setMotor([&d](int ms) {
        for (auto& [id, pad] : d.pads)
            SDL_GameControllerRumble(pad, 0xC000, 0xFFFF, static_cast<Uint32>(ms));
    });
#endif

#ifdef __EMSCRIPTEN__
    // A browser's GL is WebGL 2: OpenGL ES 3.0, the subset the renderer keeps to anyway.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws a frame straight into the window when the window has a depth buffer
    // (no copy of the whole screen); scaled or multisampled frames still go through its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    // High-DPI: the frame is drawn at the screen's own pixels (a browser's canvas at the device
    // pixel ratio, following the page's size as the phone rotates).
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    d.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, options.width), std::max(1, options.height), flags);
    if (!d.window) {
        error = std::string("could not open a window (") + SDL_GetError() + "): run with --headless";
        return false;
    }
    d.context = SDL_GL_CreateContext(d.window);
    if (!d.context) {
        error = std::string("could not create an OpenGL 3.3 core context (") + SDL_GetError() +
                "): the GL driver is missing or too old; run with --headless";
        SDL_DestroyWindow(d.window);
        d.window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(d.window, d.context);
#ifdef __EMSCRIPTEN__
    // The browser runs one frame per display refresh (runFrames); no swap interval, no waiting.
    d.unlimited = true;
    int points = 0, unused = 0;
    SDL_GetWindowSize(d.window, &points, &unused);
    browser::fitRendererToPage(points > 0 ? d.size().x / static_cast<float>(points) : 1.0f);
#else
    d.unlimited = options.frameRate == 0;
    if (options.frameRate > 0) d.targetFps = options.frameRate;
    const bool vsync = options.vsync && !d.unlimited;
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0)
        d.displayPaces = vsync;
    else if (vsync)
        log::info(std::string("vsync is unavailable: ") + SDL_GetError() +
                  "; frames are held to 60 a second");
#endif
    Input::get().setWindowSize(d.size());
    d.lastCounter = d.lastPresent = SDL_GetPerformanceCounter();
    return true;
}

bool SdlPlatform::pumpEvents() {
    Impl& d = *m_impl;
    Input& in = Input::get();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_APP_LOWMEMORY:
            device_memory::raiseLowMemory();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            std::string name = keyName(e.key.keysym.sym);
            if (!name.empty()) d.hold(name, kKeyboard, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) in.setWindowSize(d.size());
            // Keys released while another window had focus would otherwise stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) d.releaseAll(kKeyboard);
#ifndef __EMSCRIPTEN__
            // A minimised window pauses the ride as a hidden page does (the page tells the world
            // itself, at once: a hidden page runs no frames).
            if (World* world = World::current()) {
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    world->setApplicationPaused(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                    world->setApplicationPaused(false);
            }
#endif
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as fake mouse clicks; the finger events already cover them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            in.pointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, 0,
                        d.pixels(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            in.pointer({PointerEvent::Kind::Move, 0, d.pixels(e.motion.x, e.motion.y)});
            break;
        case SDL_MOUSEWHEEL: {
            float y = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            in.addScroll(y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            int id = d.fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            Vec2 s = d.size();
            Vec2 p{e.tfinger.x * s.x, e.tfinger.y * s.y};
            PointerEvent::Kind k = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                                   : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                            : PointerEvent::Kind::Move;
            in.pointer({k, id, p});
            if (e.type == SDL_FINGERUP) d.fingers.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (d.pads.count(id))
                    SDL_GameControllerClose(pad);
                else
                    d.pads[id] = pad;
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = d.pads.find(e.cdevice.which); it != d.pads.end()) {
                SDL_GameControllerClose(it->second);
                d.pads.erase(it);
                d.releaseAll(kPadButton | kPadStick);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const char* name = padButtonName(e.cbutton.button))
                d.hold(name, kPadButton, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            switch (e.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                d.stick(e.caxis.value, "left", "right");
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:
                d.stick(e.caxis.value, "up", "down");
                break; // SDL's y runs down
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                d.hold("pad_lt", kPadStick, e.caxis.value > kTriggerThreshold);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                d.hold("pad_rt", kPadStick, e.caxis.value > kTriggerThreshold);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return open;
}

double SdlPlatform::frameTime() {
    Impl& d = *m_impl;
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - d.lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
    d.lastCounter = now;
    return dt;
}

void SdlPlatform::present() {
    if (m_impl->window) SDL_GL_SwapWindow(m_impl->window);
}

void SdlPlatform::waitForNextFrame() {
    Impl& d = *m_impl;
    if (!d.window) return;
    if (d.unlimited) {
        d.lastPresent = SDL_GetPerformanceCounter();
        return;
    }
    int fps = d.targetFps > 0 ? d.targetFps : engine::time().targetFrameRate;
    if (fps <= 0 && !d.displayPaces) fps = kUnpacedFrameRate;
    if (fps > 0) {
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        const Uint64 period = static_cast<Uint64>(freq / fps);
        Uint64 due = d.lastPresent + period;
        Uint64 now = SDL_GetPerformanceCounter();
        // Sleep to the deadline: the thread's own sleep is precise to well under a millisecond,
        // and a spinning wait would burn the battery for nothing.
        if (now < due)
            std::this_thread::sleep_for(std::chrono::nanoseconds(
                static_cast<long long>(static_cast<double>(due - now) / freq * 1e9)));
        now = SDL_GetPerformanceCounter();
        // Keep the cadence, unless we fell more than a frame behind.
        d.lastPresent = now - due > period ? now : due;
    } else {
        d.lastPresent = SDL_GetPerformanceCounter();
    }
}

Vec2 SdlPlatform::windowSize() const {
    return m_impl->size();
}
int SdlPlatform::systemMemoryMB() const {
    return SDL_GetSystemRAM();
}
void SdlPlatform::setTargetFrameRate(int fps) {
    m_impl->targetFps = fps;
}
void SdlPlatform::runFrames(std::function<bool()> frame) {
#ifdef __EMSCRIPTEN__
    // The browser calls back once per display refresh and this call never returns: the loop's
    // state lives on the heap for the life of the page.
    auto* loop = new std::function<bool()>(std::move(frame));
    emscripten_set_main_loop_arg(
        [](void* f) {
            const double begin = emscripten_get_now();
            if (!(*static_cast<std::function<bool()>*>(f))()) emscripten_cancel_main_loop();
            browser::noteFrameTime(emscripten_get_now() - begin);
        },
        loop, 0, 1);
#else
    Platform::runFrames(std::move(frame));
#endif
}

void* SdlPlatform::glContext() const {
    return m_impl->context;
}

bool isKeyName(const std::string& name) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (const char* pad = padButtonName(static_cast<Uint8>(b)); pad != nullptr && name == pad)
            return true;
    // SDL reads key names in any case; Input knows them by the lower-case name SDL gives back.
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    return key != SDLK_UNKNOWN && keyName(key) == name;
}

std::unique_ptr<Platform> makeSdlPlatform() {
    return std::make_unique<SdlPlatform>();
}

} // namespace engine
