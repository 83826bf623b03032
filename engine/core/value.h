// Plain values that cross the registry: operation arguments and the scalar fields that bindings,
// delayed calls and the scenario runner read and write by name.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

/// A field value readable by name.
using Scalar = std::variant<int, float, bool, std::string>;
/// The arguments of an operation that takes several, in order.
using ArgList = std::vector<Scalar>;
/// The argument of a bindable operation: none, one int, float, bool or string, or a list of them.
using Arg = std::variant<std::monostate, int, float, bool, std::string, ArgList>;

enum class ArgKind { None, Int, Float, Bool, String, List };

inline ArgKind argKind(const Arg& a) {
    return static_cast<ArgKind>(a.index());
}
const char* argKindName(ArgKind k);
/// The one scalar an argument holds; nullopt for none or a list.
inline std::optional<Scalar> toScalar(const Arg& a) {
    switch (a.index()) {
    case 1:
        return std::get<int>(a);
    case 2:
        return std::get<float>(a);
    case 3:
        return std::get<bool>(a);
    case 4:
        return std::get<std::string>(a);
    default:
        return std::nullopt;
    }
}
/// Text of a scalar as a scenario would write it.
std::string scalarText(const Scalar& s);

} // namespace engine
