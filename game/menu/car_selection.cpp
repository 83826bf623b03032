// The bike screen. Ownership lives only in the store ("Car" + n); the screen derives every button
// and panel from it each time a bike is shown, so a purchase or a reward from the ride shows the
// next time the bike comes up.
#include "game/menu/car_selection.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/singleton.h"
#include "engine/core/world.h"
#include "game/core/saved_state.h"
#include "game/menu/main_manue.h"
#include "game/menu/selection_helpers.h"
#include "kits/ads/ad_agent.h"

#include <string>

namespace game {

namespace {

// Any nonzero value under the bike's key counts as owned; PurchaseCar and BikeSelection::onCreate
// write 1.
bool ownsBike(int bike) {
    return prefs().getInt(key("Car", bike)) != 0;
}

// An unset bar is skipped, and the amount goes through as given, with no clamping here.
void fill(const engine::Ref<engine::Image>& bar, float amount) {
    if (engine::Image* image = bar.get()) image->fillAmount = amount;
}

} // namespace

// The number of bike models is passed as the bound for the stored index, so the result depends on
// how many models the screen lists.
int savedBike(const CarSelectionScript& screen) {
    return savedIndex("SelectedBike", static_cast<int>(screen.bikeModels.size()));
}

// ---- CarInfoScript -----------------------------------------------------------------------------

void CarInfoScript::ShowCar() {
    engine::log::info("CarShow");
    // The record sends its own carIndx, while info() finds records by their position in
    // bikeInfoScripts. The two must agree, or a tap on one bike's record shows another bike's
    // price and bars.
    if (CarSelectionScript* screen = CarSelectionScript::instance.get()) screen->CarClicked(carIndx);
}

// ---- CarSelectionScript ------------------------------------------------------------------------

void CarSelectionScript::onCreate() {
    engine::claimSingleton(instance, *this);
}

// The menu opens on the bike the player rides; only opening the bike screen chooses a bike.
void CarSelectionScript::onEnable() {
    // A component that did not become the instance leaves the showroom alone. showBike is used
    // rather than CarClicked because it changes only the model, the outline and the current
    // indices: no button or panel moves and "SelectedBike" is not written.
    if (instance.get() == this) showBike(savedBike(*this));
}

// The order matters: the first call writes the mode's starting bike to "SelectedBike" and the
// second reads it back. In Stunt mode 5 is stored, so CarClicked receives 5 and sets up the
// buttons for that bike.
void CarSelectionScript::openScreen() {
    CheckModeToActivateThePanel();
    CarClicked(savedBike(*this));
}

// Everything is hidden before anything is shown, so a change of mode leaves nothing of the
// previous mode on screen. Calling this also overwrites the player's stored bike in the three
// modes tested below.
void CarSelectionScript::CheckModeToActivateThePanel() {
    for (const auto& model : bikeModels)
        show(model, false);
    for (const BikesAndPanel& entry : BikesAndPanels) {
        show(entry.ModeBikes, false);
        show(entry.ModeSelectionPanel, false);
    }
    // The mode number doubles as the position in BikesAndPanels, so the entries must be listed in
    // the order of the Mode values.
    int mode = savedIndex("SelectedMode", static_cast<int>(BikesAndPanels.size()));
    // Every opening starts on the mode's first bike, which is always owned.
    if (mode == Mode::Rules)
        prefs().setInt("SelectedBike", 0);
    else if (mode == Mode::Stunt)
        prefs().setInt("SelectedBike", 5);
    else if (mode == Mode::Third)
        prefs().setInt("SelectedBike", 10);
    GameConstants::currentBike = prefs().getInt("SelectedBike");
    if (mode == Mode::Rules || mode == Mode::Third)
        engine::log::info("Selected Bike Is=>" + engine::format::integer(GameConstants::currentBike) +
                          "Prefs is" + engine::format::integer(prefs().getInt("SelectedBike")));
    // With an empty list even mode 0 fails this test, so the indexing below is not reached.
    if (mode < static_cast<int>(BikesAndPanels.size())) {
        const BikesAndPanel& entry = BikesAndPanels[static_cast<std::size_t>(mode)];
        show(entry.ModeBikes, true);
        selection::showChild(entry.ModeBikes.get(), 0, true);
        show(entry.ModeSelectionPanel, true);
    }
    GameConstants::currentBike = currentBikee;
}

// Puts one bike on show and moves every index that follows it: currentPreviewVehicle feeds
// UpdateCarInfo, currentBikee is the cursor for Next, Prev and PurchaseCar, and currentBike is
// what the paint screen works on. Ownership plays no part here.
void CarSelectionScript::showBike(int carIndx) {
    GameConstants::currentPreviewVehicle = carIndx;
    currentBike = carIndx;
    currentBikee = carIndx;
    // The loop runs over the models but also clears the outlines, so an outline placed beyond the
    // last model's position would not be switched off.
    for (int i = 0; i < static_cast<int>(bikeModels.size()); ++i) {
        show(bikeModels[static_cast<std::size_t>(i)], false);
        if (engine::SceneObject* outline = selection::at(seleceted_outline, i)) outline->setActive(false);
    }
    if (engine::SceneObject* model = selection::at(bikeModels, carIndx)) model->setActive(true);
    if (engine::SceneObject* outline = selection::at(seleceted_outline, carIndx)) outline->setActive(true);
}

void CarSelectionScript::CarClicked(int carIndx) {
    show(selectButton, false);
    showBike(carIndx);
    // The stat card shows for every bike, owned or not: it is how bikes are compared.
    show(SpecsPanel, true);
    if (ownsBike(carIndx)) {
        show(bikeCustomizationPanel, true);
        prefs().setInt("SelectedBike", carIndx);
        show(buyButton, false);
        show(selectButton, true);
        show(priceBar, false);
    } else {
        show(buyButton, true);
        show(selectButton, false);
        show(priceBar, true);
        show(bikeCustomizationPanel, false);
    }
    show(WheelPanel, false);
    show(ColorPanel, false);
    show(TexturePanel, false);
    UpdateCarInfo();
}

// Looks a record up by position and logs a warning when there is none. The caller must test for
// null; the record still belongs to the screen's list.
const CarInfoScript* CarSelectionScript::info(int bike) const {
    const CarInfoScript* record = selection::at(bikeInfoScripts, bike);
    if (!record)
        engine::log::warning("CarSelectionScript has no record for bike " + engine::format::integer(bike));
    return record;
}

// The bars are emptied first, so a bike without a record shows empty bars and not those of the
// bike before it.
void CarSelectionScript::UpdateCarInfo() {
    fill(controlFillBar, 0);
    fill(brakeFillBar, 0);
    fill(speedFillBar, 0);
    fill(MaxPowerFillBar, 0);
    const CarInfoScript* record = info(GameConstants::currentPreviewVehicle);
    if (!record) return;
    fill(brakeFillBar, record->brake);
    fill(controlFillBar, record->control);
    fill(speedFillBar, record->speed);
    if (engine::Text* text = price.get()) text->text = engine::format::integer(record->price);
    fill(MaxPowerFillBar, record->MaxPower);
}

// Lock icons are matched to records by position and read from the store at the moment of the call.
// They do not follow later purchases by themselves, so this must run again after ownership
// changes.
void CarSelectionScript::SetAllCarsInfo() {
    for (int i = 0; i < static_cast<int>(bikeInfoScripts.size()); ++i)
        if (engine::SceneObject* icon = selection::at(locked_icon, i)) icon->setActive(!ownsBike(i));
}

void CarSelectionScript::Next() {
    // The size is cast to int before the subtraction: with no models the limit becomes -1 and the
    // button does nothing, where an unsigned size would wrap to a huge number. With 15 models the
    // last step is from 13 to 14; at 14 the press is ignored, without a sound.
    if (currentBikee >= static_cast<int>(bikeModels.size()) - 1) return;
    ++currentBikee;
    selection::play(AudioClp::ButtonClick);
    CarClicked(currentBikee);
}

void CarSelectionScript::Prev() {
    // Bike 0 is the lower end; the list does not wrap round to the last bike.
    if (currentBikee <= 0) return;
    --currentBikee;
    selection::play(AudioClp::ButtonClick);
    CarClicked(currentBikee);
}

// Continues from the bike screen according to the stored mode: Rules and Stunt open their level
// panels, while Third has no level panel here and goes straight to the loading bar.
void CarSelectionScript::SelectCar() {
    selection::play(AudioClp::ButtonClick);
    MainManue* menu = MainManue::instance.get();
    int mode = prefs().getInt("SelectedMode");
    // The bike screen stays up under the level panel; the back button returns to it.
    if (mode == Mode::Rules) {
        if (menu) show(menu->Rules_LSelection, true);
        kits::ads::AdAgent::shared().hideBanner();
    } else if (mode == Mode::Stunt) {
        if (menu) show(menu->Stunt_LSelection, true);
        kits::ads::AdAgent::shared().hideBanner();
    } else if (mode == Mode::Third) {
        kits::ads::AdAgent::shared().hideBanner();
        if (menu) menu->LoadingBar();
    }
    // The bike comes from the store, not from the one on show. With 5 stored and an unowned 6
    // previewed, the result is 5.
    GameConstants::currentBike = prefs().getInt("SelectedBike");
}

void CarSelectionScript::PurchaseCar() {
    const int bike = currentBikee;
    const CarInfoScript* record = info(bike);
    if (!record) return;
    auto saving = prefs().group(); // the coins and the bike land together or not at all
    if (!wallet::spend(record->price)) {
        show(notEnoughCoin, true);
        show(IAP_CoinUI, true);
        selection::play(AudioClp::NoMoney);
        return;
    }
    prefs().setInt(key("Car", bike), 1);
    CarClicked(bike);
    // Not saved: the store holds the coins and the bike as before, and the screen shows them so.
    const bool saved = saving.commit();
    if (MainManue* menu = MainManue::instance.get()) menu->SetCoins();
    if (!saved) CarClicked(bike);
    show(buyButton, !saved);
    SetAllCarsInfo();
    selection::play(saved ? AudioClp::Purchased : AudioClp::NoMoney);
}

void CarSelectionScript::PurchaseCar(int carIndex) {
    const CarInfoScript* record = info(carIndex);
    if (!record) return;
    auto saving = prefs().group(); // the coins and the bike land together or not at all
    if (!wallet::spend(record->price)) {
        show(notEnoughCoin, true);
        show(IAP_CoinUI, true);
        selection::play(AudioClp::NoMoney);
        return;
    }
    prefs().setInt(key("Car", carIndex), 1);
    CarClicked(carIndex);
    const bool saved = saving.commit();
    if (!saved) CarClicked(carIndex);
    selection::play(saved ? AudioClp::Purchased : AudioClp::NoMoney);
}

void CarSelectionScript::SelectCustomization() {
    // SelectButton and selectButton are two separate references that differ only in case.
    // CarClicked switches the lower-case one; this hides the other.
    show(SelectButton, false);
}

// Sets the control bar alone, and only until the next UpdateCarInfo redraws it from the bike's
// record.
void CarSelectionScript::OnFillAmountUpdate(float value) {
    fill(controlFillBar, value);
}

// ---- BikeSelection -----------------------------------------------------------------------------

void BikeSelection::onCreate() {
    // Written on every load of the menu, so the starting bikes can never be lost.
    auto saving = prefs().group();
    // These three numbers are the bikes that CheckModeToActivateThePanel stores for Rules, Stunt
    // and Third. Change both places together: a starting bike not owned would open the screen on
    // its buy button.
    prefs().setInt("Car0", 1);
    prefs().setInt("Car5", 1);
    prefs().setInt("Car10", 1);
}

void BikeSelection::onStart() {
    CarSelectionScript* screen = CarSelectionScript::instance.get();
    if (!screen) return;
    screen->SetAllCarsInfo();
    // Only the cursor is set here, so that Next, Prev and PurchaseCar start from the stored bike;
    // no model is switched.
    screen->currentBikee = savedBike(*screen);
    show(screen->notEnoughCoin, false);
    show(screen->buyButton, false);
}

// Only the screen's own activation opens it. The controller wakes with the menu, and opening the
// screen then would write the mode's first bike over the player's choice on every menu load (and,
// on the very first run, before the first-run values exist).
void BikeSelection::onEnable() {
    if (CarSelectionScript* screen = CarSelectionScript::instance.get()) screen->openScreen();
}

// Relies on CarClicked saving owned bikes only. After previewing an unowned 6 with 5 stored,
// closing reads 5 and puts that bike, its buttons and its card back.
void BikeSelection::onDisable() {
    // The showroom is left on the selected bike, not on a bike only previewed.
    if (CarSelectionScript* screen = CarSelectionScript::instance.get())
        screen->CarClicked(savedBike(*screen));
}

// ---- registration ------------------------------------------------------------------------------

void CarInfoScript::describe(engine::TypeBuilder<CarInfoScript>& t) {
    // The strings are the names by which scenes and bindings reach these members, so changing one
    // also means changing the data that uses it.
    t.field("vehicleType", &CarInfoScript::vehicleType)
        .field("carIndx", &CarInfoScript::carIndx)
        .field("price", &CarInfoScript::price)
        .field("control", &CarInfoScript::control)
        .field("brake", &CarInfoScript::brake)
        .field("speed", &CarInfoScript::speed)
        .field("Acc", &CarInfoScript::Acc)
        .field("isLocked", &CarInfoScript::isLocked)
        .field("MaxPower", &CarInfoScript::MaxPower);
    t.op("ShowCar", &CarInfoScript::ShowCar);
}

void BikesAndPanel::describe(engine::TypeBuilder<BikesAndPanel>& t) {
    t.field("ModeBikes", &BikesAndPanel::ModeBikes)
        .field("ModeSelectionPanel", &BikesAndPanel::ModeSelectionPanel);
}

// The registered names repeat the members' spelling, "seleceted_outline" and "currentBikee"
// included, and must stay in step with the authored data. openScreen and showBike are not
// registered as operations; they are called from code.
void CarSelectionScript::describe(engine::TypeBuilder<CarSelectionScript>& t) {
    t.field("bikePoint", &CarSelectionScript::bikePoint)
        .field("bikeModels", &CarSelectionScript::bikeModels)
        .field("locked_icon", &CarSelectionScript::locked_icon)
        .field("seleceted_outline", &CarSelectionScript::seleceted_outline)
        .field("bikeInfoScripts", &CarSelectionScript::bikeInfoScripts)
        .field("controlFillBar", &CarSelectionScript::controlFillBar)
        .field("brakeFillBar", &CarSelectionScript::brakeFillBar)
        .field("speedFillBar", &CarSelectionScript::speedFillBar)
        .field("MaxPowerFillBar", &CarSelectionScript::MaxPowerFillBar)
        .field("price", &CarSelectionScript::price)
        .field("upper_bar", &CarSelectionScript::upper_bar)
        .field("buyButton", &CarSelectionScript::buyButton)
        .field("selectButton", &CarSelectionScript::selectButton)
        .field("currentBikee", &CarSelectionScript::currentBikee)
        .field("priceBar", &CarSelectionScript::priceBar)
        .field("notEnoughCoin", &CarSelectionScript::notEnoughCoin)
        .field("particlePoint", &CarSelectionScript::particlePoint)
        .field("currentBike", &CarSelectionScript::currentBike)
        .field("IAP_CoinUI", &CarSelectionScript::IAP_CoinUI)
        .field("SpecsPanel", &CarSelectionScript::SpecsPanel)
        .field("bikeCustomizationPanel", &CarSelectionScript::bikeCustomizationPanel)
        .field("SelectButton", &CarSelectionScript::SelectButton)
        .field("WheelPanel", &CarSelectionScript::WheelPanel)
        .field("ColorPanel", &CarSelectionScript::ColorPanel)
        .field("TexturePanel", &CarSelectionScript::TexturePanel)
        .field("BikesAndPanels", &CarSelectionScript::BikesAndPanels);
    // "PurchaseCar" without an argument buys the bike shown; with one, that bike.
    t.op("CarClicked", &CarSelectionScript::CarClicked)
        .op("SelectCar", &CarSelectionScript::SelectCar)
        .op("PurchaseCar", static_cast<void (CarSelectionScript::*)()>(&CarSelectionScript::PurchaseCar))
        .op("PurchaseCar", static_cast<void (CarSelectionScript::*)(int)>(&CarSelectionScript::PurchaseCar))
        .op("Next", &CarSelectionScript::Next)
        .op("Prev", &CarSelectionScript::Prev)
        .op("SetAllCarsInfo", &CarSelectionScript::SetAllCarsInfo)
        .op("UpdateCarInfo", &CarSelectionScript::UpdateCarInfo)
        .op("SelectCustomization", &CarSelectionScript::SelectCustomization)
        .op("OnFillAmountUpdate", &CarSelectionScript::OnFillAmountUpdate)
        .op("CheckModeToActivateThePanel", &CarSelectionScript::CheckModeToActivateThePanel);
}

// Nothing to register: this component has no authored fields or operations here and acts through
// its lifecycle hooks on the live CarSelectionScript.
void BikeSelection::describe(engine::TypeBuilder<BikeSelection>&) {}

} // namespace game
