// The mode zones of free ride, which open the ride controller's offer panel. The marker only
// changes look when the distance is clearly on one side of the threshold, so a bike parked right
// on it does not make the marker flicker.
#include "game/ride/mode_selection.h"

#include "engine/core/format.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/physics/colliders.h"
#include "game/core/game_constants.h"
#include "game/core/saved_state.h"
#include "game/core/scene_objects.h"
#include "game/ride/ride_outcome.h"

#include <string>

namespace game {

namespace {

bool isPlayer(const engine::Collider& other) {
    return other.object().tag == "Player";
}

} // namespace

// Whatever value lookTarget was given in the scene, the marker starts out facing its target.
void ModeSelection::onStart() {
    lookTarget = true;
    // The authored target is only a fallback: it stays when no selected bike is found.
    if (engine::SceneObject* bike = ride::selectedBike()) target = bike;
}

// The saved number is read again at each enabling, not while the zone stays enabled; for modes
// other than these two the text is left as it was.
void ModeSelection::onEnable() {
    if (!levelText) return;
    if (mode == Mode::CheckPoint)
        levelText->text = engine::format::integer(prefs().getInt("CheckPointLvl"));
    else if (mode == Mode::SpeedCheck)
        levelText->text = engine::format::integer(prefs().getInt("SpeedCheck"));
}

void ModeSelection::update() {
    // Without a target there is nothing to measure, so the marker keeps its last look and text.
    if (!target) return;
    // Turning is suspended between a trigger enter and the next exit, while the distance below is
    // still measured.
    if (lookTarget) object().lookAt(target->position());
    const float toTarget = engine::distance(object().position(), target->position());
    // The look depends on this distance alone; the offer panel depends on the trigger, so the two
    // can change at different moments.
    if (toTarget < kReachedDistance) {
        show(complete_img, true);
        show(particle, true);
        show(icon, false);
        if (dist_Text) dist_Text->setEnabled(false);
    } else if (toTarget > kReachedDistance) {
        show(complete_img, false);
        show(particle, false);
        show(icon, true);
        if (dist_Text) dist_Text->setEnabled(true);
    }
    // Written even while the label is disabled, so it already shows the current distance in the
    // frame it comes back.
    if (dist_Text) dist_Text->text = engine::format::defaultFloat(toTarget);
}

void ModeSelection::onTriggerEnter(engine::Collider& other) {
    lookTarget = false;
    // The tag test keeps other colliders from opening the offer, which is made for this zone's own
    // mode.
    if (isPlayer(other)) ride::openModeOffer(mode);
}

void ModeSelection::onTriggerExit(engine::Collider& other) {
    lookTarget = true;
    if (isPlayer(other)) ride::closeModeOffer();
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

} // namespace game
