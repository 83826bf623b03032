// Surface pictures from noise and a little geometry. Noise lattices wrap at the picture's edge, so
// each picture repeats across a road or a wall without a seam.
#include "engine/render/surface_patterns.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// 0..1 from a lattice point.
float rand01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    return static_cast<float>(hash(x, y, seed) & 0xffffffu) / static_cast<float>(0xffffff);
}

float smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Value noise over a lattice of `period` cells across the unit square, wrapping at its edges.
float valueNoise(float u, float v, int period, std::uint32_t seed) {
    float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    float fx = std::floor(x), fy = std::floor(y);
    auto wrap = [period](float c) {
        int i = static_cast<int>(c) % period;
        return static_cast<std::uint32_t>(i < 0 ? i + period : i);
    };
    std::uint32_t x0 = wrap(fx), y0 = wrap(fy), x1 = wrap(fx + 1), y1 = wrap(fy + 1);
    float tx = smooth(x - fx), ty = smooth(y - fy);
    float a = rand01(x0, y0, seed), b = rand01(x1, y0, seed), c = rand01(x0, y1, seed),
          d = rand01(x1, y1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// A few octaves of value noise, 0..1.
float fbm(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(u, v, period << o, seed + static_cast<std::uint32_t>(o) * 7919u) * amp;
        weight += amp;
        amp *= 0.5f;
    }
    return sum / weight;
}

Color scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Color mixed(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// Per-texel speckle of strength `grain`: the fine roughness every surface has.
float speckle(int x, int y, float grain, std::uint32_t seed) {
    return 1 +
           (rand01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) - 0.5f) * 0.3f * grain;
}

struct Canvas {
    const SurfaceRecipe& r;
    Bitmap img;
    explicit Canvas(const SurfaceRecipe& recipe) : r(recipe), img(recipe.width, recipe.height) {}
    float u(int x) const { return (static_cast<float>(x) + 0.5f) / static_cast<float>(img.width); }
    float v(int y) const { return (static_cast<float>(y) + 0.5f) / static_cast<float>(img.height); }
    void put(int x, int y, Color c) {
        img.set(x, y, {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)});
    }
    // Every texel from `texel(x, y)`.
    template <class F>
    void fill(F texel) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                put(x, y, texel(x, y));
    }
};

void asphalt(Canvas& c) {
    const SurfaceRecipe& r = c.r;
    c.fill([&](int x, int y) {
        float patches = fbm(c.u(x), c.v(y), 4, 3, r.seed);
        Color col = scaled(r.color, (0.9f + 0.2f * patches) * speckle(x, y, r.grain * 1.6f, r.seed + 1));
        // Light stone chips in the binder.
        if (rand01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), r.seed + 2) >
            1 - 0.04f * r.grain)
            col = mixed(col, r.color2, 0.6f);
        // Wear: darker oil and tyre polish where the patch noise is high.
        float stain = std::max(0.0f, fbm(c.u(x), c.v(y), 3, 2, r.seed + 3) - 0.55f) * 2.2f;
        col = scaled(col, 1 - r.wear * 0.35f * std::min(1.0f, stain));
        return col;
    });
}

// Slabs or bricks: `rows` courses of `perRow` blocks, every other course shifted by `shift` of a
// block; joints `joint` texels wide in color2.
void blocks(Canvas& c, int rows, int perRow, float shift, int joint) {
    const SurfaceRecipe& r = c.r;
    const int w = c.img.width, h = c.img.height;
    for (int y = 0; y < h; ++y) {
        int row = y * rows / h;
        int rowTop = row * h / rows;
        for (int x = 0; x < w; ++x) {
            float fx = static_cast<float>(x) / static_cast<float>(w) * static_cast<float>(perRow) +
                       (row % 2 == 1 ? shift : 0.0f);
            int col = static_cast<int>(std::floor(fx)) % perRow;
            float within = (fx - std::floor(fx)) * static_cast<float>(w) / static_cast<float>(perRow);
            bool inJoint = y - rowTop < joint || within < static_cast<float>(joint);
            Color colr;
            if (inJoint) {
                colr = scaled(r.color2, speckle(x, y, r.grain, r.seed + 4));
            } else {
                float tint =
                    rand01(static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row), r.seed + 5);
                float grime = fbm(c.u(x), c.v(y), 4, 2, r.seed + 6);
                colr = scaled(r.color, (0.88f + 0.24f * tint) * (1 - r.wear * 0.3f * grime) *
                                           speckle(x, y, r.grain, r.seed + 7));
                // The block's top edge catches the light, its foot sits in the joint's shade.
                if (y - rowTop == joint) colr = scaled(colr, 1.08f);
            }
            c.put(x, y, colr);
        }
    }
}

