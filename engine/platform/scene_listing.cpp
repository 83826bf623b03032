// The object listing of `--list-objects`.
#include "engine/platform/scene_listing.h"

#include "engine/core/component.h"
#include "engine/core/format.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

#include <optional>
#include <variant>

namespace engine {

namespace {

// The last branch takes the string without a check, so std::get throws if Scalar ever gains
// another kind that has no test above. Quotes inside the text are not escaped.
std::string valueText(const Scalar& v) {
    if (const int* i = std::get_if<int>(&v)) return format::integer(*i);
    if (const float* f = std::get_if<float>(&v)) return format::defaultFloat(*f);
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    return "\"" + std::get<std::string>(v) + "\"";
}

// A component without a type entry still gets a line, so the listing never hides that it is there.
std::string componentLine(const Component& c) {
    const TypeInfo* type = c.type();
    if (!type) return "    (unregistered component)\n";
    std::string line = "    " + type->name;
    // The getters take an untyped pointer to the registered type, so the base pointer is converted
    // first. The const_cast only satisfies that call; the fields are just read.
    const void* self = type->fromComponent(const_cast<Component*>(&c));
    std::string fields;
    for (const FieldInfo& f : type->fields) { // a type's table holds its bases' fields too
        // The first field follows ": " and later ones ", ", so a type with no fields ends right
        // after its name.
        fields += fields.empty() ? ": " : ", ";
        fields += f.name;
        if (f.get)
            if (std::optional<Scalar> v = f.get(self)) fields += "=" + valueText(*v);
    }
    return line + fields + "\n";
}

} // namespace

std::string listObjects(const World& world) {
    std::string out;
    world.forEachObject([&](SceneObject& o) {
        out += o.path();
        if (!o.activeSelf()) out += " (inactive)";
        if (o.tag != "Untagged") out += " tag:" + o.tag;
        out += "\n";
        for (const auto& c : o.components())
            out += componentLine(*c);
    });
    return out;
}

} // namespace engine
