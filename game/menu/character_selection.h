// The rider screen of the main menu: browse riders on the showroom model, buy one with coins and
// choose who rides. Riders are texture sets worn through the rider dresser, so the showroom rider
// changes at once.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/graphics.h"
#include "game/menu/car_selection.h"

#include <vector>

namespace game {

/// The rider screen's controller; lists are indexed by rider number.
class CharacterSelection : public engine::Component {
public:
    engine::Ref<engine::SceneObject> char_Panel;
    engine::Ref<engine::SceneObject> bikeSelection_Panel;
    /// The live controller of the menu scene.
    static inline engine::Ref<CharacterSelection> instance;
    engine::Ref<engine::SceneObject> charPoint;
    std::vector<engine::Ref<engine::SceneObject>> charModels;
    std::vector<engine::Ref<engine::SceneObject>> seleceted_outline;
    std::vector<engine::Ref<engine::SceneObject>> locked_Imaged;
    /// Only `price` of each record is used.
    std::vector<engine::Ref<CarInfoScript>> charInfoScripts;
    engine::Ref<engine::Text> price;
    engine::Ref<engine::SceneObject> buyButton;
    engine::Ref<engine::SceneObject> selectButton;
    engine::Ref<engine::SceneObject> priceBar;
    engine::Ref<engine::Text> totalCoins;
    engine::Ref<engine::SceneObject> IAP_CoinUI;

    /// Shows rider `charIndx` and dresses the showroom rider in it; "SelectedChar" is unchanged.
    void CarClicked(int charIndx);
    /// The select button: the rider shown becomes "SelectedChar".
    void SelectChar();
    /// Buys the rider shown (the buy button); it still has to be selected.
    void PurchaseCar();
    /// Buys rider `carIndex` without redrawing either coin display or the lock images.
    void PurchaseCar(int carIndex);
    /// Lock images from the saved ownership; the one price text ends on the last rider not owned.
    void SetAllCarsInfo();
    /// Kept for the buttons that bind them; the rider screen has no stats to refresh.
    void UpdateCarInfo() {}
    void ShowCar() {}

    /// The rider shown.
    int shownRider() const { return currentChar; }

    void onCreate() override;
    void onStart() override;
    void onEnable() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<CharacterSelection>& t);

private:
    /// "SelectedChar" checked against the rider list (rider 0 on a damaged save).
    int savedRider() const;
    const CarInfoScript* info(int rider) const;
    void showCoins();

    int currentChar = 0;
};

} // namespace game
