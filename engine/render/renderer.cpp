// The renderer's front: quality levels, one frame from the gathered scene through every camera's
// pass to the finished picture (edge smoothing or resolve, the UI, the copy to the window), and
// pictures read back. A window frame goes straight into the window's own framebuffer when it can
// (on a software rasteriser every full-screen copy costs as much as a cheap draw of the whole
// screen); screenshots draw the frame again into the output framebuffer.
#include "engine/render/renderer.h"

#include "engine/core/device_memory.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/png.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/ui_painter.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// Both values belong to the process, not to one renderer. draw() reads the level afresh for each
// picture, so a change takes hold at the next one.
int g_qualityLevel = 1; // the middle level until the device settings choose one
// Set by holdQualityLevel and never cleared, so a held level outlasts later calls of
// setQualityLevel.
bool g_qualityHeld = false;

constexpr std::int64_t kEvictAfterFrames = 600;
// The lit pass waits for the shadow map, and a software rasteriser fills its every texel: a
// quarter of them still gives 18 cm texels, which the filtered lookup softens.
constexpr int kSoftwareShadowMapSize = 512;

} // namespace

// ---- Renderer ----

Renderer::Impl::Impl() = default;
Renderer::Impl::~Impl() = default;

// Touches no GL: the context work waits for init(). Sizes below 1 are lifted to 1, since
// renderCamera divides by the height.
Renderer::Renderer(Output output, int width, int height) : m_impl(std::make_unique<Impl>()) {
    m_impl->output = output;
    m_impl->width = std::max(1, width);
    m_impl->height = std::max(1, height);
}

// Nothing is created here beyond the settings: init() makes the context when a picture is first
// needed. With drawEveryFrame false, onRender only remembers the world and readPixels does the
// drawing.
std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height, bool drawEveryFrame) {
    auto r = std::make_unique<Renderer>(Output::Offscreen, width, height);
    r->m_impl->wantsOwnContext = true;
    r->m_impl->drawEveryFrame = drawEveryFrame;
    return r;
}

Renderer::~Renderer() {
    // A window's context may already be gone with its window; its objects went with it.
    if (!m_impl->initialised || !m_impl->makeCurrent()) return;
    // makeCurrent() also returns true when there is no context of our own, so a window renderer
    // must ask separately whether any context is current before it deletes GL objects.
    if (m_impl->ownContext || glContextIsCurrent()) m_impl->destroyGl();
}

// Set-up is tried once. The outcome is kept in `initialised` or `failed`, so later calls are cheap
// and a failed renderer keeps returning the stored reason instead of trying again each frame.
bool Renderer::init(std::string& error) {
    Impl& d = *m_impl;
    if (!d.initialised && !d.failed) {
        if (d.wantsOwnContext && !d.ownContext) {
            d.ownContext = OffscreenContext::create(d.error);
            if (!d.ownContext) d.failed = true;
        }
        // The order matters: our own context must exist and be current before initGl makes its
        // first GL call. A failed creation has already filled in its error, so this branch adds
        // nothing.
        if (d.failed) {
        } else if (!d.makeCurrent()) {
            d.failed = true;
            d.error = "the offscreen GL context could not be made current";
        } else if (!d.initGl()) {
            d.failed = true;
        } else {
            d.initialised = true;
        }
    }
    error = d.error;
    return d.initialised;
}

// Says only that set-up has not failed, so it is also true before init() has been tried.
bool Renderer::ready() const {
    return !m_impl->failed;
}
const std::string& Renderer::error() const {
    return m_impl->error;
}
const std::string& Renderer::glDescription() const {
    return m_impl->description;
}

void Renderer::setOutputSize(int width, int height) {
    m_impl->width = std::max(1, width);
    m_impl->height = std::max(1, height);
}

// A source, once set, overrides setOutputSize. draw() asks it for every picture, so a resized
// window is followed by the next draw, when ensureFramebuffers sees the new size and rebuilds.
void Renderer::setOutputSizeSource(std::function<Vec2()> source) {
    m_impl->sizeSource = std::move(source);
}

Vec2 Renderer::outputSize() const {
    if (m_impl->sizeSource) return m_impl->sizeSource();
    return {static_cast<float>(m_impl->width), static_cast<float>(m_impl->height)};
}

bool Renderer::softwareRasteriser() const {
    return m_impl->softwareRasteriser;
}

const RenderStats& Renderer::stats() const {
    return m_impl->stats;
}

// Blocks until the GPU has completed everything submitted. It does not create a context: before a
// successful init() there is nothing to wait for.
void Renderer::finish() {
    if (m_impl->initialised && m_impl->makeCurrent()) glFinish();
}
void Renderer::setOverlay(Overlay overlay) {
    m_impl->overlay = std::move(overlay);
}

