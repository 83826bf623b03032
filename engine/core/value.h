// Plain values that cross the registry: operation arguments and the scalar fields that bindings,
// delayed calls and the scenario runner read and write by name.
#pragma once

#include <string>
#include <variant>

namespace engine {

/// The argument of a bindable operation: none, or one int, float, bool or string.
using Arg = std::variant<std::monostate, int, float, bool, std::string>;
/// A field value readable by name.
using Scalar = std::variant<int, float, bool, std::string>;

enum class ArgKind { None, Int, Float, Bool, String };

inline ArgKind argKind(const Arg& a) {
    return static_cast<ArgKind>(a.index());
}
const char* argKindName(ArgKind k);
/// Text of a scalar as a scenario would write it.
std::string scalarText(const Scalar& s);

} // namespace engine
