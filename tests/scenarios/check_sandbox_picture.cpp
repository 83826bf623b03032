// Looks at a screenshot of the Sandbox: not blank, the sky blue above the street, the road grey
// under the camera, the red bike low in the middle and grass somewhere.
//   check_sandbox_picture FILE.png      exit 0 when the picture looks right, 1 when not
#include "picture_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

namespace {

using picture::at;
using picture::Image;
using picture::readPng;
using picture::Rgb;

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
    // the sky is open above it, the bike sits low in the picture with the road ahead above it, and
    // the road is under the camera.
    check(share(img, 0.45, 0.03, 0.55, 0.14, skyBlue) >= 0.9, "sky blue above the street",
          share(img, 0.45, 0.03, 0.55, 0.14, skyBlue), "of the box");
    check(share(img, 0.47, 0.86, 0.53, 0.97, roadGrey) >= 0.9, "road grey under the camera",
          share(img, 0.47, 0.86, 0.53, 0.97, roadGrey), "of the box");
    long red = 0;
    const double redShare = share(img, 0.44, 0.56, 0.56, 0.8, bikeRed, &red);
    const double scale = static_cast<double>(img.width) * img.height / (1280.0 * 720.0);
    check(red >= 800 * scale, "red bike low in the middle", redShare, "of the box");
    check(share(img, 0, 0, 1, 1, grassGreen) >= 0.02, "grass green somewhere",
          share(img, 0, 0, 1, 1, grassGreen), "of the picture");
    if (failures) std::printf("%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
