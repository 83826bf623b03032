// A row of race choices on the bike screen (the difficulty, the circuit): shown only when the
// bike screen was opened for the race, one button per choice, the saved choice marked.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <vector>

namespace game {

/// On an always-active object of the bike screen, so it wakes with the screen. Each kind of
/// choice says where its choice is saved.
class RaceChoiceRow : public engine::Component {
public:
    /// The row of buttons: shown for the race only.
    engine::Ref<engine::SceneObject> row;
    /// One mark per choice, in the buttons' order: the saved one is shown.
    std::vector<engine::Ref<engine::SceneObject>> marks;

    void onEnable() override;

    static void describe(engine::TypeBuilder<RaceChoiceRow>& t);

protected:
    /// A button's handler: saves choice `k` and marks it.
    void choose(int k);

private:
    virtual int saved() const = 0;
    virtual void save(int k) = 0;
    /// Once the saved choice is marked: what else follows from it.
    virtual void marked(int) {}

    void markSaved();
};

} // namespace game
