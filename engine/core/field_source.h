// What a field reads its authored value from. The scene loader implements it over JSON; the core
// registry only sees this interface, so the core knows nothing of file formats.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class SceneObject;
class Asset;

/// A scene or asset file that cannot be loaded; the message names the file, the place and what was expected.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FieldSource {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    virtual ~FieldSource() = default;

    virtual Kind kind() const = 0;
    virtual bool asBool() const = 0;
    virtual double asNumber() const = 0;
    virtual bool isInteger() const = 0;
    virtual std::string asString() const = 0;
    virtual std::size_t size() const = 0;
    virtual std::unique_ptr<FieldSource> element(std::size_t index) const = 0;
    /// Empty when the member is absent.
    virtual std::unique_ptr<FieldSource> member(std::string_view name) const = 0;
    virtual void forEachMember(const std::function<void(std::string_view, const FieldSource&)>& fn) const = 0;

    /// Resolve this value (a path or "#id") to an object once the whole scene exists. `assign`
    /// returns false when the object does not fit (e.g. lacks the component); that is a load error
    /// naming `expected`.
    virtual void deferObject(std::function<bool(SceneObject*)> assign, std::string expected) const = 0;
    /// A shared asset of the catalogue by name; fails the load when there is none of that type.
    virtual std::shared_ptr<Asset> asset(std::type_index type, std::string_view typeName) const = 0;
    /// Aborts the load with an error naming this value's place in the file and what was expected.
    [[noreturn]] void fail(std::string_view expected) const { throw LoadError(errorText(expected)); }
    /// "FILE: at PATH: expected ..., found ..." for this value.
    virtual std::string errorText(std::string_view expected) const = 0;
};

/// Fails unless `definition` is an object whose members are all in `known`, so a typo in an asset
/// definition fails loudly; "name", "kind" and "type" belong to the catalogue and always pass.
/// `what` names the thing defined and follows "a" in the message ("a field of a material").
void requireKnownMembers(const FieldSource& definition, std::string_view what,
                         std::initializer_list<std::string_view> known);

/// An enum authored by name (or by its number, as plain enums are): the index of the name, or -1
/// for a string that names none of them (the caller may know other spellings); anything else
/// fails naming `what` and the names.
template <std::size_t N>
int readNamed(const FieldSource& s, const std::array<const char*, N>& names, std::string_view what) {
    std::string expected = std::string(what) + ":";
    for (std::size_t i = 0; i < N; ++i)
        expected += std::string(i ? ", \"" : " \"") + names[i] + "\"";
    if (s.kind() == FieldSource::Kind::Number && s.isInteger()) {
        double d = s.asNumber();
        if (d >= 0 && d < static_cast<double>(N)) return static_cast<int>(d);
        s.fail(expected);
    }
    if (s.kind() != FieldSource::Kind::String) s.fail(expected);
    std::string v = s.asString();
    for (std::size_t i = 0; i < N; ++i)
        if (v == names[i]) return static_cast<int>(i);
    return -1;
}

} // namespace engine
