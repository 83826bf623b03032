// UI drawing: images (sprite, colour, horizontal and radial fills), texture views, rich text, sliders, the
// pressed and non-interactable looks of widgets, and the keyboard focus frame. Quads sharing a texture go out
// in one batch.
#include "engine/render/ui_painter.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/draw_list.h"
#include "engine/render/text_layout.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/texture_view.h"
#include "engine/ui/ui_system.h"

#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Widget looks: the tints every toolkit player knows.
constexpr float kPressedShade = 0.78f;
constexpr float kDisabledShade = 0.78f;
constexpr float kDisabledAlpha = 0.5f;
// The keyboard focus: a white frame and a dark rim round it, in reference pixels.
constexpr float kFocusFrame = 4;
constexpr float kFocusRim = 2;
constexpr Color kFocusRimColour{0.07f, 0.09f, 0.15f, 1};
// World-space labels are drawn with this many texels per reference pixel.
constexpr float kWorldTextScale = 2.0f;

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A widget on the object shows pressed/disabled; anything under a disabled widget fades with it.
Color lookTint(const SceneObject& o) {
    Color t = Color::white();
    for (Selectable* s : o.getComponents<Selectable>()) {
        if (!s->isActiveAndEnabled()) continue;
        WidgetLook look = s->look();
        if (look == WidgetLook::Pressed) t = {kPressedShade, kPressedShade, kPressedShade, 1};
        if (look == WidgetLook::Disabled)
            t = {kDisabledShade, kDisabledShade, kDisabledShade, kDisabledAlpha};
        return t;
    }
    for (const SceneObject* p = o.parent(); p; p = p->parent()) {
        for (Selectable* s : p->getComponents<Selectable>())
            if (s->isActiveAndEnabled() && s->look() == WidgetLook::Disabled)
                return {1, 1, 1, kDisabledAlpha};
        if (p->getComponent<Canvas>()) break;
    }
    return t;
}

void upload(GLuint texture, const Bitmap& img) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> flipped(img.rgba.size());
    std::size_t row = static_cast<std::size_t>(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                    &img.rgba[static_cast<std::size_t>(img.height - 1 - y) * row], row);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

// A turn of a UI object's picture about its pivot, in canvas pixels.
struct Turn {
    Vec2 pivot;
    float cosine, sine;
};

// The z rotations of the object and of its ancestors below the canvas, the object's own first:
// an object's z rotation turns it and its children counter-clockwise on screen about its pivot.
// Only the picture turns; touches keep to the unturned rect (needles and spinners take none).
std::vector<Turn> turnsOf(const SceneObject& object) {
    std::vector<Turn> turns;
    for (const SceneObject* o = &object; o && !o->getComponent<Canvas>(); o = o->parent()) {
        const Quat q = o->localRotation();
        if (q.z == 0) continue;
        const float degrees = o->localEulerAngles().z;
        const ScreenRect r = screenRectOf(*o);
        const Rect* rect = o->getComponent<Rect>();
        const Vec2 pivot = rect ? rect->pivot : Vec2{0.5f, 0.5f};
        turns.push_back({{r.x + pivot.x * r.width, r.y + pivot.y * r.height},
                         std::cos(degrees * kDeg2Rad),
                         std::sin(degrees * kDeg2Rad)});
    }
    return turns;
}

Vec2 turned(const std::vector<Turn>& turns, Vec2 p) {
    for (const Turn& t :
         turns) { // y grows downwards, so counter-clockwise is (x, y) -> (x c + y s, y c - x s)
        Vec2 d = p - t.pivot;
        p = t.pivot + Vec2{d.x * t.cosine + d.y * t.sine, d.y * t.cosine - d.x * t.sine};
    }
    return p;
}

void collectWorldCanvas(SceneObject& object, const LayoutFrame& frame, std::vector<UiElement>& out,
                        Canvas* canvas) {
    out.push_back({&object, canvas, frame.screenRect()});
    for (const auto& child : object.children()) {
        SceneObject& c = *child;
        if (!c.activeSelf() || c.destroyRequested() || c.getComponent<Canvas>()) continue;
        collectWorldCanvas(c, frame.child(c), out, canvas);
    }
}

} // namespace

UiPainter::~UiPainter() = default;

