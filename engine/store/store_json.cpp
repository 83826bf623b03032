// The store as JSON text: what --dump-prefs prints and --export-save writes, and the strict reader that
// --import-save checks a file with before anything is replaced.
#include "engine/store/preference_store.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Deeper than an export ever is: refused before parsing, so no input can make the parser recurse far.
constexpr int kMaxNesting = 8;

// Scans the text once, without recursion, and returns the deepest count of open brackets outside
// strings. It doesn't check that brackets match, which is left to the parser. {"Coins": {"type":
// "int", "value": 5}} gives 2, the depth dumpJson() writes.
int nestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // An escaped character is skipped unread, so \" doesn't end the string and brackets
            // after it aren't counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            // A stray closer can take the depth below zero; the parser then refuses the text at
            // that character.
            --depth;
        }
    }
    return deepest;
}

// A value as it stands in the file, cut short: an error names it, it does not repeat a megabyte.
std::string quoted(const nlohmann::json& value) {
    // The replace handler keeps a malformed byte from throwing while an error message is being
    // built.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A text of 41 bytes or more becomes 37 bytes plus the dots, so 40 in total.
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// Turns one checked entry into a Value, or returns nullopt with the reason in `why`. The variant
// alternative is named by index (0 int, 1 float, 2 string), matching the order in
// PreferenceStore::Value that dumpJson() switches on; reordering the variant means changing both.
std::optional<PreferenceStore::Value> readValue(const std::string& type, const nlohmann::json& value,
                                                std::string& why) {
    using Value = PreferenceStore::Value;
    if (type == "int") {
        // The parser stores whole numbers without a minus sign as unsigned, so this branch gets
        // the negative ones: -2147483648 passes, -2147483649 is refused.
        if (value.is_number_integer() && !value.is_number_unsigned()) {
            const auto v = value.get<long long>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return Value(std::in_place_index<0>, static_cast<int>(v));
            why = "int " + quoted(value) + " is past 32 bits";
            return std::nullopt;
        }
        if (value.is_number_unsigned()) {
            // Compared as unsigned, because a number above the signed 64-bit range would turn
            // negative if read as long long. 2147483647 passes, 2147483648 doesn't.
            if (value.get<unsigned long long>() <=
                static_cast<unsigned long long>(std::numeric_limits<int>::max()))
                return Value(std::in_place_index<0>, static_cast<int>(value.get<unsigned long long>()));
            why = "int " + quoted(value) + " is past 32 bits";
            return std::nullopt;
        }
        // Numbers written as 5.0 or 1e3 also end here: the parser holds them as floating point,
        // even though their value is whole.
        why = "an int value must be a whole number, not " + quoted(value);
        return std::nullopt;
    }
    if (type == "float") {
        // Only the three exact spellings dumpJson() writes are taken; other text drops to the
        // message at the end of this block.
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            constexpr float inf = std::numeric_limits<float>::infinity();
            if (text == "NaN") return Value(std::in_place_index<1>, std::numeric_limits<float>::quiet_NaN());
            if (text == "Infinity") return Value(std::in_place_index<1>, inf);
            if (text == "-Infinity") return Value(std::in_place_index<1>, -inf);
        } else if (value.is_number()) {
            const double v = value.get<double>();
            // The range is tested before the cast, since converting a double outside float's range
            // is undefined. 1e39 is refused; a whole number such as 3 is accepted as 3.0.
            if (std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))
                return Value(std::in_place_index<1>, static_cast<float>(v));
            why = "float " + quoted(value) + " is past the float range";
            return std::nullopt;
        }
        why = "a float value must be a number, \"NaN\", \"Infinity\" or \"-Infinity\", not " + quoted(value);
        return std::nullopt;
    }
    if (type == "string") {
        if (value.is_string()) return Value(std::in_place_index<2>, value.get<std::string>());
        why = "a string value must be text, not " + quoted(value);
        return std::nullopt;
    }
    why = "type must be \"int\", \"float\" or \"string\", not \"" + type + "\"";
    return std::nullopt;
}

} // namespace

std::string PreferenceStore::dumpJson() const {
    nlohmann::json root = nlohmann::json::object(); // keeps its keys sorted bytewise
    for (const auto& [key, value] : m_values) {
        nlohmann::json entry;
        entry["type"] = value.index() == 0 ? "int" : value.index() == 1 ? "float" : "string";
        switch (value.index()) {
        case 0:
            entry["value"] = std::get<0>(value);
            break;
        case 1: {
            const float f = std::get<1>(value);
            // JSON has no literals for these values, and the library would write null, which
            // readValue() refuses; the strings make the round trip possible.
            if (std::isnan(f)) {
                entry["value"] = "NaN";
            } else if (std::isinf(f)) {
                entry["value"] = f > 0 ? "Infinity" : "-Infinity";
            } else {
                // Through the float's shortest text, so 0.1f prints as 0.1 and still reads back exactly.
                char text[32];
                // to_chars adds no terminator, so printed.ptr marks the end of the text. Widening
                // 0.1f directly would print 0.10000000149011612; reading "0.1" back as a double
                // prints 0.1. The widened value is only the starting value.
                const auto printed = std::to_chars(text, text + sizeof text, f);
                double shortest = static_cast<double>(f);
                std::from_chars(text, printed.ptr, shortest);
                entry["value"] = shortest;
            }
            break;
        }
        default:
            entry["value"] = std::get<2>(value);
            break;
        }
        root[key] = std::move(entry);
    }
    // With the library's default strict handler, one string that isn't UTF-8 would throw and lose
    // the whole dump.
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Works all or nothing: the first failure returns nullopt and no partial list. Keys are visited in
// the parsed object's sorted order, so the key named in `why` is the first bad one by name, not by
// place in the file. When a key appears twice, the parser keeps the last.
std::optional<std::vector<PreferenceStore::Entry>> PreferenceStore::parseJson(std::string_view text,
                                                                              std::string& why) {
    if (nestingDepth(text) > kMaxNesting) {
        why = "not a saved game: nested deeper than any export";
        return std::nullopt;
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) { // parse errors, and numbers past a double (out_of_range)
        // The library's text starts with its own tag; the position after it is what a person needs.
        std::string message = e.what();
        // Drops a leading tag such as "[json.exception.parse_error.101] ", leaving the line and
        // column.
        if (const auto close = message.find("] "); close != std::string::npos) message.erase(0, close + 2);
        why = "not valid JSON: " + message;
        return std::nullopt;
    }
    if (!root.is_object()) {
        why = "not a saved game: the file must hold one JSON object of keys";
        return std::nullopt;
    }
    std::vector<Entry> entries;
    entries.reserve(root.size());
    for (const auto& [key, entry] : root.items()) {
        const std::string name = "\"" + key + "\"";
        // A size of two plus both names rules out extra fields. The tests run left to right, so
        // "type" is looked up only once the object is known to hold it.
        if (!entry.is_object() || entry.size() != 2 || !entry.contains("type") || !entry.contains("value") ||
            !entry["type"].is_string()) {
            why = "key " + name + ": each key needs an object of \"type\" and \"value\" alone";
            return std::nullopt;
        }
        std::string valueWhy;
        auto value = readValue(entry["type"].get<std::string>(), entry["value"], valueWhy);
        if (!value) {
            // Prefixes the key to readValue()'s reason, as in: key "Coins": int 2147483648 is past
            // 32 bits.
            why = "key " + name + ": " + valueWhy;
            return std::nullopt;
        }
        entries.push_back({key, std::move(*value)});
    }
    return entries;
}

} // namespace engine
