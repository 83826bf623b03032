// JSON parsing into the flat tree, one-line errors, and the field source the registry reads scene
// values from. Paths are found by searching the tree for the failing value's address: errors are
// rare, field reads are not.
#include "engine/scene/json_source.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// Deeper than any authored file; keeps the recursive error helpers far from the stack's end.
constexpr std::size_t kMaxNesting = 512;

// Each break character becomes one space, so the length is unchanged and "\r\n" turns into two
// spaces.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

} // namespace

// nlohmann's SAX events, turned into the flat tree. A container's direct children are gathered
// on a pending stack while it is open and copied side by side into the document when it closes.
class JsonTreeBuilder {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;
    using Type = JsonValue::Type;

    JsonTreeBuilder(JsonDocument& doc, std::size_t textSize) : m_doc(doc) {
        // Decoded strings and keys are never longer than their quoted text, so this never grows.
        m_capacity = textSize + 1;
        // Keys and string values hold raw pointers into this block, so it must never be
        // reallocated while the document lives.
        doc.m_strings = std::make_unique<char[]>(m_capacity);
        // Only an estimate: 1,600 bytes of text reserve 116 values. The array may still grow and
        // move, which is why containers hold an index, not a pointer, until finish().
        doc.m_values.reserve(textSize / 16 + 16);
        m_pending.reserve(256);
    }

    bool null() {
        push(Type::Null);
        return true;
    }
    bool boolean(bool v) {
        push(Type::Bool).m_value.b = v;
        return true;
    }
    bool number_integer(number_integer_t v) {
        push(Type::Integer).m_value.i = v;
        return true;
    }
    bool number_unsigned(number_unsigned_t v) {
        push(Type::Unsigned).m_value.u = v;
        return true;
    }
    bool number_float(number_float_t v, const string_t&) {
        push(Type::Float).m_value.f = v;
        return true;
    }
    bool string(string_t& v) {
        JsonValue& n = push(Type::String);
        n.m_value.s = copy(v);
        // The bytes are stored without a terminator, so this count is the only record of where the
        // string ends.
        n.m_count = static_cast<std::uint32_t>(v.size());
        return true;
    }
    bool binary(binary_t&) { return false; } // JSON text has none
    bool start_object(std::size_t) { return open(Type::Object); }
    bool start_array(std::size_t) { return open(Type::Array); }
    // The key waits here until the next value event, when push() attaches it to that value.
    bool key(string_t& k) {
        m_key = copy(k);
        m_keyLength = static_cast<std::uint32_t>(k.size());
        return true;
    }
    bool end_object() {
        close();
        return true;
    }
    bool end_array() {
        close();
        return true;
    }
    // Throws instead of returning false, so the error leaves through sax_parse() and
    // parseJsonDocument() has no result to check.
    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& ex) {
        // nlohmann says "[json.exception.parse_error.101] parse error at line 3, column 5: why";
        // keep the place and the why, in our own words.
        std::string what = ex.what();
        std::string place = "byte " + std::to_string(byte);
        std::string why = what;
        if (auto at = what.find(" at line "); at != std::string::npos) {
            auto colon = what.find(": ", at);
            if (colon != std::string::npos) {
                place = what.substr(at + 4, colon - at - 4) + " (byte " + std::to_string(byte) + ")";
                why = what.substr(colon + 2);
            }
        } else if (auto bracket = what.find("] "); bracket != std::string::npos) {
            // Messages without a line, such as a number overflow, lose only their bracketed prefix
            // and keep the plain byte offset as their place.
            why = what.substr(bracket + 2);
        }
        throw LoadError(oneLine(m_doc.displayName + ": at " + place + ": not valid JSON: " + why));
    }

    // Must run once, after a successful parse. By then the pending stack holds just the root,
    // which goes last because JsonDocument::root() returns the final value.
    void finish() {
        std::vector<JsonValue>& values = m_doc.m_values;
        values.push_back(m_pending.front());
        // Taken after the last push_back, since any later growth would leave every `first` pointer
        // dangling.
        JsonValue* base = values.data();
        // Leaves must be skipped: their union holds a number, a bool or a string pointer, not an
        // index.
        for (JsonValue& v : values)
            if (v.m_type == Type::Array || v.m_type == Type::Object)
                v.m_value.first = base + v.m_value.firstIndex;
        // Reported only now because where() walks the tree through the `first` pointers set above.
        // As a result, a syntax error anywhere in the file is reported ahead of a duplicate key.
        if (m_duplicate != kNone) {
            const JsonValue& dup = values[m_duplicate];
            JsonSource at(m_doc, dup, nullptr);
            throw LoadError(oneLine(at.where() + "expected each key once in an object, found the key " +
                                    quoteJson(dup.key()) + " again"));
        }
    }

