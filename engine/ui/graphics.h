// What the UI draws: text labels (with a small rich-text markup), images with sprites and fills,
// and the sprite asset. Only the model lives here; the renderer reads these fields to draw.
#pragma once

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry_fwd.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A picture for images: the name of a texture asset and a tint. The renderer resolves the texture.
class Sprite : public Asset {
public:
    static constexpr const char* kAssetType = "sprite";
    std::string texture;
    Color color = Color::white();
};

/// Where text sits in its rect. Authored by name: "topLeft", "middleCenter", "bottomRight", ...
/// ("left", "center" and "right" are the middle row).
enum class TextAlignment {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};
enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
inline HorizontalAlign horizontalOf(TextAlignment a) {
    return static_cast<HorizontalAlign>(static_cast<int>(a) % 3);
}
inline VerticalAlign verticalOf(TextAlignment a) {
    return static_cast<VerticalAlign>(static_cast<int>(a) / 3);
}

/// How much of an image shows: all of it, its left `fillAmount` part, or a clockwise sweep from
/// the top. Authored as "none", "horizontal", "radial360".
enum class FillMethod { None, Horizontal, Radial360 };

template <>
struct FieldTraits<TextAlignment> : PlainCopy<TextAlignment> {
    static void read(TextAlignment& out, const FieldSource& s);
    static std::optional<Scalar> get(const TextAlignment& v);
};
template <>
struct FieldTraits<FillMethod> : PlainCopy<FillMethod> {
    static void read(FillMethod& out, const FieldSource& s);
    static std::optional<Scalar> get(const FillMethod& v);
};

/// A stretch of rich text in one style.
struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    int size = 0; ///< 0: the label's font size
    bool operator==(const TextRun&) const = default;
};

/// Splits rich text into styled runs. Tags: <b>, <i>, <color=#RRGGBB[AA]>, <size=N> and their
/// closing forms; anything else in angle brackets (or a closing tag with nothing open) is text.
std::vector<TextRun> parseRichText(std::string_view text, Color baseColor = Color::white());
/// The text a player reads, tags removed.
std::string stripRichText(std::string_view text);

/// A text label.
class Text : public Component {
public:
    std::string text;
    int fontSize = 24;
    Color color = Color::white();
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool richText = true;
    /// Labels let touches through unless asked: a caption laid over a button must not eat its taps.
    bool raycastTarget = false;

    /// The text as shown, without markup (what `expect text` compares).
    std::string plainText() const { return richText ? stripRichText(text) : text; }
    std::vector<TextRun> runs() const;

    static void describe(TypeBuilder<Text>& t);
};

/// A sprite or a flat colour filling the object's rect.
class Image : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    float fillAmount = 1; ///< 0..1, used by the fill methods
    FillMethod fillMethod = FillMethod::None;
    /// Images take touches by default, so a panel blocks the buttons behind it.
    bool raycastTarget = true;

    static void describe(TypeBuilder<Image>& t);
};

/// Builds a sprite from its authored definition ({"texture": NAME, "color": COLOUR}).
std::shared_ptr<Asset> loadSprite(const FieldSource& definition, AssetCatalogue& catalogue);

} // namespace engine