void UiPainter::releaseGl() {
    for (auto& [t, c] : m_texts)
        glDeleteTextures(1, &c.texture);
    m_texts.clear();
    if (m_disc) glDeleteTextures(1, &m_disc);
    m_disc = 0;
}

void UiPainter::endFrame(std::int64_t frame, std::int64_t forgetAfter) {
    for (auto it = m_texts.begin(); it != m_texts.end();) {
        if (frame - it->second.lastUsed > forgetAfter) {
            glDeleteTextures(1, &it->second.texture);
            it = m_texts.erase(it);
        } else {
            ++it;
        }
    }
}

GLuint UiPainter::discTexture() {
    if (m_disc) return m_disc;
    // A crisp, anti-aliased disc for slider handles.
    Bitmap img(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float dx = static_cast<float>(x) + 0.5f - 32, dy = static_cast<float>(y) + 0.5f - 32;
            float a = clamp01(31.0f - std::sqrt(dx * dx + dy * dy));
            img.set(x, y, {1, 1, 1, a});
        }
    glGenTextures(1, &m_disc);
    upload(m_disc, img);
    return m_disc;
}

void UiPainter::flush(GLuint texture, bool opaque) {
    if (!m_vertices.empty() && (texture != m_batchTexture || opaque != m_batchOpaque)) {
        if (m_batchOpaque) glDisable(GL_BLEND);
        m_r.drawSprites(m_vertices, m_batchTexture, m_viewProjection, m_fog, false);
        if (m_batchOpaque) glEnable(GL_BLEND);
        m_vertices.clear();
    }
    m_batchTexture = texture;
    m_batchOpaque = opaque;
}

void UiPainter::quad(const Place& place, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c) {
    Vec3 a = place(p0), b = place({p1.x, p0.y}), d = place(p1), e = place({p0.x, p1.y});
    auto v = [&](Vec3 p, float u, float w) {
        m_vertices.push_back({p.x, p.y, p.z, u, w, c.r, c.g, c.b, c.a});
    };
    v(a, uv0.x, uv0.y), v(b, uv1.x, uv0.y), v(d, uv1.x, uv1.y);
    v(a, uv0.x, uv0.y), v(d, uv1.x, uv1.y), v(e, uv0.x, uv1.y);
}

const UiPainter::CachedText* UiPainter::textImage(const Text& text, float wrapWidth, float pixelScale) {
    std::string key = text.text;
    key += '\x1f';
    key += std::to_string(text.fontSize) + ',' + std::to_string(static_cast<int>(text.alignment)) + ',' +
           std::to_string(text.richText) + ',' + std::to_string(std::lround(wrapWidth)) + ',' +
           std::to_string(std::lround(pixelScale * 1000)) + ',' +
           std::to_string(std::lround(m_minimumText * 100)) + ',' + format::colorToHex(text.color);
    CachedText& c = m_texts[&text];
    c.lastUsed = m_r.frame;
    if (c.texture && c.key == key) return &c;
    TextLayoutOptions o;
    o.fontSize = text.fontSize;
    o.pixelScale = pixelScale;
    o.minimumSize = m_minimumText;
    o.wrapWidth = wrapWidth;
    o.align = horizontalOf(text.alignment);
    TextLayout layout;
    std::string error;
    if (!layoutText(text.runs(), o, layout, error)) {
        if (error != m_lastError) log::error("UI text cannot be drawn: " + error);
        m_lastError = error;
        return nullptr;
    }
    if (!c.texture) glGenTextures(1, &c.texture);
    upload(c.texture, layout.image);
    c.key = std::move(key);
    c.width = layout.image.width;
    c.height = layout.image.height;
    return &c;
}