void concrete(Canvas& c) {
    const SurfaceRecipe& r = c.r;
    c.fill([&](int x, int y) {
        float blotch = fbm(c.u(x), c.v(y), 3, 4, r.seed);
        Color col = scaled(r.color, (0.9f + 0.2f * blotch) * speckle(x, y, r.grain, r.seed + 1));
        float streak = fbm(c.u(x), c.v(y), 8, 1, r.seed + 2);
        col = scaled(col, 1 - r.wear * 0.2f * streak);
        return col;
    });
}

void grass(Canvas& c) {
    const SurfaceRecipe& r = c.r;
    c.fill([&](int x, int y) {
        // Broad patches of lighter and darker grass that still show far off, where only the
        // small mip levels are seen, and blades texel by texel up close.
        float patches = fbm(c.u(x), c.v(y), 2, 4, r.seed);
        float blades = rand01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y / 2), r.seed + 1);
        Color col = mixed(r.color, r.color2, std::clamp(patches * 2.2f - 0.65f, 0.0f, 1.0f));
        col = scaled(col, 0.85f + 0.3f * blades * r.grain + 0.15f * (1 - r.grain));
        // Worn, dry patches.
        float dry = std::max(0.0f, fbm(c.u(x), c.v(y), 2, 2, r.seed + 2) - 0.6f) * 2.5f;
        col = mixed(col, Color{0.62f, 0.56f, 0.38f, 1}, r.wear * std::min(1.0f, dry));
        return col;
    });
}

// Kerb blocks along the width, alternating color and color2 (a race kerb's red and white, or two
// shades of stone), with joints and a bevelled, lighter top edge.
void kerb(Canvas& c) {
    const SurfaceRecipe& r = c.r;
    const int w = c.img.width, h = c.img.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int block = x * r.count / w;
            int start = block * w / r.count;
            Color col = block % 2 == 0 ? r.color : r.color2;
            col = scaled(col, speckle(x, y, r.grain, r.seed) *
                                  (1 - r.wear * 0.25f * fbm(c.u(x), c.v(y), 4, 2, r.seed + 1)));
            if (x - start < std::max(1, w / 128)) col = scaled(col, 0.6f);
            if (y < h / 8) col = scaled(col, 1.1f);
            c.put(x, y, col);
        }
}

// One bay of a building front: `count` floors of one window each over the chosen wall.
void facade(Canvas& c) {
    const SurfaceRecipe& r = c.r;
    const int w = c.img.width, h = c.img.height;
    const bool curtain = r.wall == "glass";
    SurfaceRecipe wallRecipe = r;
    Canvas wallCanvas(wallRecipe);
    if (r.wall == "brick") {
        wallRecipe.color2 = scaled(r.color, 1.35f);
        blocks(wallCanvas, 16 * r.count, 6, 0.5f, 1);
    } else if (r.wall == "concrete" || r.wall == "plain") {
        wallRecipe.grain = r.wall == "plain" ? r.grain * 0.5f : r.grain;
        concrete(wallCanvas);
    }
    for (int y = 0; y < h; ++y) {
        int floorH = h / r.count;
        int fy = y % floorH;
        for (int x = 0; x < w; ++x) {
            Color col = curtain ? r.color : wallCanvas.img.get(x, y);
            int x0 = curtain ? w / 32 : w * 2 / 9, x1 = w - x0;
            int y0 = curtain ? floorH / 10 : floorH / 4, y1 = curtain ? floorH - floorH / 12 : floorH * 4 / 5;
            int sill = std::max(1, floorH / 16);
            if (x >= x0 && x < x1 && fy >= y0 && fy < y1) {
                float t = static_cast<float>(fy - y0) / static_cast<float>(std::max(1, y1 - y0));
                float s = static_cast<float>(x - x0) / static_cast<float>(std::max(1, x1 - x0));
                // The sky reflected at the top, the room darker below, and a slanted sheen.
                Color glass = scaled(r.color2, 1.45f - 0.65f * t);
                float sheen = std::fabs(s - t * 0.6f - 0.2f) < 0.08f ? 0.18f : 0.0f;
                glass = mixed(glass, Color{0.9f, 0.95f, 1, 1}, sheen);
                // Some rooms have their blinds down, more of them in a worn, lived-in front.
                std::uint32_t room = static_cast<std::uint32_t>(y / floorH);
                if (rand01(room, 0, r.seed + 9) < 0.5f * r.wear && t < 0.4f)
                    glass = mixed(glass, Color{0.85f, 0.82f, 0.72f, 1}, 0.7f);
                col = glass;
                // About half the rooms have their lights on after dark: alpha below 1 marks how
                // brightly (a material's windowGlow decides whether it shows), dimmer at the top.
                if (rand01(room, 1, r.seed + 17) < 0.5f)
                    col.a = 1 - (0.55f + 0.45f * rand01(room, 2, r.seed + 17)) * (1 - 0.3f * (1 - t));
                bool frame = x == x0 || x == x1 - 1 || fy == y0 || (curtain && x == w / 2);
                if (frame) col = curtain ? scaled(r.color, 0.8f) : scaled(col, 0.45f);
            } else if (!curtain && x >= x0 - 1 && x <= x1 && fy >= y1 && fy < y1 + sill) {
                col = scaled(mixed(col, Color{0.9f, 0.9f, 0.88f, 1}, 0.5f), fy == y1 ? 1.1f : 0.75f);
            }
            c.put(x, y, col);
        }
    }
}

