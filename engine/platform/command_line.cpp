// Flag parsing: every flag is checked, a bad one is named with the way to get help.
#include "engine/platform/command_line.h"

#include "engine/core/format.h"
#include "engine/platform/scenario.h"

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

// A value as an error quotes it: a megabyte pasted into a flag is not repeated on the console.
std::string shown(const std::string& value) {
    return format::quotable(value);
}

// Succeeds only when the whole string is one number. from_chars takes no leading space or plus
// sign and ignores the locale, so "0.5" reads the same on every machine.
template <class T>
bool number(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Both halves are needed: ec reports an empty string, a non-number or a value too large for T,
    // while the pointer check catches leftovers, since "60abc" parses as 60 and stops at the "a".
    return ec == std::errc() && p == s.data() + s.size();
}

// "L,T,R,B" or "TARGET,TEXT": N whole or decimal numbers of window pixels, comma-separated.
template <std::size_t N>
bool windowPixels(const std::string& s, std::array<float, N>& out) {
    // For "80,0,80,24" the pieces run from 0 to 2, 3 to 4, 5 to 7 and 8 to 10. With "80,0,80" the
    // third search finds no comma and the text is refused.
    std::size_t start = 0;
    for (std::size_t k = 0; k < N; ++k) {
        // The last piece runs to the end of the string instead of to a comma, so a fifth number
        // stays inside it ("24,9") and number() refuses it at the comma.
        const std::size_t end = k + 1 < N ? s.find(',', start) : s.size();
        if (end == std::string::npos) return false;
        float v = 0;
        // The range is written as a negated "inside" test because from_chars also reads "nan" into
        // a float: every comparison with NaN is false, so this form refuses it where "v < 0 || v >
        // 4096" would let it through.
        if (!number(s.substr(start, end - start), v) || !(v >= 0 && v <= 4096)) return false;
        out[k] = v;
        start = end + 1;
    }
    return true;
}

// Returns a pointer into the caller's vector, valid only while that vector is alive and unchanged;
// null when no game flag has this name. The name is stored without dashes, so they are added for
// the comparison.
const GameOption* gameOptionFor(const std::string& flag, const std::vector<GameOption>& options) {
    for (const GameOption& o : options)
        if (flag == "--" + o.name) return &o;
    return nullptr;
}

// Joins the choices as the help and the errors show them: "low" and "high" become "low|high", and
// an empty list gives an empty string.
std::string choicesText(const GameOption& o) {
    std::string text;
    for (std::size_t i = 0; i < o.choices.size(); ++i)
        text += (i ? "|" : "") + o.choices[i];
    return text;
}

} // namespace

