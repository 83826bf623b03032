// The renderer's framebuffers: the scene (scaled, maybe multisampled, or a texture for edge
// smoothing), the resolve step, the output the UI draws on and screenshots read, and the sun's
// shadow map.
#include "engine/core/log.h"
#include "engine/render/renderer_impl.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Zero samples gives plain single-sampled storage. The new renderbuffer stays bound and the caller
// owns its name.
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

// Passing 0 for depth leaves that attachment empty, as the resolve buffer does, since it only
// receives colour. Otherwise depth must be in a packed depth-stencil format. The new framebuffer
// is left bound.
GLuint makeFramebuffer(GLuint color, GLuint depth) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return fb;
}

// Takes the name by reference and zeroes it, so a second call does nothing and later tests for a
// non-zero name stay truthful.
void deleteFramebuffer(GLuint& fb) {
    if (fb) glDeleteFramebuffers(1, &fb);
    fb = 0;
}
void deleteRenderbuffer(GLuint& rb) {
    if (rb) glDeleteRenderbuffers(1, &rb);
    rb = 0;
}
} // namespace

void Renderer::Impl::destroyFramebuffers() {
    // In the direct case sceneFbo is only another name for targetFbo, which is either outputFbo,
    // deleted below, or the window's framebuffer 0. Only a separate scene framebuffer is deleted
    // here.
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
    // Zeroed sizes match no real request, so the next ensureFramebuffers call rebuilds.
    outW = outH = sceneW = sceneH = 0;
}

// Called for each drawn frame, but rebuilds everything only when the size, target or a relevant
// setting has changed. The shadow map is kept apart and survives a rebuild.
void Renderer::Impl::ensureFramebuffers(int w, int h, const QualitySettings& q, bool window) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int wantSamples = std::min(q.msaaSamples, static_cast<int>(maxSamples));
    // One sample smooths nothing, so it counts as none: a request for 4 where GL allows 1 ends up
    // as 0.
    if (wantSamples < 2) wantSamples = 0;
    // Edge smoothing stands in where multisampling is not to be had (and needs its program).
    const bool wantFxaa = q.fxaa && wantSamples == 0 &&
                          ensureProgram(fxaaProgram, "fxaa", shaders::kFxaaVertex, shaders::kFxaaFragment);
    if (w == outW && h == outH && wantSamples == samples && q.resolutionScale == scale &&
        window == toWindow && wantFxaa == fxaa && (window || outputFbo))
        return;
    // Must come before the new sizes are stored, because it resets them to zero.
    destroyFramebuffers();
    outW = w;
    outH = h;
    samples = wantSamples;
    scale = q.resolutionScale;
    toWindow = window;
    fxaa = wantFxaa;
    // At scale 0.85 a 1280 by 720 output gets a 1088 by 612 scene. The lower limit of 1 keeps a
    // tiny output from rounding to an empty buffer.
    sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));

    if (!window) {
        outputColor = makeRenderbuffer(GL_RGBA8, w, h, 0);
        outputDepth = makeRenderbuffer(GL_DEPTH24_STENCIL8, w, h, 0);
        outputFbo = makeFramebuffer(outputColor, outputDepth);
    }
    targetFbo = window ? 0 : outputFbo;
    // With nothing to resolve, scale or smooth, the scene is drawn straight into the target and
    // finishFrame skips its copy.
    direct = samples == 0 && sceneW == w && sceneH == h && !fxaa;
    if (direct) {
        sceneFbo = targetFbo;
    } else if (fxaa) {
        // The smoothing shader has to sample the scene, so its colour is a texture here. wantFxaa
        // requires zero samples, so a plain 2D texture is enough.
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
    // Bound again because making the resolve framebuffer may have left that one bound, and the
    // check looks at whichever is current.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::error("renderer: the scene framebuffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The new buffers hold no picture yet; readPixels refuses until finishFrame sets this again.
    haveFrame = false;
}

void Renderer::Impl::ensureShadowMap(int size) {
    if (size == shadowSize && shadowTexture) return;
    if (!shadowTexture) glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // Storage is respecified under the same texture name, so a change of size needs no new texture
    // or framebuffer.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Lookups through a shadow sampler return the result of comparing a reference depth with the
    // stored one, passing when it is less or equal, instead of the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    GLenum none = GL_NONE;
    // This framebuffer has depth only, so colour drawing and reading are turned off. Both settings
    // belong to the bound framebuffer, so they must be made before it is unbound.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize = size;
}
} // namespace engine
