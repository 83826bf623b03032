// Registry tables and the readers shared by every field type.
#include "engine/core/registry.h"

#include "engine/core/format.h"
#include "engine/core/object.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {

// Finds registered types, fields and operations, fits arguments to operations, and moves authored
// values into C++ memory. The registry owns each TypeInfo under its name, and a second index by
// C++ type points at the same entry. Readers test the kind of the source first and call fail on a
// mismatch; the lines after such a call rely on it not returning. Object references are filled in
// later through a callback, and copying redirects them through a RefRemap.
const char* argKindName(ArgKind k) {
    switch (k) {
    case ArgKind::None:
        return "no argument";
    case ArgKind::Int:
        return "an int";
    case ArgKind::Float:
        return "a float";
    case ArgKind::Bool:
        return "a bool";
    case ArgKind::String:
        return "a string";
    case ArgKind::List:
        return "several arguments";
    }
    return "?";
}

std::string argText(const OpInfo& op) {
    if (op.arg != ArgKind::List) return argKindName(op.arg);
    std::string text = "(";
    // The std::string wrap is needed because two C strings cannot be joined with +.
    for (std::size_t i = 0; i < op.params.size(); ++i)
        text += (i ? ", " : "") + std::string(argKindName(op.params[i]));
    return text + ")";
}

