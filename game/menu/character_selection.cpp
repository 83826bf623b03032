// The rider screen. Like the bike screen it keeps no ownership of its own: "Char" + n in the store
// decides the buttons each time a rider is shown, and only the select button changes who rides.
#include "game/menu/character_selection.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/singleton.h"
#include "game/core/char_textures.h"
#include "game/core/game_constants.h"
#include "game/core/saved_state.h"
#include "game/menu/main_manue.h"
#include "game/menu/selection_helpers.h"

namespace game {

namespace {

bool ownsRider(int rider) {
    return prefs().getInt(key("Char", rider)) != 0;
}

} // namespace

void CharacterSelection::onCreate() {
    if (!engine::claimSingleton(instance, *this)) return;
    // Written on every load of the menu, so the first rider can never be lost.
    prefs().setInt("Char0", 1);
    showCoins();
}

void CharacterSelection::onStart() {
    if (instance.get() != this) return;
    SetAllCarsInfo();
    currentChar = savedRider();
    show(buyButton, false);
    CarClicked(currentChar);
}

// Opening and closing both go back to the chosen rider: a rider only previewed is not kept.
void CharacterSelection::onEnable() {
    if (instance.get() == this) CarClicked(savedRider());
}

void CharacterSelection::onDisable() {
    if (instance.get() == this) CarClicked(savedRider());
}

int CharacterSelection::savedRider() const {
    return savedIndex("SelectedChar", static_cast<int>(charModels.size()));
}

const CarInfoScript* CharacterSelection::info(int rider) const {
    const CarInfoScript* record = selection::at(charInfoScripts, rider);
    if (!record)
        engine::log::warning("CharacterSelection has no record for rider " + engine::format::integer(rider));
    return record;
}

void CharacterSelection::showCoins() {
    if (engine::Text* text = totalCoins.get()) text->text = engine::format::integer(wallet::balance());
}

void CharacterSelection::CarClicked(int charIndx) {
    GameConstants::currentPreviewCharacter = charIndx;
    currentChar = charIndx;
    if (CharTextures* dresser = CharTextures::instance.get()) dresser->ChangeCharater(charIndx);
    for (int i = 0; i < static_cast<int>(charModels.size()); ++i) {
        show(charModels[static_cast<std::size_t>(i)], false);
        if (engine::SceneObject* outline = selection::at(seleceted_outline, i)) outline->setActive(false);
    }
    if (engine::SceneObject* model = selection::at(charModels, charIndx)) model->setActive(true);
    if (engine::SceneObject* outline = selection::at(seleceted_outline, charIndx)) outline->setActive(true);
    const bool owned = ownsRider(charIndx);
    show(buyButton, !owned);
    show(selectButton, owned);
    show(priceBar, !owned);
    // The bar prices the rider on show (the price text alone would read the last locked rider's).
    if (engine::Text* text = price.get(); text && !owned) {
        if (const CarInfoScript* record = selection::at(charInfoScripts, charIndx))
            text->text = engine::format::integer(record->price);
    }
}

void CharacterSelection::SetAllCarsInfo() {
    for (int i = 0; i < static_cast<int>(charInfoScripts.size()); ++i) {
        engine::SceneObject* lock = selection::at(locked_Imaged, i);
        if (ownsRider(i)) {
            if (lock) lock->setActive(false);
            continue;
        }
        if (lock) lock->setActive(true);
        const CarInfoScript* record = selection::at(charInfoScripts, i);
        if (engine::Text* text = price.get(); text && record)
            text->text = engine::format::integer(record->price);
    }
}

void CharacterSelection::SelectChar() {
    selection::play(AudioClp::ButtonClick);
    GameConstants::currentCharacter = GameConstants::currentPreviewCharacter;
    prefs().setInt("SelectedChar", GameConstants::currentPreviewCharacter);
}

void CharacterSelection::PurchaseCar() {
    const int rider = currentChar;
    const CarInfoScript* record = info(rider);
    if (!record) return;
    auto saving = prefs().group(); // the coins and the rider land together or not at all
    if (!wallet::spend(record->price)) {
        show(IAP_CoinUI, true);
        selection::play(AudioClp::NoMoney);
        return;
    }
    prefs().setInt(key("Char", rider), 1);
    SetAllCarsInfo();
    CarClicked(rider);
    // Not saved: the store holds the coins and the rider as before, and the screen shows them so.
    const bool saved = saving.commit();
    if (!saved) {
        SetAllCarsInfo();
        CarClicked(rider);
    }
    if (MainManue* menu = MainManue::instance.get()) menu->SetCoins();
    showCoins();
    selection::play(saved ? AudioClp::Purchased : AudioClp::NoMoney);
}

void CharacterSelection::PurchaseCar(int carIndex) {
    const CarInfoScript* record = info(carIndex);
    if (!record) return;
    auto saving = prefs().group(); // the coins and the rider land together or not at all
    if (!wallet::spend(record->price)) {
        show(IAP_CoinUI, true);
        selection::play(AudioClp::NoMoney);
        return;
    }
    prefs().setInt(key("Char", carIndex), 1);
    CarClicked(carIndex);
    const bool saved = saving.commit();
    if (!saved) CarClicked(carIndex);
    selection::play(saved ? AudioClp::Purchased : AudioClp::NoMoney);
}

void CharacterSelection::describe(engine::TypeBuilder<CharacterSelection>& t) {
    t.field("char_Panel", &CharacterSelection::char_Panel)
        .field("bikeSelection_Panel", &CharacterSelection::bikeSelection_Panel)
        .field("charPoint", &CharacterSelection::charPoint)
        .field("charModels", &CharacterSelection::charModels)
        .field("seleceted_outline", &CharacterSelection::seleceted_outline)
        .field("locked_Imaged", &CharacterSelection::locked_Imaged)
        .field("charInfoScripts", &CharacterSelection::charInfoScripts)
        .field("price", &CharacterSelection::price)
        .field("buyButton", &CharacterSelection::buyButton)
        .field("selectButton", &CharacterSelection::selectButton)
        .field("priceBar", &CharacterSelection::priceBar)
        .field("totalCoins", &CharacterSelection::totalCoins)
        .field("IAP_CoinUI", &CharacterSelection::IAP_CoinUI);
    // As on the bike screen: "PurchaseCar" buys the rider shown, or the one given.
    t.op("CarClicked", &CharacterSelection::CarClicked)
        .op("SelectChar", &CharacterSelection::SelectChar)
        .op("PurchaseCar", static_cast<void (CharacterSelection::*)()>(&CharacterSelection::PurchaseCar))
        .op("PurchaseCar", static_cast<void (CharacterSelection::*)(int)>(&CharacterSelection::PurchaseCar))
        .op("UpdateCarInfo", &CharacterSelection::UpdateCarInfo)
        .op("ShowCar", &CharacterSelection::ShowCar);
}

} // namespace game
