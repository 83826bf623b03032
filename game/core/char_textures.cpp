// The rider dresser. Materials are shared assets, so dressing the rider here also dresses every
// other model that uses the same three materials in the scene.
#include "game/core/char_textures.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/core/saved_state.h"

#include <string>

namespace game {

namespace {

void dress(const std::shared_ptr<engine::Material>& material,
           const std::vector<std::shared_ptr<engine::Texture>>& textures, int index, const char* what) {
    if (index < 0 || index >= static_cast<int>(textures.size())) {
        engine::log::warning(std::string("CharTextures: no ") + what + " texture " + std::to_string(index));
        return;
    }
    if (material) material->mainTexture = textures[static_cast<std::size_t>(index)];
}

} // namespace

void CharTextures::onCreate() {
    // Only the component goes: the object it sits on is the rider model, which must stay.
    if (CharTextures* holder = instance.get(); holder && holder != this && !holder->destroyRequested()) {
        world().destroy(this);
        return;
    }
    instance = this;
}

// Every rider model shows the chosen rider from its first frame, before any screen dresses it.
void CharTextures::onStart() {
    if (instance.get() == this) ChangeCharater(savedIndex("SelectedChar", static_cast<int>(jackets.size())));
}

void CharTextures::ChangeCharater(int index) {
    dress(jacketMat, jackets, index, "jacket");
    dress(pantMat, pants, index, "trousers");
    dress(kneepadMat, kneepads, index, "knee pad");
}

void CharTextures::describe(engine::TypeBuilder<CharTextures>& t) {
    t.field("jacketMat", &CharTextures::jacketMat)
        .field("pantMat", &CharTextures::pantMat)
        .field("kneepadMat", &CharTextures::kneepadMat)
        .field("jackets", &CharTextures::jackets)
        .field("pants", &CharTextures::pants)
        .field("kneepads", &CharTextures::kneepads)
        .op("ChangeCharater", &CharTextures::ChangeCharater);
}

} // namespace game
