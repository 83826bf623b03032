// Pictograms drawn from shapes: circles, rounded boxes, polygons, lines, arcs and short text,
// authored in a 100×100 box and rasterised at load through their signed distances, so an icon is
// as sharp at any texture size as its parameters ask and ships no picture file.
#pragma once

#include "engine/core/math.h"
#include "engine/render/texture.h"

#include <string>
#include <vector>

namespace engine {

class FieldSource;

/// One shape of a pictogram, in the icon's units: a 100×100 box, origin top-left, y down.
struct IconShape {
    enum class Kind { Circle, Box, Polygon, Line, Arc, Text };
    Kind kind = Kind::Circle;
    Vec2 center;              ///< circle, box, arc, text
    float radius = 0;         ///< circle, arc
    Vec2 size;                ///< box
    float corner = 0;         ///< box: radius of the rounded corners
    float angle = 0;          ///< box: degrees clockwise
    std::vector<Vec2> points; ///< polygon corners; line points (a polyline)
    float from = 0, to = 360; ///< arc: degrees clockwise from twelve o'clock
    float width = 0;          ///< line and arc thickness
    float stroke = 0;         ///< circle, box, polygon: outline of this width instead of a fill
    float round = 0;          ///< polygon: corners rounded by this much (the shape grows by it)
    std::string text;         ///< text: drawn with the UI font, centred on `center`
    float height = 30;        ///< text: letter height
    bool bold = true;         ///< text
    Color color = Color::white();
    bool cut = false; ///< erases what the shapes before it drew, instead of painting
};

/// Signed distance from `p` to the shape's edge in icon units: negative inside. (Text has none:
/// it is drawn from the font.)
float iconShapeDistance(const IconShape& shape, Vec2 p);

/// The shapes painted in order onto a transparent width×height picture, each edge anti-aliased
/// over one pixel. Fully transparent pixels take the colour of the nearest painted one, so the
/// mip levels below never darken the edges. False with `error` when text cannot be drawn.
bool drawIcon(const std::vector<IconShape>& shapes, int width, int height, Bitmap& out, std::string& error);

/// Reads an authored "shapes" array: each entry names its kind by one key ("circle": [x, y],
/// "box": [x, y], "polygon": [[x, y], ...], "line": [[x, y], ...], "arc": [x, y], "text": "..." centred "at":
/// [x, y]) and takes the fields of IconShape by name.
std::vector<IconShape> readIconShapes(const FieldSource& shapes);

} // namespace engine
