// Private to engine/render: draws the UI model of engine/ui. Screen-space canvases go over the
// finished frame in output pixels; world-space canvases are drawn in the 3-D pass, depth-tested
// against the scene and turned to face the camera when asked.
#pragma once

#include "engine/render/renderer_impl.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace engine {

class Text;
class TextureView;

class UiPainter {
public:
    explicit UiPainter(Renderer::Impl& renderer) : m_r(renderer) {}
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Every enabled screen-space canvas, on the bound output framebuffer of `width`×`height`.
    void drawScreen(World& world, int width, int height);
    // Every enabled world-space canvas, seen by `camera`.
    void drawWorld(World& world, const Camera& camera, const Mat4& viewProjection,
                   const Renderer::Impl::FogParams& fog);
    // Frees text images no label used in the last `forgetAfter` frames.
    static constexpr std::int64_t kForgetTextAfter = 120;
    void endFrame(std::int64_t frame, std::int64_t forgetAfter = kForgetTextAfter);
    void releaseGl();

private:
    struct CachedText {
        std::string key;
        GLuint texture = 0;
        int width = 0, height = 0;
        std::int64_t lastUsed = 0;
    };
    // Maps a point of a canvas (reference pixels, y down) to where it is drawn.
    using Place = std::function<Vec3(Vec2)>;

    void drawElement(World& world, SceneObject& object, const ScreenRect& rect, const Place& place,
                     float pixelScale, bool snapToPixels);
    void drawView(World& world, const TextureView& view, const ScreenRect& rect, const Place& place,
                  Color tint);
    void drawFocus(const std::vector<UiElement>& list, const SceneObject& focused, const Place& place);
    void quad(const Place& place, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c);
    // Draws the batch so far when the next quads need another texture or blending state.
    void flush(GLuint texture, bool opaque = false);
    GLuint discTexture();
    const CachedText* textImage(const Text& text, float wrapWidth, float pixelScale);

    Renderer::Impl& m_r;
    std::vector<SpriteVertex> m_vertices;
    GLuint m_batchTexture = 0;
    bool m_batchOpaque = false; // plain colour at full alpha: drawn without blending
    Mat4 m_viewProjection;
    Renderer::Impl::FogParams m_fog;
    GLuint m_disc = 0;
    std::unordered_map<const Text*, CachedText> m_texts;
    std::string m_lastError;
    float m_minimumText = 0; ///< reference pixels: the screen canvases' smallest text
};

} // namespace engine
