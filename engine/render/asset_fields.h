// Small readers shared by the render asset loaders: optional members of an authored definition
// and a check that names any member the loader does not know (typos fail loudly, like scenes).
#pragma once

#include "engine/core/field_source.h"
#include "engine/core/registry.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine::render_detail {

template <class T>
bool readMember(const FieldSource& def, std::string_view name, T& out) {
    auto m = def.member(name);
    if (!m || m->kind() == FieldSource::Kind::Null) return false;
    readField(out, *m);
    return true;
}

// Fails on a member outside `known`; "name", "kind" and "type" belong to the catalogue and pass.
inline void checkMembers(const FieldSource& def, std::string_view what,
                         std::initializer_list<std::string_view> known) {
    if (def.kind() != FieldSource::Kind::Object)
        def.fail(std::string("an object defining a ") + std::string(what));
    def.forEachMember([&](std::string_view name, const FieldSource& v) {
        if (name == "name" || name == "kind" || name == "type") return;
        for (std::string_view k : known)
            if (k == name) return;
        std::string list;
        for (std::string_view k : known)
            list += (list.empty() ? "" : ", ") + std::string(k);
        v.fail("a field of a " + std::string(what) + " (no field named \"" + std::string(name) +
               "\"; known: " + list + ")");
    });
}

} // namespace engine::render_detail
