// Small readers shared by the render asset loaders: optional members of an authored definition,
// and the core's check that names any member the loader does not know (typos fail loudly).
#pragma once

#include "engine/core/field_source.h"

#include <initializer_list>
#include <string_view>

namespace engine::render_detail {

// The render loaders' short name for the core's member check (engine/core/field_source.h).
inline void checkMembers(const FieldSource& def, std::string_view what,
                         std::initializer_list<std::string_view> known) {
    requireKnownMembers(def, what, known);
}

} // namespace engine::render_detail