private:
    static constexpr std::size_t kNone = ~std::size_t(0);

    // Uses up the waiting key, so array elements and the root end up with an empty one. The
    // returned reference is good only until the next push, which may move the stack.
    JsonValue& push(Type type) {
        JsonValue& v = m_pending.emplace_back();
        v.m_type = type;
        v.m_key = m_key;
        v.m_keyLength = m_keyLength;
        m_key = nullptr;
        m_keyLength = 0;
        return v;
    }

    const char* copy(const string_t& s) {
        if (m_used + s.size() > m_capacity)
            throw LoadError(m_doc.displayName + ": not valid JSON: strings overrun");
        char* at = m_doc.m_strings.get() + m_used;
        std::memcpy(at, s.data(), s.size());
        m_used += s.size();
        return at;
    }

    // Records the slot the container is about to take, so close() can find it again below its
    // children. 512 levels may be open at once; the next one throws.
    bool open(Type type) {
        if (m_open.size() >= kMaxNesting)
            throw LoadError(m_doc.displayName + ": values nested more than " + std::to_string(kMaxNesting) +
                            " levels deep");
        m_open.push_back(m_pending.size());
        push(type);
        return true;
    }

    // For {"a": 1, "b": 2} the stack is [object, a, b] with `start` 0, so `n` is 3 - 0 - 1 = 2.
    // Both members move to the document, and the object stays on the stack as a finished child of
    // whatever encloses it. Inner containers close first, so a child's own index and count are
    // final before it is copied.
    void close() {
        std::size_t start = m_open.back();
        m_open.pop_back();
        std::vector<JsonValue>& values = m_doc.m_values;
        std::size_t at = values.size();
        std::size_t n = m_pending.size() - start - 1;
        values.insert(values.end(), m_pending.begin() + static_cast<std::ptrdiff_t>(start + 1),
                      m_pending.end());
        m_pending.resize(start + 1);
        JsonValue& c = m_pending[start];
        c.m_value.firstIndex = at;
        c.m_count = static_cast<std::uint32_t>(n);
        // Only the first duplicate is kept. Inner objects close before outer ones, so a repeat
        // inside a nested object wins over one in the object around it.
        if (c.m_type == Type::Object && n > 1 && m_duplicate == kNone) findDuplicate(at, n);
    }

    // Both branches pick the same member: the earliest in file order whose key already appeared.
    // The result is an index into the document's values, which stays right as the array grows.
    void findDuplicate(std::size_t at, std::size_t n) {
        const JsonValue* m = m_doc.m_values.data() + at;
        // Small objects are compared pair by pair, at most 276 comparisons for 24 members, which
        // avoids allocating a list.
        if (n <= 24) {
            for (std::size_t i = 1; i < n; ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (m[i].key() == m[j].key()) {
                        m_duplicate = at + i;
                        return;
                    }
            return;
        }
        std::vector<std::pair<std::string_view, std::size_t>> keys;
        keys.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            keys.emplace_back(m[i].key(), i);
        // Equal keys sort by position, so every entry matching its left neighbour is a repeat.
        // Keys b, a, b, a sort to a1, a3, b0, b2; the repeats are 3 and 2, and the smaller one, 2,
        // is kept.
        std::sort(keys.begin(), keys.end());
        std::size_t best = kNone;
        for (std::size_t i = 1; i < n; ++i)
            if (keys[i].first == keys[i - 1].first) best = std::min(best, keys[i].second);
        if (best != kNone) m_duplicate = at + best;
    }

    JsonDocument& m_doc;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    // Open containers, each followed by its finished children so far.
    std::vector<JsonValue> m_pending;
    // Positions in `m_pending` of the containers still open, innermost last.
    std::vector<std::size_t> m_open;
    const char* m_key = nullptr;
    std::uint32_t m_keyLength = 0;
    // Index into the document's values, not the pending stack.
    std::size_t m_duplicate = kNone;
};

