// The lap line: a trigger zone across the road that tells the race which vehicle crossed it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/registry_fwd.h"

namespace game {

class FinishLine : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& col) override;

    static void describe(engine::TypeBuilder<FinishLine>& t);
};

} // namespace game
