// The layout check: lays a world's interface out at several window shapes, with each panel shown
// in turn, and names every collision a player would see: widgets on top of each other, text over
// what it does not belong to or out of its panel, controls in a notch, targets too small for a
// thumb, and panels over the 3-D objects a screen shows off. Tests and `--check-layout` run it.
#pragma once

#include "engine/ui/canvas.h"

#include <string>
#include <vector>

namespace engine {

class World;

/// A window to lay the interface out in: its size in pixels, the insets of its notch and the
/// smallest target and text its screen asks for.
struct LayoutShape {
    std::string name; ///< "16:9", how faults name it
    Vec2 windowSize;
    Insets safeArea;      ///< window pixels
    MinimumSizes minimum; ///< window pixels; zero: as authored
};

/// 4:3, 16:9, 19.5:9, 21:9 and 19.5:9 with a 48-pixel notch on the left, all `height` pixels
/// high (at 720 a window pixel is a reference pixel).
std::vector<LayoutShape> standardLayoutShapes(float height = 720);

/// Three phones in landscape (844×390 at three device pixels to a page pixel, 915×412 at 2.625,
/// 740×360 at four) with a phone's minimums, 44-pixel targets and 12-pixel text in page pixels,
/// and a 1180×820 tablet at two, which keeps the authored sizes; all in device pixels.
std::vector<LayoutShape> phoneLayoutShapes();

/// The standard shapes and the phones: what the shipped scenes are checked at.
std::vector<LayoutShape> everyLayoutShape();

struct LayoutRules {
    /// Smallest width and height of a touch target, in reference pixels (about 7 mm on a phone
    /// at the phone's own scale); a shape's own minimum, where larger, counts instead.
    float minTarget = 44;
    /// Objects with this tag are 3-D things a screen shows off (a showroom's bike and rider):
    /// no panel may cover their projected bounds.
    std::string showcaseTag = "Showcase";
    /// Panels with this tag are pages, one shown at a time among their siblings (the main menu
    /// and the screens that replace it, the steps of a tutorial): showing one hides the others.
    std::string pageTag = "Page";
};

struct LayoutFault {
    std::string panel; ///< the panel shown ("-" for the screen as it starts)
    std::string shape; ///< the window shape, "-" for faults of the scene itself
    std::string what;  ///< "/Canvas/A overlaps /Canvas/B", ...
    /// "panel /Canvas/Pause at 4:3: ..."
    std::string line() const;
};

/// Checks the screen-space interface of `world` as it stands and with each inactive panel (an
/// inactive object under a screen canvas that holds widgets, or a whole layer of its canvas)
/// shown in turn, at every shape. A button of no size is a key's and no touch target. The world needs a
/// UiSystem; its window size, safe area and every object's active flag are put back afterwards.
std::vector<LayoutFault> checkLayout(World& world, const std::vector<LayoutShape>& shapes,
                                     const LayoutRules& rules = {});

/// The UI widgets (rects, images, texts, buttons) under no canvas, which nothing lays out.
std::vector<LayoutFault> widgetsOnNoCanvas(World& world);

/// Loads `scene`, names its widgets on no canvas, lets its first frames set its screens up (texts, the panels
/// its code opens) and checks it; false with `error` when the scene cannot be loaded.
bool checkSceneLayout(World& world, const std::string& scene, const std::vector<LayoutShape>& shapes,
                      std::vector<LayoutFault>& faults, std::string& error, const LayoutRules& rules = {});

} // namespace engine
