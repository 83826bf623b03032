// The rider outfit screen: eight pieces (seven textures on shared materials, one set of shoe
// models), each previewed on tap, worn at once when owned and bought with coins otherwise. The
// worn materials are shared assets, so what is worn here is what the rider wears in the ride.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

#include <memory>
#include <vector>

namespace game {

/// The outfit screen's controller; every operation is bound to one of the screen's buttons.
class CharacterCustomization : public engine::Component {
public:
    using Textures = std::vector<std::shared_ptr<engine::Texture>>;
    using MaterialPtr = std::shared_ptr<engine::Material>;
    using Objects = std::vector<engine::Ref<engine::SceneObject>>;

    /// The live screen, set before the first frame.
    static inline engine::Ref<CharacterCustomization> instance;

    Textures playerTexturePent;
    MaterialPtr PantMat;
    MaterialPtr _CurrenPanttMat;
    int _SelectedPent = 0;
    Textures playerTextureSirt;
    MaterialPtr ShirtMat;
    MaterialPtr _CurrentShirtMat;
    int _SelectedShirt = 0;
    Textures playerTextureSkin;
    MaterialPtr SkinMat;
    MaterialPtr _CurrentSkinMat;
    int _SelectedSkin = 0;
    Textures PlayerHelmetTexture;
    MaterialPtr HelmetMaterial;
    MaterialPtr _CurrentHelmetMaterial;
    int _SelectedHelmet = 0;
    Textures playerTextureElbow;
    MaterialPtr ElbowMaterial;
    MaterialPtr _CurrentElbowMaterial;
    int _SelectedElbow = 0;
    Textures playerTextureKnee;
    MaterialPtr KneeMaterial;
    MaterialPtr _CurrentKneeMaterial;
    int _SelectedKnee = 0;
    Textures playerTextureGlove;
    MaterialPtr GloveMaterial;
    MaterialPtr _CurrentGloveMaterial;
    int _SelectedGlove = 0;

    /// Shoe models, item n at position n − 1.
    Objects Shoes;
    /// Position of the shoe model worn.
    int CurrentShoes = 0;
    /// Position of the shoe model previewed.
    int SelectedShoes = 0;
    /// Selected shoe item number (1-based).
    int _SelectedShoes = 0;

    engine::Ref<engine::SceneObject> ShirtBuyButton;
    engine::Ref<engine::SceneObject> PentBuyButton;
    engine::Ref<engine::SceneObject> SkinBuyButton;
    engine::Ref<engine::SceneObject> HelmetBuyButton;
    engine::Ref<engine::SceneObject> ElbowBuyButton;
    engine::Ref<engine::SceneObject> KneeBuyButton;
    engine::Ref<engine::SceneObject> GloveBuyButton;
    engine::Ref<engine::SceneObject> ShoesBuyButton;

    Objects HelmetLockImages;
    Objects JacketLockImages;
    Objects PentLockImages;
    Objects ElbowLockImages;
    Objects KneeLockImages;
    Objects SkinLockImages;
    Objects GloveLockImages;
    Objects ShoesLockImages;

    Objects HelmetSelectedImages;
    Objects JacketSelectedImages;
    Objects PentSelecctedImages;
    Objects ElbowSelectedImages;
    Objects KneeSelectedImages;
    Objects SkinSelectedImages;
    Objects GloveSelectedImages;
    Objects ShoesSelectedImages;

    int HelmetPrice = 0;
    int JacketPrice = 0;
    int PentPrice = 0;
    int ElbowPrice = 0;
    int KneePrice = 0;
    int SkinPrice = 0;
    int GlovePrice = 0;
    int ShoesPrice = 0;

    /// The not-enough-coins panel.
    engine::Ref<engine::SceneObject> IAP_CoinUI;

    /// The seven textured pieces, in the order of the screen's fields.
    enum Piece { Pant, Shirt, Skin, Helmet, Elbow, Knee, Glove, kPieces };

    // Per piece: preview (0-based position), select (1-based number), wear, buy, lock refresh.
    void preview(Piece p, int index);
    void select(Piece p, int number);
    void wear(Piece p);
    void buy(Piece p);
    void lock(Piece p);

    void ShirtTexture(int index) { preview(Shirt, index); }
    void _SetShirtTexture(int index) { select(Shirt, index); }
    void SaveShirtTexture() { wear(Shirt); }
    void BuyShirtTaxure() { buy(Shirt); }
    void JacketLock() { lock(Shirt); }
    void PantTexture(int index) { preview(Pant, index); }
    void _SetPentTexture(int index) { select(Pant, index); }
    void SavePantTexture() { wear(Pant); }
    void BuyPentTaxure() { buy(Pant); }
    void PentLock() { lock(Pant); }
    void SkinTexture(int index) { preview(Skin, index); }
    void _SetSkinTexture(int index) { select(Skin, index); }
    void SaveSkinTexture() { wear(Skin); }
    void BuySkinTaxure() { buy(Skin); }
    void SkinLock() { lock(Skin); }
    void HelmetTexture(int index) { preview(Helmet, index); }
    void _SetHelmetTexture(int Helmetindex) { select(Helmet, Helmetindex); }
    void SaveHelmetTexture() { wear(Helmet); }
    void BuyHelmetTaxure() { buy(Helmet); }
    void HelmetLock() { lock(Helmet); }
    void ElbowTexture(int index) { preview(Elbow, index); }
    void _SetElbowTexture(int index) { select(Elbow, index); }
    void SaveElbowTexture() { wear(Elbow); }
    void BuyElbowTaxure() { buy(Elbow); }
    void ElbowLock() { lock(Elbow); }
    void KneeTexture(int index) { preview(Knee, index); }
    void _SetKneeTexture(int index) { select(Knee, index); }
    void SaveKneeTexture() { wear(Knee); }
    void BuyKneeTaxure() { buy(Knee); }
    void KneeLock() { lock(Knee); }
    void GloveTexture(int index) { preview(Glove, index); }
    void _SetGloveTexture(int index) { select(Glove, index); }
    void SaveGloveTexture() { wear(Glove); }
    void BuyGloveTaxure() { buy(Glove); }
    void GloveLock() { lock(Glove); }

    /// Shows shoe model `value` (0-based) without saving it.
    void SelectShoes(int value);
    /// Selects shoe item `Shoesindex` (1-based): worn at once when owned, else the buy button shows.
    void _SetShoesTexture(int Shoesindex);
    /// Wears the previewed shoes: "Shoes" ← their position, and marks the item owned.
    void SaveShoes();
    void BuyShoesTaxure();
    void ShoesLock();
    /// Leaves the shoe list: the worn shoes show again.
    void backShoesPanel();
    /// Leaves the screen: every unsaved preview returns to the worn look.
    void Back();

    void onStart() override;

    static void describe(engine::TypeBuilder<CharacterCustomization>& t);

private:
    void showWornShoes();
};

/// Shows the worn shoes ("Shoes") on any other rider model.
class CurrentShoes : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> Shoes;
    int _CurrentShoes = 0;

    void onStart() override;

    static void describe(engine::TypeBuilder<CurrentShoes>& t);
};

} // namespace game