namespace {

// Decides how a key is written in a path: `speed` goes in bare, while "my key" or "3d" is
// bracketed and quoted. The casts matter because the cctype functions are undefined for negative
// char values.
bool isIdentifier(std::string_view key) {
    if (key.empty() || std::isdigit(static_cast<unsigned char>(key.front()))) return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Depth-first search that compares addresses, so `target` must be the node inside this tree and
// not a copy. `out` grows on the way down and is cut back to `mark` after each failed branch; on
// success it is left holding the path.
bool findPath(const JsonValue& node, const JsonValue* target, std::string& out) {
    if (&node == target) return true;
    if (node.isObject()) {
        for (const JsonValue& m : node) {
            std::size_t mark = out.size();
            if (isIdentifier(m.key())) {
                if (!out.empty()) out += '.';
                out += m.key();
            } else {
                out += '[';
                out += quoteJson(m.key());
                out += ']';
            }
            if (findPath(m, target, out)) return true;
            out.resize(mark);
        }
    } else if (node.isArray()) {
        for (std::size_t i = 0; i < node.size(); ++i) {
            std::size_t mark = out.size();
            out += '[';
            out += std::to_string(i);
            out += ']';
            if (findPath(node[i], target, out)) return true;
            out.resize(mark);
        }
    }
    return false;
}

// The limit is soft: it is tested between values, so one long string is still added whole and open
// brackets are still closed. describeJson() does the exact cut.
void dump(const JsonValue& v, std::string& out, std::size_t limit) {
    if (out.size() > limit) return;
    switch (v.type()) {
    case JsonValue::Type::Null:
        out += "null";
        break;
    case JsonValue::Type::Bool:
        out += v.boolean() ? "true" : "false";
        break;
    case JsonValue::Type::Integer:
    case JsonValue::Type::Unsigned:
    case JsonValue::Type::Float:
        out += nlohmann::json(v.number()).dump();
        break;
    case JsonValue::Type::String:
        out += quoteJson(v.string());
        break;
    case JsonValue::Type::Array:
        out += '[';
        for (std::size_t i = 0; i < v.size() && out.size() <= limit; ++i) {
            if (i) out += ", ";
            dump(v[i], out, limit);
        }
        out += ']';
        break;
    case JsonValue::Type::Object:
        out += '{';
        for (std::size_t i = 0; i < v.size() && out.size() <= limit; ++i) {
            if (i) out += ", ";
            out += quoteJson(v[i].key());
            out += ": ";
            dump(v[i], out, limit);
        }
        out += '}';
        break;
    }
}

} // namespace

// Integers beyond 2^53 may be rounded by the conversion. Other types give 0, so callers that need
// to tell the difference check isNumber() first.
double JsonValue::number() const {
    switch (m_type) {
    case Type::Integer:
        return static_cast<double>(m_value.i);
    case Type::Unsigned:
        return static_cast<double>(m_value.u);
    case Type::Float:
        return m_value.f;
    default:
        return 0;
    }
}

// A linear scan in file order. The match is unique, because finish() rejects a document with a
// repeated key.
const JsonValue* JsonValue::find(std::string_view name) const {
    if (!isObject()) return nullptr;
    for (const JsonValue& m : *this)
        if (m.key() == name) return &m;
    return nullptr;
}

std::unique_ptr<JsonDocument> parseJsonDocument(std::string_view text, std::string displayName) {
    auto doc = std::make_unique<JsonDocument>();
    // Set before parsing, since the builder's errors begin with this name.
    doc->displayName = std::move(displayName);
    JsonTreeBuilder builder(*doc, text.size());
    // The two flags make the parser reject text after the top-level value and skip comments.
    // Strings are copied into the document, so `text` need not outlive this call.
    nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder,
                              nlohmann::json::input_format_t::json, true, true);
    builder.finish();
    return doc;
}

std::unique_ptr<JsonDocument> readJsonDocument(const std::filesystem::path& file, std::string displayName) {
    // Binary mode keeps the length from tellg() equal to the bytes read and the offsets in errors
    // true to the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(displayName + ": cannot be read");
    std::string text;
    in.seekg(0, std::ios::end);
    auto length = in.tellg();
    // An empty file skips the read and goes on to the parser, which reports it as invalid JSON.
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        in.seekg(0, std::ios::beg);
        in.read(text.data(), length);
    }
    // Catches both a failed seek, where the length is -1, and a read that came up short.
    if (!in) throw LoadError(displayName + ": cannot be read");
    return parseJsonDocument(text, std::move(displayName));
}

