// The member check every asset loader runs on its definition. It lives beside FieldSource so the
// render and audio loaders word an unknown member the same way, as the scene loader does for fields.
#include "engine/core/field_source.h"

#include <string>

namespace engine {

void requireKnownMembers(const FieldSource& definition, std::string_view what,
                         std::initializer_list<std::string_view> known) {
    if (definition.kind() != FieldSource::Kind::Object)
        definition.fail("an object defining a " + std::string(what));
    definition.forEachMember([&](std::string_view name, const FieldSource& value) {
        if (name == "name" || name == "kind" || name == "type") return;
        for (std::string_view k : known)
            if (k == name) return;
        std::string list;
        for (std::string_view k : known)
            list += (list.empty() ? "" : ", ") + std::string(k);
        value.fail("a field of a " + std::string(what) + " (no field named \"" + std::string(name) +
                   "\"; known: " + list + ")");
    });
}

} // namespace engine