std::string scalarText(const Scalar& s) {
    // With an overload for bool, true prints as "true" instead of converting to the int 1.
    struct V {
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(float v) const { return format::defaultFloat(v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(V{}, s);
}

std::optional<Arg> coerceArg(const Arg& given, ArgKind wanted) {
    ArgKind have = argKind(given);
    if (have == wanted) return given;
    // Ints beyond 16777216 may round here: 16777217 becomes 16777216.
    if (wanted == ArgKind::Float && have == ArgKind::Int)
        return Arg(static_cast<float>(std::get<int>(given)));
    if (wanted == ArgKind::Int && have == ArgKind::Float) {
        float f = std::get<float>(given);
        // Only a float without a fraction passes: 3.0 gives 3, while 3.5 truncates to 3, compares
        // unequal and ends in nullopt.
        if (f == static_cast<float>(static_cast<int>(f))) return Arg(static_cast<int>(f));
    }
    return std::nullopt;
}

std::optional<Arg> coerceArg(const Arg& given, const OpInfo& op) {
    if (op.arg != ArgKind::List) return coerceArg(given, op.arg);
    const ArgList* list = std::get_if<ArgList>(&given);
    // The count must match exactly, and one element that does not fit rejects the whole list. For
    // (string, int), ["Level", 3.0] becomes ["Level", 3].
    if (!list || list->size() != op.params.size()) return std::nullopt;
    ArgList out;
    for (std::size_t i = 0; i < list->size(); ++i) {
        Arg one = std::visit([](const auto& v) { return Arg(v); }, (*list)[i]);
        auto fitted = coerceArg(one, op.params[i]);
        if (!fitted) return std::nullopt;
        // The result of toScalar needs no test: the value began as a Scalar, and coerceArg returns
        // it unchanged or swaps int and float.
        out.push_back(*toScalar(*fitted));
    }
    return Arg(std::move(out));
}

// The first match wins. registerComponent puts a base class's fields first, so a base field hides
// a later one of the same name.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}
// With SetCoins() and SetCoins(int), a float picks the int version as convertible, while a string
// falls back to SetCoins(), the first of that name. The result may therefore not accept the
// argument, and coerceArg still has to decide.
const OpInfo* TypeInfo::op(std::string_view n, ArgKind given) const {
    const OpInfo* first = nullptr;
    const OpInfo* convertible = nullptr;
    for (const auto& o : ops) {
        if (o.name != n) continue;
        if (o.arg == given) return &o;
        if (!first) first = &o;
        bool numeric = (o.arg == ArgKind::Int || o.arg == ArgKind::Float) &&
                       (given == ArgKind::Int || given == ArgKind::Float);
        if (numeric && !convertible) convertible = &o;
    }
    return convertible ? convertible : first;
}

// Looks at this type's own table only; registerComponent copies a base's fields and ops, but not
// its statics.
const StaticFieldInfo* TypeInfo::staticField(std::string_view n) const {
    for (const auto& f : staticFields)
        if (f.name == n) return &f;
    return nullptr;
}
const OpInfo* TypeInfo::staticOp(std::string_view n) const {
    for (const auto& o : staticOps)
        if (o.name == n) return &o;
    return nullptr;
}
// Comparing addresses is enough because the registry holds one TypeInfo per registered type. A
// type counts as its own kind.
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

Registry& Registry::global() {
    // Built on the first call, so registrations made during static initialisation work in whatever
    // order they run.
    static Registry r;
    return r;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

TypeInfo& Registry::add(std::string name, std::type_index type) {
    // Only the name is checked here; registerComponent and registerRecord look the C++ type up
    // before they call add.
    if (m_byName.count(name)) throw std::logic_error("type registered twice: " + name);
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    // The TypeInfo stays at this heap address when the map grows, so references to it and `base`
    // pointers remain valid.
    TypeInfo* raw = info.get();
    m_byName.emplace(std::move(name), std::move(info));
    m_byType[type] = raw;
    return *raw;
}

std::vector<const TypeInfo*> Registry::all() const {
    std::vector<const TypeInfo*> out;
    // The map is ordered, so the list comes out sorted by name.
    for (const auto& [n, t] : m_byName)
        out.push_back(t.get());
    return out;
}

float readFloatNumber(const FieldSource& s) {
    if (s.kind() != FieldSource::Kind::Number) s.fail("a number");
    const double d = s.asNumber();
    // Written as a negated <= so that NaN, which fails every comparison, is rejected as well.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) s.fail("a number within the range of a float");
    return static_cast<float>(d);
}

void readNumbers(const FieldSource& s, float* out, std::size_t count, std::string_view expected) {
    if (s.kind() != FieldSource::Kind::Array || s.size() != count) s.fail(expected);
    // `out` needs room for `count` floats. If an element fails, the ones before it are already
    // written.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = readFloatNumber(*s.element(i));
}

void FieldTraits<Color>::read(Color& out, const FieldSource& s) {
    if (s.kind() == FieldSource::Kind::String) {
        if (!format::parseHtmlColor(s.asString(), out))
            s.fail("a colour such as \"#RRGGBB\" or \"#RRGGBBAA\"");
        return;
    }
    if (s.kind() == FieldSource::Kind::Array && (s.size() == 3 || s.size() == 4)) {
        // Alpha defaults to 1, so [1, 0, 0] reads as opaque red.
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < s.size(); ++i)
            v[i] = readFloatNumber(*s.element(i));
        out = {v[0], v[1], v[2], v[3]};
        return;
    }
    s.fail("a colour: \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
}

std::optional<Scalar> FieldTraits<Color>::get(const Color& c) {
    return Scalar(format::colorToHex(c));
}

void FieldTraits<Ref<SceneObject>>::read(Ref<SceneObject>& out, const FieldSource& s) {
    if (s.kind() == FieldSource::Kind::Null) {
        out.reset();
        return;
    }
    // `out` is captured by reference and written when the object is resolved, so the field must
    // not move before then.
    s.deferObject(
        [&out](SceneObject* o) {
            out = o;
            return o != nullptr;
        },
        "an object");
}

void FieldTraits<Ref<SceneObject>>::copy(const Ref<SceneObject>& from, Ref<SceneObject>& to,
                                         const RefRemap& remap) {
    // A target inside the copied subtree is swapped for its copy; one outside it, or an empty
    // reference, is kept as it is.
    Tracked* t = remap.find(from.get());
    to = t ? Ref<SceneObject>(static_cast<SceneObject*>(t)) : from;
}

std::string referencePath(const SceneObject* object) {
    return object ? object->path() : std::string();
}

std::string referencePath(const Component* component) {
    // Components on the same object give the same text, since only the object's path is used.
    return component ? component->object().path() : std::string();
}

const TypeInfo& recordType(std::type_index type) {
    const TypeInfo* t = Registry::global().find(type);
    // Throws instead of returning null, so a record type must be registered before a field of that
    // type is read or copied.
    if (!t) throw std::logic_error(std::string("record type not registered: ") + type.name());
    return *t;
}

void readRecord(const TypeInfo& type, void* record, const FieldSource& s) {
    if (s.kind() != FieldSource::Kind::Object) s.fail("an object with the fields of " + type.name);
    // Members the source leaves out keep the value the record already has, while an unknown name
    // is an error.
    s.forEachMember([&](std::string_view name, const FieldSource& v) {
        const FieldInfo* f = type.field(name);
        if (!f) v.fail("a field of " + type.name + " (no field named \"" + std::string(name) + "\")");
        f->read(record, v);
    });
}

void copyRecord(const TypeInfo& type, const void* from, void* to, const RefRemap& remap) {
    // Copies registered fields only; other members of `to` keep their values.
    for (const FieldInfo& f : type.fields)
        f.copy(from, to, remap);
}

} // namespace engine
