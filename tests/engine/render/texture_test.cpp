// Procedural textures and their mip chains, built on the CPU so headless runs have them too.
#include "engine/render/font.h"
#include "engine/render/surface_patterns.h"
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace engine;

namespace {

// A picture's size and the size expected of each of its mip levels, largest first. The length of
// the list is itself checked, so a chain that stops early or runs on past 1×1 fails.
struct MipCase {
    int width, height;
    std::vector<std::pair<int, int>> sizes;
};

class MipChains : public ::testing::TestWithParam<MipCase> {};

} // namespace

TEST_P(MipChains, HalveDownToOneTexel) {
    const MipCase& c = GetParam();
    auto t = Texture::fromImage(Bitmap(c.width, c.height, Color::white()));
    ASSERT_EQ(t->mips().size(), c.sizes.size());
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        EXPECT_EQ(t->mips()[i].width, c.sizes[i].first) << "level " << i;
        EXPECT_EQ(t->mips()[i].height, c.sizes[i].second) << "level " << i;
        // Four values are held for each texel with no padding between rows: 5×3 gives 60.
        EXPECT_EQ(t->mips()[i].rgba.size(),
                  static_cast<std::size_t>(c.sizes[i].first * c.sizes[i].second * 4));
    }
}

// Each side halves rounding down but never below one: 5×3 goes to 2×1, then 1×1. In the long strip
// the height reaches 1 at 4×1 and stays there while the width goes on shrinking.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MipChains,
    ::testing::Values(
        MipCase{256, 64, {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        MipCase{1, 1, {{1, 1}}}, MipCase{5, 3, {{5, 3}, {2, 1}, {1, 1}}}));

TEST(Texture, APictureDrawnOnAThreadIsWhatItsFirstReaderSees) {
    // Makes a drawing job that holds its own copy of the bitmap, so it stays valid after the
    // argument is gone. The 20 ms sleep makes it likely that the reads below arrive before the
    // picture does.
    auto slowly = [](Bitmap b) {
        return [b] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return b;
        };
    };
    auto later = Texture::drawnLater(slowly(Bitmap(8, 4, Color::white())));
    EXPECT_EQ(later->width(), 8);
    EXPECT_EQ(later->height(), 4);
    // 8×4, 4×2, 2×1 and 1×1: the levels are there as soon as the size is, with no separate wait.
    EXPECT_EQ(later->mips().size(), 4u);
    EXPECT_EQ(later->mips()[0].get(7, 3), Color::white());
    // A picture set while one is still being drawn wins over the drawing when it lands.
    auto replaced = Texture::drawnLater(slowly(Bitmap(8, 8, Color::black())));
    // The two pictures differ in size, colour and level count, so each check below tells which one
    // won: the drawing would give four levels, and this one, with mipmaps turned off, gives one.
    replaced->setImage(Bitmap(2, 2, Color::white()), false);
    ASSERT_EQ(replaced->mips().size(), 1u);
    EXPECT_EQ(replaced->width(), 2);
    EXPECT_EQ(replaced->mips()[0].get(1, 1), Color::white());
}

TEST(Texture, MipLevelsAverageTheLevelAbove) {
    // A one-texel checker averages to mid grey at the second level; the alpha stays opaque.
    auto t = Texture::checker(4, 4, Color::white(), Color::black(), 4);
    // Four squares across four texels make each square one texel, so these neighbours have
    // opposite colours.
    Color top00 = t->mips()[0].get(0, 0), top10 = t->mips()[0].get(1, 0);
    EXPECT_EQ(top00, Color::white());
    EXPECT_EQ(top10, Color::black());
    // This texel covers a 2×2 block of two white and two black texels: (1 + 0 + 0 + 1) / 4 = 0.5.
    Color mid = t->mips()[1].get(0, 0);
    EXPECT_NEAR(mid.r, 0.5f, 0.01f);
    EXPECT_NEAR(mid.a, 1.0f, 1e-6f);
    EXPECT_NEAR(t->mips().back().get(0, 0).g, 0.5f, 0.01f);
}

