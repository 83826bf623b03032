// The menu tells the race from the other modes by the scene its loading bar will open.
#include "game/menu/race_choice_row.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "game/core/scene_objects.h"
#include "game/menu/main_manue.h"

namespace game {

void RaceChoiceRow::onEnable() {
    const MainManue* menu = MainManue::instance.get();
    show(row, menu && menu->racing());
    markSaved();
}

void RaceChoiceRow::choose(int k) {
    save(k);
    markSaved();
}

void RaceChoiceRow::markSaved() {
    const int chosen = saved();
    for (std::size_t k = 0; k < marks.size(); ++k)
        show(marks[k], static_cast<int>(k) == chosen);
    marked(chosen);
}

void RaceChoiceRow::describe(engine::TypeBuilder<RaceChoiceRow>& t) {
    t.field("row", &RaceChoiceRow::row).field("marks", &RaceChoiceRow::marks);
}

} // namespace game