// Ignored once a level is held. Out-of-range values are clamped, so 7 means 2.
void Renderer::setQualityLevel(int level) {
    if (!g_qualityHeld) g_qualityLevel = std::clamp(level, 0, 2);
}
// Writes the level directly, so a second hold replaces the first, while setQualityLevel no longer
// has an effect.
void Renderer::holdQualityLevel(int level) {
    g_qualityLevel = std::clamp(level, 0, 2);
    g_qualityHeld = true;
}
int Renderer::qualityLevel() {
    return g_qualityLevel;
}

static QualitySettings& levelSettings(int level) {
    static QualitySettings levels[3] = {
        {.resolutionScale = 0.6f,
         .shadows = false,
         .msaaSamples = 0,
         .drawDistance = 150,
         .shadowMapSize = 0,
         .trilinear = false,
         .perPixelLighting = false,
         .clouds = false,
         .anisotropy = 1,
         .detailDistance = 0.6f},
        {.resolutionScale = 0.85f,
         .shadows = false,
         .msaaSamples = 2,
         .drawDistance = 300,
         .shadowMapSize = 0,
         .trilinear = false,
         .anisotropy = 2,
         .fxaa = true,
         .detailDistance = 0.8f},
        // A 1024² map over the 90 m of shadows in front of the camera is still under 9 cm a texel.
        {.resolutionScale = 1.0f,
         .shadows = true,
         .msaaSamples = 4,
         .drawDistance = 600,
         .shadowMapSize = 1024,
         .anisotropy = 4,
         .fxaa = true},
    };
    return levels[std::clamp(level, 0, 2)];
}

QualitySettings Renderer::qualitySettings(int level) {
    return levelSettings(level);
}
void Renderer::setQualitySettings(int level, const QualitySettings& settings) {
    levelSettings(level) = settings;
}

// `lastWorld` is kept as a plain pointer and used again by readPixels, so the world must still
// exist whenever a picture is asked for between frames.
void Renderer::onRender(World& world) {
    Impl& d = *m_impl;
    d.lastWorld = &world;
    if (!d.drawEveryFrame) {
        d.haveFrame = true; // a picture can be drawn from this frame's world when asked for
        return;
    }
    std::string error;
    if (!init(error)) {
        // The failure is permanent and onRender runs every frame, so it is logged the first time
        // only.
        if (!d.toldFailure) log::warning("renderer: nothing is drawn: " + error);
        d.toldFailure = true;
        return;
    }
    d.draw(world, d.output == Output::Offscreen);
}

void Renderer::Impl::draw(World& world, bool offscreen) {
    Impl& d = *this;
    if (!d.makeCurrent()) return;
    Vec2 size = sizeSource ? sizeSource() : Vec2{static_cast<float>(width), static_cast<float>(height)};
    QualitySettings q = qualitySettings(g_qualityLevel);
    if (d.softwareRasteriser && adaptToSoftwareRasteriser) {
        q.msaaSamples = 0;
        q.resolutionScale = 1;
        q.shadowMapSize = std::min(q.shadowMapSize, kSoftwareShadowMapSize);
        // Every extra sample along a slant is paid in full without texture units (the top level
        // took several times as long with them), and blending two mip levels doubles a lookup,
        // so no level does either. The edge-smoothing pass stays off too: a full-screen pass of
        // nine lookups a pixel doubled the top level's frame there. Below the top level the
        // surfaces take their nearest texel: the four taps of a filtered lookup are the biggest
        // cost of a textured pixel, and the grain of asphalt and stone hides which texel it was.
        q.anisotropy = 1;
        q.trilinear = false;
        q.fxaa = false;
        if (g_qualityLevel < 2) q.bilinearSurfaces = false;
    }
    d.ensureFramebuffers(std::max(1, static_cast<int>(size.x)), std::max(1, static_cast<int>(size.y)), q,
                         !offscreen && d.windowHasDepth);
    d.stats = {};
    ++d.frame;
    d.trilinear = q.trilinear;
    d.bilinearSurfaces = q.bilinearSurfaces;
    d.anisotropy = std::clamp(static_cast<float>(q.anisotropy), 1.0f, d.maxAnisotropy);

    std::vector<Camera*> cams = Camera::allInWorld(world);
    std::vector<Vec3> eyes;
    for (const Camera* c : cams)
        eyes.push_back(c->object().position());
    d.drawList.gather(world, &d.defaultMaterial, eyes);
    glBindFramebuffer(GL_FRAMEBUFFER, d.sceneFbo);
    glViewport(0, 0, d.sceneW, d.sceneH);
    if (cams.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (std::size_t i = 0; i < cams.size(); ++i)
        d.renderCamera(world, *cams[i], i == 0, q);
    d.stats.cameras = static_cast<int>(cams.size());
    d.finishFrame(world, offscreen);
}

// May draw a whole frame before it reads, so it also advances the frame counter and resets the
// stats. `out` is replaced only after every check has passed, but a failed read leaves it filled
// in, so use it only when the result is true.
bool Renderer::readPixels(Bitmap& out, std::string& error) {
    Impl& d = *m_impl;
    if (d.failed) {
        error = "no picture: " + d.error;
        return false;
    }
    if (!d.haveFrame) {
        error = "no picture: nothing has been drawn yet";
        return false;
    }
    // Drawn on demand, or again into the output framebuffer when frames go straight to the window.
    if ((!d.drawEveryFrame || d.toWindow) && d.lastWorld) {
        std::string why;
        if (!init(why)) {
            error = "no picture: " + why;
            return false;
        }
        // For a window renderer, passing true makes ensureFramebuffers swap the window target for
        // outputFbo, and the next ordinary frame swaps back. Each picture therefore costs two
        // rebuilds of the framebuffers.
        d.draw(*d.lastWorld, true);
    }
    if (!d.initialised) {
        error = "no picture: " + (d.error.empty() ? std::string("the renderer has no GL context") : d.error);
        return false;
    }
    if (!d.makeCurrent()) {
        error = "no picture: the GL context could not be made current";
        return false;
    }
    out = Bitmap();
    out.width = d.outW;
    out.height = d.outH;
    out.rgba.resize(static_cast<std::size_t>(d.outW) * d.outH * 4);
    // glReadPixels delivers the bottom row first while a Bitmap starts at the top, so the read
    // goes into a second buffer and the rows are copied in reverse. In a 720-row picture, row 0
    // comes from row 719.
    std::vector<std::uint8_t> flipped(out.rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.outputFbo);
    // The default alignment of 4 would suit RGBA rows too. Setting 1 makes the tight packing
    // independent of what other code left behind.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, d.outW, d.outH, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::size_t row = static_cast<std::size_t>(d.outW) * 4;
    for (int y = 0; y < d.outH; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * row],
                    &flipped[static_cast<std::size_t>(d.outH - 1 - y) * row], row);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = std::string("no picture: reading the frame back failed with ") + gl::errorName(e);
        return false;
    }
    return true;
}

