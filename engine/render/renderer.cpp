// The scene passes: gather, cull, group, shadow map, lit instanced draws near to far, the sky in
// the pixels left over, effects, then the UI. A window frame goes straight into the window's own
// framebuffer when it can (on a software rasteriser every full-screen copy costs as much as a
// cheap draw of the whole screen); screenshots draw the frame again into the output framebuffer.
#include "engine/render/renderer.h"

#include "engine/core/device_memory.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/png.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/shaders.h"
#include "engine/render/surface_patterns.h"
#include "engine/render/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

int g_qualityLevel = 1; // the middle level until the device settings choose one
bool g_qualityHeld = false;

constexpr std::int64_t kEvictAfterFrames = 600;
constexpr float kShadowDistance = 90.0f;   // metres of sun shadows in front of the camera
constexpr float kShadowBackReach = 150.0f; // casters this far towards the sun still count
// The lit pass waits for the shadow map, and a software rasteriser fills its every texel: a
// quarter of them still gives 18 cm texels, which the filtered lookup softens.
constexpr int kSoftwareShadowMapSize = 512;
// The anisotropic filtering extension's names (the same in desktop GL, GLES and WebGL).
constexpr GLenum kTextureMaxAnisotropy = 0x84FE, kMaxTextureMaxAnisotropy = 0x84FF;

void setMat4(GLint loc, const Mat4& m) {
    glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}

GLuint makeTexture2D(int w, int h, const std::uint8_t* rgba, bool smooth) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return t;
}

GLuint makeRenderbuffer(GLenum format, int w, int h, int samples) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return rb;
}

GLuint makeFramebuffer(GLuint color, GLuint depth) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return fb;
}

void deleteFramebuffer(GLuint& fb) {
    if (fb) glDeleteFramebuffers(1, &fb);
    fb = 0;
}
void deleteRenderbuffer(GLuint& rb) {
    if (rb) glDeleteRenderbuffers(1, &rb);
    rb = 0;
}

} // namespace

// ---- Renderer ----

Renderer::Impl::Impl() = default;
Renderer::Impl::~Impl() = default;

Renderer::Renderer(Output output, int width, int height) : m_impl(std::make_unique<Impl>()) {
    m_impl->output = output;
    m_impl->width = std::max(1, width);
    m_impl->height = std::max(1, height);
}

std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height, bool drawEveryFrame) {
    auto r = std::make_unique<Renderer>(Output::Offscreen, width, height);
    r->m_impl->wantsOwnContext = true;
    r->m_impl->drawEveryFrame = drawEveryFrame;
    return r;
}

Renderer::~Renderer() {
    // A window's context may already be gone with its window; its objects went with it.
    if (!m_impl->initialised || !m_impl->makeCurrent()) return;
    if (m_impl->ownContext || glContextIsCurrent()) m_impl->destroyGl();
}