TEST(Texture, WindowBayIsAPaneSetInTheWall) {
    SurfaceRecipe bayRecipe;
    bayRecipe.pattern = "facade";
    bayRecipe.width = bayRecipe.height = 32;
    bayRecipe.count = 1;
    bayRecipe.grain = 0;
    bayRecipe.color = {0.8f, 0.7f, 0.6f, 1};
    bayRecipe.color2 = {0.2f, 0.3f, 0.4f, 1};
    const Color wall = bayRecipe.color;
    const Bitmap bay = makeSurface(bayRecipe);
    // Compares colour only, within 0.1 a channel; alpha is ignored.
    auto near = [](Color a, Color b) {
        return std::fabs(a.r - b.r) < 0.1f && std::fabs(a.g - b.g) < 0.1f && std::fabs(a.b - b.b) < 0.1f;
    };
    // Two opposite corners, then a point near the middle of the top edge and one near the middle
    // of the left edge.
    for (auto [x, y] : {std::pair{0, 0}, {31, 31}, {16, 2}, {2, 16}})
        EXPECT_TRUE(near(bay.get(x, y), wall)) << "wall round the pane at " << x << "," << y;
    // Both points share a column, so only their height in the pane sets them apart; y grows
    // downwards.
    Color upper = bay.get(12, 10), lower = bay.get(12, 24);
    EXPECT_LT(upper.r, wall.r);
    EXPECT_GT(upper.b, upper.r) << "glass is bluer than the wall";
    EXPECT_GT(upper.b, lower.b) << "the pane reflects the sky at its top";
    EXPECT_LT(bay.get(16, 26).r, wall.r * 0.85f) << "the sill's shadow under the pane";
}

// Every surface repeats across a road or a wall: its first and last columns (and rows) meet
// like neighbours, never like a seam; and each has the detail it is made for.
TEST(Texture, SurfacesTileWithoutASeamAndCarryTheirDetail) {
    // Sums the red, green and blue steps between two texels, from 0 to 3; alpha is left out.
    auto difference = [](Color a, Color b) {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    };
    for (const char* pattern : {"asphalt", "grass", "concrete", "clouds", "tread"}) {
        SurfaceRecipe r;
        r.pattern = pattern;
        r.width = r.height = 64;
        r.color = {0.35f, 0.36f, 0.38f, 1};
        r.color2 = {0.7f, 0.7f, 0.68f, 1};
        r.grain = 0;
        r.wear = 0.5f;
        const Bitmap img = makeSurface(r);
        float seam = 0, inside = 0;
        for (int y = 0; y < 64; ++y) {
            // Each pass adds one pair across the left-right wrap and one across the top-bottom
            // wrap. The next line adds as many pairs from the middle of the picture, so the two
            // sums, 128 pairs each, compare directly.
            seam += difference(img.get(63, y), img.get(0, y)) + difference(img.get(y, 63), img.get(y, 0));
            inside += difference(img.get(31, y), img.get(32, y)) + difference(img.get(y, 31), img.get(y, 32));
        }
        // The fixed 0.5 is about 0.004 a pair, so a pattern that happens to be smooth through the
        // middle does not fail over tiny steps at the edge.
        EXPECT_LT(seam, inside * 2 + 0.5f) << pattern << ": the wrap is no rougher than the inside";
        float lo = 3, hi = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                Color c = img.get(x, y);
                // Alpha counts here, so a pattern that varies only in opacity still passes as
                // having detail.
                lo = std::min(lo, c.r + c.g + c.b + c.a), hi = std::max(hi, c.r + c.g + c.b + c.a);
            }
        EXPECT_GT(hi - lo, 0.05f) << pattern << " is not one flat colour";
    }
    SurfaceRecipe paving;
    paving.pattern = "paving";
    paving.width = paving.height = 64;
    // Four slabs over 64 texels are 16 texels each, which puts x = 0 on a joint and (8, 8) in the
    // middle of a slab.
    paving.count = 4;
    paving.color = {0.8f, 0.8f, 0.8f, 1};
    paving.color2 = {0.2f, 0.2f, 0.2f, 1};
    const Bitmap slabs = makeSurface(paving);
    EXPECT_LT(slabs.get(0, 8).r, 0.35f) << "a joint at the slab's edge";
    EXPECT_GT(slabs.get(8, 8).r, 0.6f) << "the slab itself";
    SurfaceRecipe blob;
    blob.pattern = "blob";
    blob.width = blob.height = 32;
    blob.color = {0, 0, 0, 0.6f};
    const Bitmap shade = makeSurface(blob);
    EXPECT_NEAR(shade.get(16, 16).a, 0.6f, 0.02f) << "darkest under the vehicle";
    // Exactly zero, because any alpha left at the corners would show the outline of the square.
    EXPECT_EQ(shade.get(0, 0).a, 0.0f) << "gone by the corners";
}