std::string jsonPath(const JsonValue& root, const JsonValue* target) {
    std::string out;
    findPath(root, target, out);
    return out;
}

std::string describeJson(const JsonValue& value) {
    constexpr std::size_t kMax = 60;
    std::string text;
    dump(value, text, kMax);
    if (text.size() > kMax) {
        // Cut on a character boundary so the line stays valid UTF-8.
        std::size_t cut = kMax;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character sits at
        // 59 and 60, the cut moves back to 59 and drops it whole.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut) + "...";
    }
    return text;
}

std::string quoteJson(std::string_view text) {
    // Non-ASCII text is kept as it is, and invalid UTF-8 is replaced rather than thrown on, so
    // quoting a bad string cannot hide the error being reported.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ---- JsonSource ----

FieldSource::Kind JsonSource::kind() const {
    switch (m_value->type()) {
    case JsonValue::Type::Bool:
        return Kind::Bool;
    case JsonValue::Type::Integer:
    case JsonValue::Type::Unsigned:
    case JsonValue::Type::Float:
        return Kind::Number;
    case JsonValue::Type::String:
        return Kind::String;
    case JsonValue::Type::Array:
        return Kind::Array;
    case JsonValue::Type::Object:
        return Kind::Object;
    default:
        return Kind::Null;
    }
}

// fail() does not return, so the value is read only once its type has been checked; asNumber() and
// asString() work the same way.
bool JsonSource::asBool() const {
    if (!m_value->isBool()) fail("a boolean");
    return m_value->boolean();
}

double JsonSource::asNumber() const {
    if (!m_value->isNumber()) fail("a number");
    return m_value->number();
}

std::string JsonSource::asString() const {
    if (!m_value->isString()) fail("a string");
    return std::string(m_value->string());
}

// Leaves out the hidden members so the count agrees with forEachMember(): an asset with "kind",
// "name" and one field has size 1.
std::size_t JsonSource::size() const {
    std::size_t n = m_value->size();
    if (m_hideHeader && m_value->isObject())
        n -= (m_value->find("kind") ? 1 : 0) + (m_value->find("name") ? 1 : 0);
    return n;
}

// The child is made without `hideHeader`, so a nested object's own "kind" and "name" stay visible.
// Index 2 of a two-element array fails with "an array of at least 3 elements".
std::unique_ptr<FieldSource> JsonSource::element(std::size_t index) const {
    if (!m_value->isArray() || index >= m_value->size())
        fail("an array of at least " + std::to_string(index + 1) + " elements");
    return std::make_unique<JsonSource>(*m_document, (*m_value)[index], m_host);
}

// Null, not an error, for an absent or hidden member and for a value that isn't an object; the
// caller decides whether the field was required.
std::unique_ptr<FieldSource> JsonSource::member(std::string_view name) const {
    if (hidden(name)) return nullptr;
    const JsonValue* m = m_value->find(name);
    return m ? std::make_unique<JsonSource>(*m_document, *m, m_host) : nullptr;
}

void JsonSource::forEachMember(const std::function<void(std::string_view, const FieldSource&)>& fn) const {
    if (!m_value->isObject()) return;
    for (const JsonValue& m : *m_value) {
        if (hidden(m.key())) continue;
        // Lives only for this one call, so `fn` must not keep a reference to it.
        JsonSource child(*m_document, m, m_host);
        fn(m.key(), child);
    }
}

// Without a host nothing could resolve the reference later, so it fails at once. SceneBuilder
// keeps `assign` and runs it after the whole scene is built, when the target exists.
void JsonSource::deferObject(std::function<bool(SceneObject*)> assign, std::string expected) const {
    if (!m_host) fail(expected + " (references to scene objects are not allowed here)");
    m_host->deferObject(*this, std::move(assign), std::move(expected));
}

std::shared_ptr<Asset> JsonSource::asset(std::type_index type, std::string_view typeName) const {
    if (!m_host) fail("no asset here");
    return m_host->asset(*this, type, typeName);
}

// The path search runs here, so this is meant for error paths and not for ordinary field reads.
std::string JsonSource::where() const {
    std::string p = path();
    return m_document->displayName + (p.empty() ? ": at the top level: " : ": at " + p + ": ");
}

std::string JsonSource::errorText(std::string_view expected) const {
    return oneLine(where() + "expected " + std::string(expected) + ", found " + describeJson(*m_value));
}

} // namespace engine
