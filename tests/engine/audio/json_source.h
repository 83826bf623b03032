// A small FieldSource over nlohmann::json for the clip loader tests, so they read authored
// definitions exactly as the catalogue hands them over without needing the scene module.
#pragma once

#include "engine/core/field_source.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace audiotest {

// Presents a parsed JSON value as a FieldSource, so a loader can walk a definition without knowing
// the JSON library. Each view holds a pointer to its value and the path that led there; element(),
// member() and forEachMember() make child views with a longer path, which errorText() puts into
// its message. The views own no JSON, so the parsed document must outlive them.
class JsonValue final : public engine::FieldSource {
public:
    JsonValue(const nlohmann::ordered_json& value, std::string path)
        : m_value(&value), m_path(std::move(path)) {}

    Kind kind() const override {
        if (m_value->is_boolean()) return Kind::Bool;
        if (m_value->is_number()) return Kind::Number;
        if (m_value->is_string()) return Kind::String;
        if (m_value->is_array()) return Kind::Array;
        if (m_value->is_object()) return Kind::Object;
        // Whatever none of the tests above matched counts as null.
        return Kind::Null;
    }
    // The library throws on a type mismatch, so callers look at kind() first.
    bool asBool() const override { return m_value->get<bool>(); }
    double asNumber() const override { return m_value->get<double>(); }
    // Goes by how the number is written: 2 is an integer, 2.0 is not.
    bool isInteger() const override { return m_value->is_number_integer(); }
    std::string asString() const override { return m_value->get<std::string>(); }
    std::size_t size() const override { return m_value->size(); }
    // The index is not checked, so it must be below size(). Element 0 of "voices" gets the path
    // "voices[0]".
    std::unique_ptr<FieldSource> element(std::size_t i) const override {
        return std::make_unique<JsonValue>((*m_value)[i], m_path + "[" + std::to_string(i) + "]");
    }
    // Returns null for an absent name, which callers must tell apart from a member whose value is
    // null.
    std::unique_ptr<FieldSource> member(std::string_view name) const override {
        auto it = m_value->find(std::string(name));
        if (it == m_value->end()) return nullptr;
        return std::make_unique<JsonValue>(*it, m_path + "." + std::string(name));
    }
    // Members come in the order of the file, as ordered_json keeps it. The view passed to fn is a
    // temporary, so fn must not hold on to it.
    void forEachMember(const std::function<void(std::string_view, const FieldSource&)>& fn) const override {
        for (auto it = m_value->begin(); it != m_value->end(); ++it)
            fn(it.key(), JsonValue(it.value(), m_path + "." + it.key()));
    }
    void deferObject(std::function<bool(engine::SceneObject*)>, std::string expected) const override {
        fail(expected);
    }
    std::shared_ptr<engine::Asset> asset(std::type_index, std::string_view typeName) const override {
        // There is no return after this, so fail() must not come back.
        fail(std::string(typeName));
    }
    std::string errorText(std::string_view expected) const override {
        return "clip.json: at " + m_path + ": expected " + std::string(expected) + ", found " +
               m_value->dump();
    }

private:
    const nlohmann::ordered_json* m_value;
    std::string m_path;
};

// A file that cannot be opened yields empty text, which the parser rejects with an exception.
inline nlohmann::ordered_json readJsonFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::ordered_json::parse(text.str());
}

} // namespace audiotest