bool Renderer::screenshot(const std::string& pngPath, std::string& error) {
    Bitmap img;
    if (!readPixels(img, error)) {
        error = "screenshot " + pngPath + " not taken: " + error;
        return false;
    }
    // Opaque RGB: what the player saw, whatever the blending left in the alpha channel.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(img.width) * img.height * 3);
    for (std::size_t i = 0, j = 0; i < img.rgba.size(); i += 4, j += 3)
        std::memcpy(&rgb[j], &img.rgba[i], 3);
    return png::write(pngPath, img.width, img.height, 3, rgb.data(), error);
}
void Renderer::Impl::finishFrame(World& world, bool offscreen) {
    // Scene → target: smooth its edges, or resolve the multisampled picture and/or scale it up to
    // the output size.
    if (fxaa) {
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
        glViewport(0, 0, outW, outH);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(fxaaProgram);
        glUniform2f(fxaaTexel, 1.0f / static_cast<float>(sceneW), 1.0f / static_cast<float>(sceneH));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneTexture);
        glBindVertexArray(spriteVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        ++stats.drawCalls;
    } else if (!direct) {
        GLuint from = sceneFbo;
        if (resolveFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
            glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            from = resolveFbo;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFbo);
        bool sameSize = sceneW == outW && sceneH == outH;
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, outW, outH, GL_COLOR_BUFFER_BIT,
                          sameSize ? GL_NEAREST : GL_LINEAR);
    }
    // The UI draws with no depth test, so the target's depth is left as the scene made it.
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    glViewport(0, 0, outW, outH);
    if (ui) {
        ui->drawScreen(world, outW, outH);
        ui->endFrame(frame);
    }
    if (overlay) overlay(world, outW, outH);
    if (output == Output::Window && !offscreen && targetFbo != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, outputFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, outW, outH, 0, 0, outW, outH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    haveFrame = true;
    // Assets dropped by a scene change stop being drawn; their GPU copies go after a while, or
    // at once when the game asks to free memory (they come back when next drawn).
    if (unloadsDone != device_memory::unloadRequests()) {
        unloadsDone = device_memory::unloadRequests();
        evictUnused(0);
        if (ui) ui->endFrame(frame, 0);
    } else if (frame % 120 == 0) {
        evictUnused(kEvictAfterFrames);
    }
    for (const auto& [id, t] : textures)
        stats.textureBytes += t.bytes;
    // An error stays flagged until read, so a look every two seconds still reports it; each read
    // waits for the GPU to finish all it was given (in a browser, a round trip to its GPU process).
    if (GLenum e = frame % 120 == 0 ? glGetError() : GL_NO_ERROR; e != GL_NO_ERROR) {
        static int reported = 0;
        if (reported++ < 5) log::error(std::string("renderer: GL reported ") + gl::errorName(e));
    }
}

} // namespace engine
