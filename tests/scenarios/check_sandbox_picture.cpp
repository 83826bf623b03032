// Looks at a screenshot of the Sandbox: not blank, the sky blue above the street, the road grey
// under the camera, the red bike in the middle and grass somewhere. Reads the PNG the renderer
// writes (8-bit RGB or RGBA, stored deflate blocks, no row filters) without an image library.
//   check_sandbox_picture FILE.png      exit 0 when the picture looks right, 1 when not
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels; // rows from the top
};

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           std::uint32_t(b[at + 3]);
}

bool readPng(const std::string& path, Image& img, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = "cannot open " + path, false;
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 || !std::equal(sig, sig + 8, b.begin())) return error = "not a PNG file", false;

    std::vector<std::uint8_t> z;
    for (std::size_t at = 8; at + 12 <= b.size();) {
        std::uint32_t len = be32(b, at);
        std::string type(b.begin() + static_cast<long>(at) + 4, b.begin() + static_cast<long>(at) + 8);
        if (at + 12 + len > b.size()) return error = "truncated " + type + " chunk", false;
        const std::size_t data = at + 8;
        if (type == "IHDR") {
            img.width = static_cast<int>(be32(b, data));
            img.height = static_cast<int>(be32(b, data + 4));
            const int depth = b[data + 8], colour = b[data + 9], interlace = b[data + 12];
            if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0)
                return error = "only 8-bit RGB or RGBA without interlace is read here", false;
            img.channels = colour == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            z.insert(z.end(), b.begin() + static_cast<long>(data), b.begin() + static_cast<long>(data + len));
        } else if (type == "IEND") {
            break;
        }
        at += 12 + len;
    }
    if (img.width <= 0 || img.height <= 0 || z.size() < 2) return error = "no image data", false;

    // zlib: a two-byte header, then deflate blocks; the writer only makes stored ones.
    std::vector<std::uint8_t> raw;
    std::size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > z.size()) return error = "truncated deflate stream", false;
        last = z[at] & 1;
        if ((z[at] >> 1) & 3) return error = "compressed deflate blocks are not read here", false;
        const std::size_t n = z[at + 1] | (z[at + 2] << 8);
        at += 5;
        if (at + n > z.size()) return error = "truncated stored block", false;
        raw.insert(raw.end(), z.begin() + static_cast<long>(at), z.begin() + static_cast<long>(at + n));
        at += n;
    }
    const std::size_t row = static_cast<std::size_t>(img.width) * img.channels;
    if (raw.size() != (row + 1) * img.height) return error = "image data of the wrong size", false;
    img.pixels.reserve(row * img.height);
    for (int y = 0; y < img.height; ++y) {
        const std::size_t start = y * (row + 1);
        if (raw[start] != 0) return error = "filtered rows are not read here", false;
        img.pixels.insert(img.pixels.end(), raw.begin() + static_cast<long>(start + 1),
                          raw.begin() + static_cast<long>(start + 1 + row));
    }
    return true;
}

struct Rgb {
    int r, g, b;
};

Rgb at(const Image& img, int x, int y) {
    const std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * img.channels];
    return {p[0], p[1], p[2]};
}

bool skyBlue(Rgb c) {
    return c.b >= 150 && c.b > c.r + 30 && c.g > c.r + 10;
}
bool roadGrey(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    const int mean = (c.r + c.g + c.b) / 3;
    return hi - lo <= 30 && mean >= 60 && mean <= 180;
}
bool bikeRed(Rgb c) {
    return c.r >= 140 && c.r * 10 >= c.g * 22 && c.r * 10 >= c.b * 22;
}
bool grassGreen(Rgb c) {
    return c.g >= 90 && c.g > c.r + 30 && c.g > c.b + 30;
}

/// Share of the pixels in a box (given as fractions of the picture) that pass `test`.
template <class Test>
double share(const Image& img, double x0, double y0, double x1, double y1, Test test, long* count = nullptr) {
    const int ax = static_cast<int>(x0 * img.width), bx = static_cast<int>(x1 * img.width);
    const int ay = static_cast<int>(y0 * img.height), by = static_cast<int>(y1 * img.height);
    long hits = 0, all = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            ++all;
            hits += test(at(img, x, y));
        }
    if (count) *count = hits;
    return all ? static_cast<double>(hits) / static_cast<double>(all) : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    Image img;
    std::string error;
    if (!readPng(argv[1], img, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    int failures = 0;
    auto check = [&](bool ok, const char* what, double value, const char* unit) {
        std::printf("%-44s %8.3f %s  %s\n", what, value, unit, ok ? "ok" : "WRONG");
        failures += !ok;
    };

    std::set<std::uint32_t> colours;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            Rgb c = at(img, x, y);
            colours.insert((std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | std::uint32_t(c.b));
        }
    std::printf("%s: %dx%d\n", argv[1], img.width, img.height);
    check(colours.size() >= 64, "distinct colours (a drawn scene, not blank)",
          static_cast<double>(colours.size()), "");
    // Where the follow camera puts things: the street runs away from the middle of the picture,
    // the sky is open above it, the bike is just below the centre and the road under the camera.
    check(share(img, 0.45, 0.03, 0.55, 0.14, skyBlue) >= 0.9, "sky blue above the street",
          share(img, 0.45, 0.03, 0.55, 0.14, skyBlue), "of the box");
    check(share(img, 0.47, 0.86, 0.53, 0.97, roadGrey) >= 0.9, "road grey under the camera",
          share(img, 0.47, 0.86, 0.53, 0.97, roadGrey), "of the box");
    long red = 0;
    const double redShare = share(img, 0.44, 0.42, 0.56, 0.66, bikeRed, &red);
    const double scale = static_cast<double>(img.width) * img.height / (1280.0 * 720.0);
    check(red >= 800 * scale, "red bike in the middle", redShare, "of the box");
    check(share(img, 0, 0, 1, 1, grassGreen) >= 0.02, "grass green somewhere",
          share(img, 0, 0, 1, 1, grassGreen), "of the picture");
    if (failures) std::printf("%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
