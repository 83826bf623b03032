// A binding: "on this event, run operation Op of component Type on object Target" — what buttons,
// sliders and item lists in scene files hold. The type "SceneObject" targets the object itself
// (SetActive, Show, Hide), which authored panels use for close buttons. A target written
// "type:Name" is looked up at each firing as the one live component of that type, so a button can
// reach a service that outlives the scenes (the analytics logger) without holding a dead handle.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/value.h"

#include <string>
#include <vector>

namespace engine {

class SceneObject;

struct Binding {
    Ref<SceneObject> target;
    std::string type;
    std::string op;
    Arg arg;              ///< authored argument; none means "pass the event's value" (a slider's value)
    std::string liveType; ///< set for a "type:Name" target: found when the binding fires

    /// Runs the operation; `eventValue` is used when the binding has no authored argument.
    void invoke(const Arg& eventValue = {}) const;
};

/// Runs every binding of a list in order.
void invokeAll(const std::vector<Binding>& bindings, const Arg& eventValue = {});

/// Finds the receiver of `type` on `object` for a registered operation; null when absent.
void* bindingReceiver(SceneObject& object, const TypeInfo& type);

template <>
struct FieldTraits<Binding> {
    static void read(Binding& out, const FieldSource& s);
    static void copy(const Binding& from, Binding& to, const RefRemap& remap);
};

/// Registers the engine's own types: "SceneObject" and its operations, and "Transform", the
/// placement of an object as fields (position, eulerAngles, their local forms, localScale).
void registerCoreTypes();

} // namespace engine