void UiPainter::drawElement(World& world, SceneObject& o, const ScreenRect& r, const Place& place,
                            float pixelScale, bool snap) {
    Color tint = lookTint(o);
    Image* image = o.getComponent<Image>();
    Color c = image ? times(image->color, tint) : Color::clear();
    if (image && image->sprite) c = times(c, image->sprite->color);
    // A picture that shows nothing costs a software rasteriser as much as one that does.
    if (image && image->isActiveAndEnabled() && !r.empty() && c.a > 0) {
        GLuint tex = m_r.whiteTexture;
        std::shared_ptr<Texture> picture;
        if (image->sprite && (picture = world.assets().find<Texture>(image->sprite->texture)))
            tex = m_r.textureFor(picture.get());
        // Opaque plain colour needs no blending, the cheapest fill there is.
        flush(tex, tex == m_r.whiteTexture && c.a >= 1);
        float fill = clamp01(image->fillAmount);
        // Top left of the picture is v = 1: textures are uploaded bottom row first.
        if (image->fillMethod == FillMethod::Horizontal) {
            if (fill > 0) quad(place, r.min(), {r.x + r.width * fill, r.y + r.height}, {0, 1}, {fill, 0}, c);
        } else if (image->fillMethod == FillMethod::Radial360) {
            // A clockwise sweep from twelve o'clock: a fan from the centre to the rect's edge,
            // with the corners as extra points so the edge stays straight.
            Vec2 ctr = r.center();
            float hw = r.width * 0.5f, hh = r.height * 0.5f, end = fill * 2 * kPi;
            std::vector<float> angles;
            for (float a = 0; a < end; a += kPi / 12)
                angles.push_back(a);
            for (Vec2 k : {Vec2{hw, -hh}, Vec2{hw, hh}, Vec2{-hw, hh}, Vec2{-hw, -hh}}) {
                float a = std::atan2(k.x, -k.y);
                if (a < 0) a += 2 * kPi;
                if (a < end) angles.push_back(a);
            }
            angles.push_back(end);
            std::sort(angles.begin(), angles.end());
            auto edge = [&](float a) {
                Vec2 d{std::sin(a), -std::cos(a)};
                float t = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e9f,
                                   std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e9f);
                return ctr + d * t;
            };
            auto uv = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.width, 1 - (p.y - r.y) / r.height}; };
            Vec3 c3 = place(ctr);
            Vec2 cuv = uv(ctr);
            for (std::size_t i = 0; fill > 0 && i + 1 < angles.size(); ++i) {
                Vec2 a = edge(angles[i]), b = edge(angles[i + 1]);
                Vec3 a3 = place(a), b3 = place(b);
                Vec2 ua = uv(a), ub = uv(b);
                m_vertices.push_back({c3.x, c3.y, c3.z, cuv.x, cuv.y, c.r, c.g, c.b, c.a});
                m_vertices.push_back({a3.x, a3.y, a3.z, ua.x, ua.y, c.r, c.g, c.b, c.a});
                m_vertices.push_back({b3.x, b3.y, b3.z, ub.x, ub.y, c.r, c.g, c.b, c.a});
            }
        } else if (picture) {
            // Only the part of an icon that shows: its transparent margins would cost fill for nothing.
            const std::array<float, 4> b = picture->visibleBounds();
            if (b[2] > b[0] && b[3] > b[1])
                quad(place, {r.x + r.width * b[0], r.y + r.height * b[1]},
                     {r.x + r.width * b[2], r.y + r.height * b[3]}, {b[0], 1 - b[1]}, {b[2], 1 - b[3]}, c);
        } else {
            quad(place, r.min(), r.max(), {0, 1}, {1, 0}, c);
        }
    }
    if (TextureView* view = o.getComponent<TextureView>(); view && view->isActiveAndEnabled() && !r.empty())
        drawView(world, *view, r, place, tint);
    if (Slider* s = o.getComponent<Slider>(); s && s->isActiveAndEnabled() && !r.empty()) {
        // Track, filled part and handle, scaled to the slider's rect.
        float t = clamp01(s->normalizedValue());
        float trackH = r.height * 0.3f, trackY = r.y + (r.height - trackH) * 0.5f;
        Color shade{tint.r, tint.g, tint.b, tint.a};
        flush(m_r.whiteTexture);
        quad(place, {r.x, trackY}, {r.x + r.width, trackY + trackH}, {0, 1}, {1, 0},
             times({0, 0, 0, 0.45f}, shade));
        if (t > 0)
            quad(place, {r.x, trackY}, {r.x + r.width * t, trackY + trackH}, {0, 1}, {1, 0},
                 times({1, 0.78f, 0.2f, 1}, shade));
        float d = std::min(r.height, 64.0f);
        Vec2 hc{r.x + r.width * t, r.y + r.height * 0.5f};
        flush(discTexture());
        quad(place, {hc.x - d * 0.5f, hc.y - d * 0.5f}, {hc.x + d * 0.5f, hc.y + d * 0.5f}, {0, 1}, {1, 0},
             times(Color::white(), shade));
    }
    if (Text* text = o.getComponent<Text>(); text && text->isActiveAndEnabled() && !text->text.empty()) {
        const CachedText* img = textImage(*text, r.width * pixelScale, pixelScale);
        if (img) {
            float w = static_cast<float>(img->width) / pixelScale,
                  h = static_cast<float>(img->height) / pixelScale;
            float fx = horizontalOf(text->alignment) == HorizontalAlign::Left     ? 0.0f
                       : horizontalOf(text->alignment) == HorizontalAlign::Center ? 0.5f
                                                                                  : 1.0f;
            float fy = verticalOf(text->alignment) == VerticalAlign::Top      ? 0.0f
                       : verticalOf(text->alignment) == VerticalAlign::Middle ? 0.5f
                                                                              : 1.0f;
            Vec2 p0{r.x + (r.width - w) * fx, r.y + (r.height - h) * fy};
            if (snap) { // whole output pixels keep glyphs sharp
                p0.x = std::round(p0.x * pixelScale) / pixelScale;
                p0.y = std::round(p0.y * pixelScale) / pixelScale;
            }
            flush(img->texture);
            quad(place, p0, {p0.x + w, p0.y + h}, {0, 1}, {1, 0}, {tint.r, tint.g, tint.b, tint.a});
        }
    }
}

