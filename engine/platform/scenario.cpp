// Scenario parsing and execution. Every line is checked before the first frame runs, so a typo
// at the end of a long script is reported at once (exit 2) instead of after a minute of play.
#include "engine/platform/scenario.h"

#include "engine/core/binding.h"
#include "engine/core/device_memory.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/platform/sdl_platform.h"
#include "engine/store/preference_store.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// One row per scenario verb, with inclusive word counts. checkLine tests the count before it looks
// at an argument, so w[1], w[2] and so on can be indexed up to minWords without a further size
// check, both there and in Run.
struct VerbRule {
    const char* verb;
    std::size_t minWords, maxWords; // including the verb
};

// A new verb needs a row here, a branch in checkLine if its words have a form to check, and a
// branch in Run::exec. Without the last it would fall through to expect(), which reads its words
// as an expectation. The counts include the verb: "call" takes 3 to 12 words, which leaves room
// for up to nine arguments after the receiver and Type.Operation.
const VerbRule kVerbs[] = {
    {"pref", 4, 4},  {"load", 2, 2},     {"wait", 2, 2},   {"frames", 2, 2},     {"tap", 2, 2},
    {"down", 2, 2},  {"up", 2, 2},       {"slide", 3, 3},  {"teleport", 3, 3},   {"velocity", 5, 5},
    {"turn", 5, 5},  {"call", 3, 12},    {"expect", 3, 6}, {"screenshot", 2, 2}, {"key", 2, 3},
    {"drag", 5, 5},  {"scroll", 2, 2},   {"hold", 3, 3},   {"lowmemory", 1, 1},  {"set", 4, 4},
    {"leave", 1, 1}, {"comeback", 1, 1}, {"tilt", 2, 2},
};

// A scenario is a short hand-written script. Reading stops one byte past the limit, so a device
// such as /dev/urandom or a pipe that never ends is refused instead of filling memory.
constexpr std::size_t kMaxFileBytes = 1 << 20;
// Counted in bytes, without the newline. parseText spells the number out in its message, so the
// two change together.
constexpr std::size_t kMaxLineLength = 4096;
// Past these no script means what it says: a wait of 1e30 seconds or a billion frames is a typo.
constexpr float kMaxWaitSeconds = 3600;
// The limits from here down are repeated as plain numbers in checkLine's messages; change both or
// the message will state a range that is not the one enforced.
constexpr int kMaxFrames = kMaxScenarioFrames;
// This and the three limits below bound the size of a number in either direction: parseFloatIn
// accepts from minus the limit to plus the limit, both ends included.
constexpr float kMaxSlide = 1e6f;
constexpr float kMaxSpeed = 1000;  // m/s, far beyond anything that rides
constexpr float kMaxDrag = 100000; // window pixels
constexpr float kMaxScroll = 1000; // notches of the wheel

