// Parsed JSON documents and the registry's FieldSource over them. nlohmann's parser reads the
// text (its syntax errors are the ones authors see) straight into a flat tree of our own: one
// array of values and one block of string bytes, so a 5,000-object scene costs two allocations
// to keep and nothing to free value by value. JSON paths ("objects[2].components[0].speed") are
// worked out only when an error is reported.
#pragma once

#include "engine/core/field_source.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One value of a parsed document. Object members and array elements sit side by side, so
/// iterating a container walks plain memory; an object member also carries its key.
class JsonValue {
public:
    enum class Type : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isNumber() const {
        return m_type == Type::Integer || m_type == Type::Unsigned || m_type == Type::Float;
    }
    bool isInteger() const { return m_type == Type::Integer || m_type == Type::Unsigned; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool boolean() const { return m_type == Type::Bool && m_value.b; }
    double number() const;
    /// Empty unless a string.
    std::string_view string() const {
        return isString() ? std::string_view(m_value.s, m_count) : std::string_view();
    }

    /// Elements of an array or members of an object; 0 otherwise.
    std::size_t size() const { return isArray() || isObject() ? m_count : 0; }
    const JsonValue& operator[](std::size_t i) const { return m_value.first[i]; }
    const JsonValue* begin() const { return isArray() || isObject() ? m_value.first : nullptr; }
    const JsonValue* end() const { return begin() + size(); }
    /// This value's key when it is an object member.
    std::string_view key() const { return {m_key, m_keyLength}; }
    /// The member `name` of an object; null when absent or not an object.
    const JsonValue* find(std::string_view name) const;

private:
    friend class JsonTreeBuilder;

    const char* m_key = nullptr;
    std::uint32_t m_keyLength = 0;
    std::uint32_t m_count = 0; // elements, members or string bytes
    union {
        bool b;
        std::int64_t i;
        std::uint64_t u;
        double f;
        const char* s;
        const JsonValue* first;
        std::size_t firstIndex; // while parsing
    } m_value{};
    Type m_type = Type::Null;
};

/// One parsed content file and the name its errors show ("content/scenes/Race.json").
class JsonDocument {
public:
    JsonDocument() = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    std::string displayName;
    const JsonValue& root() const { return m_values.back(); }

private:
    friend class JsonTreeBuilder;
    std::unique_ptr<char[]> m_strings;
    std::vector<JsonValue> m_values; // the root is last
};

/// Parses `text`; malformed JSON (and a key given twice in one object) throws a one-line
/// LoadError naming the file and the place. `//` and `/* */` comments are allowed.
std::unique_ptr<JsonDocument> parseJsonDocument(std::string_view text, std::string displayName);
/// Reads and parses a file; an unreadable file is a LoadError too.
std::unique_ptr<JsonDocument> readJsonDocument(const std::filesystem::path& file, std::string displayName);

/// The place of `target` inside `root` ("objects[2].name"); empty for the root itself.
std::string jsonPath(const JsonValue& root, const JsonValue* target);
/// A short rendering of a value for "found ..." in errors (long arrays and objects are cut).
std::string describeJson(const JsonValue& value);
/// A string as JSON text, quoted and escaped.
std::string quoteJson(std::string_view text);

class JsonSource;

/// What a loader supplies for the values that need more than the JSON itself.
class JsonSourceHost {
public:
    virtual ~JsonSourceHost() = default;
    virtual void deferObject(const JsonSource& at, std::function<bool(SceneObject*)> assign,
                             std::string expected) = 0;
    virtual std::shared_ptr<Asset> asset(const JsonSource& at, std::type_index type,
                                         std::string_view typeName) = 0;
};

/// A JSON value as a field source. The document (and host) must outlive every source made from it.
class JsonSource final : public FieldSource {
public:
    /// `hideHeader` hides the members "kind" and "name" of this object (an asset definition's own
    /// keys, which its kind's loader should not see as fields).
    JsonSource(const JsonDocument& document, const JsonValue& value, JsonSourceHost* host,
               bool hideHeader = false)
        : m_document(&document), m_value(&value), m_host(host), m_hideHeader(hideHeader) {}

    Kind kind() const override;
    bool asBool() const override;
    double asNumber() const override;
    bool isInteger() const override { return m_value->isInteger(); }
    std::string asString() const override;
    std::size_t size() const override;
    std::unique_ptr<FieldSource> element(std::size_t index) const override;
    std::unique_ptr<FieldSource> member(std::string_view name) const override;
    void forEachMember(const std::function<void(std::string_view, const FieldSource&)>& fn) const override;
    void deferObject(std::function<bool(SceneObject*)> assign, std::string expected) const override;
    std::shared_ptr<Asset> asset(std::type_index type, std::string_view typeName) const override;
    std::string errorText(std::string_view expected) const override;

    const JsonValue& value() const { return *m_value; }
    const JsonDocument& document() const { return *m_document; }
    /// This value's JSON path in its document.
    std::string path() const { return jsonPath(m_document->root(), m_value); }
    /// "FILE: at PATH: " — the start of every error about this value.
    std::string where() const;

private:
    bool hidden(std::string_view key) const { return m_hideHeader && (key == "kind" || key == "name"); }

    const JsonDocument* m_document;
    const JsonValue* m_value;
    JsonSourceHost* m_host;
    bool m_hideHeader;
};

} // namespace engine
