// The mode zones of free ride and the offer panel they open through the ride controller. The
// marker only changes look when the distance is clearly on one side of the threshold, so a bike
// parked right on it does not make the marker flicker.
#include "game/ride/mode_selection.h"

#include "engine/core/format.h"
#include "engine/core/object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/core/save_keys.h"
#include "game/core/saved_state.h"
#include "game/core/scene_objects.h"
#include "game/ride/game_manger.h"
#include "game/ride/scene_helpers.h"

#include <string>

namespace game {

namespace {

bool isPlayer(const engine::Collider& other) {
    return other.object().tag == "Player";
}

void setBikeDrag(GameManger& manager, float drag) {
    if (engine::Rigidbody* body = ride::bikeBody(manager.bike.get())) body->drag = drag;
}

} // namespace

void ModeSelection::onStart() {
    lookTarget = true;
    GameManger* manager = GameManger::instance.get();
    if (manager && !manager->carSelection.empty())
        target = manager->carSelection[static_cast<std::size_t>(manager->selectedBikeIndex())];
}

void ModeSelection::onEnable() {
    if (!levelText) return;
    if (mode == Mode::CheckPoint)
        levelText->text = engine::format::integer(prefs().getInt(keys::kCheckPointLvl));
    else if (mode == Mode::SpeedCheck)
        levelText->text = engine::format::integer(prefs().getInt(keys::kSpeedCheck));
}

void ModeSelection::update() {
    if (!target) return;
    if (lookTarget) object().lookAt(target->position());
    float d = engine::distance(object().position(), target->position());
    if (d < kReachedDistance) {
        show(complete_img, true);
        show(particle, true);
        show(icon, false);
        if (dist_Text) dist_Text->setEnabled(false);
    } else if (d > kReachedDistance) {
        show(complete_img, false);
        show(particle, false);
        show(icon, true);
        if (dist_Text) dist_Text->setEnabled(true);
    }
    if (dist_Text) dist_Text->text = engine::format::defaultFloat(d);
}

void ModeSelection::onTriggerEnter(engine::Collider& other) {
    lookTarget = false;
    if (!isPlayer(other)) return;
    GameManger* manager = GameManger::instance.get();
    if (!manager) return;
    manager->OpenModeInfo(mode);
    show(manager->modeSelection, true);
    manager->triggeredMode = mode;
    setBikeDrag(*manager, 4.0f);
}

void ModeSelection::onTriggerExit(engine::Collider& other) {
    lookTarget = true;
    if (!isPlayer(other)) return;
    GameManger* manager = GameManger::instance.get();
    if (!manager) return;
    show(manager->modeSelection, false);
    setBikeDrag(*manager, 0.0f);
}

void ModeSelection::describe(engine::TypeBuilder<ModeSelection>& t) {
    t.field("target", &ModeSelection::target)
        .field("levelText", &ModeSelection::levelText)
        .field("mode", &ModeSelection::mode)
        .field("lookTarget", &ModeSelection::lookTarget)
        .field("icon", &ModeSelection::icon)
        .field("complete_img", &ModeSelection::complete_img)
        .field("particle", &ModeSelection::particle)
        .field("dist_Text", &ModeSelection::dist_Text);
}

// ---- the ride controller's offer panel ---------------------------------------------------------

void GameManger::OpenModeInfo(int mode) {
    std::string_view progressKey;
    std::shared_ptr<engine::Sprite> picture;
    if (mode == Mode::CheckPoint) {
        progressKey = keys::kCheckPointLvl;
        picture = checkModeSprite;
    } else if (mode == Mode::SpeedCheck) {
        progressKey = keys::kSpeedCheck;
        picture = speedCheckSprite;
    } else {
        return;
    }
    if (modeLevel) modeLevel->text = engine::format::integer(prefs().getInt(progressKey));
    if (modeSelection)
        if (auto* image = modeSelection->getComponent<engine::Image>()) image->sprite = picture;
    // The names come from the authored mode records; a scene with fewer records keeps the old name.
    if (modeNameText && mode < static_cast<int>(modeInfo.size()))
        modeNameText->text = modeInfo[static_cast<std::size_t>(mode)].modeName;
}

} // namespace game
