// The rider outfit screen. The seven textured pieces run the same steps through one table of
// their names; the shoes swap models instead of textures and keep their own steps.
#include "game/customization/character_customization.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/core/saved_state.h"
#include "game/customization/screen_helpers.h"

#include <array>
#include <string>

namespace game {

using customization::hideAll;
using customization::showOnly;

namespace {

using CC = CharacterCustomization;

struct PieceNames {
    const char* prefix;  // ownership flag: prefix + item number
    const char* wornKey; // 0-based position of the worn item
    CC::Textures CC::*textures;
    CC::MaterialPtr CC::*previewMat;
    CC::MaterialPtr CC::*wornMat;
    int CC::*selected;
    engine::Ref<engine::SceneObject> CC::*buyButton;
    CC::Objects CC::*lockImages;
    CC::Objects CC::*selectedImages;
    int CC::*price;
    // When set, select() logs the ownership value it read; only the Pent and Skin rows leave it
    // off.
    bool logsFlag;
};

// In the order of CharacterCustomization::Piece.
const std::array<PieceNames, CC::kPieces> kPieceNames{{
    {"Pent", "PentNo", &CC::playerTexturePent, &CC::PantMat, &CC::_CurrenPanttMat, &CC::_SelectedPent,
     &CC::PentBuyButton, &CC::PentLockImages, &CC::PentSelecctedImages, &CC::PentPrice, false},
    {"Shirt", "ShirtNo", &CC::playerTextureSirt, &CC::ShirtMat, &CC::_CurrentShirtMat, &CC::_SelectedShirt,
     &CC::ShirtBuyButton, &CC::JacketLockImages, &CC::JacketSelectedImages, &CC::JacketPrice, true},
    {"Skin", "SkinNo", &CC::playerTextureSkin, &CC::SkinMat, &CC::_CurrentSkinMat, &CC::_SelectedSkin,
     &CC::SkinBuyButton, &CC::SkinLockImages, &CC::SkinSelectedImages, &CC::SkinPrice, false},
    {"Helmet", "HelmetNo", &CC::PlayerHelmetTexture, &CC::HelmetMaterial, &CC::_CurrentHelmetMaterial,
     &CC::_SelectedHelmet, &CC::HelmetBuyButton, &CC::HelmetLockImages, &CC::HelmetSelectedImages,
     &CC::HelmetPrice, true},
    {"Elbow", "ElbowNo", &CC::playerTextureElbow, &CC::ElbowMaterial, &CC::_CurrentElbowMaterial,
     &CC::_SelectedElbow, &CC::ElbowBuyButton, &CC::ElbowLockImages, &CC::ElbowSelectedImages,
     &CC::ElbowPrice, true},
    {"Knee", "KneeNo", &CC::playerTextureKnee, &CC::KneeMaterial, &CC::_CurrentKneeMaterial,
     &CC::_SelectedKnee, &CC::KneeBuyButton, &CC::KneeLockImages, &CC::KneeSelectedImages, &CC::KneePrice,
     true},
    {"Glove", "GloveNo", &CC::playerTextureGlove, &CC::GloveMaterial, &CC::_CurrentGloveMaterial,
     &CC::_SelectedGlove, &CC::GloveBuyButton, &CC::GloveLockImages, &CC::GloveSelectedImages,
     &CC::GlovePrice, true},
}};

// Order in which onStart() loads the saved look. The size is written as 7 and not tied to kPieces,
// so a new Piece must be added here and in kRestoreOrder by hand, or its materials are left out at
// start and on Back().
constexpr std::array<CC::Piece, 7> kWornOrder{CC::Shirt, CC::Pant, CC::Skin, CC::Helmet,
                                              CC::Elbow, CC::Knee, CC::Glove};
// Order for copying worn looks back to the previews. Each piece has its own material fields, so
// order would matter only if two fields were given the same material, where the later copy wins.
constexpr std::array<CC::Piece, 7> kRestoreOrder{CC::Pant, CC::Shirt, CC::Skin, CC::Helmet,
                                                 CC::Knee, CC::Elbow, CC::Glove};

// The argument order gives the direction: wear() copies preview to worn, while Back() and
// onStart() copy worn to preview. If either material is unassigned, nothing changes.
void copyTexture(const CC::MaterialPtr& from, const CC::MaterialPtr& to) {
    if (from && to) to->mainTexture = from->mainTexture;
}

// Item numbers start at 1 and list positions at 0. With prefix "Helmet" and three images, the loop
// reads Helmet1 to Helmet3 and sets images 0 to 2, each visible only while its flag is 0.
void refreshLocks(const CC::Objects& images, const char* prefix) {
    for (int n = 1; n <= static_cast<int>(images.size()); ++n)
        show(images[static_cast<std::size_t>(n - 1)], prefs().getInt(key(prefix, n)) == 0);
}

} // namespace

// Takes a 0-based position and touches only the preview material; nothing is saved and the
// selected item number stays as it was. The matching select() takes the 1-based number, so
// preview(p, 2) pairs with select(p, 3). The preview has to come first, because select() on an
// owned item wears whatever texture the preview material holds.
void CharacterCustomization::preview(Piece p, int index) {
    const PieceNames& n = kPieceNames[p];
    const Textures& textures = this->*n.textures;
    // An index outside the list is logged and the preview keeps its present texture.
    if (index < 0 || index >= static_cast<int>(textures.size())) {
        engine::log::warning(std::string("CharacterCustomization: no ") + n.prefix + " texture " +
                             std::to_string(index));
        return;
    }
    if (const MaterialPtr& m = this->*n.previewMat)
        m->mainTexture = textures[static_cast<std::size_t>(index)];
}

// Takes the 1-based item number. For example, select(Helmet, 3) reads "Helmet3": at 1 the item is
// worn at once and "HelmetNo" becomes 2, at 0 the buy button appears. Any other stored value
// changes neither the button nor the outfit.
void CharacterCustomization::select(Piece p, int number) {
    const PieceNames& n = kPieceNames[p];
    // Stored before the ownership check because wear(), called below, takes the item number from
    // this field, as does a later buy().
    this->*n.selected = number;
    int owned = prefs().getInt(key(n.prefix, number));
    if (n.logsFlag) engine::log::info(std::to_string(owned));
    if (owned == 1) {
        show(this->*n.buyButton, false);
        wear(p);
    } else if (owned == 0) {
        show(this->*n.buyButton, true);
    }
    // Highlights sit at 0-based positions, so item 3 lights entry 2. This runs whether or not the
    // item is owned; a number without an entry leaves all highlights hidden and logs a warning.
    showOnly(this->*n.selectedImages, number - 1, std::string(n.prefix) + " highlights");
}

// Relies on select() having set the item number and preview() having set the texture, since it
// takes both from the screen's state and not from arguments.
void CharacterCustomization::wear(Piece p) {
    const PieceNames& n = kPieceNames[p];
    int number = this->*n.selected;
    auto saving = prefs().group();
    // For an item select() found owned this rewrites the same 1; when called from buy() it is the
    // write that records the purchase.
    prefs().setInt(key(n.prefix, number), 1);
    // The flag is numbered from 1 but the worn key holds a position from 0: wearing knee item 4
    // sets "Knee4" to 1 and "KneeNo" to 3, which onStart() uses as the texture index.
    prefs().setInt(n.wornKey, number - 1);
    copyTexture(this->*n.previewMat, this->*n.wornMat);
}

// Buys the item last passed to select(). There is one price for the whole piece, so every item of
// it costs the same.
void CharacterCustomization::buy(Piece p) {
    const PieceNames& n = kPieceNames[p];
    // Starts as the refusal sound; only the path where the coins were spent replaces it.
    AudioClp sound = AudioClp::NoMoney;
    auto saving = prefs().group(); // the coins and the piece land together or not at all
    if (!wallet::spend(this->*n.price)) {
        show(IAP_CoinUI, true);
    } else {
        // Comes after the spend so that the menu's coin display is refreshed from the reduced
        // balance.
        customization::refreshMenuCoins();
        show(this->*n.buyButton, false);
        wear(p);
        sound = AudioClp::Purchased;
    }
    customization::play(sound);
    // Runs after wear() has written the flag, so the bought item's lock image disappears. After a
    // refusal the flags are unchanged and so are the locks.
    lock(p);
}

// Locks nothing itself: it redraws the lock images from the stored flags.
void CharacterCustomization::lock(Piece p) {
    refreshLocks(this->*kPieceNames[p].lockImages, kPieceNames[p].prefix);
}

// The position is 0-based. It is kept in SelectedShoes, which SaveShoes() later stores as the worn
// model.
void CharacterCustomization::SelectShoes(int value) {
    showOnly(Shoes, value, "Shoes");
    SelectedShoes = value;
}

// Two fields describe one choice: SelectedShoes is the model position and _SelectedShoes the item
// number. For item 3, SelectShoes(2) must come before _SetShoesTexture(3), because an owned item
// is saved at once using the position already held.
void CharacterCustomization::_SetShoesTexture(int Shoesindex) {
    _SelectedShoes = Shoesindex;
    int owned = prefs().getInt(key("Shoes", _SelectedShoes));
    if (owned == 1) {
        show(ShoesBuyButton, false);
        SaveShoes();
    } else if (owned == 0) {
        show(ShoesBuyButton, true);
    }
    showOnly(ShoesSelectedImages, _SelectedShoes - 1, "Shoes highlights");
}

// The bare key "Shoes" holds the worn position, while "Shoes" plus a number is an ownership flag.
// Item 3 at position 2 therefore writes "Shoes" as 2 and "Shoes3" as 1.
void CharacterCustomization::SaveShoes() {
    auto saving = prefs().group();
    hideAll(Shoes);
    prefs().setInt("Shoes", SelectedShoes);
    // Read back through savedIndex with the model count, the same way showWornShoes() and the
    // CurrentShoes component read it.
    CurrentShoes = savedIndex("Shoes", static_cast<int>(Shoes.size()));
    if (!Shoes.empty()) show(Shoes[static_cast<std::size_t>(CurrentShoes)], true);
    prefs().setInt(key("Shoes", _SelectedShoes), 1);
}

// Follows the same steps as buy(), with SaveShoes() in place of wear(): it stores both the worn
// position and the ownership flag.
void CharacterCustomization::BuyShoesTaxure() {
    AudioClp sound = AudioClp::NoMoney;
    auto saving = prefs().group(); // the coins and the shoes land together or not at all
    if (!wallet::spend(ShoesPrice)) {
        show(IAP_CoinUI, true);
    } else {
        customization::refreshMenuCoins();
        show(ShoesBuyButton, false);
        SaveShoes();
        sound = AudioClp::Purchased;
    }
    customization::play(sound);
    ShoesLock();
}

void CharacterCustomization::ShoesLock() {
    refreshLocks(ShoesLockImages, "Shoes");
}

// Takes the worn position from the store, unlike backShoesPanel(), which uses the CurrentShoes
// value already in memory.
void CharacterCustomization::showWornShoes() {
    hideAll(Shoes);
    if (Shoes.empty()) return; // a screen without shoe models: "Shoes" has nothing to index
    CurrentShoes = savedIndex("Shoes", static_cast<int>(Shoes.size()));
    show(Shoes[static_cast<std::size_t>(CurrentShoes)], true);
}

void CharacterCustomization::backShoesPanel() {
    hideAll(Shoes);
    // The range check also covers an empty list, where no position is valid.
    if (CurrentShoes >= 0 && CurrentShoes < static_cast<int>(Shoes.size()))
        show(Shoes[static_cast<std::size_t>(CurrentShoes)], true);
}

// Copies in the opposite direction to wear(), so unsaved previews are dropped. Selected numbers,
// highlights and buy buttons are left as they are.
void CharacterCustomization::Back() {
    for (Piece p : kRestoreOrder)
        copyTexture(this->*kPieceNames[p].wornMat, this->*kPieceNames[p].previewMat);
    showWornShoes();
}

// Rebuilds the look from the store in a fixed sequence: worn materials first, then the previews
// copied from them, then the starting items' flags and the shoes.
void CharacterCustomization::onStart() {
    instance = this;
    for (Piece p : kWornOrder) {
        const PieceNames& n = kPieceNames[p];
        const Textures& textures = this->*n.textures;
        const MaterialPtr& worn = this->*n.wornMat;
        // An empty texture list has no element to index and a missing material nothing to write
        // to, so such a piece is skipped and the others still load.
        if (textures.empty() || !worn) continue;
        worn->mainTexture =
            textures[static_cast<std::size_t>(savedIndex(n.wornKey, static_cast<int>(textures.size())))];
    }
    // Must follow the loop above; run earlier, it would fill the previews with whatever textures
    // the worn materials held before the saved ones were applied.
    for (Piece p : kRestoreOrder)
        copyTexture(this->*kPieceNames[p].wornMat, this->*kPieceNames[p].previewMat);
    // The first item of every piece is owned from the start and can never be lost.
    for (const char* prefix : {"Shirt", "Pent", "Skin", "Helmet", "Elbow", "Knee", "Glove", "Shoes"})
        prefs().setInt(key(prefix, 1), 1);
    showWornShoes();
}

// The strings are the names by which scenes and bindings reach these members, so spellings such as
// "PentSelecctedImages" must stay in step with the content that uses them.
void CharacterCustomization::describe(engine::TypeBuilder<CharacterCustomization>& t) {
    using C = CharacterCustomization;
    t.field("playerTexturePent", &C::playerTexturePent)
        .field("PantMat", &C::PantMat)
        .field("_CurrenPanttMat", &C::_CurrenPanttMat)
        .field("_SelectedPent", &C::_SelectedPent)
        .field("playerTextureSirt", &C::playerTextureSirt)
        .field("ShirtMat", &C::ShirtMat)
        .field("_CurrentShirtMat", &C::_CurrentShirtMat)
        .field("_SelectedShirt", &C::_SelectedShirt)
        .field("playerTextureSkin", &C::playerTextureSkin)
        .field("SkinMat", &C::SkinMat)
        .field("_CurrentSkinMat", &C::_CurrentSkinMat)
        .field("_SelectedSkin", &C::_SelectedSkin)
        .field("PlayerHelmetTexture", &C::PlayerHelmetTexture)
        .field("HelmetMaterial", &C::HelmetMaterial)
        .field("_CurrentHelmetMaterial", &C::_CurrentHelmetMaterial)
        .field("_SelectedHelmet", &C::_SelectedHelmet)
        .field("playerTextureElbow", &C::playerTextureElbow)
        .field("ElbowMaterial", &C::ElbowMaterial)
        .field("_CurrentElbowMaterial", &C::_CurrentElbowMaterial)
        .field("_SelectedElbow", &C::_SelectedElbow)
        .field("playerTextureKnee", &C::playerTextureKnee)
        .field("KneeMaterial", &C::KneeMaterial)
        .field("_CurrentKneeMaterial", &C::_CurrentKneeMaterial)
        .field("_SelectedKnee", &C::_SelectedKnee)
        .field("playerTextureGlove", &C::playerTextureGlove)
        .field("GloveMaterial", &C::GloveMaterial)
        .field("_CurrentGloveMaterial", &C::_CurrentGloveMaterial)
        .field("_SelectedGlove", &C::_SelectedGlove)
        .field("Shoes", &C::Shoes)
        .field("CurrentShoes", &C::CurrentShoes)
        .field("SelectedShoes", &C::SelectedShoes)
        .field("_SelectedShoes", &C::_SelectedShoes)
        .field("ShirtBuyButton", &C::ShirtBuyButton)
        .field("PentBuyButton", &C::PentBuyButton)
        .field("SkinBuyButton", &C::SkinBuyButton)
        .field("HelmetBuyButton", &C::HelmetBuyButton)
        .field("ElbowBuyButton", &C::ElbowBuyButton)
        .field("KneeBuyButton", &C::KneeBuyButton)
        .field("GloveBuyButton", &C::GloveBuyButton)
        .field("ShoesBuyButton", &C::ShoesBuyButton)
        .field("HelmetLockImages", &C::HelmetLockImages)
        .field("JacketLockImages", &C::JacketLockImages)
        .field("PentLockImages", &C::PentLockImages)
        .field("ElbowLockImages", &C::ElbowLockImages)
        .field("KneeLockImages", &C::KneeLockImages)
        .field("SkinLockImages", &C::SkinLockImages)
        .field("GloveLockImages", &C::GloveLockImages)
        .field("ShoesLockImages", &C::ShoesLockImages)
        .field("HelmetSelectedImages", &C::HelmetSelectedImages)
        .field("JacketSelectedImages", &C::JacketSelectedImages)
        .field("PentSelecctedImages", &C::PentSelecctedImages)
        .field("ElbowSelectedImages", &C::ElbowSelectedImages)
        .field("KneeSelectedImages", &C::KneeSelectedImages)
        .field("SkinSelectedImages", &C::SkinSelectedImages)
        .field("GloveSelectedImages", &C::GloveSelectedImages)
        .field("ShoesSelectedImages", &C::ShoesSelectedImages)
        .field("HelmetPrice", &C::HelmetPrice)
        .field("JacketPrice", &C::JacketPrice)
        .field("PentPrice", &C::PentPrice)
        .field("ElbowPrice", &C::ElbowPrice)
        .field("KneePrice", &C::KneePrice)
        .field("SkinPrice", &C::SkinPrice)
        .field("GlovePrice", &C::GlovePrice)
        .field("ShoesPrice", &C::ShoesPrice)
        .field("IAP_CoinUI", &C::IAP_CoinUI);
    // The per-piece wrappers are registered instead of preview(), select() and the rest, which
    // need a Piece argument; each wrapper supplies its own.
    t.op("ShirtTexture", &C::ShirtTexture)
        .op("_SetShirtTexture", &C::_SetShirtTexture)
        .op("SaveShirtTexture", &C::SaveShirtTexture)
        .op("BuyShirtTaxure", &C::BuyShirtTaxure)
        .op("JacketLock", &C::JacketLock)
        .op("PantTexture", &C::PantTexture)
        .op("_SetPentTexture", &C::_SetPentTexture)
        .op("SavePantTexture", &C::SavePantTexture)
        .op("BuyPentTaxure", &C::BuyPentTaxure)
        .op("PentLock", &C::PentLock)
        .op("SkinTexture", &C::SkinTexture)
        .op("_SetSkinTexture", &C::_SetSkinTexture)
        .op("SaveSkinTexture", &C::SaveSkinTexture)
        .op("BuySkinTaxure", &C::BuySkinTaxure)
        .op("SkinLock", &C::SkinLock)
        .op("HelmetTexture", &C::HelmetTexture)
        .op("_SetHelmetTexture", &C::_SetHelmetTexture)
        .op("SaveHelmetTexture", &C::SaveHelmetTexture)
        .op("BuyHelmetTaxure", &C::BuyHelmetTaxure)
        .op("HelmetLock", &C::HelmetLock)
        .op("ElbowTexture", &C::ElbowTexture)
        .op("_SetElbowTexture", &C::_SetElbowTexture)
        .op("SaveElbowTexture", &C::SaveElbowTexture)
        .op("BuyElbowTaxure", &C::BuyElbowTaxure)
        .op("ElbowLock", &C::ElbowLock)
        .op("KneeTexture", &C::KneeTexture)
        .op("_SetKneeTexture", &C::_SetKneeTexture)
        .op("SaveKneeTexture", &C::SaveKneeTexture)
        .op("BuyKneeTaxure", &C::BuyKneeTaxure)
        .op("KneeLock", &C::KneeLock)
        .op("GloveTexture", &C::GloveTexture)
        .op("_SetGloveTexture", &C::_SetGloveTexture)
        .op("SaveGloveTexture", &C::SaveGloveTexture)
        .op("BuyGloveTaxure", &C::BuyGloveTaxure)
        .op("GloveLock", &C::GloveLock)
        .op("SelectShoes", &C::SelectShoes)
        .op("_SetShoesTexture", &C::_SetShoesTexture)
        .op("SaveShoes", &C::SaveShoes)
        .op("BuyShoesTaxure", &C::BuyShoesTaxure)
        .op("ShoesLock", &C::ShoesLock)
        .op("backShoesPanel", &C::backShoesPanel)
        .op("Back", &C::Back);
}

// Reads the same "Shoes" key the outfit screen writes, so both show the same model. The key is
// read only here, so a later change of shoes does not reach a component that has already started.
void CurrentShoes::onStart() {
    customization::hideAll(Shoes);
    if (Shoes.empty()) return;
    _CurrentShoes = savedIndex("Shoes", static_cast<int>(Shoes.size()));
    show(Shoes[static_cast<std::size_t>(_CurrentShoes)], true);
}

// With any models in the list, onStart() replaces the registered _CurrentShoes value with the
// stored position.
void CurrentShoes::describe(engine::TypeBuilder<CurrentShoes>& t) {
    t.field("Shoes", &CurrentShoes::Shoes).field("_CurrentShoes", &CurrentShoes::_CurrentShoes);
}

} // namespace game