// Each path that returns nullopt has set `error` first, and the half-filled CommandLine is dropped
// with it, so a caller gets either a fully checked result or a message. On success `error` is left
// as it was.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error,
                                            const std::vector<GameOption>& gameOptions) {
    CommandLine c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the flag and moves i onto it, so the loop's own ++i then steps
        // past the value. With "--fps 30" at 0 and 1, i becomes 1 here and 2 for the next round.
        // `a` was bound before the move and still names the flag in messages.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        // A name or path flag: an empty value would quietly mean "the default" (the player's real
        // save folder for --prefs-dir), and a flag in its place means the value was left out.
        auto text = [&](const char* what) -> const std::string* {
            const std::string* v = value(what);
            if (!v) return nullptr;
            if (v->empty()) {
                error = a + " needs " + what + ", not an empty value";
                return nullptr;
            }
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test: "--headless" is refused, while a name with "--" further in passes.
            if (v->rfind("--", 0) == 0) {
                error = a + " needs " + what + ", not the option \"" + shown(*v) + "\"";
                return nullptr;
            }
            return v;
        };
        // Shared by the branches that take a value. The plain switches only set a field, and
        // --help does not end the parsing: a bad flag after it is still an error.
        const std::string* v = nullptr;
        if (a == "--headless")
            c.headless = true;
        else if (a == "--fullscreen")
            c.fullscreen = true;
        else if (a == "--dump-prefs")
            c.dumpPrefs = true;
        else if (a == "--timings")
            c.timings = true;
        else if (a == "--soak")
            c.soak = true;
        else if (a == "--verbose")
            c.verbose = true;
        else if (a == "--help" || a == "-h")
            c.help = true;
        else if (a == "--version")
            c.version = true;
        else if (a == "--scene") {
            if (!(v = text("a scene name"))) return std::nullopt;
            c.scene = *v;
        } else if (a == "--prefs-dir") {
            if (!(v = text("a directory"))) return std::nullopt;
            c.prefsDir = *v;
        } else if (a == "--content") {
            if (!(v = text("a directory"))) return std::nullopt;
            c.contentDir = *v;
        } else if (a == "--scenario") {
            if (!(v = text("a file"))) return std::nullopt;
            c.scenario = *v;
        } else if (a == "--log-file") {
            if (!(v = text("a file"))) return std::nullopt;
            c.logFile = *v;
        } else if (a == "--export-save" || a == "--import-save") {
            if (!(v = text("a file"))) return std::nullopt;
            (a == "--export-save" ? c.exportSave : c.importSave) = *v;
        } else if (a == "--list-objects" || a == "--check-layout") {
            if (!(v = text("a scene name"))) return std::nullopt;
            (a == "--list-objects" ? c.listObjects : c.checkLayout) = *v;
        } else if (a == "--audio-out") {
            if (!(v = text("a .wav file"))) return std::nullopt;
            c.audioOut = *v;
        } else if (a == "--seed") {
            if (!(v = value("a number"))) return std::nullopt;
            // The seed is unsigned, so from_chars itself refuses a minus sign, and a number beyond
            // 64 bits fails as out of range; no range test is needed here.
            if (!number(*v, c.seed)) {
                error = "--seed needs a whole number >= 0, not \"" + shown(*v) + "\"";
                return std::nullopt;
            }
        } else if (a == "--fps") {
            if (!(v = value("a number"))) return std::nullopt;
            if (!number(*v, c.fps) || c.fps < 0 || c.fps > 1000) {
                error = "--fps needs a whole number from 0 to 1000, not \"" + shown(*v) + "\"";
                return std::nullopt;
            }
            // Must be copied before the next line replaces a zero. "--fps 0" leaves windowFps 0
            // (no limiter) and fps 60, "--fps 30" sets both to 30, and without the flag windowFps
            // stays -1.
            c.windowFps = c.fps;
            if (c.fps == 0) c.fps = 60; // the headless clock still needs a rate
        } else if (a == "--quality") {
            if (!(v = value("a level 0, 1 or 2"))) return std::nullopt;
            if (!number(*v, c.quality) || c.quality < 0 || c.quality > 2) {
                error = "--quality needs 0, 1 or 2, not \"" + shown(*v) + "\"";
                return std::nullopt;
            }
        } else if (a == "--device-memory") {
            if (!(v = value("megabytes"))) return std::nullopt;
            // The lower bound is 1 because a stored 0 means that the platform is asked instead.
            if (!number(*v, c.deviceMemoryMB) || c.deviceMemoryMB < 1 || c.deviceMemoryMB > 1048576) {
                error = "--device-memory needs megabytes from 1 to 1048576, not \"" + shown(*v) + "\"";
                return std::nullopt;
            }
        } else if (a == "--frames") {
            if (!(v = value("a number"))) return std::nullopt;
            // The limit is the constant from scenario.h, but the message below and the help text
            // spell it out as 1000000, so a change of the constant has to reach both.
            if (!number(*v, c.frames) || c.frames < 0 || c.frames > kMaxScenarioFrames) {
                error = "--frames needs a whole number from 0 to 1000000 (--soak runs without end), not \"" +
                        shown(*v) + "\"";
                return std::nullopt;
            }
        } else if (a == "--safe-area") {
            if (!(v = value("four insets L,T,R,B"))) return std::nullopt;
            if (!windowPixels(*v, c.safeArea)) {
                error =
                    "--safe-area needs four window-pixel insets like 80,0,80,24 (each 0 to 4096), not \"" +
                    shown(*v) + "\"";
                return std::nullopt;
            }
        } else if (a == "--ui-minimum") {
            if (!(v = value("two sizes TARGET,TEXT"))) return std::nullopt;
            if (!windowPixels(*v, c.uiMinimum)) {
                error = "--ui-minimum needs two window-pixel sizes like 132,36 (each 0 to 4096), not \"" +
                        *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--window") {
            if (!(v = value("a size WxH"))) return std::nullopt;
            auto x = v->find('x');
            // The missing "x" is tested first, before its position is used to cut the string.
            // "1280x720" splits at 4 into "1280" and "720"; "1280x" leaves an empty height and
            // "1280x720x2" leaves "720x2", and number() refuses both.
            if (x == std::string::npos || !number(v->substr(0, x), c.windowWidth) ||
                !number(v->substr(x + 1), c.windowHeight) || c.windowWidth < 320 || c.windowHeight < 240 ||
                c.windowWidth > 16384 || c.windowHeight > 16384) {
                error = "--window needs a size like 1280x720 (at least 320x240), not \"" + shown(*v) + "\"";
                return std::nullopt;
            }
        } else if (const GameOption* option = gameOptionFor(a, gameOptions)) {
            // The temporary string behind c_str() lives until the end of this condition, long
            // enough because value() copies the text into `error` before it returns.
            if (!(v = value(("one of " + choicesText(*option)).c_str()))) return std::nullopt;
            // The match is exact, including upper and lower case, and an option with no choices
            // accepts no value.
            bool known = false;
            for (const std::string& choice : option->choices)
                known = known || *v == choice;
            if (!known) {
                error = a + " needs one of " + choicesText(*option) + ", not \"" + shown(*v) + "\"";
                return std::nullopt;
            }
            // Stored under the name without dashes; when the flag is given twice, the last value
            // wins.
            c.gameOptions[option->name] = *v;
        } else {
            // Reached by anything that matched neither the engine's flags nor the game's, a stray
            // word without dashes included. The engine's flags are compared first, so a game
            // option of the same name is not reached.
            error = "unknown option \"" + shown(a) + "\"";
            return std::nullopt;
        }
    }
    // Tested after the loop so that the order of the flags does not matter. Negative counts were
    // refused above, so frames >= 0 means that the flag was given, and even "--frames 0"
    // conflicts.
    if (c.soak && c.frames >= 0) {
        error = "--soak and --frames cannot be used together";
        return std::nullopt;
    }
    // An empty path can stand for "not given" here because text() refuses empty values.
    if (!c.exportSave.empty() && !c.importSave.empty()) {
        error = "--export-save and --import-save cannot be used together";
        return std::nullopt;
    }
    return c;
}

