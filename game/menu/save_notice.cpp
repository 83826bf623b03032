// The read-only save notice of the main menu.
#include "game/menu/save_notice.h"

#include "game/core/saved_state.h"
#include "game/core/scene_objects.h"

namespace game {

void SaveNotice::onCreate() {
    show(notice, prefs().readOnly());
}

void SaveNotice::describe(engine::TypeBuilder<SaveNotice>& t) {
    t.field("notice", &SaveNotice::notice);
}

} // namespace game
