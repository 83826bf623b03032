// The rider dresser: one per scene that shows a rider. A rider is one set of three textures
// (jacket, trousers, knee pads) put on three shared materials.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

#include <memory>
#include <vector>

namespace game {

class CharTextures : public engine::Component {
public:
    /// The live dresser of the scene.
    static inline engine::Ref<CharTextures> instance;

    std::shared_ptr<engine::Material> jacketMat;
    std::shared_ptr<engine::Material> pantMat;
    std::shared_ptr<engine::Material> kneepadMat;
    std::vector<std::shared_ptr<engine::Texture>> jackets;
    std::vector<std::shared_ptr<engine::Texture>> pants;
    std::vector<std::shared_ptr<engine::Texture>> kneepads;

    /// Puts rider `index`'s three textures on the three materials. An index one of the lists does
    /// not hold leaves that material as it was, with a warning.
    void ChangeCharater(int index);

    void onCreate() override;
    /// Dresses the saved rider ("SelectedChar").
    void onStart() override;

    static void describe(engine::TypeBuilder<CharTextures>& t);
};

} // namespace game
