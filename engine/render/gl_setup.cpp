// The renderer's GL set-up: what the device offers, the programs (built when first needed), the
// renderer's own small textures and buffers, and their release.
#include "engine/core/log.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/ui_painter.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Makes a texture of a single level from w * h RGBA pixels, clamped at its edges. Rows go up in
// the order given, without the flip that textureFor does; the white pixel and the symmetric dot
// made with it look the same either way up. The new texture stays bound, and whoever keeps the
// name has to delete it.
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
    // Level 0 is the only one there is, and saying so keeps the texture complete even under a
    // mipmapping filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return t;
}

} // namespace

// Without a context of its own the renderer relies on the caller's being current already: this
// answers true and checks nothing.
bool Renderer::Impl::makeCurrent() {
    return !ownContext || ownContext->makeCurrent();
}

// Needs a current context. The version check fails before anything is made; later failures go
// through destroyGl, so false leaves no half-built set behind, and `error` holds the reason.
bool Renderer::Impl::initGl() {
    int version = epoxy_gl_version();
    bool desktop = epoxy_is_desktop_gl();
    // The version is major * 10 + minor: 3.3 is 33, and a desktop context of 21 is refused and
    // named as 2.1 in the message.
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        error = "OpenGL 3.3 (or OpenGL ES 3.0) is needed; the context offers " +
                std::string(desktop ? "OpenGL " : "OpenGL ES ") + std::to_string(version / 10) + "." +
                std::to_string(version % 10);
        return false;
    }
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    description = std::string(v ? v : "?") + ", " + (r ? r : "?");

    // Lower case, so that the driver's spelling, such as "SwiftShader", does not matter to the
    // searches below.
    std::string lower = r ? r : "";
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    softwareRasteriser =
        lower.find("llvmpipe") != std::string::npos || lower.find("softpipe") != std::string::npos ||
        lower.find("swiftshader") != std::string::npos || lower.find("software") != std::string::npos;
    // A core profile has no single extension string any more, so the names are asked for one by
    // one.
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        std::string name = e ? e : "";
        // The limit is asked for only when an extension defines it; otherwise the query would
        // raise GL_INVALID_ENUM and the error check at the end could fail the whole set-up.
        if (name == "GL_EXT_texture_filter_anisotropic" || name == "GL_ARB_texture_filter_anisotropic")
            glGetFloatv(kMaxTextureMaxAnisotropy, &maxAnisotropy);
    }
    // 1 means no anisotropic filtering; textureFor sets the parameter only when this limit is
    // above 1.
    maxAnisotropy = std::max(1.0f, maxAnisotropy);
    if (output == Output::Window && !ownContext) {
        GLint type = GL_NONE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &type);
        GLint bits = 0;
        // A framebuffer without depth reports GL_NONE, and asking that for its depth size is an
        // error, so `bits` stays 0 and windowHasDepth becomes false.
        if (type != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                                  GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
        windowHasDepth = bits >= 16;
        // Drops whatever errors the window queries raised, or the check at the end would take them
        // for a failed set-up.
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
    // Filled by position, so the order here must follow the order of the struct's fields. A
    // uniform the program lacks gets -1, which glUniform calls ignore.
    sprite = {u(spriteProgram, "uViewProjection"), u(spriteProgram, "uTexture"),
              u(spriteProgram, "uEyePosition"),    u(spriteProgram, "uFogColor"),
              u(spriteProgram, "uFogRange"),       u(spriteProgram, "uTexelMode")};
    glUseProgram(spriteProgram);
    // A sampler's unit is kept in the program, so setting it once lasts as long as the program
    // does.
    glUniform1i(sprite.texture, 0);
    glUseProgram(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // textureFor hands this out for a null texture or one without images, so a draw has something
    // to sample.
    whiteTexture = makeTexture2D(1, 1, white, false);
    // A soft round dot: the default look of a particle without a texture.
    Bitmap dot(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Pixel centres mapped to -1..1 across the image: x = 0 gives -0.96875 and x = 16
            // gives 0.03125, so the dot is centred between the middle pixels.
            float dx = (static_cast<float>(x) + 0.5f) / 16 - 1, dy = (static_cast<float>(y) + 0.5f) / 16 - 1;
            // Falls from 1 at the centre to 0 at the rim. The corners lie beyond distance 1 and
            // are clamped to 0.
            float a = clamp01(1 - std::sqrt(dx * dx + dy * dy));
            // Doubling and capping keeps the inner half of the radius fully opaque, then fades:
            // distance 0.75 leaves a = 0.25, drawn at alpha 0.5.
            dot.set(x, y, {1, 1, 1, std::min(1.0f, a * 2.0f)});
        }
    particleTexture = makeTexture2D(32, 32, dot.rgba.data(), true);

    glGenBuffers(1, &instanceBuffer);
    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteBuffer);
    // The vertex array records the layout below together with the buffer bound at each
    // glVertexAttribPointer call, so both binds come first. Locations 0, 1 and 2 take 3, 2 and 4
    // floats; the first starts at offset 0, so the position has to stay the first member of
    // SpriteVertex.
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

    // GL holds an error until it is asked for, so this one check covers the calls above as well.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = std::string("GL set-up failed with ") + gl::errorName(e);
        destroyGl();
        return false;
    }
    return true;
}

