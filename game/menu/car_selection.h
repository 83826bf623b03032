// The bike screen of the main menu: the controller that shows one bike at a time with its stats
// and price, buys bikes with coins and hands the chosen bike on; the component that grants the
// three starting bikes; and the per-item record that the bike and rider screens share.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/graphics.h"
#include "game/core/game_constants.h"

#include <vector>

namespace game {

/// One item of a selection screen: a bike (0-14) or a rider, its price and its stat bars.
class CarInfoScript : public engine::Component {
public:
    BikeType vehicleType = BikeType::Stunt;
    int carIndx = 0;
    int price = 0;
    float control = 0;
    float brake = 0;
    float speed = 0;
    float Acc = 0;
    bool isLocked = false;
    float MaxPower = 0;

    /// The item's button: shows this bike on the bike screen.
    void ShowCar();

    static void describe(engine::TypeBuilder<CarInfoScript>& t);
};

/// Per mode (indexed by "SelectedMode"): the parent of its showroom bikes and its row of buttons.
struct BikesAndPanel {
    engine::Ref<engine::SceneObject> ModeBikes;
    engine::Ref<engine::SceneObject> ModeSelectionPanel;

    static void describe(engine::TypeBuilder<BikesAndPanel>& t);
};

/// The bike screen's controller; lists are indexed by bike number.
class CarSelectionScript : public engine::Component {
public:
    /// The live controller of the menu scene.
    static inline engine::Ref<CarSelectionScript> instance;

    engine::Ref<engine::SceneObject> bikePoint;
    std::vector<engine::Ref<engine::SceneObject>> bikeModels;
    std::vector<engine::Ref<engine::SceneObject>> locked_icon;
    std::vector<engine::Ref<engine::SceneObject>> seleceted_outline;
    std::vector<engine::Ref<CarInfoScript>> bikeInfoScripts;
    engine::Ref<engine::Image> controlFillBar;
    engine::Ref<engine::Image> brakeFillBar;
    engine::Ref<engine::Image> speedFillBar;
    engine::Ref<engine::Image> MaxPowerFillBar;
    engine::Ref<engine::Text> price;
    engine::Ref<engine::SceneObject> upper_bar;
    engine::Ref<engine::SceneObject> buyButton;
    engine::Ref<engine::SceneObject> selectButton;
    /// The bike shown.
    int currentBikee = 0;
    engine::Ref<engine::SceneObject> priceBar;
    engine::Ref<engine::SceneObject> notEnoughCoin;
    engine::Ref<engine::SceneObject> particlePoint;
    /// The bike the paint screen paints (set with currentBikee whenever a bike is shown).
    int currentBike = 0;
    engine::Ref<engine::SceneObject> IAP_CoinUI;
    engine::Ref<engine::SceneObject> SpecsPanel;
    engine::Ref<engine::SceneObject> bikeCustomizationPanel;
    engine::Ref<engine::SceneObject> SelectButton;
    engine::Ref<engine::SceneObject> WheelPanel;
    engine::Ref<engine::SceneObject> ColorPanel;
    engine::Ref<engine::SceneObject> TexturePanel;
    /// One entry per mode: 0 rules, 1 stunt, 2 the third mode.
    std::vector<BikesAndPanel> BikesAndPanels;

    /// Shows bike `carIndx`; an owned bike becomes "SelectedBike" at once.
    void CarClicked(int carIndx);
    /// The select button: the mode's level panel, or the ride itself in the third mode.
    void SelectCar();
    /// Buys the bike shown (the buy button).
    void PurchaseCar();
    /// Buys bike `carIndex` without redrawing the menu's coins or the lock icons.
    void PurchaseCar(int carIndex);
    void Next();
    void Prev();
    /// Lock icons from the saved ownership flags.
    void SetAllCarsInfo();
    /// Stat bars and price of the bike shown.
    void UpdateCarInfo();
    /// Hides the customization entry's select button (the menu calls it on the way back).
    void SelectCustomization();
    void OnFillAmountUpdate(float value);

    /// Hides every model and mode group, then shows the saved mode's group and first bike.
    void CheckModeToActivateThePanel();
    /// What every opening of the screen does: the mode's group and its first bike, selected.
    void openScreen();

    /// Puts bike `carIndx` in the showroom (model and outline) without choosing it.
    void showBike(int carIndx);

    void onCreate() override;
    void onEnable() override;

    static void describe(engine::TypeBuilder<CarSelectionScript>& t);

private:
    /// The record of bike `bike`, or null (with a warning) when the list has none.
    const CarInfoScript* info(int bike) const;
};

/// Grants the starting bikes and keeps the screen on the selected bike as it opens and closes.
class BikeSelection : public engine::Component {
public:
    void onCreate() override;
    void onStart() override;
    void onEnable() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<BikeSelection>& t);
};

/// "SelectedBike" checked against the screen's bike list (the first bike on a damaged save).
int savedBike(const CarSelectionScript& screen);

} // namespace game
