// Number formatting works on the exact decimal expansion of the value, so rounding decisions are
// the true ones (2.675f is 2.67499..., 0.125 is a real tie).
#include "engine/core/format.h"

#include "engine/core/log.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace engine::format {
namespace {

// Rounds |value| to `decimals` places, halves away from zero; returns digits with the point.
std::string fixedAbs(double value, int decimals) {
    const double a = std::fabs(value);
    // Whole-number formats of everyday values (places, clocks, distances: every frame) need no long
    // print: rounding half away from zero is exactly what std::round does on the binary value.
    if (decimals == 0 && a < 1e15) return std::to_string(static_cast<long long>(std::round(a)));
    char buf[512];
    // 60 places are more than any float or a double in our ranges needs to be exact for ties.
    std::snprintf(buf, sizeof buf, "%.60f", std::fabs(value));
    std::string s(buf);
    std::size_t dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    std::string frac = s.substr(dot + 1);
    bool roundUp = frac[static_cast<std::size_t>(decimals)] >= '5';
    std::string digits = intPart + frac.substr(0, static_cast<std::size_t>(decimals));
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
                --i;
            } else {
                digits[static_cast<std::size_t>(i)] += 1;
                break;
            }
        }
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    std::size_t intLen = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    std::size_t nz = out.find_first_not_of('0');
    out = nz == std::string::npos ? "0" : out.substr(nz);
    if (decimals > 0) out.append(1, '.').append(digits, intLen, std::string::npos);
    return out;
}

bool isZeroText(const std::string& s) {
    return s.find_first_not_of("0.") == std::string::npos;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A bad format or pattern is a slip that would repeat every frame its text is shown: one error
// line per distinct slip says what is wrong without flooding the log.
void reportOnce(const std::string& line) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (reported.count(line)) return;
    if (reported.size() < 256) reported.insert(line);
    log::error(line);
}

// The decimals of an "F<n>" format: "F" alone is two, as the HUD expects; anything but 0 to
// kMaxDecimals plain digits is refused (-1), since the digits printed past that are noise.
constexpr int kMaxDecimals = 15;

int fixedDecimals(std::string_view fmt) {
    std::string_view digits = fmt.substr(1);
    if (digits.empty()) return 2;
    if (digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    int n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return n <= kMaxDecimals ? n : -1;
}

} // namespace

std::string number(double value, std::string_view fmt) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (!fmt.empty() && (fmt[0] == 'F' || fmt[0] == 'f')) {
        int decimals = fixedDecimals(fmt);
        if (decimals < 0) {
            reportOnce("format: bad number format \"" + std::string(fmt) + "\" (F0 to F" +
                       std::to_string(kMaxDecimals) + ", or F for F2)");
            return defaultFloat(static_cast<float>(value));
        }
        std::string body = fixedAbs(value, decimals);
        return (value < 0 && !isZeroText(body) ? "-" : "") + body;
    }
    if (fmt.find_first_not_of('0') == std::string_view::npos && !fmt.empty()) {
        std::string body = fixedAbs(value, 0);
        if (body.size() < fmt.size()) body.insert(0, fmt.size() - body.size(), '0');
        return (value < 0 && !isZeroText(body) ? "-" : "") + body;
    }
    if (fmt.find_first_not_of('#') == std::string_view::npos && !fmt.empty()) {
        std::string body = fixedAbs(value, 0);
        if (body == "0") return "";
        return (value < 0 ? "-" : "") + body;
    }
    return defaultFloat(static_cast<float>(value));
}

std::string composite(std::string_view pattern, std::initializer_list<double> args) {
    std::string out;
    const double* a = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '{') {
            out += c;
            continue;
        }
        std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos) {
            out += pattern.substr(i);
            break;
        }
        std::string_view inner = pattern.substr(i + 1, close - i - 1);
        std::size_t colon = inner.find(':');
        std::string_view indexText = inner.substr(0, colon);
        std::size_t index = 0;
        auto [end, ec] = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        if (indexText.empty() || ec != std::errc() || end != indexText.data() + indexText.size() ||
            index >= args.size()) {
            // Shown as written, so the slip is visible on screen as well as in the log.
            reportOnce("format: \"" + std::string(pattern) + "\" has a placeholder {" + std::string(inner) +
                       "} that names none of its " + std::to_string(args.size()) + " arguments");
            out += pattern.substr(i, close - i + 1);
            i = close;
            continue;
        }
        double v = a[index];
        if (colon == std::string_view::npos) {
            out += v == std::floor(v) && std::fabs(v) < 1e15 ? integer(static_cast<long long>(v))
                                                             : defaultFloat(static_cast<float>(v));
        } else {
            out += number(v, inner.substr(colon + 1));
        }
        i = close;
    }
    return out;
}

std::string integer(long long value) {
    return std::to_string(value);
}

std::string defaultFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci looks like "-1.2345e+02": split into sign, digits and exponent.
    bool neg = sci[0] == '-';
    if (neg) sci.erase(0, 1);
    std::size_t e = sci.find('e');
    std::string mant = sci.substr(0, e);
    int exp = std::stoi(sci.substr(e + 1));
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    std::string out;
    if (exp >= 15 || exp < -4) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out.append(1, '.').append(digits, 1, std::string::npos);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += eb;
    } else if (exp < 0) {
        out = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    } else {
        std::size_t intLen = static_cast<std::size_t>(exp) + 1;
        if (digits.size() <= intLen)
            out = digits + std::string(intLen - digits.size(), '0');
        else
            out = digits.substr(0, intLen).append(1, '.').append(digits, intLen, std::string::npos);
    }
    return (neg ? "-" : "") + out;
}

std::string quotable(std::string_view text, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > maxBytes) out += "...";
    return out;
}

std::string colorToHex(Color c) {
    auto channel = [](float v) {
        double x = std::nearbyint(static_cast<double>(v) * 255.0); // default mode: halves to even
        if (!(x >= 0)) x = 0;
        if (x > 255) x = 255;
        return static_cast<int>(x);
    };
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b),
                  channel(c.a));
    return buf;
}

bool parseHtmlColor(std::string_view text, Color& out) {
    out = Color::clear();
    if (text.size() < 2 || text[0] != '#') return false;
    std::string_view hex = text.substr(1);
    for (char ch : hex)
        if (hexDigit(ch) < 0) return false;
    int v[4] = {255, 255, 255, 255};
    switch (hex.size()) {
    case 3:
    case 4:
        for (std::size_t i = 0; i < hex.size(); ++i)
            v[i] = hexDigit(hex[i]) * 17;
        break;
    case 6:
    case 8:
        for (std::size_t i = 0; i < hex.size() / 2; ++i)
            v[i] = hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]);
        break;
    default:
        return false;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

} // namespace engine::format
