// Render assets defined in content files, read through the real asset loader: names resolve
// across kinds, inline parts work, and mistakes fail with the file and what was expected.
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/font.h"
#include "engine/scene/content_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// Each test gets its own World and its own temporary folder, and drives the real loader from end
// to end. load() writes the JSON to assets/render.json under that folder, then loadAssets reads
// the folder into the World, and the test looks the results up by type and name. The two tests of
// bad input skip load() and use a new World for every definition, because load() fills the one
// World the fixture holds.
class RenderAssets : public ::testing::Test {
protected:
    void SetUp() override {
        registerRenderTypes();
        // The running test's name is part of the path, so tests run side by side in separate
        // processes do not overwrite each other's render.json.
        dir = std::filesystem::temp_directory_path() /
              ("motocity_render_assets_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An ofstream does not create missing folders, so without this the write in load() would
        // fail unnoticed and the loader would find no file.
        std::filesystem::create_directories(dir / "assets");
    }
    // GoogleTest also calls this after a failed ASSERT, which only leaves the test body, so the
    // folder goes away whatever the outcome.
    void TearDown() override { std::filesystem::remove_all(dir); }

    bool load(const std::string& json, std::string& error) {
        // The stream is a temporary that ends with this statement. That flushes and closes the
        // file before loadAssets opens it; a named stream would still be open, perhaps with its
        // text in the buffer. Opening also truncates, so a second call replaces the earlier
        // definitions.
        std::ofstream(dir / "assets" / "render.json") << json;
        return loadAssets(world, dir, error);
    }

    World world;
    std::filesystem::path dir;
};

} // namespace

TEST_F(RenderAssets, DefinitionsBuildSharedAssetsThatNameEachOther) {
    std::string error;
    // The material comes before the texture it names: order in the file does not matter.
    ASSERT_TRUE(load(R"({"assets": [
        {"kind": "material", "name": "Road", "color": "#333333", "mainTexture": "Check", "tiling": [4, 4]},
        {"kind": "texture", "name": "Check", "pattern": "checker", "width": 32, "height": 16, "cells": 4,
         "color": "#ffffff", "color2": "#000000", "filter": "point"},
        {"kind": "mesh", "name": "Wheel", "shape": "cylinder", "radius": 0.3, "height": 0.1, "segments": 10},
        {"kind": "mesh", "name": "Kicker", "shape": "wedge", "size": [3, 1, 4], "offset": [0, 0.5, 0]},
        {"kind": "model", "name": "Bike", "parts": [
            {"name": "Front", "mesh": "Wheel", "material": "Road", "position": [0, 0.3, 0.7], "rotation": [0, 0, 90]},
            {"name": "Frame", "mesh": {"shape": "box", "size": [0.2, 0.4, 1.2]}, "material": {"color": "#ff0000"}}
        ]}
    ]})",
                     error))
        << error;
    auto road = world.assets().find<Material>("Road");
    auto check = world.assets().find<Texture>("Check");
    // Both handles are dereferenced below, so a missing asset has to stop the test here instead of
    // crashing it.
    ASSERT_TRUE(road && check);
    // Compares identity, not contents: the material must hold the very texture the catalogue
    // returns for that name.
    EXPECT_EQ(road->mainTexture, check);
    EXPECT_EQ(road->tiling, (Vec2{4, 4}));
    // Hex 33 is 51, and 51 / 255 = 0.2.
    EXPECT_NEAR(road->color.r, 0.2f, 0.001f);
    EXPECT_EQ(check->width(), 32);
    EXPECT_EQ(check->height(), 16);
    EXPECT_EQ(check->filter, Texture::Filter::Point);
    // A closed cylinder takes four triangles per segment, two for the side and one for each cap,
    // so 10 segments give 40.
    EXPECT_EQ(world.assets().find<Mesh>("Wheel")->triangleCount(), 40u);
    // The wedge is 1 high and its offset lifts it by 0.5, so its base moves from -0.5 to 0 and it
    // stands on the ground.
    EXPECT_NEAR(world.assets().find<Mesh>("Kicker")->bounds().min.y, 0, 1e-5f);

    auto bike = world.assets().find<Model>("Bike");
    ASSERT_TRUE(bike);
    ASSERT_EQ(bike->parts.size(), 2u);
    EXPECT_EQ(bike->parts[0].mesh, world.assets().find<Mesh>("Wheel"));
    EXPECT_EQ(bike->parts[0].material, road) << "shared, not copied";
    // The inline material has no name to look up, so it is reached through its part. A six-digit
    // colour leaves alpha at 1.
    EXPECT_EQ(bike->parts[1].material->color, (Color{1, 0, 0, 1}));
    // Six faces of two triangles each, from the mesh written inline in the part.
    EXPECT_EQ(bike->parts[1].mesh->triangleCount(), 12u);
}

