// Singleton registration: a controller claims its type's static `instance` on creation; a second
// copy (brought by a later scene load) destroys its object and does nothing more.
#pragma once

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {

/// True when `self` now holds the slot; false when another live instance holds it, in which
/// case `self`'s object is destroyed and the caller must return at once.
template <class T>
bool claimSingleton(Ref<T>& slot, T& self) {
    T* holder = slot.get();
    if (holder && holder != &self && !holder->destroyRequested()) {
        self.world().destroy(&self.object());
        return false;
    }
    slot = &self;
    return true;
}

} // namespace engine
