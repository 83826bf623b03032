// The read-only save notice of the main menu.
#include "game/menu/save_notice.h"

#include "engine/core/registry.h"
#include "game/core/saved_state.h"
#include "game/core/scene_objects.h"

namespace game {

void SaveNotice::onCreate() {
    update();
}

// Also while saving fails (a full disk, failing I/O), and gone again once a write reaches the file.
void SaveNotice::update() {
    show(notice, prefs().readOnly() || prefs().savingFails());
}

void SaveNotice::describe(engine::TypeBuilder<SaveNotice>& t) {
    t.field("notice", &SaveNotice::notice);
}

} // namespace game