// A soft dark disc, most opaque at its centre: the shade a vehicle casts on the road around it.
void blob(Canvas& c) {
    const SurfaceRecipe& r = c.r;
    c.fill([&](int x, int y) {
        float dx = c.u(x) * 2 - 1, dy = c.v(y) * 2 - 1;
        float d = std::min(1.0f, dx * dx + dy * dy);
        float a = (1 - d) * (1 - d);
        return Color{r.color.r, r.color.g, r.color.b, r.color.a * a};
    });
}

// White clouds in alpha over a clear sky: `grain` is how much of the sky they cover.
void clouds(Canvas& c) {
    const SurfaceRecipe& r = c.r;
    c.fill([&](int x, int y) {
        float n = fbm(c.u(x), c.v(y), 4, 4, r.seed);
        float a = std::clamp((n - (0.75f - 0.4f * r.grain)) * 3.5f, 0.0f, 1.0f);
        Color col = mixed(r.color2, r.color, std::clamp(n * 1.5f - 0.3f, 0.0f, 1.0f));
        return Color{col.r, col.g, col.b, a * r.color.a};
    });
}

// A tyre as the `tyre` mesh wraps its picture: round the wheel along u, across it along v. The
// outer fifths are the side walls (their inner halves behind the rim) with a band of lettering
// round them; the middle three fifths the tread, `count` blocks round in two rows, slanted the
// two ways from a centre groove. `color` is the tread rubber, `color2` the side wall.
void tread(Canvas& c) {
    const SurfaceRecipe& r = c.r;
    c.fill([&](int x, int y) {
        float u = c.u(x), v = c.v(y);
        float across = std::min(v, 1 - v); // 0 at the hub, 0.5 on the centre line
        Color col;
        if (across < 0.2f) {
            col = r.color2;
            float wall = (across - 0.1f) / 0.1f; // 0 at the rim, 1 at the shoulder
            // Four words of moulded letters round the wall, each a run of short upright strokes.
            float word = u * 4 - std::floor(u * 4);
            float stroke = u * 56 - std::floor(u * 56);
            if (wall > 0.3f && wall < 0.75f && word < 0.55f && stroke < 0.6f)
                col = mixed(col, Color::white(), 0.5f);
            if (wall < 0.15f) col = scaled(col, 0.7f); // the bead against the rim
        } else {
            float centre = (across - 0.2f) / 0.3f; // 0 at the shoulder, 1 on the centre line
            float along = u * static_cast<float>(r.count) + (v < 0.5f ? 0.5f : 0.0f) + centre * 0.35f;
            float within = along - std::floor(along);
            bool groove = within < 0.25f || centre > 0.88f;
            col = groove ? scaled(r.color, 0.4f) : r.color;
            // The block's leading edge catches the light.
            if (!groove && within < 0.33f) col = scaled(col, 1.1f);
        }
        return scaled(col, speckle(x, y, r.grain, r.seed));
    });
}

} // namespace

bool isSurfacePattern(const std::string& p) {
    return p == "asphalt" || p == "paving" || p == "brick" || p == "concrete" || p == "grass" ||
           p == "kerb" || p == "facade" || p == "blob" || p == "clouds" || p == "tread";
}

Bitmap makeSurface(const SurfaceRecipe& r) {
    Canvas c(r);
    const std::string& p = r.pattern;
    if (p == "asphalt")
        asphalt(c);
    else if (p == "paving")
        blocks(c, r.count, r.count, 0.0f, std::max(1, r.width / (24 * r.count)));
    else if (p == "brick")
        blocks(c, r.count, std::max(1, r.count / 2), 0.5f, std::max(1, r.height / (12 * r.count)));
    else if (p == "concrete")
        concrete(c);
    else if (p == "grass")
        grass(c);
    else if (p == "kerb")
        kerb(c);
    else if (p == "facade")
        facade(c);
    else if (p == "blob")
        blob(c);
    else if (p == "clouds")
        clouds(c);
    else if (p == "tread")
        tread(c);
    return std::move(c.img);
}

} // namespace engine