// Shape coordinates run from 0 to 100 across the picture, whatever its pixel size: [50, 50] lands
// on pixel 32 of 64. Shapes are painted in list order, so the white bar covers the red disc where
// they meet.
TEST_F(RenderAssets, ShapesTexturesDrawTheirPictogramAtLoad) {
    std::string error;
    ASSERT_TRUE(load(R"({"assets": [
        {"kind": "texture", "name": "Stop", "pattern": "shapes", "width": 64, "height": 64, "shapes": [
            {"circle": [50, 50], "radius": 40, "color": "#ff0000"},
            {"box": [50, 50], "size": [60, 14], "color": "#ffffff"}]}
    ]})",
                     error))
        << error;
    auto t = world.assets().find<Texture>("Stop");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 64);
    EXPECT_TRUE(t->hasMipmaps());
    // The definition sets no wrap, so this checks what the shapes pattern picks by itself.
    EXPECT_EQ(t->wrap, Texture::Wrap::Clamp) << "a picture of one thing never repeats at its edges";
    const Bitmap& top = t->mips()[0];
    EXPECT_EQ(top.get(32, 32), (Color{1, 1, 1, 1})) << "the bar across the middle";
    // Pixel row 12 of 64 is about 19 on the 0 to 100 scale. That is some 31 above the centre,
    // inside the radius of 40 but well clear of the bar, which spans 43 to 57.
    EXPECT_EQ(top.get(32, 12), (Color{1, 0, 0, 1})) << "the disc above it";
    EXPECT_EQ(top.get(1, 1).a, 0) << "clear outside the disc";
}

// Bay is not sampled here: it shows that the wall, grain, wear and seed fields load together, and
// it gives Front a texture to name. The pixel checks use Tower and Ramp.
TEST_F(RenderAssets, BuildingFrontsAndShadedRampsComeFromTheirDefinitions) {
    std::string error;
    ASSERT_TRUE(load(R"({"assets": [
        {"kind": "texture", "name": "Bay", "pattern": "facade", "width": 32, "height": 32,
         "color": "#D9C7A3", "color2": "#35506B", "wall": "brick", "grain": 0.5, "wear": 0.2, "seed": 4},
        {"kind": "texture", "name": "Tower", "pattern": "facade", "width": 32, "height": 64, "count": 16},
        {"kind": "texture", "name": "Ramp", "pattern": "stripes", "width": 8, "height": 8,
         "color": "#FFFFFF", "color2": "#FFFFFF", "shade": 0.5},
        {"kind": "material", "name": "Front", "mainTexture": "Bay", "tiling": [0.333, 0.25], "tileBySize": true}
    ]})",
                     error))
        << error;
    auto front = world.assets().find<Material>("Front");
    ASSERT_TRUE(front);
    EXPECT_TRUE(front->tileBySize);
    // Some of the rooms have their lights on (alpha below 1, what shines at night); the wall
    // between them and the dark rooms stay opaque.
    const Bitmap& bay = world.assets().find<Texture>("Tower")->mips()[0];
    int litRooms = 0;
    // The bitmap read here is Tower: 64 rows over 16 floors make 4 rows a floor, so floor * 4 + 2
    // samples inside each floor, in the middle column. Floor 3, for instance, is read at row 14.
    for (int floor = 0; floor < 16; ++floor)
        if (bay.get(16, floor * 4 + 2).a < 0.9f) ++litRooms;
    // Between 4 and 12 lit rooms of 16 pass. The loose range rules out a tower that is nearly all
    // dark or all lit without fixing which rooms are on.
    EXPECT_GT(litRooms, 3);
    EXPECT_LT(litRooms, 13);
    EXPECT_EQ(bay.get(1, 1).a, 1.0f) << "the wall never glows";
    // Both stripe colours are white, so any darkening comes from shade alone: full brightness at
    // row 0, falling to 0.5 at row 7, the last.
    const Bitmap& ramp = world.assets().find<Texture>("Ramp")->mips()[0];
    EXPECT_NEAR(ramp.get(3, 0).r, 1.0f, 0.01f) << "the lip in full light";
    EXPECT_NEAR(ramp.get(3, 7).r, 0.5f, 0.01f) << "the foot in shade";
}