// Releases the GL objects and puts the members back to zero or empty, which lets initGl call it
// half-way through and makes a second call harmless. The context must be current. Meshes and
// textures lose only their GPU copies; meshFor and textureFor upload them again when asked.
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
    // Forgets earlier build failures too, so programs are tried again after a new set-up.
    litFailed = programFailed = false;
    // Goes through pointers so that the members themselves become zero, which is what
    // ensureProgram tests.
    for (GLuint* p : {&shadowProgram, &spriteProgram, &fxaaProgram}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
    for (SkyProgram& p : sky) {
        if (p.program) glDeleteProgram(p.program);
        p = {};
    }
}

// `variant` is a set of shaders::kLit bits and also the index into `lit`. For example,
// kLitTextured | kLitSpecular builds the body with TEXTURED and SPECULAR defined. The caller must
// expect null when the build fails.
Renderer::Impl::LitProgram* Renderer::Impl::litProgram(int variant) {
    LitProgram& p = lit[variant];
    // Tested before litFailed, so variants already built go on working after another one has
    // failed; only new builds stop, and the error is logged once.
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
    // By position again, in the order of the struct's fields. Uniforms a variant compiles out get
    // -1, so useLit can set them all without asking which variant it has.
    p.u = {u("uViewProjection"), u("uShadowMatrix"),  u("uUvTransform"),   u("uColor"),       u("uEmission"),
           u("uMainTexture"),    u("uUnlit"),         u("uSunDirection"),  u("uSunColor"),    u("uAmbient"),
           u("uPointCount"),     u("uPointPosition"), u("uPointColor"),    u("uFogColor"),    u("uFogPlane"),
           u("uShadowMap"),      u("uTileBySize"),    u("uGroundAmbient"), u("uEyePosition"), u("uSkyZenith"),
           u("uSpecular"),       u("uGlossiness")};
    // glUniform writes to the program in use, so it has to be bound first; it stays bound on
    // return.
    glUseProgram(p.program);
    glUniform1i(p.u.mainTexture, 0);
    glUniform1i(p.u.shadowMap, 1);
    // No pass yet, so that useLit's comparison fails and the new program gets its constants.
    p.pass = -1;
    return &p;
}

// Uniform values stay with their program, so switching back and forth costs only glUseProgram: if
// variants A, B, A draw in one pass, A is filled once. `pass` must therefore change whenever
// `constants` does, or variants already used keep the old values.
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
    // The full arrays are sent whatever pointCount is, so they must hold 4 and 3 floats for each
    // of kMaxPointLights.
    glUniform4fv(p.u.pointPosition, shaders::kMaxPointLights, c.pointPosition);
    glUniform3fv(p.u.pointColor, shaders::kMaxPointLights, c.pointColor);
    p.pass = pass;
}

// Builds `program` on first need; zero means not built yet. programFailed is shared by the
// programs built here: after one failure the others not yet built are refused too, while built
// ones are still accepted.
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
    // The address tells which member was passed in, so callers must pass the member itself; a copy
    // would build but leave these locations unset.
    if (&program == &shadowProgram) shadowViewProjection = glGetUniformLocation(program, "uViewProjection");
    if (&program == &fxaaProgram) {
        fxaaTexel = glGetUniformLocation(program, "uTexel");
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uScene"), 0);
    }
    return true;
}
} // namespace engine
