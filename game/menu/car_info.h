// The showroom's stat card: four bars showing four authored values of the bike on show. Each
// showroom bike carries one pointing at the same bars, so the card follows whichever bike is out.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/graphics.h"

namespace game {

/// A stat card: four bars showing four authored values of the bike on show, kept up to date.
class CarInfo : public engine::Component {
public:
    float speed = 0;
    float control = 0;
    float brake = 0;
    float fuel = 0;
    engine::Ref<engine::Image> multiple;
    engine::Ref<engine::Image> multiple1;
    engine::Ref<engine::Image> multiple2;
    engine::Ref<engine::Image> multiple3;

    void onStart() override { show(); }
    void update() override { show(); }

    static void describe(engine::TypeBuilder<CarInfo>& t);

private:
    void show();
};

} // namespace game