// A variant takes over each field it does not set from the mesh that lists it. The first changes
// only the segment count; the second also changes the shape, yet still inherits the radius and
// height.
TEST_F(RenderAssets, SimplerVariantsStartFromTheirMeshAndChangeWhatTheyName) {
    std::string error;
    ASSERT_TRUE(load(R"({"assets": [
        {"kind": "mesh", "name": "Wheel", "shape": "tyre", "radius": 0.3, "height": 0.1, "segments": 12, "smooth": true,
         "simpler": [{"beyond": 10, "segments": 8}, {"beyond": 25, "shape": "cylinder", "segments": 6}]}
    ]})",
                     error))
        << error;
    auto wheel = world.assets().find<Mesh>("Wheel");
    ASSERT_TRUE(wheel);
    // An ASSERT, because both entries are dereferenced right below.
    ASSERT_EQ(wheel->simpler.size(), 2u);
    const Mesh& tyre8 = *wheel->simpler[0].mesh;
    const Mesh& drum = *wheel->simpler[1].mesh;
    // Multiplying across compares triangles per segment, 8 against 12, without an integer division
    // that could round a difference away.
    EXPECT_EQ(tyre8.triangleCount() * 12, wheel->triangleCount() * 8) << "the same tyre, fewer segments";
    EXPECT_EQ(drum.triangleCount(), 24u) << "a plain six-sided cylinder";
    // A six-sided ring reaches its full radius along only one of the two axes; on the other it
    // stops at 0.3 * cos 30°, about 0.26. Taking the larger makes the check independent of how the
    // ring is turned.
    EXPECT_NEAR(std::max(drum.bounds().max.x, drum.bounds().max.z), 0.3f, 1e-5f)
        << "keeps the wheel's radius";
    // Half of the inherited height of 0.1, as the cylinder is centred on its origin.
    EXPECT_NEAR(drum.bounds().max.y, 0.05f, 1e-5f) << "and its width";
    // The three distances pin the edges of the ranges: below the first "beyond" the mesh itself is
    // used, exactly at 10 the first variant already applies, and past the last "beyond" the last
    // variant stays in use.
    EXPECT_EQ(wheel->forDistance(9.9f), wheel.get());
    EXPECT_EQ(wheel->forDistance(10), &tyre8);
    EXPECT_EQ(wheel->forDistance(300), &drum);
}

