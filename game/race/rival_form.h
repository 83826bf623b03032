// The rivals' pace for one race: the difficulty chosen on the race's bike screen scales every
// rival's top speed, and each rival's form on the day, drawn from the seeded random, moves it a
// little either way, so the same field does not finish in the same order every race. Their
// places on the grid are drawn too.
#pragma once

#include "engine/core/component.h"
#include "engine/core/registry_fwd.h"

#include <vector>

namespace game {

/// On the parent of the rivals, before them in the scene: set-up runs at its creation, ahead of
/// every rival's own.
class RivalForm : public engine::Component {
public:
    /// EASY, NORMAL and HARD: the share of its authored pace each rival rides at.
    std::vector<float> paceByDifficulty{0.9f, 1.0f, 1.06f};
    /// A rival's form moves its pace by up to this share either way, race by race.
    float formSpread = 0.04f;

    // Set at creation, for the screens and the tests.
    int difficulty = 1;
    std::vector<float> form;

    void onCreate() override;

    static void describe(engine::TypeBuilder<RivalForm>& t);
};

} // namespace game
