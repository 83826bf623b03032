// The shipped menu and riding scene together: what the outfit screen wears and the rider chosen on
// the rider screen must both show on the rider who rides. Both are shared materials, so the fault
// this guards against is one scene dressing a material the other one uses for something else.
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/scene/content_catalogue.h"
#include "engine/store/preference_store.h"
#include "game/core/char_textures.h"
#include "game/customization/character_customization.h"
#include "tests/game/shipped_content.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Material;
using engine::SceneObject;
using engine::Texture;
using MaterialPtr = std::shared_ptr<Material>;

// Runs two scenes one after the other in a single world, over one in-memory store, so that saved
// choices and shared materials carry from the menu into the ride. The test fills the store, loads
// the menu, keeps hold of the materials it finds there, then loads the ride and compares them by
// identity as well as by texture. The store must be filled before the first load, because loading
// also runs frames.
class OutfitInTheRideTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PreferenceStore::setCurrent(&store);
        ASSERT_NO_FATAL_FAILURE(gametest::openShippedContent(world, catalogue));
    }
    void TearDown() override { engine::PreferenceStore::setCurrent(nullptr); }

    // Loads at once and then steps three frames of 1/60 s, so checks made afterwards see a scene
    // that has already been running. The assertion leaves only this helper on failure; the test
    // body that called it carries on.
    void load(const char* scene) {
        std::string error;
        ASSERT_TRUE(world.loadSceneNow(scene, error)) << error;
        for (int i = 0; i < 3; ++i)
            world.runFrame(1.0 / 60);
    }

    // Members are destroyed in reverse order, so the world goes first, while the catalogue and the
    // store still exist.
    engine::PreferenceStore store;
    engine::ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
    engine::World world;
};

TEST_F(OutfitInTheRideTest, WornPiecesAndTheChosenRiderBothShowOnTheRidingRider) {
    // A returning player in a bought outfit, riding the fourth rider, in free ride.
    for (auto [key, value] : std::vector<std::pair<const char*, int>>{{"First", 1},
                                                                      {"ShirtNo", 2},
                                                                      {"PentNo", 1},
                                                                      {"SkinNo", 3},
                                                                      {"HelmetNo", 1},
                                                                      {"ElbowNo", 2},
                                                                      {"KneeNo", 3},
                                                                      {"GloveNo", 2},
                                                                      {"Shoes", 2},
                                                                      {"SelectedChar", 3},
                                                                      {"Char3", 1},
                                                                      {"SelectedMode", 2}})
        store.setInt(key, value);
    load("MainMenu");
    auto* outfit = world.findObjectOfType<game::CharacterCustomization>();
    ASSERT_NE(outfit, nullptr);
    // Each index repeats the number saved above, such as ShirtNo 2 and at(2). The shared pointers
    // keep materials and textures alive through the scene change, when the outfit pointer must no
    // longer be used. Shoes are objects switched on and off, not a texture, so they are checked on
    // the bikes below.
    const std::vector<std::pair<MaterialPtr, std::shared_ptr<Texture>>> worn = {
        {outfit->_CurrentShirtMat, outfit->playerTextureSirt.at(2)},
        {outfit->_CurrenPanttMat, outfit->playerTexturePent.at(1)},
        {outfit->_CurrentSkinMat, outfit->playerTextureSkin.at(3)},
        {outfit->_CurrentHelmetMaterial, outfit->PlayerHelmetTexture.at(1)},
        {outfit->_CurrentElbowMaterial, outfit->playerTextureElbow.at(2)},
        {outfit->_CurrentKneeMaterial, outfit->playerTextureKnee.at(3)},
        {outfit->_CurrentGloveMaterial, outfit->playerTextureGlove.at(2)}};
    std::set<const Material*> wornSet;
    for (const auto& [material, texture] : worn) {
        // Without this, a missing texture would equal an empty mainTexture and the comparison
        // would pass on nothing.
        ASSERT_TRUE(material && texture);
        EXPECT_EQ(material->mainTexture, texture) << material->name << " wears the saved item";
        wornSet.insert(material.get());
    }
    game::CharTextures* showroom = game::CharTextures::instance.get();
    ASSERT_NE(showroom, nullptr) << "the menu's showroom rider has its dresser";
    // Held by shared pointer, so the suit can still be compared once the ride has its own dresser.
    const std::vector<MaterialPtr> suit = {showroom->jacketMat, showroom->pantMat, showroom->kneepadMat};
    EXPECT_EQ(showroom->jacketMat->mainTexture, showroom->jackets.at(3)) << "the chosen rider from the start";

    load("GamePlayFinal");
    // Read again after the load, since the earlier pointer belonged to the menu's scene.
    game::CharTextures* dresser = game::CharTextures::instance.get();
    ASSERT_NE(dresser, nullptr);
    // Comparing shared pointers compares addresses: the ride must use the very same material
    // objects, not lookalikes.
    EXPECT_EQ((std::vector<MaterialPtr>{dresser->jacketMat, dresser->pantMat, dresser->kneepadMat}), suit)
        << "the menu and the ride dress the same suit";
    for (const MaterialPtr& m : suit)
        EXPECT_FALSE(wornSet.count(m.get())) << m->name << " is both suit and outfit";
    // Same check as in the menu, now after the ride's dresser has run; a suit texture written onto
    // an outfit material would show up here.
    for (const auto& [material, texture] : worn)
        EXPECT_EQ(material->mainTexture, texture) << material->name << " kept through the ride's start";
    EXPECT_EQ(dresser->jacketMat->mainTexture, dresser->jackets.at(3));

    // Every bike's rider wears all of it; the bike that rides shows the worn shoes too.
    SceneObject* bikes = world.find("Bikes");
    ASSERT_NE(bikes, nullptr);
    ASSERT_EQ(bikes->childCount(), 15u);
    int riding = 0;
    for (std::size_t b = 0; b < bikes->childCount(); ++b) {
        // The rider sits on the bike's body as an object of its own, which a crash throws off.
        SceneObject* body = bikes->child(b)->findChild("Body/Rider");
        ASSERT_NE(body, nullptr);
        auto* renderer = body->getComponent<engine::MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->model);
        // Gathers the materials of the rider's model parts, which must include all seven worn ones
        // and the three of the suit.
        std::set<const Material*> used;
        for (const engine::ModelPart& part : renderer->model->parts)
            used.insert(part.material.get());
        for (const auto& [material, texture] : worn)
            EXPECT_TRUE(used.count(material.get())) << bikes->child(b)->name << " lacks " << material->name;
        for (const MaterialPtr& m : suit)
            EXPECT_TRUE(used.count(m.get())) << bikes->child(b)->name << " lacks " << m->name;
        auto* shoes = body->findChild("RiderShoes");
        ASSERT_NE(shoes, nullptr);
        auto* current = shoes->getComponent<game::CurrentShoes>();
        ASSERT_NE(current, nullptr);
        ASSERT_EQ(current->Shoes.size(), 4u);
        // The material checks above cover hidden bikes too; only the shoe check is limited to the
        // active one.
        if (!bikes->child(b)->activeSelf()) continue;
        ++riding;
        // Shoes was saved as 2, so the four entries must read off, off, on, off.
        for (std::size_t k = 0; k < current->Shoes.size(); ++k)
            EXPECT_EQ(current->Shoes[k]->activeSelf(), k == 2) << bikes->child(b)->name << " shoe " << k;
    }
    // Also proves the shoe check ran, as with no active bike the loop would have skipped it every
    // time.
    EXPECT_EQ(riding, 1);
}

} // namespace
