// The renderer: a world system that draws the scene at step (9) of the frame. Flat-shaded, lit,
// low-poly: a sun with ambient and optional shadows, a few point lights for lamps, fog out to the
// draw distance, identical mesh+material pairs drawn instanced, billboard particles and ribbon
// trails. It always draws into its own framebuffers, so screenshots read back the same picture
// with or without a window.
#pragma once

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

/// What one quality level changes.
struct QualitySettings {
    float resolutionScale = 1; ///< of the output size, for the 3-D scene (the UI stays sharp)
    bool shadows = false;      ///< sun shadow map
    int msaaSamples = 0;
    float drawDistance = 600; ///< metres; fog reaches full strength here and nothing beyond is drawn
    int shadowMapSize = 2048;
    bool trilinear = true; ///< blend two mip levels of a texture (else the nearer one only)
    /// Shiny materials (paint, chrome, glass) lit per pixel with a highlight; else per vertex.
    bool perPixelLighting = true;
    /// The sky's cloud layer (one texture lookup per pixel of open sky).
    bool clouds = true;
    /// Up to this many texture samples along the slant of a surface seen at a glancing angle
    /// (the road ahead), where the device offers anisotropic filtering; 1 is off.
    int anisotropy = 4;
    /// Smooths edges with a post pass when multisampling is not to be had.
    bool fxaa = false;
    /// Surfaces' textures blend the four texels round each lookup; else the nearest texel of the
    /// nearer mip level (the grain of asphalt, grass and stone hides which).
    bool bilinearSurfaces = true;
    /// Scales the distances at which meshes give way to their simpler variants.
    float detailDistance = 1;
};

/// The light of a scene under the Night lighting (see SceneLighting), in sRGB like every authored
/// colour.
struct NightLook {
    Color moon{0.6f, 0.68f, 0.9f, 1}; ///< the sun's light becomes moonlight from the same side
    float moonIntensity = 0.12f;
    Color ambient{0.13f, 0.145f, 0.22f, 1};
    Color ground{0.1f, 0.09f, 0.085f, 1};
    Color horizon{0.3f, 0.22f, 0.22f, 1}; ///< the city's glow, also the fog's colour
    Color zenith{0.02f, 0.03f, 0.08f, 1};
    Color windowLight{1.0f, 0.8f, 0.5f, 1}; ///< lit rooms, scaled by a material's windowGlow
    Color effects{0.35f, 0.36f, 0.42f, 1};  ///< what particles and trails are dimmed to
};

/// Counts of the last frame, for benchmarks and tests.
struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int groups = 0;
    int instances = 0;
    int shadowCasters = 0;
    int pointLights = 0;
    int particles = 0;
    int trails = 0; ///< trails drawn (all of one texture share a draw call)
    long long triangles = 0;
    long long shadowTriangles = 0; ///< drawn into the sun's shadow map
    /// GPU memory of the textures drawn from the asset catalogue (all their uploaded mips).
    long long textureBytes = 0;
};

class Renderer : public WorldSystem {
public:
    enum class Output {
        Window,   ///< the GL context current on this thread belongs to a window: frames are shown there
        Offscreen ///< frames stay in the renderer's framebuffers (read them with screenshot)
    };

    /// Draws with the GL context current on this thread, at the size set by setOutputSize() or
    /// read each frame from setOutputSizeSource() (a window's size). No GL call happens before
    /// the first frame (or init()).
    explicit Renderer(Output output = Output::Window, int width = 1280, int height = 720);
    /// A renderer with a GL context of its own and no window (headless runs), made when first
    /// needed. Never null: when no GL can be had it draws nothing, ready() turns false and
    /// screenshot() reports why. With `drawEveryFrame` false it draws only when a picture is
    /// asked for (screenshot, readPixels), from the world of the last frame, so headless runs
    /// that take no pictures never touch GL at all.
    static std::unique_ptr<Renderer> createOffscreen(int width = 1280, int height = 720,
                                                     bool drawEveryFrame = true);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Makes the GL objects now; false with `error` (no context, GL too old, shader trouble).
    bool init(std::string& error);
    bool ready() const;
    /// Why the renderer cannot draw (empty while it can).
    const std::string& error() const;
    /// "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe ...", once initialised.
    const std::string& glDescription() const;

    void setOutputSize(int width, int height);
    /// Asked for the output size at the start of every frame, e.g. the window's size in pixels.
    void setOutputSizeSource(std::function<Vec2()> source);
    Vec2 outputSize() const;

    void onRender(World& world) override;

    /// Writes the last drawn frame to a PNG file. False with `error` when there is no frame or
    /// no GL, or the file cannot be written.
    bool screenshot(const std::string& pngPath, std::string& error);
    /// The last drawn frame, rows from the top.
    bool readPixels(Bitmap& out, std::string& error);

    const RenderStats& stats() const;
    /// Waits until the GL has finished every command given so far (benchmarks time whole frames).
    void finish();

    /// Quality level 0 (fastest), 1 or 2 (shadows, multisampling); takes effect next frame. The
    /// device's settings choose one; `--quality` on the command line overrides them.
    static void setQualityLevel(int level);
    /// Sets the level for the whole run (the command line's choice): the device settings' later
    /// setQualityLevel calls change nothing.
    static void holdQualityLevel(int level);
    static int qualityLevel();
    static QualitySettings qualitySettings(int level);
    /// Retunes one level (a device profile may know better than the defaults).
    static void setQualitySettings(int level, const QualitySettings& settings);

    /// Light that reaches every surface; the sky side gets a little more than the ground side.
    static inline Color ambientLight{0.45f, 0.47f, 0.55f, 1};
    /// The light bounced up from the ground onto faces turned down (the lower half of the
    /// hemisphere ambient).
    static inline Color groundLight{0.3f, 0.29f, 0.26f, 1};
    /// What a scene under the Night lighting (SceneLighting) is lit by, in place of its sun, its
    /// ambient light and its camera's sky.
    static inline NightLook night;
    /// Fog towards the camera's clear colour, out to the draw distance.
    static inline bool fogEnabled = true;
    /// On a software rasteriser (Mesa's llvmpipe, SwiftShader) draw every level without
    /// multisampling and at full resolution, with a smaller shadow map: there each extra sample
    /// costs the whole fill again, scaling the picture up is a full-screen pass that costs more than
    /// the pixels it saves, and every shadow texel is filled before the scene can be drawn. There no
    /// level filters anisotropically, blends mip levels or smooths edges with a post pass, and
    /// only the top level filters the surfaces' textures.
    static inline bool adaptToSoftwareRasteriser = true;
    /// True once initialised on a software rasteriser.
    bool softwareRasteriser() const;

    /// Something drawn over the finished 3-D frame in output pixels (the UI). Called with the
    /// output size while the output framebuffer is bound.
    using Overlay = std::function<void(World&, int width, int height)>;
    void setOverlay(Overlay overlay);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