void UiPainter::drawView(World& world, const TextureView& view, const ScreenRect& r, const Place& place,
                         Color tint) {
    std::shared_ptr<Texture> named;
    const Texture* picture = dynamic_cast<const Texture*>(view.picture.get());
    if (!picture && !view.texture.empty())
        picture = (named = world.assets().find<Texture>(view.texture)).get();
    flush(picture ? m_r.textureFor(picture) : m_r.whiteTexture);
    const Color c = times(view.color, tint);
    auto vertex = [&](Vec2 p) {
        Vec3 w = place(p);
        Vec2 uv = view.uvAt(r, p);
        // Top left of the picture is v = 1: textures are uploaded bottom row first.
        m_vertices.push_back({w.x, w.y, w.z, uv.x, 1 - uv.y, c.r, c.g, c.b, c.a});
    };
    if (!view.round) {
        for (Vec2 p :
             {r.min(), Vec2{r.x + r.width, r.y}, r.max(), r.min(), r.max(), Vec2{r.x, r.y + r.height}})
            vertex(p);
        return;
    }
    // A fan fine enough that a 300-pixel disc shows no corners.
    constexpr int kSegments = 64;
    const Vec2 ctr = r.center();
    auto edge = [&](int i) {
        float a = static_cast<float>(i) * 2 * kPi / kSegments;
        return Vec2{ctr.x + std::cos(a) * r.width * 0.5f, ctr.y + std::sin(a) * r.height * 0.5f};
    };
    for (int i = 0; i < kSegments; ++i) {
        vertex(ctr);
        vertex(edge(i));
        vertex(edge(i + 1));
    }
}

void UiPainter::drawScreen(World& world, int width, int height) {
    UiSystem* ui = world.system<UiSystem>();
    UiSystem fallback(world);
    std::vector<UiElement> list = (ui ? ui : &fallback)->drawList();
    if (list.empty()) return;
    // Drawn at the output's own size (a high-density screen has more pixels than window points);
    // the canvas keeps its shape, so the safe area scales with it.
    const Vec2 output{static_cast<float>(width), static_cast<float>(height)};
    Insets safe;
    if (ui && ui->windowSize().x > 0) {
        const float k = output.x / ui->windowSize().x;
        const Insets s = ui->safeArea();
        safe = {s.left * k, s.top * k, s.right * k, s.bottom * k};
    }
    CanvasFit fit = CanvasFit::forWindow(output, safe);
    // The smallest text, as the UI system lays out for the window (reference pixels either way).
    m_minimumText = ui ? ui->fit().minimum.text : 0;
    m_viewProjection = Mat4::orthographic(0, static_cast<float>(width), static_cast<float>(height), 0, -1, 1);
    m_fog = {};
    m_vertices.clear();
    m_batchTexture = 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Place place = [&fit](Vec2 p) {
        Vec2 w = fit.toWindow(p);
        return Vec3{w.x, w.y, 0};
    };
    for (const UiElement& e : list) {
        std::vector<Turn> turns = turnsOf(*e.object);
        if (turns.empty()) {
            drawElement(world, *e.object, e.rect, place, fit.scale, true);
            continue;
        }
        Place turnedPlace = [&](Vec2 p) { return place(turned(turns, p)); };
        drawElement(world, *e.object, e.rect, turnedPlace, fit.scale, false);
    }
    if (ui && ui->focusShown(list)) drawFocus(list, ui->focused(list)->object(), place);
    flush(0);
    m_minimumText = 0; // world-space labels keep their authored sizes
    glDisable(GL_BLEND);
}