TEST(Texture, PatternsPutTheirColoursWhereExpected) {
    Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // Four stripes over 8 texels are 2 texels wide: x = 0 and 1 red, 2 and 3 blue, then red again.
    auto stripes = Texture::stripes(8, 2, red, blue, 4);
    EXPECT_EQ(stripes->mips()[0].get(0, 0), red);
    EXPECT_EQ(stripes->mips()[0].get(2, 1), blue);
    EXPECT_EQ(stripes->mips()[0].get(4, 0), red);
    // The last argument stacks the stripes down the picture: two over 8 rows are 4 rows each, so
    // row 0 is red and row 7 blue.
    auto vertical = Texture::stripes(2, 8, red, blue, 2, true);
    EXPECT_EQ(vertical->mips()[0].get(1, 0), red);
    EXPECT_EQ(vertical->mips()[0].get(1, 7), blue);
    // With five texels the middle one sits at 2 / 4 = 0.5, and the end texels take the end colours
    // exactly.
    auto grad = Texture::gradient(5, 1, Color::black(), Color::white());
    EXPECT_EQ(grad->mips()[0].get(0, 0), Color::black());
    EXPECT_NEAR(grad->mips()[0].get(2, 0).r, 0.5f, 0.01f);
    EXPECT_EQ(grad->mips()[0].get(4, 0), Color::white());
    auto solid = Texture::solid({0, 1, 0, 0.5f});
    EXPECT_FALSE(solid->hasMipmaps());
    EXPECT_NEAR(solid->mips()[0].get(3, 3).a, 0.5f, 0.01f);
}

TEST(Texture, GlobalMipLimitSkipsLargestLevelsButKeepsTheLast) {
    auto t = Texture::fromImage(Bitmap(8, 8)); // 8, 4, 2, 1
    // The limit is shared by every texture in the program, so it is put back however the test
    // ends; otherwise later tests would start with levels skipped.
    struct Restore {
        ~Restore() { Texture::globalMipmapLimit = 0; }
    } restore;
    Texture::globalMipmapLimit = 0;
    EXPECT_EQ(t->firstUploadedLevel(), 0);
    Texture::globalMipmapLimit = 2;
    EXPECT_EQ(t->firstUploadedLevel(), 2);
    EXPECT_EQ(t->mips()[static_cast<std::size_t>(t->firstUploadedLevel())].width, 2);
    // A limit past the end of the chain stops at the last level, index 3, so there is still a 1×1
    // picture to upload.
    Texture::globalMipmapLimit = 10;
    EXPECT_EQ(t->firstUploadedLevel(), 3);
    auto flat = Texture::fromImage(Bitmap(8, 8), false);
    EXPECT_EQ(flat->firstUploadedLevel(), 0) << "a texture without mips is always uploaded whole";
}