bool Renderer::init(std::string& error) {
    Impl& d = *m_impl;
    if (!d.initialised && !d.failed) {
        if (d.wantsOwnContext && !d.ownContext) {
            d.ownContext = OffscreenContext::create(d.error);
            if (!d.ownContext) d.failed = true;
        }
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

void Renderer::finish() {
    if (m_impl->initialised && m_impl->makeCurrent()) glFinish();
}
void Renderer::setOverlay(Overlay overlay) {
    m_impl->overlay = std::move(overlay);
}

void Renderer::setQualityLevel(int level) {
    if (!g_qualityHeld) g_qualityLevel = std::clamp(level, 0, 2);
}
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
         .anisotropy = 1},
        {.resolutionScale = 0.85f,
         .shadows = false,
         .msaaSamples = 2,
         .drawDistance = 300,
         .shadowMapSize = 0,
         .trilinear = false,
         .anisotropy = 2,
         .fxaa = true},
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

void Renderer::onRender(World& world) {
    Impl& d = *m_impl;
    d.lastWorld = &world;
    if (!d.drawEveryFrame) {
        d.haveFrame = true; // a picture can be drawn from this frame's world when asked for
        return;
    }
    std::string error;
    if (!init(error)) {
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

    d.drawList.gather(world, &d.defaultMaterial);
    std::vector<Camera*> cams = Camera::allInWorld(world);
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
    std::vector<std::uint8_t> flipped(out.rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.outputFbo);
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

// ---- GL set-up ----

bool Renderer::Impl::makeCurrent() {
    return !ownContext || ownContext->makeCurrent();
}

bool Renderer::Impl::initGl() {
    int version = epoxy_gl_version();
    bool desktop = epoxy_is_desktop_gl();
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        error = "OpenGL 3.3 (or OpenGL ES 3.0) is needed; the context offers " +
                std::string(desktop ? "OpenGL " : "OpenGL ES ") + std::to_string(version / 10) + "." +
                std::to_string(version % 10);
        return false;
    }
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    description = std::string(v ? v : "?") + ", " + (r ? r : "?");

    std::string lower = r ? r : "";
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    softwareRasteriser =
        lower.find("llvmpipe") != std::string::npos || lower.find("softpipe") != std::string::npos ||
        lower.find("swiftshader") != std::string::npos || lower.find("software") != std::string::npos;
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        std::string name = e ? e : "";
        if (name == "GL_EXT_texture_filter_anisotropic" || name == "GL_ARB_texture_filter_anisotropic")
            glGetFloatv(kMaxTextureMaxAnisotropy, &maxAnisotropy);
    }
    maxAnisotropy = std::max(1.0f, maxAnisotropy);
    if (output == Output::Window && !ownContext) {
        GLint type = GL_NONE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &type);
        GLint bits = 0;
        if (type != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                                  GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
        windowHasDepth = bits >= 16;
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    // The lit variants are built when first drawn with: most scenes use two or three of them.
    // The lit, shadow and sky programs wait for a scene that needs them: the splash's first frame
    // draws only pictures and text.
    spriteProgram = gl::buildProgram("sprite", shaders::kSpriteVertex, shaders::kSpriteFragment, error);
    if (!spriteProgram) {
        destroyGl();
        return false;
    }
    auto u = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    sprite = {u(spriteProgram, "uViewProjection"), u(spriteProgram, "uTexture"),
              u(spriteProgram, "uEyePosition"),    u(spriteProgram, "uFogColor"),
              u(spriteProgram, "uFogRange"),       u(spriteProgram, "uTexelMode")};
    glUseProgram(spriteProgram);
    glUniform1i(sprite.texture, 0);
    glUseProgram(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture = makeTexture2D(1, 1, white, false);
    // A soft round dot: the default look of a particle without a texture.
    Bitmap dot(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / 16 - 1, dy = (static_cast<float>(y) + 0.5f) / 16 - 1;
            float a = clamp01(1 - std::sqrt(dx * dx + dy * dy));
            dot.set(x, y, {1, 1, 1, std::min(1.0f, a * 2.0f)});
        }
    particleTexture = makeTexture2D(32, 32, dot.rgba.data(), true);

    glGenBuffers(1, &instanceBuffer);
    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteBuffer);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer);
    constexpr GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, r)));
    glBindVertexArray(0);
    ensureShadowMap(1);
    ui = std::make_unique<UiPainter>(*this);

    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = std::string("GL set-up failed with ") + gl::errorName(e);
        destroyGl();
        return false;
    }
    return true;
}