void UiPainter::drawFocus(const std::vector<UiElement>& list, const SceneObject& focused,
                          const Place& place) {
    for (const UiElement& e : list) {
        if (e.object != &focused) continue;
        // A white frame with a dark rim just outside the widget, over everything: it shows on any
        // colour and never hides.
        flush(m_r.whiteTexture);
        const ScreenRect& r = e.rect;
        auto frame = [&](float t, Color c) {
            quad(place, {r.x - t, r.y - t}, {r.x + r.width + t, r.y}, {0, 1}, {1, 0}, c);
            quad(place, {r.x - t, r.y + r.height}, {r.x + r.width + t, r.y + r.height + t}, {0, 1}, {1, 0},
                 c);
            quad(place, {r.x - t, r.y}, {r.x, r.y + r.height}, {0, 1}, {1, 0}, c);
            quad(place, {r.x + r.width, r.y}, {r.x + r.width + t, r.y + r.height}, {0, 1}, {1, 0}, c);
        };
        frame(kFocusFrame + kFocusRim, kFocusRimColour);
        frame(kFocusFrame, Color::white());
        return;
    }
}

void UiPainter::drawWorld(World& world, const Camera& camera, const Mat4& viewProjection,
                          const Renderer::Impl::FogParams& fog) {
    std::vector<Canvas*> canvases = worldCanvases(world);
    if (canvases.empty()) return;
    m_viewProjection = viewProjection;
    m_fog = fog;
    m_vertices.clear();
    m_batchTexture = 0;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Labels out of sight or lost in the fog are neither laid out nor drawn: a zone's distance
    // readout changes every frame wherever the zone stands.
    Vec3 eye = camera.object().position();
    Frustum frustum(viewProjection);
    std::erase_if(canvases, [&](const Canvas* c) {
        const ScreenRect root = c->rootRect();
        const Vec3 s = c->object().lossyScale() * c->worldScale;
        const float radius = 0.5f * std::hypot(root.width * s.x, root.height * s.y);
        const Vec3 at = c->object().position();
        return !frustum.intersectsSphere(at, radius) ||
               (fog.end > fog.start && distance(at, eye) - radius > fog.end);
    });
    // Far canvases first, so overlapping labels blend in the right order.
    std::stable_sort(canvases.begin(), canvases.end(), [&](const Canvas* a, const Canvas* b) {
        return distance(a->object().position(), eye) > distance(b->object().position(), eye);
    });
    for (Canvas* c : canvases) {
        SceneObject& o = c->object();
        ScreenRect root = c->rootRect();
        Vec3 s = o.lossyScale() * c->worldScale;
        Vec3 right = c->faceCamera ? camera.object().right() : o.right();
        Vec3 up = c->faceCamera ? camera.object().up() : o.up();
        Vec3 origin = o.position();
        Place place = [=](Vec2 p) {
            return origin + right * ((p.x - root.width * 0.5f) * s.x) +
                   up * ((root.height * 0.5f - p.y) * s.y);
        };
        std::vector<UiElement> list;
        collectWorldCanvas(o, LayoutFrame::root(*c), list, c);
        for (const UiElement& e : list)
            drawElement(world, *e.object, e.rect, place, kWorldTextScale, false);
    }
    flush(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

} // namespace engine