std::string usageText(const std::string& program, const std::vector<GameOption>& gameOptions) {
    std::string own;
    for (const GameOption& o : gameOptions) {
        std::string flag = "  --" + o.name + " " + choicesText(o);
        // Pads the flag so its help starts at column 23, in line with the engine's flags below. "
        // --mode a|b" has 12 characters and grows to 23; one of 30 grows to 31, keeping one space
        // before its help.
        flag.resize(std::max<std::size_t>(flag.size() + 1, 23), ' ');
        own += flag + o.help + "\n";
    }
    // The adjacent literals join into one at compile time, and the game's lines follow after
    // --help. Defaults and limits quoted here are plain text, to be kept in step with CommandLine
    // and the checks above.
    return "usage: " + program +
           " [options]\n"
           "  --headless           run without a window or sound card, on a fixed frame clock\n"
           "  --scene NAME         first scene (default: the splash screen)\n"
           "  --prefs-dir DIR      where the save file prefs.db lives (default: the user's data directory)\n"
           "  --content DIR        authored content to load instead of the game's own\n"
           "  --seed N             seed of the random generator (default 1)\n"
           "  --fps N              frames per second of the headless clock (default 60); in a window, the\n"
           "                       frame rate to hold, 0 for no limiter (benchmarks)\n"
           "  --quality N          renderer quality 0 (fastest), 1 (default) or 2 (sun shadows, full\n"
           "                       resolution), instead of the device's choice\n"
           "  --device-memory MB   act as a device with this much memory (the first-run quality pick)\n"
           "  --scenario FILE      run a scenario script, then exit (0 passed, 1 an expectation failed, 2 "
           "bad input)\n"
           "  --frames N           stop after N frames (at most 1000000)\n"
           "  --soak               run until stopped, headless too (soak tests)\n"
           "  --log-file FILE      also write the log to FILE\n"
           "  --audio-out FILE     headless: write the mixed sound to a .wav file\n"
           "  --window WxH         window size (default 1280x720)\n"
           "  --fullscreen         full screen\n"
           "  --safe-area L,T,R,B  keep the controls this many window pixels in from each edge (a notch)\n"
           "  --ui-minimum TARGET,TEXT  draw no button or slider under TARGET window pixels on its short\n"
           "                       side and no text under TEXT (a phone: 44 and 12 page pixels)\n"
           "  --dump-prefs         print every saved key, type and value as JSON, then exit\n"
           "  --export-save FILE   write every saved key, type and value to FILE as JSON, then exit\n"
           "  --import-save FILE   check FILE (as --export-save writes it) and replace the save with it, "
           "then "
           "exit\n"
           "  --list-objects SCENE print the object paths of SCENE with their components and registered\n"
           "                       fields (what a scenario's PATHs and `expect field` name), then exit\n"
           "  --check-layout SCENE lay SCENE out at 4:3, 16:9, 19.5:9, 21:9, with a notch and on three\n"
           "                       phones (their minimum sizes) and a tablet, each panel shown in turn,\n"
           "                       print every collision, then exit (1 when there is one)\n"
           "  --timings            at exit, print median, 95th-percentile and mean frame times, peak memory\n"
           "  --verbose            also print information lines on the console (they always go to the log "
           "file)\n"
           "  --version            print the version and exit\n"
           "  --help               this text\n" +
           own;
}

} // namespace engine
