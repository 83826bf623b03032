// Private to engine/render: the renderer's GL state, shared by its files (the frame in
// renderer.cpp, GL set-up, render targets, the GPU cache, the scene and effects passes) and the UI
// pass. Holds GL names, so only engine/render sources include it.
#pragma once

#include "engine/render/components.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/render/shaders.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

class UiPainter;

// The anisotropic filtering extension's names (the same in desktop GL, GLES and WebGL).
constexpr GLenum kTextureMaxAnisotropy = 0x84FE, kMaxTextureMaxAnisotropy = 0x84FF;

inline void setMat4(GLint loc, const Mat4& m) {
    glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}

// One vertex of the textured, coloured triangles used by particles, trails and the UI.
struct SpriteVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

struct Renderer::Impl {
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        std::uint64_t version = 0;
        std::int64_t lastUsed = 0;
    };
    struct GpuTexture {
        GLuint name = 0;
        std::uint64_t version = 0;
        int firstLevel = -1;
        int levels = 0;
        long long bytes = 0;
        Texture::Filter filter = Texture::Filter::Trilinear;
        Texture::Wrap wrap = Texture::Wrap::Repeat;
        float anisotropy = 1;
        bool filterSet = false;
        std::int64_t lastUsed = 0;
    };
    struct LitUniforms {
        GLint viewProjection, shadowMatrix, uvTransform, color, emission, mainTexture, unlit, sunDirection,
            sunColor, ambient, pointCount, pointPosition, pointColor, fogColor, fogPlane, shadowMap,
            tileBySize, groundAmbient, eyePosition, skyZenith, specular, glossiness, windowGlow;
    };
    // One variant of the lit program (see shaders::kLit*), built when first drawn with.
    struct LitProgram {
        GLuint program = 0;
        LitUniforms u{};
        std::int64_t pass = -1; // the camera pass whose constants it holds
    };
    // What every lit program of a camera pass is given once.
    struct PassConstants {
        Mat4 viewProjection, shadowMatrix;
        Vec3 toSun, sunColor, ambient, groundAmbient, fogColor, skyZenith, eye;
        float fogPlane[4] = {0, 0, 0, -1};
        int pointCount = 0;
        float pointPosition[4 * 8] = {}, pointColor[3 * 8] = {};
    };
    struct SpriteUniforms {
        GLint viewProjection, texture, eyePosition, fogColor, fogRange, texelMode;
    };
    // The look of the camera pass being drawn: the scene's lighting and the sky's colours.
    struct PassLook {
        bool night = false;
        Color horizon, zenith; // zenith fully transparent: no sky gradient, a plain clear colour
    };
    struct FogParams {
        Vec3 eye;
        Color color;
        float start = 0, end = 0; // no fog when end <= start
    };

    Output output = Output::Window;
    int width = 1280, height = 720;
    std::function<Vec2()> sizeSource;
    bool wantsOwnContext = false;
    std::unique_ptr<OffscreenContext> ownContext;
    bool drawEveryFrame = true;
    World* lastWorld = nullptr; // drawn on demand when not every frame
    bool initialised = false;
    bool failed = false;
    std::string error;
    std::string description;
    bool haveFrame = false;
    bool toldFailure = false;
    std::int64_t frame = 0;
    bool trilinear = true;         // this frame's quality level blends mip levels
    float anisotropy = 1;          // and samples this many times along a slant (1: off)
    float maxAnisotropy = 1;       // what the device offers (1: no anisotropic filtering)
    bool bilinearSurfaces = true;  // and filters the lit pass's textures between texels
    std::uint64_t unloadsDone = 0; // device_memory::unloadRequests() acted on so far
    Overlay overlay;
    RenderStats stats;

    LitProgram lit[shaders::kLitVariants];
    bool litFailed = false, programFailed = false;
    std::int64_t pass = 0;
    PassConstants constants;
    PassLook look;
    GLuint shadowProgram = 0, spriteProgram = 0;
    // The sky without and with its cloud layer.
    struct SkyProgram {
        GLuint program = 0;
        GLint inverseViewProjection = -1, horizon = -1, zenith = -1, toSun = -1, sunTint = -1, clouds = -1,
              cloudShift = -1;
    };
    SkyProgram sky[2];
    std::shared_ptr<Texture> cloudTexture; // made the first time a sky with clouds is drawn
    // Multisampling costs a software rasteriser its whole fill again per sample; it is skipped there.
    bool softwareRasteriser = false;
    // The window's own framebuffer has a depth buffer, so a window frame can be drawn straight
    // into it with no copy.
    bool windowHasDepth = false;
    SpriteUniforms sprite{};
    GLint shadowViewProjection = -1;
    GLuint whiteTexture = 0, particleTexture = 0;
    GLuint instanceBuffer = 0;
    GLuint spriteVao = 0, spriteBuffer = 0;

    // Output framebuffers: the scene (scaled, maybe multisampled), an optional resolve step,
    // and the output at full size that the UI draws on and screenshots read.
    int outW = 0, outH = 0, sceneW = 0, sceneH = 0, samples = 0;
    float scale = 1;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    // With edge smoothing the scene's colour is a texture the pass reads.
    bool fxaa = false;
    GLuint sceneTexture = 0, fxaaProgram = 0;
    GLint fxaaTexel = -1;
    GLuint resolveFbo = 0, resolveColor = 0;
    GLuint outputFbo = 0, outputColor = 0, outputDepth = 0;
    GLuint targetFbo = 0;  // where the finished frame goes: 0 is the window, else outputFbo
    bool toWindow = false; // the framebuffers are laid out for drawing into the window
    bool direct = false;   // the scene is drawn straight into the target
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;

    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    DrawList drawList;
    Material defaultMaterial;
    std::vector<float> instanceData;
    std::vector<SpriteVertex> spriteVertices;
    std::vector<TrailRenderer::Point> trailLine; // one trail's points, kept to spare an allocation each
    std::unique_ptr<UiPainter> ui;

    Impl();
    ~Impl();

    bool makeCurrent();
    // Draws a frame of `world` into the window, or into outputFbo when `offscreen` (screenshots).
    void draw(World& world, bool offscreen);
    bool initGl();
    void destroyGl();
    void ensureFramebuffers(int w, int h, const QualitySettings& q, bool window);
    // The lit program of a variant, built on first use; null when it cannot be built.
    LitProgram* litProgram(int variant);
    void useLit(LitProgram& p);
    void drawSky(const Mat4& viewProjection, bool clouds);
    // Builds `program` on first use; false (said once in the log) when it cannot be built.
    bool ensureProgram(GLuint& program, const char* name, const char* vertex, const char* fragment);
    void destroyFramebuffers();
    void ensureShadowMap(int size);
    GpuMesh* meshFor(const Mesh* mesh);
    // The GPU copy of a texture; `surface` for the lit pass's textures (see bilinearSurfaces).
    GLuint textureFor(const Texture* texture, bool surface = false);
    // Drops the GPU copies of meshes and textures last drawn more than `frames` frames ago.
    void evictUnused(std::int64_t frames);

    void renderCamera(World& world, Camera& camera, bool first, const QualitySettings& q);
    // The sun and the point lights nearest the eye that reach within `far` (at most
    // shaders::kMaxPointLights).
    struct SceneLights {
        Light* sun = nullptr;
        std::vector<Light*> points;
    };
    SceneLights pickLights(World& world, Vec3 eye, float far, bool atNight);
    // Binds the scene framebuffer and clears what the camera asks; true when its sky is to fill
    // the pixels the scene leaves.
    bool clearForCamera(const Camera& camera, bool first);
    // Starts a camera pass: the constants every lit program is given once in it.
    void setPassConstants(const Camera& camera, const Mat4& viewProjection, const Mat4& shadowMatrix,
                          const SceneLights& lights, const FogParams& fog);
    // The lit draws near to far: opaque groups, the sky (when `sky`), then see-through groups.
    void drawGroups(const std::vector<const DrawGroup*>& groups,
                    const std::vector<std::size_t>& firstInstance, const Mat4& viewProjection,
                    const QualitySettings& q, bool shadows, bool pointLights, bool sky);
    // The sun's shadow map around the camera, drawn from the casters whose shadow can fall inside
    // `seen` (the camera's frustum).
    bool renderShadowMap(const Light& sun, const Camera& camera, const Frustum& seen, float far,
                         Mat4& shadowMatrix);
    // Uploads the instance matrices of `groups` and returns each group's first instance.
    std::vector<std::size_t> uploadInstances(const std::vector<const DrawGroup*>& groups);
    void drawGroup(const DrawGroup& g, std::size_t firstInstance);
    void drawEffects(World& world, const Camera& camera, const Mat4& viewProjection, const FogParams& fog);
    // Draws spriteVertices as triangles with one texture.
    void drawSprites(const std::vector<SpriteVertex>& vertices, GLuint texture, const Mat4& viewProjection,
                     const FogParams& fog, bool alphaOnly);
    void finishFrame(World& world, bool offscreen);
};

} // namespace engine