// Reads the whole word as an int. stol stops at the first character it can't use, so comparing
// `used` with the length is what refuses "12x". An empty word or one too large for long throws and
// ends in the catch; the range test covers platforms where long is wider than int. `out` is
// written on success alone.
bool parseInt(const std::string& s, int& out) {
    try {
        std::size_t used = 0;
        long v = std::stol(s, &used);
        if (used != s.size() || v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int>(v);
        return true;
    } catch (...) {
        return false;
    }
}

// Finite numbers only: "inf" and "nan" read as floats but mean nothing a scenario can ask for
// (a wait of inf ran as zero frames). `out` keeps what was read even when it is refused.
bool parseFloat(const std::string& s, float& out) {
    try {
        std::size_t used = 0;
        // A word that is no number at all, or is too large for a float, makes stof throw before
        // the assignment, so `out` then keeps the value it had on entry.
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// The limit applies to both signs, so callers that need a value of zero or more add their own `f <
// 0` test. They put it after `||`, where it is reached only once the parse has succeeded and f has
// been set.
bool parseFloatIn(const std::string& s, float limit, float& out) {
    return parseFloat(s, out) && std::fabs(out) <= limit;
}

// This is the gate for compare(), which takes an operator it does not recognise for ">=".
// Operators from a script pass through here in checkLine before they are used.
bool isOp(const std::string& s) {
    return s == "==" || s == "!=" || s == "<" || s == "<=" || s == ">" || s == ">=";
}

// Exact comparison, used for ints, bools and strings. The last return stands for ">=", so `op`
// must already have passed isOp.
template <class T>
bool compare(const T& a, const std::string& op, const T& b) {
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    return a >= b;
}

bool compareFloat(float a, const std::string& op, float b) {
    // Authored decimals rarely have an exact float; equality means "the same to 6 digits".
    float eps = 1e-5f * std::max(1.0f, std::fabs(b));
    // The tolerance grows with the expected value but does not shrink below 1e-5: against 0 it is
    // 0.00001, against 20000 it is 0.2, so 20000.1 counts as equal to 20000. Strict "<" and ">"
    // skip it, so 0.999999 is both == 1 and < 1.
    bool eq = std::fabs(a - b) <= eps;
    if (op == "==") return eq;
    if (op == "!=") return !eq;
    if (op == "<=") return a < b || eq;
    if (op == ">=") return a > b || eq;
    return compare(a, op, b);
}

// Turns one script word into an argument of the given kind, or returns false when the word does
// not fit. None ignores the word and gives an empty argument. A List can't come from a single word
// and is refused here; argFromWords builds it from several.
bool argFromWord(const std::string& word, ArgKind kind, Arg& out) {
    int i;
    float f;
    switch (kind) {
    case ArgKind::None:
        out = {};
        return true;
    case ArgKind::Int:
        if (!parseInt(word, i)) return false;
        out = i;
        return true;
    case ArgKind::Float:
        if (!parseFloat(word, f)) return false;
        out = f;
        return true;
    case ArgKind::Bool:
        if (word != "true" && word != "false") return false;
        out = word == "true";
        return true;
    case ArgKind::String:
        out = word;
        return true;
    case ArgKind::List:
        break;
    }
    return false;
}

/// The operation a `call` line means: with one argument word, the overload that takes one; with
/// more, the one that takes several.
const OpInfo* operationFor(const TypeInfo& t, const std::string& name, std::size_t argWords) {
    if (argWords == 0) return t.op(name, ArgKind::None);
    // Overloads share a name and differ in argument kind. One word looks for an operation that
    // takes a single value, two or more for one that takes a List: with 3 words (argWords > 1) is
    // true, so o.arg must be List.
    for (const OpInfo& o : t.ops)
        if (o.name == name && o.arg != ArgKind::None && (argWords > 1) == (o.arg == ArgKind::List)) return &o;
    // No overload has the right shape, so look up by name alone. If that finds one, argFromWords
    // refuses the words and checkLine can say what the operation takes, rather than that it does
    // not exist.
    return t.op(name);
}

/// The argument of a `call` line (its words after Type.Operation) for operation `op`.
bool argFromWords(const std::vector<std::string>& w, const OpInfo& op, Arg& out) {
    // The three words taken off are the verb, the receiver and Type.Operation. The minimum of 3
    // for "call" in kVerbs keeps this unsigned subtraction from wrapping round.
    const std::size_t n = w.size() - 3;
    if (op.arg != ArgKind::List)
        return n == (op.arg == ArgKind::None ? 0u : 1u) && argFromWord(n ? w[3] : "", op.arg, out);
    // A List operation needs exactly one word for each declared parameter, and each word is read
    // as the kind of the parameter at the same position.
    if (n != op.params.size()) return false;
    ArgList list;
    for (std::size_t i = 0; i < n; ++i) {
        Arg one;
        if (!argFromWord(w[3 + i], op.params[i], one)) return false;
        list.push_back(*toScalar(one));
    }
    out = std::move(list);
    return true;
}

// Key names as Input knows them; a script may write them in any case.
std::string lowerCase(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127. checkLine uses the lowered copy for its lookup alone;
    // Run::exec hands the hooks the word as it was written.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// A field named on a line: "Type.field", or "Type.field.x" for one component of a vector field.
struct FieldPath {
    const TypeInfo* type = nullptr;
    // Null after any failure, even when `type` has been found. Callers test this field, or the
    // error text, before they use the path.
    const FieldInfo* field = nullptr;
    std::size_t component = std::string::npos; // npos: the whole (scalar) field
};

/// Resolves `text` to a field of a registered type; on failure `error` says why.
FieldPath fieldPath(const std::string& text, std::string& error) {
    // `error` must be empty on entry: the end of this function treats any text in it as a failure
    // and drops the field.
    FieldPath p;
    const auto dot = text.find('.');
    if (dot == std::string::npos) {
        error = "\"" + text + "\" is not Type.field";
        return p;
    }
    p.type = Registry::global().find(std::string_view(text).substr(0, dot));
    if (!p.type) {
        error = "unknown type \"" + text.substr(0, dot) + "\"";
        return p;
    }
    std::string name = text.substr(dot + 1);
    std::string part;
    // The first dot ended the type name; a second one splits off the component. "Body.spin.y"
    // gives type "Body", then name "spin" and part "y". With no second dot, or nothing after it,
    // `part` stays empty and the path means the whole field.
    if (const auto sub = name.find('.'); sub != std::string::npos) {
        part = name.substr(sub + 1);
        name.resize(sub);
    }
    p.field = p.type->field(name);
    if (!p.field) {
        error = p.type->name + " has no field \"" + name + "\"";
        return p;
    }
    // The order of these tests decides the message. A vector named without a component is refused
    // first, then a field with no getter, then a component the field does not have. What is left
    // is a valid component, stored as its index: with parts "xyz", "y" becomes 1.
    const std::string_view parts = p.field->components;
    if (part.empty() && !parts.empty())
        error = text + " is a vector: name a component (" + text + "." + parts[0] + ")";
    else if (part.empty() && !p.field->get)
        error = p.type->name + " has no int, float, bool or string field \"" + name + "\"";
    else if (!part.empty() && (parts.empty() || part.size() != 1 || parts.find(part[0]) == parts.npos))
        error = parts.empty() ? text.substr(0, dot + 1 + name.size()) + " has no components"
                              : text.substr(0, dot + 1 + name.size()) + " has components " +
                                    std::string(parts) + " only, not \"" + part + "\"";
    else if (!part.empty())
        p.component = parts.find(part[0]);
    // Clearing the field gives callers a single test for failure, whichever of the cases above
    // filled in the error.
    if (!error.empty()) p.field = nullptr;
    return p;
}

/// The value a `set` line writes into `path`, read from `word` as the field's kind.
std::optional<Scalar> setValue(const FieldPath& path, const std::string& word, std::string& error) {
    // A component of a vector is a float whatever kind the field itself reports. Run::set relies
    // on this when it takes the float out of the value.
    const ArgKind kind = path.component != std::string::npos ? ArgKind::Float : path.field->kind;
    Arg arg;
    if (kind == ArgKind::None)
        error =
            path.type->name + "." + path.field->name + " cannot be set (not an int, float, bool or string)";
    else if (!argFromWord(word, kind, arg))
        error = path.type->name + "." + path.field->name + " takes " + argKindName(kind) + ", not \"" + word +
                "\"";
    else
        return toScalar(arg);
    return std::nullopt;
}

// Returns an empty string for a valid line, else the reason without file or line number, which
// parseText adds. Run::exec converts numbers and looks up types and operations again without
// guarding against failure, so a check loosened here can become an exception or a null pointer
// there. Whether an object or scene exists is left to the run, since no scene is needed for this
// check.
std::string checkLine(const Scenario::Command& c) {
    const auto& w = c.words;
    const VerbRule* rule = nullptr;
    for (const auto& r : kVerbs)
        if (w[0] == r.verb) rule = &r;
    if (!rule) return "unknown command \"" + w[0] + "\"";
    // This has to come before the branches below, which index the words freely on the strength of
    // it.
    if (w.size() < rule->minWords || w.size() > rule->maxWords)
        return "wrong number of words for \"" + w[0] + "\"";
    // Scratch values for the checks. The results are thrown away and Run::exec reads the words
    // again.
    float f;
    int n;
    if (w[0] == "pref") {
        if (w[1] == "int" && !parseInt(w[3], n)) return "pref int needs an integer value";
        if (w[1] == "float" && !parseFloat(w[3], f)) return "pref float needs a finite number";
        if (w[1] != "int" && w[1] != "float" && w[1] != "string")
            return "pref type must be int, float or string";
    } else if (w[0] == "wait") {
        // A word such as "abc" leaves f untouched, and the message is chosen by f, so it needs a
        // starting value. "abc" and "-1" give the first message; "4000" is read, exceeds the limit
        // and gives the second.
        f = 0;
        if (!parseFloatIn(w[1], kMaxWaitSeconds, f) || f < 0)
            return f <= 0 ? "wait needs seconds >= 0" : "wait needs seconds from 0 to 3600";
    } else if (w[0] == "frames") {
        if (!parseInt(w[1], n) || n < 0 || n > kMaxFrames) return "frames needs a count from 0 to 1000000";
    } else if (w[0] == "slide") {
        if (!parseFloatIn(w[2], kMaxSlide, f)) return "slide needs a number from -1000000 to 1000000";
    } else if (w[0] == "drag") {
        if (!parseFloatIn(w[2], kMaxDrag, f) || !parseFloatIn(w[3], kMaxDrag, f))
            return "drag needs two distances from -100000 to 100000 (window pixels)";
        if (!parseFloatIn(w[4], kMaxWaitSeconds, f) || f < 0) return "drag needs seconds from 0 to 3600";
    } else if (w[0] == "tilt") {
        if (w[1] != "none" && !parseFloatIn(w[1], 180, f))
            return "tilt needs degrees from -180 to 180, or none";
    } else if (w[0] == "scroll") {
        if (!parseFloatIn(w[1], kMaxScroll, f)) return "scroll needs notches from -1000 to 1000";
    } else if (w[0] == "hold") {
        if (!isKeyName(lowerCase(w[1]))) return "unknown key \"" + format::quotable(w[1]) + "\"";
        if (!parseFloatIn(w[2], kMaxWaitSeconds, f) || f < 0) return "hold needs seconds from 0 to 3600";
    } else if (w[0] == "velocity") {
        // Word 1 is the object, words 2 to 4 are the three numbers.
        for (int i = 2; i < 5; ++i)
            if (!parseFloatIn(w[static_cast<std::size_t>(i)], kMaxSpeed, f))
                return "velocity needs three numbers from -1000 to 1000 (m/s)";
    } else if (w[0] == "key") {
        if (!isKeyName(lowerCase(w[1]))) return "unknown key \"" + format::quotable(w[1]) + "\"";
        if (w.size() == 3 && w[2] != "down" && w[2] != "up") return "key KEY takes down or up after it";
    } else if (w[0] == "turn") {
        for (int i = 2; i < 5; ++i)
            if (!parseFloatIn(w[static_cast<std::size_t>(i)], 360, f))
                return "turn needs three angles from -360 to 360 (degrees)";
    } else if (w[0] == "set") {
        std::string error;
        // In the receiver position "static" is a reserved word, not an object name, here as in
        // "call" and "expect field".
        if (w[1] == "static") return "set writes fields of an object, not static ones";
        const FieldPath path = fieldPath(w[2], error);
        // The value is dropped; the call is made for the error it leaves when the word does not
        // fit the field. If both steps succeed, `error` is still empty and the line passes.
        if (path.field) setValue(path, w[3], error);
        return error;
    } else if (w[0] == "call") {
        auto dot = w[2].find('.');
        if (dot == std::string::npos) return "call needs Type.Operation";
        const TypeInfo* t = Registry::global().find(std::string_view(w[2]).substr(0, dot));
        if (!t) return "unknown type \"" + w[2].substr(0, dot) + "\"";
        std::string opName = w[2].substr(dot + 1);
        // Static operations are found by name alone, instance ones by name and argument count.
        // Run::call must make the same choice with the same count, or it would run a different
        // overload from the one checked here.
        const OpInfo* op = w[1] == "static" ? t->staticOp(opName) : operationFor(*t, opName, w.size() - 3);
        if (!op)
            return t->name + " has no " + (w[1] == "static" ? "static " : "") + "operation \"" + opName +
                   "\"";
        Arg arg;
        if (!argFromWords(w, *op, arg))
            return t->name + "." + opName + " takes " + argText(*op) +
                   (w.size() == 4 && op->arg != ArgKind::None ? ", not \"" + w[3] + "\"" : "");
    } else if (w[0] == "expect") {
        const std::string& what = w[1];
        if (what == "pref") {
            if (w.size() != 5 || !isOp(w[3])) return "expect pref KEY OP VALUE";
        } else if (what == "field") {
            if (w.size() != 6 || !isOp(w[4])) return "expect field PATH Type.field OP VALUE";
            std::string error;
            // The path of a static field is not looked up here; Run::expect does that when the
            // line runs. The expected value is not checked against the field's type here either:
            // expectScalar reports a mismatch.
            if (w[2] != "static" && !fieldPath(w[3], error).field) return error;
        } else if (what == "active") {
            if (w.size() != 4 || (w[3] != "true" && w[3] != "false")) return "expect active PATH true|false";
        } else if (what == "text") {
            if (w.size() != 4) return "expect text PATH \"TEXT\"";
        } else if (what == "scene" || what == "log") {
            if (w.size() != 3) return "expect " + what + " takes one word";
        } else {
            return "unknown expectation \"" + what + "\"";
        }
    }
    // Verbs without a branch above, such as "load", "tap" and "teleport", need no more than the
    // right number of words at this stage.
    return {};
}

} // namespace

// Splits at white space, and "#" starts a comment that runs to the end of the line. Quotes count
// at the start of a word: there they allow spaces, "#" and an empty word. In the middle of a word
// they are ordinary characters, and text right after a closing quote begins a new word. So tap
// "Play now" # go gives two words, tap and Play now.
std::vector<std::string> splitScenarioLine(const std::string& line, bool& unterminated) {
    std::vector<std::string> words;
    unterminated = false;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A carriage return is white space too, so lines with Windows endings split the same way.
        // The cast keeps isspace from being given a negative value.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string word;
        if (c == '"') {
            // \" and \\ stand for a quote and a backslash inside a quoted word.
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                // A backslash before any other character is kept as it stands, so "a\b" stays
                // three characters long. The bounds test covers a backslash at the very end of the
                // line.
                if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    word += line[i++];
                else if (q == '"') {
                    closed = true;
                    break;
                } else
                    word += q;
            }
            if (!closed) {
                // The words read so far are returned without the open one, so the caller must look
                // at the flag before it uses the result.
                unterminated = true;
                return words;
            }
        } else {
            // A "#" ends an unquoted word even without a space before it: a#b yields "a", and the
            // outer loop then stops at the "#".
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#')
                word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

std::optional<Scenario> Scenario::parse(const std::filesystem::path& file, std::string& error) {
    const auto text = readTextFile(file, kMaxFileBytes, "scenario", error);
    if (!text) return std::nullopt;
    return parseText(*text, file.string(), error);
}

// Stops at the first bad line and returns nothing, so a script is either accepted whole or not run
// at all. Errors read name:line: reason. A text with no commands is a valid scenario.
std::optional<Scenario> Scenario::parseText(const std::string& text, const std::string& name,
                                            std::string& error) {
    Scenario s;
    s.m_name = name;
    // A byte-order mark, as some editors put before UTF-8 text, is no part of the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number matches what an editor shows.
        ++n;
        if (line.size() > kMaxLineLength) {
            error = name + ":" + std::to_string(n) + ": line longer than 4096 characters";
            return std::nullopt;
        }
        if (line.find('\0') != std::string::npos) {
            error = name + ":" + std::to_string(n) + ": NUL byte in the line (not a text file?)";
            return std::nullopt;
        }
        bool open = false;
        Command c{n, splitScenarioLine(line, open)};
        // This test must stay ahead of the one for an empty line: when the first word of a line is
        // an unclosed quote, no words come back, and the line would otherwise be skipped in
        // silence.
        if (open) {
            error = name + ":" + std::to_string(n) + ": unterminated quote";
            return std::nullopt;
        }
        if (c.words.empty()) continue;
        if (std::string why = checkLine(c); !why.empty()) {
            error = name + ":" + std::to_string(n) + ": " + why;
            return std::nullopt;
        }
        s.m_commands.push_back(std::move(c));
    }
    return s;
}

namespace {

// Carries out checked commands one at a time against the world, the store and the hooks. Each
// command returns 0 to go on, or one of two exit codes: fail() for a game that is not in the state
// the script needs, bad() for a script or a run that can't carry out the line.
class Run {
public:
    Run(const std::string& name, World& world, PreferenceStore& prefs, const ScenarioHooks& hooks)
        : m_name(name), m_world(world), m_prefs(prefs), m_hooks(hooks) {}

    int exec(const Scenario::Command& c) {
        // Set before anything can fail, since where() puts it into each message.
        m_line = c.line;
        const auto& w = c.words;
        const std::string& v = w[0];
        // Handled ahead of ensureStarted, so "pref" lines at the top of a script are in the store
        // before the game starts. Every other verb calls that hook, so it has to accept being
        // called again once the game is running.
        if (v == "pref") return pref(w);
        std::string error;
        if (!m_hooks.ensureStarted(error)) return bad(error);
        if (v == "load") {
            if (!m_world.loadScene(w[1])) return bad("unknown scene \"" + w[1] + "\"");
            // One frame runs here, so the next command meets a scene that has already had a frame.
            m_hooks.frame();
            return 0;
        }
        if (v == "wait") {
            const float s = std::stof(w[1]);
            if (m_hooks.realClock) {
                // With a real clock the number of frames depends on how long each takes; frames
                // run until the deadline has passed, and the last may end after it.
                const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
                while (std::chrono::steady_clock::now() < end)
                    m_hooks.frame();
                return 0;
            }
            // With a fixed step the wait becomes a whole number of frames, rounded to the nearest.
            // At a frameTime of 0.02, 0.5 seconds is 25 frames, while 0.005 is a quarter of a
            // frame and runs none. Rounding also keeps a quotient that lands just below a whole
            // number from losing a frame. frameTime must not be zero.
            const long frames = std::lround(s / m_hooks.frameTime);
            for (long i = 0; i < frames; ++i)
                m_hooks.frame();
            return 0;
        }
        if (v == "frames") {
            for (int i = 0, n = std::stoi(w[1]); i < n; ++i)
                m_hooks.frame();
            return 0;
        }
        if (v == "tap" || v == "down" || v == "up") {
            SceneObject* o = object(w[1], error);
            // A reference to one of three hooks, which may be empty in a run without UI. The
            // object is looked up first, so a missing object is reported ahead of a missing hook.
            const auto& hook = v == "tap" ? m_hooks.tap : v == "down" ? m_hooks.down : m_hooks.up;
            if (!o) return fail(error);
            if (!hook) return bad("no UI in this run");
            return hook(*o, error) ? 0 : fail(v + " " + w[1] + ": " + error);
        }
        if (v == "key") {
            if (!m_hooks.keyDown || !m_hooks.keyUp) return bad("no UI in this run");
            // Without a third word the key goes down and up at once, with no frame run here
            // between the two. To keep it pressed over some frames, a script writes "down", then
            // "frames", then "up".
            if (w.size() == 2 || w[2] == "down") m_hooks.keyDown(w[1]);
            if (w.size() == 2 || w[2] == "up") m_hooks.keyUp(w[1]);
            return 0;
        }
        if (v == "drag") {
            SceneObject* o = object(w[1], error);
            if (!o) return fail(error);
            if (!m_hooks.drag) return bad("no UI in this run");
            return m_hooks.drag(*o, std::stof(w[2]), std::stof(w[3]), std::stof(w[4]), error)
                       ? 0
                       : fail("drag " + w[1] + ": " + error);
        }
        if (v == "scroll" || v == "hold") {
            if (!(v == "scroll" ? bool(m_hooks.scroll) : bool(m_hooks.hold)))
                return bad("no input in this run");
            if (v == "scroll")
                m_hooks.scroll(std::stof(w[1]));
            else
                m_hooks.hold(w[1], std::stof(w[2]));
            return 0;
        }
        if (v == "slide") {
            SceneObject* o = object(w[1], error);
            if (!o) return fail(error);
            if (!m_hooks.slide) return bad("no UI in this run");
            return m_hooks.slide(*o, std::stof(w[2]), error) ? 0 : fail("slide " + w[1] + ": " + error);
        }
        if (v == "teleport") {
            SceneObject* o = object(w[1], error);
            if (!o) return fail(error);
            SceneObject* t = object(w[2], error);
            if (!t) return fail(error);
            // The hook, when there is one, does the whole move. Without it the object takes on the
            // target's position and rotation; no other property is copied.
            if (m_hooks.teleport) return m_hooks.teleport(*o, *t, error) ? 0 : fail(error);
            o->setPosition(t->position());
            o->setRotation(t->rotation());
            return 0;
        }
        if (v == "velocity") {
            SceneObject* o = object(w[1], error);
            if (!o) return fail(error);
            if (!m_hooks.velocity) return bad("no physics in this run");
            return m_hooks.velocity(*o, std::stof(w[2]), std::stof(w[3]), std::stof(w[4]), error)
                       ? 0
                       : fail(error);
        }
        if (v == "turn") {
            SceneObject* o = object(w[1], error);
            if (!o) return fail(error);
            if (!m_hooks.turn) return bad("no physics in this run");
            return m_hooks.turn(*o, std::stof(w[2]), std::stof(w[3]), std::stof(w[4]), error) ? 0
                                                                                              : fail(error);
        }
        if (v == "call") return call(w);
        if (v == "set") return set(w);
        if (v == "lowmemory") {
            // As the platform delivers it: between frames, on the main thread.
            device_memory::raiseLowMemory();
            return 0;
        }
        if (v == "tilt") {
            // The device turned like a steering wheel, in degrees; "none": no orientation sensor.
            if (w[1] == "none") {
                Input::get().setTilt(std::nullopt);
                return 0;
            }
            Input::get().setTilt(std::stof(w[1]));
            return 0;
        }
        if (v == "leave" || v == "comeback") {
            // The page hidden or the window minimised, and back: between frames, as the platform does.
            m_world.setApplicationPaused(v == "leave");
            return 0;
        }
        if (v == "screenshot") {
            if (!m_hooks.screenshot) return fail("screenshots need a renderer");
            return m_hooks.screenshot(w[1], error) ? 0 : fail("screenshot " + w[1] + ": " + error);
        }
        // The one verb left is "expect". A verb in kVerbs with no branch above would end up here
        // as well.
        return expect(w);
    }

private:
    std::string where() const { return m_name + ":" + std::to_string(m_line) + ": "; }
    int fail(const std::string& what) {
        log::error(where() + what);
        return Scenario::kExpectFailed;
    }
    int bad(const std::string& what) {
        log::error(where() + what);
        return Scenario::kBadInput;
    }

    // Finds the object a word names, in one of four forms: "tag:" and a tag, "type:" and a
    // component type, a path that starts with "/", or a bare name. Returns null with `error`
    // filled in when nothing matches or a bare name is ambiguous.
    SceneObject* object(const std::string& path, std::string& error) {
        SceneObject* found = nullptr;
        // rfind with position 0 tests the start of the string alone, so a name with "tag:" further
        // in is still a plain name.
        if (path.rfind("tag:", 0) == 0) {
            found = m_world.findWithTag(path.substr(4));
        } else if (path.rfind("type:", 0) == 0) {
            const TypeInfo* t = Registry::global().find(std::string_view(path).substr(5));
            if (t) {
                Component* c = m_world.findObjectOfType(*t);
                found = c ? &c->object() : nullptr;
            }
        } else if (!path.empty() && path[0] == '/') {
            found = m_world.find(path);
        } else {
            int count = 0;
            // The walk goes on after the first match, since the count is what tells a unique name
            // from an ambiguous one. Objects already marked for destruction are left out, so one
            // that is going away does not clash with its replacement.
            m_world.forEachObject([&](SceneObject& o) {
                if (o.name == path && !o.destroyRequested()) {
                    if (!found) found = &o;
                    ++count;
                }
            });
            if (count > 1) {
                error = "the name \"" + path + "\" is not unique (" + std::to_string(count) +
                        " objects); use a path";
                return nullptr;
            }
        }
        if (!found) error = "no object \"" + path + "\" in scene \"" + m_world.sceneName() + "\"";
        return found;
    }

    // checkLine has let through "int", "float" and "string" alone, so the last branch is the
    // string case, and the numbers are known to convert.
    int pref(const std::vector<std::string>& w) {
        if (w[1] == "int")
            m_prefs.setInt(w[2], std::stoi(w[3]));
        else if (w[1] == "float")
            m_prefs.setFloat(w[2], std::stof(w[3]));
        else
            m_prefs.setString(w[2], w[3]);
        return 0;
    }

    int call(const std::vector<std::string>& w) {
        auto dot = w[2].find('.');
        // The same lookups as in checkLine, which has refused lines where the type or operation is
        // unknown; that is why neither pointer is tested here.
        const TypeInfo* t = Registry::global().find(std::string_view(w[2]).substr(0, dot));
        std::string opName = w[2].substr(dot + 1);
        bool isStatic = w[1] == "static";
        const OpInfo* op = isStatic ? t->staticOp(opName) : operationFor(*t, opName, w.size() - 3);
        Arg arg;
        if (!argFromWords(w, *op, arg)) return bad(w[2] + " takes " + argText(*op));
        // A static operation has no receiver. This must come before the object lookup, which would
        // search the scene for an object called "static".
        if (isStatic) {
            op->call(nullptr, arg);
            return 0;
        }
        std::string error;
        SceneObject* o = object(w[1], error);
        if (!o) return fail(error);
        void* receiver = nullptr;
        Component* c = nullptr;
        // Operations take an untyped receiver. For a component type that is what fromComponent
        // makes of the component; for other types it is the object itself.
        if (t->isComponent) {
            c = o->getComponent(*t);
            if (!c) return fail(w[1] + " has no " + t->name + " component");
            receiver = t->fromComponent(c);
        } else {
            receiver = o;
        }
        // A sequence is started on the component by name instead of being called directly. `c` is
        // set for component types alone, so an operation marked as a sequence has to belong to
        // one.
        if (op->sequence)
            c->startSequence(opName, arg);
        else
            op->call(receiver, arg);
        return 0;
    }

    /// The receiver of `type` on the object at `path`: the component, or the object itself for
    /// "SceneObject" and "Transform".
    void* receiver(const std::string& path, const TypeInfo& type, std::string& error) {
        SceneObject* o = object(path, error);
        if (!o) return nullptr;
        void* r = bindingReceiver(*o, type);
        if (!r) error = path + " has no " + type.name + " component";
        return r;
    }

    int set(const std::vector<std::string>& w) {
        std::string error;
        const FieldPath path = fieldPath(w[2], error);
        // checkLine has already run both of these steps on the same words, so the path has a field
        // and the value is present. What can still fail is finding the receiver, which depends on
        // the scene.
        const std::optional<Scalar> value = setValue(path, w[3], error);
        void* r = receiver(w[1], *path.type, error);
        if (!r) return fail(error);
        if (path.component != std::string::npos)
            path.field->setComponent(r, path.component, std::get<float>(*value));
        else
            path.field->set(r, *value);
        return 0;
    }

    // Compares a value from the game with the expected word. The type of the found value decides
    // how the word is read; a word that can't be read as that type is bad input, while a
    // comparison that does not hold is a failed expectation.
    int expectScalar(const std::string& what, const Scalar& found, const std::string& op,
                     const std::string& want) {
        bool ok = false;
        std::string wantText = want;
        if (auto* i = std::get_if<int>(&found)) {
            int n;
            float f;
            // Whole numbers are tried first so that large ints compare exactly: as floats,
            // 16777217 and 16777216 would be the same. A word such as 2.5 falls to the float
            // branch, where a found 3 is > 2.5.
            if (parseInt(want, n))
                ok = compare(*i, op, n);
            else if (parseFloat(want, f))
                ok = compareFloat(static_cast<float>(*i), op, f);
            else
                return bad(what + " is an int; \"" + want + "\" is not a number");
        } else if (auto* f = std::get_if<float>(&found)) {
            float g;
            if (!parseFloat(want, g)) return bad(what + " is a float; \"" + want + "\" is not a number");
            ok = compareFloat(*f, op, g);
        } else if (auto* b = std::get_if<bool>(&found)) {
            if (want != "true" && want != "false") return bad(what + " is a bool; expected true or false");
            if (op != "==" && op != "!=") return bad("bools compare with == or != only");
            ok = compare(*b, op, want == "true");
        } else {
            // Strings compare character by character, even when they hold digits: "10" < "9" is
            // true.
            ok = compare(std::get<std::string>(found), op, want);
            wantText = "\"" + want + "\"";
        }
        if (ok) return 0;
        std::string foundText = scalarText(found);
        if (std::holds_alternative<std::string>(found)) foundText = "\"" + foundText + "\"";
        return fail("expected " + what + " " + op + " " + wantText + ", found " + foundText);
    }

    int expect(const std::vector<std::string>& w) {
        const std::string& what = w[1];
        std::string error;
        if (what == "pref") {
            const std::string& key = w[2];
            Scalar found = prefValue(key, w[4]);
            return expectScalar("pref " + key, found, w[3], w[4]);
        }
        if (what == "field") {
            auto dot = w[3].find('.');
            // checkLine does not look at the path on a static line, so the missing dot and the
            // unknown type have to be caught here.
            if (dot == std::string::npos) return bad("expect field needs Type.field");
            const TypeInfo* t = Registry::global().find(std::string_view(w[3]).substr(0, dot));
            if (!t) return bad("unknown type \"" + w[3].substr(0, dot) + "\"");
            std::string fieldName = w[3].substr(dot + 1);
            std::optional<Scalar> value;
            if (w[2] == "static") {
                const StaticFieldInfo* sf = t->staticField(fieldName);
                if (!sf) return bad(t->name + " has no static field \"" + fieldName + "\"");
                value = sf->get();
            } else {
                // For an object the path was resolved once in checkLine, so the field is there and
                // can be read; the receiver alone may be missing.
                const FieldPath path = fieldPath(w[3], error);
                void* r = receiver(w[2], *t, error);
                if (!r) return fail(error);
                value = path.component != std::string::npos
                            ? Scalar(path.field->getComponent(r, path.component))
                            : *path.field->get(r);
            }
            return expectScalar(w[3], *value, w[4], w[5]);
        }
        if (what == "active") {
            SceneObject* o = object(w[2], error);
            bool want = w[3] == "true";
            // An object that does not exist counts as not active: "expect active PATH false"
            // passes, and "true" fails with the lookup's own message.
            if (!o) return want ? fail(error) : 0;
            if (o->activeInHierarchy() == want) return 0;
            return fail("expected " + w[2] + " to be " + (want ? "active" : "inactive") + ", found " +
                        (o->activeInHierarchy() ? "active"
                         : o->activeSelf()      ? "active but under an inactive parent"
                                                : "inactive"));
        }
        if (what == "text") {
            SceneObject* o = object(w[2], error);
            if (!o) return fail(error);
            // The text is read through the registered "Text" type, like any other field. If that
            // type or its readable "text" field is not registered, the message is the same as for
            // an object without the component.
            const TypeInfo* t = Registry::global().find("Text");
            const FieldInfo* f = t ? t->field("text") : nullptr;
            Component* c = t ? o->getComponent(*t) : nullptr;
            if (!c || !f || !f->get) return fail(w[2] + " has no Text component");
            return expectScalar("text of " + w[2], *f->get(t->fromComponent(c)), "==", w[3]);
        }
        if (what == "scene") {
            if (m_world.sceneName() == w[2]) return 0;
            return fail("expected scene \"" + w[2] + "\", found \"" + m_world.sceneName() + "\"");
        }
        // what == "log"
        if (log::contains(w[2])) return 0;
        return fail("expected the log line \"" + w[2] + "\", which was not written");
    }

    /// The stored value read with the type the key holds (the expected text decides for a missing key).
    Scalar prefValue(const std::string& key, const std::string& want) {
        // The stored type wins over the look of the expected word, so a key that holds a string is
        // compared as a string even when the script expects 5.
        if (auto t = m_prefs.typeOf(key)) {
            switch (*t) {
            case PreferenceStore::Type::Int:
                return m_prefs.getInt(key);
            case PreferenceStore::Type::Float:
                return m_prefs.getFloat(key);
            case PreferenceStore::Type::String:
                return m_prefs.getString(key);
            }
        }
        // For a missing key the expected word picks the getter, so both sides have matching types:
        // 0 asks for an int, 0.5 for a float, abc for a string. The int test comes first because a
        // whole number would also read as a float.
        int n;
        float f;
        if (parseInt(want, n)) return m_prefs.getInt(key);
        if (parseFloat(want, f)) return m_prefs.getFloat(key);
        return m_prefs.getString(key);
    }

    std::string m_name;
    // The world, store and hooks are held by reference and must outlive this object, which
    // Scenario::run creates for a single run.
    World& m_world;
    PreferenceStore& m_prefs;
    const ScenarioHooks& m_hooks;
    int m_line = 0;
};

} // namespace

int Scenario::run(World& world, PreferenceStore& prefs, const ScenarioHooks& hooks) {
    Run run(m_name, world, prefs, hooks);
    // The first command that returns a nonzero code ends the run, and that code becomes the
    // result. Later lines are not tried, since they build on the state the earlier ones leave. A
    // scenario without commands passes.
    for (const Command& c : m_commands)
        if (int rc = run.exec(c); rc != 0) return rc;
    return kPassed;
}

} // namespace engine