TEST_F(RenderAssets, MistakesNameTheFileAndWhatWasExpected) {
    struct Case {
        const char* definition;
        const char* expected;
    };
    // Each definition is meant to fail for one reason, and the text beside it is a fragment of the
    // message. When adding a case, keep the rest of the definition valid, or another check may
    // answer first.
    const Case cases[] = {
        {R"({"kind": "mesh", "name": "M", "shape": "donut"})", "a mesh shape"},
        {R"({"kind": "mesh", "name": "M", "shape": "sphere", "radius": -1})", "a positive radius"},
        {R"({"kind": "mesh", "name": "M", "shape": "box", "colour": "#fff"})", "no field named \"colour\""},
        {R"({"kind": "texture", "name": "T", "pattern": "plaid"})", "a texture pattern"},
        {R"({"kind": "texture", "name": "T", "pattern": "solid", "filter": "fuzzy"})", "a filter"},
        {R"({"kind": "texture", "name": "T", "pattern": "stripes", "shade": 1.5})", "a shade from 0"},
        {R"({"kind": "material", "name": "X", "mainTexture": "Nowhere"})", "texture asset"},
        {R"({"kind": "model", "name": "X", "parts": [{"material": "Y"}]})", "a part with a \"mesh\""},
        {R"({"kind": "texture", "name": "T", "pattern": "shapes"})", "a \"shapes\" list"},
        {R"({"kind": "texture", "name": "T", "pattern": "shapes", "shapes": [{"circle": [50, 50], "box": [1, 1]}]})",
         "exactly one of circle, box, polygon, line, arc or text"},
        {R"({"kind": "texture", "name": "T", "pattern": "shapes", "shapes": [{"line": [[0, 0], [9, 9]]}]})",
         "a \"width\" above 0"},
        {R"({"kind": "texture", "name": "T", "pattern": "shapes", "shapes": [{"polygon": [[0, 0], [9, 9]]}]})",
         "at least 3 points"},
        {R"({"kind": "texture", "name": "T", "pattern": "shapes", "shapes": [{"circle": [5, 5], "radus": 3}]})",
         "no field named \"radus\""},
    };
    // The checks are EXPECTs, so one wrong message does not hide the cases after it.
    for (const Case& c : cases) {
        std::string error;
        // A new World for each case means no asset from an earlier definition can satisfy a name
        // or clash with one.
        World fresh;
        std::ofstream(dir / "assets" / "render.json") << R"({"assets": [)" << c.definition << "]}";
        EXPECT_FALSE(loadAssets(fresh, dir, error)) << c.definition;
        EXPECT_NE(error.find("render.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// Numbers that size a loop or an allocation (or would turn into infinity as a float) used to load
// and then overflow, fill memory or poison bounds; each now fails naming its field.
TEST_F(RenderAssets, NumbersPastTheirRangeAreRefusedNamingTheField) {
    // 200 letters stay under the 1000-byte limit on label text, so the pixel-size check is the one
    // that answers. At font size 200 the label passes 4096 pixels once a letter is wider than
    // about 20.
    const std::string wide(200, 'W');
    // The definition is a std::string here because some cases are joined together at run time; a
    // const char* would be left pointing into a destroyed temporary.
    struct Case {
        std::string definition;
        const char* expected;
    };
    // Expected texts start with the path of the faulty value, down to the array element: size[1]
    // is the second number of size. 1e39 is a valid double but above the largest float, about
    // 3.4e38. Limits are probed from just outside where that matters: 1001 bytes against 1000, and
    // a second "beyond" of 9 after a first of 9, which shows that distances must strictly
    // increase.
    std::vector<Case> cases = {
        {R"({"kind": "mesh", "name": "M", "shape": "sphere", "radius": 1e39})",
         "at assets[0].radius: expected a number within the range of a float"},
        {R"({"kind": "mesh", "name": "M", "shape": "box", "size": [1, 1e39, 1]})",
         "at assets[0].size[1]: expected a number within the range of a float"},
        {R"({"kind": "material", "name": "X", "tiling": [1e300, 1]})",
         "at assets[0].tiling[0]: expected a number within the range of a float"},
        {R"({"kind": "material", "name": "X", "color": [1, -1e300, 0]})",
         "at assets[0].color[1]: expected a number within the range of a float"},
        {R"({"kind": "texture", "name": "T", "pattern": "solid", "width": 64, "height": 5000})",
         "at assets[0].height: expected a size from 1 to 4096 pixels"},
        {R"({"kind": "texture", "name": "T", "pattern": "checker", "cells": 1000000000})",
         "at assets[0].cells: expected a cell count from 1 to 4096"},
        {R"({"kind": "texture", "name": "T", "pattern": "stripes", "count": 2147483647})",
         "at assets[0].count: expected a stripe count from 1 to 4096"},
        {R"({"kind": "texture", "name": "T", "pattern": "label", "text": "GO", "padding": 100000})",
         "at assets[0].padding: expected a padding from 0 to 256 pixels"},
        {R"({"kind": "texture", "name": "T", "pattern": "label", "text": ")" + std::string(1001, 'x') + "\"}",
         "at assets[0].text: expected a label text of at most 1000 bytes"},
        {R"({"kind": "texture", "name": "T", "pattern": "asphalt", "grain": 1.5})",
         "at assets[0].grain: expected a grain from 0 (smooth) to 1 (coarse)"},
        {R"({"kind": "texture", "name": "T", "pattern": "grass", "wear": -0.1})",
         "at assets[0].wear: expected a wear from 0 (new) to 1 (worn)"},
        {R"({"kind": "texture", "name": "T", "pattern": "asphalt", "seed": -3})",
         "at assets[0].seed: expected a seed of 0 or more"},
        {R"({"kind": "texture", "name": "T", "pattern": "facade", "count": 500})",
         "at assets[0].count: expected a count of floors, slabs or brick courses from 1 to 64"},
        {R"({"kind": "texture", "name": "T", "pattern": "facade", "wall": "marble"})",
         "at assets[0].wall: expected a wall: plain, brick, concrete or glass"},
        {R"({"kind": "material", "name": "X", "specular": 2})",
         "at assets[0].specular: expected a specular strength from 0 (matt) to 1 (chrome)"},
        {R"({"kind": "material", "name": "X", "glossiness": 0})",
         "at assets[0].glossiness: expected a glossiness from 1 (broad sheen) to 256 (pin-point highlight)"},
        {R"({"kind": "material", "name": "X", "windowGlow": -0.5})",
         "at assets[0].windowGlow: expected a window glow from 0 (dark at night) to 1 (every lit room "
         "bright)"},
        {R"({"kind": "mesh", "name": "M", "shape": "sphere", "simpler": [{"beyond": -2}]})",
         "at assets[0].simpler[0].beyond: expected a positive distance in metres"},
        {R"({"kind": "mesh", "name": "M", "shape": "sphere", "simpler": [{"beyond": 9}, {"beyond": 9}]})",
         "at assets[0].simpler[1].beyond: expected a distance further than the variant before"},
        {R"({"kind": "mesh", "name": "M", "shape": "sphere", "simpler": [{"beyond": 1e39}]})",
         "at assets[0].simpler[0].beyond: expected a number within the range of a float"},
        {R"({"kind": "mesh", "name": "M", "shape": "sphere", "simpler": [{"beyond": 5, "segments": 2}]})",
         "at assets[0].simpler[0].segments: expected a segment count from 3 to 256"},
        {R"({"kind": "mesh", "name": "M", "shape": "sphere", "simpler": [{"segments": 4}]})",
         "at assets[0].simpler[0]: expected a \"beyond\" distance in metres"},
        {R"({"kind": "mesh", "name": "M", "shape": "sphere", "simpler": [{"beyond": 5, "simpler": []}]})",
         "at assets[0].simpler[0].simpler: expected a field of a simpler mesh (no field named \"simpler\""},
    };
    std::string noFont;
    // This case needs a font, so it joins the list only when one is available; the reason left in
    // noFont is not used. The other two label cases are in the list regardless, so their padding
    // and text length must be refused even on a machine without a font.
    if (Font::available(noFont))
        cases.push_back(
            {R"({"kind": "texture", "name": "T", "pattern": "label", "fontSize": 200, "text": ")" + wide +
                 "\"}",
             "at assets[0].text: expected a label that fits 4096 pixels a side, padding included"});
    for (const Case& c : cases) {
        std::string error;
        World fresh;
        std::ofstream(dir / "assets" / "render.json") << R"({"assets": [)" << c.definition << "]}";
        EXPECT_FALSE(loadAssets(fresh, dir, error)) << c.definition;
        // Stricter than the test above: the path must follow directly after the file name, so the
        // right words elsewhere in the message do not count.
        EXPECT_NE(error.find("render.json: " + std::string(c.expected)), std::string::npos) << error;
    }
}