TEST(Texture, VisibleBoundsHoldEveryTexelThatShowsWithAFilteringMargin) {
    Bitmap img(64, 32); // clear
    // Barely opaque, yet it must count as showing: it alone sets the left and top bounds below.
    img.set(20, 10, {1, 1, 1, 0.01f});
    img.set(40, 12, Color::white());
    auto icon = Texture::fromImage(img);
    // Left, top, right and bottom as fractions of the picture, with four texels of margin. Left is
    // 20 - 4 = 16 and top 10 - 4 = 6; right and bottom are taken past the texel, 40 + 1 + 4 = 45
    // and 12 + 1 + 4 = 17.
    EXPECT_EQ(icon->visibleBounds(), (std::array<float, 4>{16 / 64.0f, 6 / 32.0f, 45 / 64.0f, 17 / 32.0f}));
    img.set(0, 31, Color::white()); // the margin stops at the picture's edge
    // A new picture must bring new bounds, even though the old ones have already been asked for.
    // Left stops at 0 and bottom at 32 / 32, while top and right still come from the first two
    // texels.
    icon->setImage(img);
    EXPECT_EQ(icon->visibleBounds(), (std::array<float, 4>{0, 6 / 32.0f, 45 / 64.0f, 1}));
    auto empty = Texture::fromImage(Bitmap(8, 8));
    const auto b = empty->visibleBounds();
    EXPECT_LE(b[2], b[0]) << "nothing shows";
}

TEST(Texture, LabelDrawsTextOverItsBackground) {
    std::string error;
    if (!Font::available(error)) GTEST_SKIP() << error;
    Color bg{0, 0, 0.5f, 1};
    auto shortLabel = Texture::label("Hi", 32, Color::white(), bg, true, 4, error);
    auto longLabel = Texture::label("Hello there", 32, Color::white(), bg, true, 4, error);
    ASSERT_TRUE(shortLabel && longLabel) << error;
    EXPECT_GT(longLabel->width(), shortLabel->width());
    EXPECT_GE(shortLabel->height(), 32);
    const Bitmap& img = longLabel->mips()[0];
    EXPECT_NEAR(img.get(0, 0).b, 0.5f, 0.01f) << "the padding shows the background";
    EXPECT_EQ(img.get(0, 0).r, 0.0f);
    // The background has no red, so red marks the white glyphs; the 0.9 threshold leaves out their
    // softened edges.
    int bright = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.get(x, y).r > 0.9f) ++bright;
    EXPECT_GT(bright, 50) << "white glyphs cover part of the label";
}

// A fuzzed asset file asked for a padding of 244096 pixels: a 950 GB bitmap. Labels keep to the
// texture size limit instead, however the size comes about (2 * padding would also overflow).
TEST(Texture, LabelsPastTheSizeLimitAreRefusedBeforeTheyAreDrawn) {
    std::string error;
    if (!Font::available(error)) GTEST_SKIP() << error;
    // Each case passes the limit in its own way. Twice 2'000'000'000 does not fit a 32-bit int;
    // twice 2048 is 4096 before the letter adds its width; the 400 letters are too wide with no
    // padding at all.
    struct Case {
        std::string text;
        int fontSize, padding;
    } refused[] = {
        {"P", 40, 244096}, {"P", 40, 2'000'000'000}, {"P", 40, 2048}, {std::string(400, 'W'), 64, 0}};
    for (const Case& c : refused) {
        // Cleared so that the message of the case before cannot satisfy the check below.
        error.clear();
        EXPECT_EQ(Texture::label(c.text, c.fontSize, Color::white(), Color::clear(), false, c.padding, error),
                  nullptr)
            << c.text.size() << " letters, padding " << c.padding;
        EXPECT_NE(error.find("4096 pixels"), std::string::npos) << error;
    }
    // Large but allowed: 1000 on both sides plus one letter is more than 2000 and well under 4096,
    // so big paddings are not refused as such.
    auto padded = Texture::label("P", 40, Color::white(), Color::clear(), false, 1000, error);
    ASSERT_TRUE(padded) << error;
    EXPECT_GT(padded->width(), 2000);
}
