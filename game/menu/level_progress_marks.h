// What a level panel's tiles show of the saved progress, whatever the panel's own marker rules
// leave: a padlock on every level past the progress of the mode being chosen, and the highlight
// on the next level to play alone (on a fresh save, the first).
#pragma once

#include "engine/core/component.h"
#include "engine/core/registry_fwd.h"

namespace game {

/// Sits beside a LevelSelection or StuntLevelSelection and redraws its tiles' markers after the
/// panel's own code each frame: child 1 the highlight, child 2 the padlock, child 3 the second
/// padlock (hidden: one padlock is enough).
class LevelProgressMarks : public engine::Component {
public:
    void lateUpdate() override;

    static void describe(engine::TypeBuilder<LevelProgressMarks>& t);
};

} // namespace game