void Renderer::Impl::destroyGl() {
    if (ui) ui->releaseGl();
    ui.reset();
    for (auto& [id, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    for (auto& [id, t] : textures)
        glDeleteTextures(1, &t.name);
    textures.clear();
    destroyFramebuffers();
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    shadowFbo = shadowTexture = 0;
    shadowSize = 0;
    GLuint texturesToFree[] = {whiteTexture, particleTexture};
    glDeleteTextures(2, texturesToFree);
    whiteTexture = particleTexture = 0;
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (spriteBuffer) glDeleteBuffers(1, &spriteBuffer);
    if (spriteVao) glDeleteVertexArrays(1, &spriteVao);
    instanceBuffer = spriteBuffer = spriteVao = 0;
    for (LitProgram& p : lit) {
        if (p.program) glDeleteProgram(p.program);
        p = {};
    }
    litFailed = programFailed = false;
    for (GLuint* p : {&shadowProgram, &spriteProgram, &fxaaProgram}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
    for (SkyProgram& p : sky) {
        if (p.program) glDeleteProgram(p.program);
        p = {};
    }
}

Renderer::Impl::LitProgram* Renderer::Impl::litProgram(int variant) {
    LitProgram& p = lit[variant];
    if (p.program) return &p;
    if (litFailed) return nullptr;
    std::string defines;
    if (variant & shaders::kLitTextured) defines += "#define TEXTURED\n";
    if (variant & shaders::kLitShadows) defines += "#define SHADOWS\n";
    if (variant & shaders::kLitPointLights) defines += "#define POINT_LIGHTS\n";
    if (variant & shaders::kLitSpecular) defines += "#define SPECULAR\n";
    defines += shaders::kFilmic;
    p.program = gl::buildProgram("lit", shaders::kLitVertex, shaders::kLitFragment, error, defines);
    if (!p.program) {
        litFailed = true;
        log::error("renderer: " + error);
        return nullptr;
    }
    auto u = [&](const char* n) { return glGetUniformLocation(p.program, n); };
    p.u = {u("uViewProjection"), u("uShadowMatrix"),  u("uUvTransform"),   u("uColor"),       u("uEmission"),
           u("uMainTexture"),    u("uUnlit"),         u("uSunDirection"),  u("uSunColor"),    u("uAmbient"),
           u("uPointCount"),     u("uPointPosition"), u("uPointColor"),    u("uFogColor"),    u("uFogPlane"),
           u("uShadowMap"),      u("uTileBySize"),    u("uGroundAmbient"), u("uEyePosition"), u("uSkyZenith"),
           u("uSpecular"),       u("uGlossiness")};
    glUseProgram(p.program);
    glUniform1i(p.u.mainTexture, 0);
    glUniform1i(p.u.shadowMap, 1);
    p.pass = -1;
    return &p;
}

void Renderer::Impl::useLit(LitProgram& p) {
    glUseProgram(p.program);
    if (p.pass == pass) return;
    // Constants of this camera pass, given to each variant the first time it draws in the pass.
    const PassConstants& c = constants;
    setMat4(p.u.viewProjection, c.viewProjection);
    setMat4(p.u.shadowMatrix, c.shadowMatrix);
    glUniform3f(p.u.sunDirection, c.toSun.x, c.toSun.y, c.toSun.z);
    glUniform3f(p.u.sunColor, c.sunColor.x, c.sunColor.y, c.sunColor.z);
    glUniform3f(p.u.ambient, c.ambient.x, c.ambient.y, c.ambient.z);
    glUniform3f(p.u.groundAmbient, c.groundAmbient.x, c.groundAmbient.y, c.groundAmbient.z);
    glUniform3f(p.u.eyePosition, c.eye.x, c.eye.y, c.eye.z);
    glUniform3f(p.u.skyZenith, c.skyZenith.x, c.skyZenith.y, c.skyZenith.z);
    glUniform3f(p.u.fogColor, c.fogColor.x, c.fogColor.y, c.fogColor.z);
    glUniform4fv(p.u.fogPlane, 1, c.fogPlane);
    glUniform1i(p.u.pointCount, c.pointCount);
    glUniform4fv(p.u.pointPosition, shaders::kMaxPointLights, c.pointPosition);
    glUniform3fv(p.u.pointColor, shaders::kMaxPointLights, c.pointColor);
    p.pass = pass;
}

bool Renderer::Impl::ensureProgram(GLuint& program, const char* name, const char* vertex,
                                   const char* fragment) {
    if (program) return true;
    if (programFailed) return false;
    std::string why;
    program = gl::buildProgram(name, vertex, fragment, why);
    if (!program) {
        programFailed = true; // said once; the pass that needs it is skipped from then on
        log::error("renderer: " + why);
        return false;
    }
    if (&program == &shadowProgram) shadowViewProjection = glGetUniformLocation(program, "uViewProjection");
    if (&program == &fxaaProgram) {
        fxaaTexel = glGetUniformLocation(program, "uTexel");
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uScene"), 0);
    }
    return true;
}

void Renderer::Impl::drawSky(const Camera& camera, const Mat4& viewProjection, bool clouds) {
    // Depth-tested at the far plane against what the opaque pass left: only open sky is shaded.
    SkyProgram& p = sky[clouds ? 1 : 0];
    if (!p.program) {
        if (programFailed) return;
        std::string why;
        p.program = gl::buildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment, why,
                                     clouds ? "#define CLOUDS\n" : "");
        if (!p.program) {
            programFailed = true;
            log::error("renderer: " + why);
            return;
        }
        auto u = [&](const char* n) { return glGetUniformLocation(p.program, n); };
        p.inverseViewProjection = u("uInverseViewProjection");
        p.horizon = u("uHorizon"), p.zenith = u("uZenith"), p.toSun = u("uToSun"), p.sunTint = u("uSunTint");
        p.clouds = u("uClouds"), p.cloudShift = u("uCloudShift");
    }
    glUseProgram(p.program);
    setMat4(p.inverseViewProjection, viewProjection.inverse());
    glUniform3f(p.horizon, camera.clearColor.r, camera.clearColor.g, camera.clearColor.b);
    glUniform3f(p.zenith, camera.skyColor.r, camera.skyColor.g, camera.skyColor.b);
    const PassConstants& c = constants;
    glUniform3f(p.toSun, c.toSun.x, c.toSun.y, c.toSun.z);
    // The disc and its glow take the sun's colour, warmed a little and never brighter than white.
    float peak = std::max({c.sunColor.x, c.sunColor.y, c.sunColor.z, 1e-3f});
    glUniform3f(p.sunTint, c.sunColor.x / peak, c.sunColor.y / peak * 0.96f, c.sunColor.z / peak * 0.86f);
    if (clouds) {
        if (!cloudTexture) {
            SurfaceRecipe recipe;
            recipe.pattern = "clouds";
            recipe.width = recipe.height = 256;
            recipe.color = Color::white();
            recipe.color2 = {0.8f, 0.82f, 0.88f, 1};
            recipe.grain = 0.45f;
            recipe.seed = 7;
            cloudTexture = Texture::fromImage(makeSurface(recipe));
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textureFor(cloudTexture.get()));
        glUniform1i(p.clouds, 0);
        // The clouds drift with the wind, slowly enough to read as far away.
        float t = static_cast<float>(engine::time().realtime);
        glUniform2f(p.cloudShift, std::fmod(t * 0.0016f, 1.0f), std::fmod(t * 0.0007f, 1.0f));
    }
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(spriteVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
}

void Renderer::Impl::destroyFramebuffers() {
    if (sceneFbo != targetFbo) deleteFramebuffer(sceneFbo);
    sceneFbo = 0;
    deleteFramebuffer(resolveFbo);
    deleteFramebuffer(outputFbo);
    targetFbo = 0;
    deleteRenderbuffer(sceneColor);
    deleteRenderbuffer(sceneDepth);
    deleteRenderbuffer(resolveColor);
    deleteRenderbuffer(outputColor);
    deleteRenderbuffer(outputDepth);
    if (sceneTexture) glDeleteTextures(1, &sceneTexture);
    sceneTexture = 0;
    outW = outH = sceneW = sceneH = 0;
}

void Renderer::Impl::ensureFramebuffers(int w, int h, const QualitySettings& q, bool window) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int wantSamples = std::min(q.msaaSamples, static_cast<int>(maxSamples));
    if (wantSamples < 2) wantSamples = 0;
    // Edge smoothing stands in where multisampling is not to be had (and needs its program).
    const bool wantFxaa = q.fxaa && wantSamples == 0 &&
                          ensureProgram(fxaaProgram, "fxaa", shaders::kFxaaVertex, shaders::kFxaaFragment);
    if (w == outW && h == outH && wantSamples == samples && q.resolutionScale == scale &&
        window == toWindow && wantFxaa == fxaa && (window || outputFbo))
        return;
    destroyFramebuffers();
    outW = w;
    outH = h;
    samples = wantSamples;
    scale = q.resolutionScale;
    toWindow = window;
    fxaa = wantFxaa;
    sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));

    if (!window) {
        outputColor = makeRenderbuffer(GL_RGBA8, w, h, 0);
        outputDepth = makeRenderbuffer(GL_DEPTH24_STENCIL8, w, h, 0);
        outputFbo = makeFramebuffer(outputColor, outputDepth);
    }
    targetFbo = window ? 0 : outputFbo;
    direct = samples == 0 && sceneW == w && sceneH == h && !fxaa;
    if (direct) {
        sceneFbo = targetFbo;
    } else if (fxaa) {
        glGenTextures(1, &sceneTexture);
        glBindTexture(GL_TEXTURE_2D, sceneTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sceneW, sceneH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        sceneDepth = makeRenderbuffer(GL_DEPTH24_STENCIL8, sceneW, sceneH, 0);
        glGenFramebuffers(1, &sceneFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    } else {
        sceneColor = makeRenderbuffer(GL_RGBA8, sceneW, sceneH, samples);
        sceneDepth = makeRenderbuffer(GL_DEPTH24_STENCIL8, sceneW, sceneH, samples);
        GLuint fb = makeFramebuffer(sceneColor, sceneDepth);
        sceneFbo = fb;
        // Multisampled pictures resolve only at their own size; a scaled one needs a stop between.
        if (samples > 0 && (sceneW != w || sceneH != h)) {
            resolveColor = makeRenderbuffer(GL_RGBA8, sceneW, sceneH, 0);
            resolveFbo = makeFramebuffer(resolveColor, 0);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::error("renderer: the scene framebuffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    haveFrame = false;
}

void Renderer::Impl::ensureShadowMap(int size) {
    if (size == shadowSize && shadowTexture) return;
    if (!shadowTexture) glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize = size;
}

// ---- GPU copies of meshes and textures ----

Renderer::Impl::GpuMesh* Renderer::Impl::meshFor(const Mesh* mesh) {
    GpuMesh& g = meshes[mesh->id()];
    g.lastUsed = frame;
    if (g.vao && g.version == mesh->version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    std::size_t n = mesh->positions.size();
    std::vector<float> v(n * 8);
    for (std::size_t i = 0; i < n; ++i) {
        Vec3 p = mesh->positions[i];
        Vec3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vec3::up();
        Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2{};
        float* o = &v[i * 8];
        o[0] = p.x, o[1] = p.y, o[2] = p.z, o[3] = nn.x, o[4] = nn.y, o[5] = nn.z, o[6] = uv.x, o[7] = uv.y;
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)), mesh->indices.data(),
                 GL_STATIC_DRAW);
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    for (GLuint k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(3 + k);
        glVertexAttribDivisor(3 + k, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    g.version = mesh->version();
    return &g;
}

GLuint Renderer::Impl::textureFor(const Texture* t, bool surface) {
    if (!t || t->mips().empty()) return whiteTexture;
    GpuTexture& g = textures[t->id()];
    g.lastUsed = frame;
    int first = t->firstUploadedLevel();
    if (!g.name || g.version != t->version() || g.firstLevel != first) {
        if (!g.name) glGenTextures(1, &g.name);
        glBindTexture(GL_TEXTURE_2D, g.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const auto& mips = t->mips();
        std::vector<std::uint8_t> flipped;
        // Our images run from the top; GL's texture rows run from v = 0 at the bottom.
        for (std::size_t level = static_cast<std::size_t>(first); level < mips.size(); ++level) {
            const Bitmap& img = mips[level];
            std::size_t row = static_cast<std::size_t>(img.width) * 4;
            flipped.resize(img.rgba.size());
            for (int y = 0; y < img.height; ++y)
                std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                            &img.rgba[static_cast<std::size_t>(img.height - 1 - y) * row], row);
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level - static_cast<std::size_t>(first)), GL_RGBA8,
                         img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        }
        g.levels = static_cast<int>(mips.size()) - first;
        g.bytes = 0;
        for (std::size_t level = static_cast<std::size_t>(first); level < mips.size(); ++level)
            g.bytes += static_cast<long long>(mips[level].rgba.size());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, g.levels - 1);
        g.version = t->version();
        g.firstLevel = first;
        g.filterSet = false;
    }
    // Blending two mip levels doubles a software rasteriser's texture work; below the top quality
    // level the nearer one does.
    Texture::Filter filter =
        t->filter == Texture::Filter::Trilinear && !trilinear ? Texture::Filter::Bilinear : t->filter;
    if (surface && !bilinearSurfaces) filter = Texture::Filter::Point;
    const float aniso = filter != Texture::Filter::Point && g.levels > 1 ? anisotropy : 1.0f;
    if (!g.filterSet || g.filter != filter || g.wrap != t->wrap || g.anisotropy != aniso) {
        glBindTexture(GL_TEXTURE_2D, g.name);
        bool mips = g.levels > 1;
        GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST;
        if (filter == Texture::Filter::Bilinear) {
            minFilter = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
            magFilter = GL_LINEAR;
        } else if (filter == Texture::Filter::Trilinear) {
            minFilter = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
            magFilter = GL_LINEAR;
        } else if (mips) {
            minFilter = GL_NEAREST_MIPMAP_NEAREST;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        GLint wrap = t->wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        if (maxAnisotropy > 1) glTexParameterf(GL_TEXTURE_2D, kTextureMaxAnisotropy, aniso);
        g.filter = filter;
        g.wrap = t->wrap;
        g.anisotropy = aniso;
        g.filterSet = true;
    }
    return g.name;
}

void Renderer::Impl::evictUnused(std::int64_t frames) {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (frame - it->second.lastUsed > frames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (frame - it->second.lastUsed > frames) {
            glDeleteTextures(1, &it->second.name);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- passes ----

std::vector<std::size_t> Renderer::Impl::uploadInstances(const std::vector<const DrawGroup*>& groups) {
    std::vector<std::size_t> first;
    first.reserve(groups.size());
    std::size_t total = 0;
    for (const DrawGroup* g : groups) {
        first.push_back(total);
        total += g->instances.size();
    }
    instanceData.resize(total * 16);
    for (std::size_t i = 0; i < groups.size(); ++i)
        std::memcpy(&instanceData[first[i] * 16], groups[i]->instances.data(),
                    groups[i]->instances.size() * sizeof(Mat4));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Fresh storage of just the size needed each pass: the driver never waits for last frame's
    // draws, and a software one has no spare capacity to clear.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)),
                 instanceData.empty() ? nullptr : instanceData.data(), GL_STREAM_DRAW);
    return first;
}

void Renderer::Impl::drawGroup(const DrawGroup& g, std::size_t firstInstance) {
    GpuMesh* m = meshFor(g.mesh);
    glBindVertexArray(m->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<void*>(firstInstance * sizeof(Mat4) + k * 4 * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(g.instances.size()));
    ++stats.drawCalls;
}

bool Renderer::Impl::renderShadowMap(const Light& sun, const Camera& camera, float far, Mat4& shadowMatrix) {
    Vec3 f = normalize(sun.object().forward());
    Vec3 up = std::fabs(f.y) > 0.99f ? Vec3::forward() : Vec3::up();
    Vec3 s = normalize(cross(up, f));
    Vec3 u = cross(f, s);
    float reach = std::min(kShadowDistance, far);
    float radius = reach * 0.5f;
    Vec3 center = camera.object().position() + camera.object().forward() * (reach * 0.45f);
    // Snap the box to whole shadow texels so the edges do not crawl as the camera moves.
    float texel = 2 * radius / static_cast<float>(shadowSize);
    float cx = std::floor(dot(s, center) / texel) * texel, cy = std::floor(dot(u, center) / texel) * texel;
    float cz = dot(f, center);
    Mat4 view = Mat4::view(s, u, f, Vec3::zero());
    Mat4 proj = Mat4::orthographic(cx - radius, cx + radius, cy - radius, cy + radius,
                                   cz - radius - kShadowBackReach, cz + radius);
    Mat4 lightVp = proj * view;
    Frustum box(lightVp);
    const auto& groups = drawList.group(
        [&](const DrawItem& it) { return it.castShadows && box.intersectsSphere(it.center, it.radius); },
        center);
    std::vector<std::size_t> first = uploadInstances(groups);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // The sides turned from the sun give each closed mesh its whole outline, and the ground, which
    // faces the sun and could only shadow itself, costs no fill at all.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadowProgram);
    setMat4(shadowViewProjection, lightVp);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i]->material->transparent()) continue;
        drawGroup(*groups[i], first[i]);
        stats.shadowCasters += static_cast<int>(groups[i]->instances.size());
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    Mat4 bias;
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
    shadowMatrix = bias * lightVp;
    return true;
}

void Renderer::Impl::renderCamera(World& world, Camera& camera, bool first, const QualitySettings& q) {
    float aspect = static_cast<float>(sceneW) / static_cast<float>(sceneH);
    float far = std::min(camera.farClip, q.drawDistance);
    Mat4 view = camera.viewMatrix();
    Mat4 proj = camera.projectionMatrix(aspect, q.drawDistance);
    Mat4 vp = proj * view;
    Vec3 eye = camera.object().position();

    // The sun is the first enabled directional light; lamps are the point lights nearest the eye.
    Light* sun = nullptr;
    std::vector<Light*> points;
    for (Light* l : Light::allInWorld(world)) {
        if (l->type == Light::Type::Directional) {
            if (!sun) sun = l;
        } else if (distance(l->object().position(), eye) - l->range < far) {
            points.push_back(l);
        }
    }
    auto reach = [&](const Light* l) { return distance(l->object().position(), eye) - l->range; };
    std::sort(points.begin(), points.end(),
              [&](const Light* a, const Light* b) { return reach(a) < reach(b); });
    if (points.size() > static_cast<std::size_t>(shaders::kMaxPointLights))
        points.resize(shaders::kMaxPointLights);

    Mat4 shadowMatrix;
    bool shadows = false;
    if (q.shadows && first && sun && sun->shadows &&
        ensureProgram(shadowProgram, "shadow", shaders::kShadowVertex, shaders::kShadowFragment)) {
        ensureShadowMap(q.shadowMapSize);
        shadows = renderShadowMap(*sun, camera, far, shadowMatrix);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, sceneW, sceneH);
    glDepthMask(GL_TRUE);
    bool clearsColour = camera.clearFlags == Camera::Clear::Color || first;
    // A sky covers every pixel the scene leaves, so its camera clears depth only.
    bool sky = clearsColour && camera.skyColor.a > 0;
    GLbitfield clear = 0;
    if (clearsColour)
        clear |= (sky ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT;
    else if (camera.clearFlags == Camera::Clear::DepthOnly)
        clear |= GL_DEPTH_BUFFER_BIT;
    glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1);
    if (clear) glClear(clear);

    FogParams fog{eye, camera.clearColor, 0, 0};
    if (fogEnabled) {
        fog.start = far * 0.35f;
        fog.end = far;
    }

    Frustum frustum(vp);
    const auto& groups = drawList.group(
        [&](const DrawItem& it) {
            return distance(it.center, eye) - it.radius <= far &&
                   frustum.intersectsSphere(it.center, it.radius);
        },
        eye);
    std::vector<std::size_t> firstInstance = uploadInstances(groups);

    ++pass;
    PassConstants& c = constants;
    c.viewProjection = vp;
    c.shadowMatrix = shadowMatrix;
    c.toSun = sun ? -normalize(sun->object().forward()) : Vec3::up();
    Color sunColor = sun ? sun->color : Color::black();
    float sunI = sun ? sun->intensity : 0;
    c.sunColor = {sunColor.r * sunColor.r * sunI, sunColor.g * sunColor.g * sunI,
                  sunColor.b * sunColor.b * sunI};
    // Lighting sums light in linear terms: the authored (sRGB) light colours are squared.
    auto linear = [](Color k) { return Vec3{k.r * k.r, k.g * k.g, k.b * k.b}; };
    c.ambient = linear(ambientLight);
    c.groundAmbient = linear(groundLight);
    c.skyZenith = linear(camera.skyColor.a > 0 ? camera.skyColor : camera.clearColor);
    c.eye = eye;
    c.fogColor = {fog.color.r, fog.color.g, fog.color.b};
    // The fog factor as a plane: 0 at fog.start metres along the view, 1 at fog.end.
    Vec3 ahead = normalize(camera.object().forward());
    if (fog.end > fog.start) {
        float k = 1.0f / (fog.end - fog.start);
        c.fogPlane[0] = ahead.x * k, c.fogPlane[1] = ahead.y * k, c.fogPlane[2] = ahead.z * k;
        c.fogPlane[3] = -(dot(ahead, eye) + fog.start) * k;
    } else {
        c.fogPlane[0] = c.fogPlane[1] = c.fogPlane[2] = 0, c.fogPlane[3] = -1;
    }
    std::fill(std::begin(c.pointPosition), std::end(c.pointPosition), 0.0f);
    std::fill(std::begin(c.pointColor), std::end(c.pointColor), 0.0f);
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vec3 p = points[i]->object().position();
        c.pointPosition[i * 4] = p.x, c.pointPosition[i * 4 + 1] = p.y, c.pointPosition[i * 4 + 2] = p.z,
                            c.pointPosition[i * 4 + 3] = std::max(points[i]->range, 0.01f);
        Color pc = points[i]->color;
        float in = points[i]->intensity;
        c.pointColor[i * 3] = pc.r * pc.r * in, c.pointColor[i * 3 + 1] = pc.g * pc.g * in,
                         c.pointColor[i * 3 + 2] = pc.b * pc.b * in;
    }
    c.pointCount = static_cast<int>(points.size());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our view keeps +X on the right of the screen, a mirror of GL's convention, so faces that
    // wind anticlockwise in the mesh data appear clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    bool blending = false;
    LitProgram* current = nullptr;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const DrawGroup& g = *groups[i];
        const Material& m = *g.material;
        if (m.transparent() && !blending) {
            if (sky) drawSky(camera, vp, q.clouds);
            sky = false;
            current = nullptr;
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        GLuint texture = textureFor(m.mainTexture.get(), true);
        int variant = texture != whiteTexture ? shaders::kLitTextured : 0;
        if (!m.unlit) {
            if (shadows) variant |= shaders::kLitShadows;
            if (!points.empty()) variant |= shaders::kLitPointLights;
            if (q.perPixelLighting && m.specular > 0) variant |= shaders::kLitSpecular;
        }
        LitProgram* p = litProgram(variant);
        if (!p) continue;
        if (p != current) useLit(*p);
        current = p;
        glUniform4f(p->u.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform3f(p->u.emission, m.emission.r, m.emission.g, m.emission.b);
        glUniform1i(p->u.unlit, m.unlit ? 1 : 0);
        glUniform4f(p->u.uvTransform, m.tiling.x, m.tiling.y, m.offset.x, m.offset.y);
        glUniform1i(p->u.tileBySize, m.tileBySize ? 1 : 0);
        if (variant & shaders::kLitSpecular) {
            glUniform1f(p->u.specular, m.specular);
            glUniform1f(p->u.glossiness, m.glossiness);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        drawGroup(g, firstInstance[i]);
        stats.instances += static_cast<int>(g.instances.size());
        stats.triangles +=
            static_cast<long long>(g.mesh->triangleCount()) * static_cast<long long>(g.instances.size());
    }
    if (sky) drawSky(camera, vp, q.clouds);
    stats.groups += static_cast<int>(groups.size());
    stats.pointLights = static_cast<int>(points.size());
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);

    drawEffects(world, camera, vp, fog);
    if (ui) ui->drawWorld(world, camera, vp, fog);
}

void Renderer::Impl::drawSprites(const std::vector<SpriteVertex>& vertices, GLuint texture,
                                 const Mat4& viewProjection, const FogParams& fog, bool alphaOnly) {
    if (vertices.empty()) return;
    glUseProgram(spriteProgram);
    setMat4(sprite.viewProjection, viewProjection);
    glUniform3f(sprite.eyePosition, fog.eye.x, fog.eye.y, fog.eye.z);
    glUniform3f(sprite.fogColor, fog.color.r, fog.color.g, fog.color.b);
    glUniform2f(sprite.fogRange, fog.start, fog.end);
    glUniform1i(sprite.texelMode, texture == whiteTexture ? 2 : alphaOnly ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    ++stats.drawCalls;
}

void Renderer::Impl::drawEffects(World& world, const Camera& camera, const Mat4& vp, const FogParams& fog) {
    Vec3 camRight = camera.object().right(), camUp = camera.object().up();
    Vec3 eye = camera.object().position();
    auto push = [this](Vec3 p, float u, float v, Color c) {
        spriteVertices.push_back({p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
    };
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color ca, Color cb, Color cc, Color cd, float v0,
                    float v1) {
        push(a, 0, v0, ca), push(b, 1, v0, cb), push(c, 1, v1, cc);
        push(a, 0, v0, ca), push(c, 1, v1, cc), push(d, 0, v1, cd);
    };

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);

    for (ParticleSystem* ps : ParticleSystem::allInWorld(world)) {
        if (ps->particles().empty()) continue;
        spriteVertices.clear();
        const Material* mat = ps->material.get();
        Color tint = mat ? mat->color : Color::white();
        const Mat4& toWorld = ps->object().localToWorld();
        for (const Particle& p : ps->particles()) {
            Vec3 c = ps->worldSpace ? p.position : toWorld.transformPoint(p.position);
            float h = ps->sizeAt(p) * 0.5f;
            Color col = ps->colorAt(p);
            col = {col.r * tint.r, col.g * tint.g, col.b * tint.b, col.a * tint.a};
            Vec3 r = camRight * h, u = camUp * h;
            quad(c - r - u, c + r - u, c + r + u, c - r + u, col, col, col, col, 0, 1);
        }
        stats.particles += ps->particleCount();
        GLuint tex = mat && mat->mainTexture ? textureFor(mat->mainTexture.get()) : particleTexture;
        drawSprites(spriteVertices, tex, vp, fog, false);
    }

    // Trails of one texture share a draw: a race leaves a hundred skid marks on the road, and a
    // draw each would cost more than their few triangles.
    spriteVertices.clear();
    GLuint batchTexture = 0;
    for (TrailRenderer* tr : TrailRenderer::allInWorld(world)) {
        const auto& pts = tr->points();
        if (pts.empty()) continue;
        double now = engine::time().time;
        // Oldest first, ending at the object itself while it still emits.
        std::vector<TrailRenderer::Point>& line = trailLine;
        line.assign(pts.begin(), pts.end());
        if (tr->emitting && distance(line.back().position, tr->object().position()) > 1e-4f)
            line.push_back({tr->object().position(), tr->object().right(), now});
        if (line.size() < 2) continue;
        const Material* mat = tr->material.get();
        GLuint tex = mat && mat->mainTexture ? textureFor(mat->mainTexture.get()) : whiteTexture;
        if (tex != batchTexture) {
            drawSprites(spriteVertices, batchTexture, vp, fog, false);
            spriteVertices.clear();
            batchTexture = tex;
        }
        Color tint = mat ? mat->color : Color::white();
        auto styleAt = [&](const TrailRenderer::Point& p, float& halfWidth) {
            float t = tr->time > 0 ? clamp01(static_cast<float>((now - p.time) / tr->time)) : 0.0f;
            halfWidth = lerp(tr->width, tr->endWidth, t) * 0.5f;
            Color c{lerp(tr->startColor.r, tr->endColor.r, t), lerp(tr->startColor.g, tr->endColor.g, t),
                    lerp(tr->startColor.b, tr->endColor.b, t), lerp(tr->startColor.a, tr->endColor.a, t)};
            return Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        };
        auto sideAt = [&](std::size_t i) {
            if (tr->alignment == TrailRenderer::Alignment::Local) return normalize(line[i].right);
            Vec3 along = line[std::min(i + 1, line.size() - 1)].position - line[i > 0 ? i - 1 : 0].position;
            Vec3 side = normalize(cross(along, eye - line[i].position));
            return side == Vec3::zero() ? camRight : side;
        };
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            float w0 = 0, w1 = 0;
            Color c0 = styleAt(line[i], w0), c1 = styleAt(line[i + 1], w1);
            Vec3 s0 = sideAt(i) * w0, s1 = sideAt(i + 1) * w1;
            Vec3 p0 = line[i].position, p1 = line[i + 1].position;
            float v0 = static_cast<float>(i) / static_cast<float>(line.size() - 1);
            float v1 = static_cast<float>(i + 1) / static_cast<float>(line.size() - 1);
            quad(p0 - s0, p0 + s0, p1 + s1, p1 - s1, c0, c0, c1, c1, v0, v1);
        }
        ++stats.trails;
    }
    drawSprites(spriteVertices, batchTexture, vp, fog, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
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
