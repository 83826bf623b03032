// Looks at a screenshot of the riding screen, at any window shape: the throttle and the left
// steering button hug the bottom corners (36 reference pixels in, whatever the width), each an
// opaque face with its white pictogram, and the speedometer's dial shows a number of at least two
// figures with its needle turned to the left of twelve o'clock (a low speed).
//   check_hud_picture FILE.png      exit 0 when the picture looks right, 1 when not
#include "picture_file.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using picture::at;
using picture::Image;
using picture::Rgb;

// The layout of the riding screen, in reference pixels of a canvas 720 high (content/generator).
constexpr double kMargin = 36;
constexpr double kThrottleW = 140, kThrottleH = 160, kSteerW = 130, kSteerH = 130;
constexpr double kDialSize = 176, kDialBottom = 14, kReadoutDown = 40;

bool throttleGreen(Rgb c) {
    return c.g >= 90 && c.g > c.r + 50 && c.g > c.b + 30;
}
bool faceDark(Rgb c) {
    return std::max({c.r, c.g, c.b}) <= 70 && c.b >= c.r + 12;
}
bool white(Rgb c) {
    return c.r >= 200 && c.g >= 200 && c.b >= 200;
}
bool needleOrange(Rgb c) {
    return c.r >= 200 && c.g >= 70 && c.g <= 160 && c.b <= 90;
}

/// Pixels of a box given in reference pixels; `test` picks them.
struct Box {
    double x0, y0, x1, y1;
};

class Picture {
public:
    explicit Picture(const Image& img) : m_img(img), m_scale(img.height / 720.0) {}
    double width() const { return m_img.width / m_scale; } // the canvas's width in reference pixels

    double share(Box b, const std::function<bool(Rgb)>& test) const {
        long hits = 0, all = 0;
        forEach(b, [&](int x, int y) {
            ++all;
            hits += test(at(m_img, x, y));
        });
        return all ? static_cast<double>(hits) / static_cast<double>(all) : 0;
    }
    /// Separate blobs of passing pixels (4-connected) of at least `minimum` reference pixels².
    int blobs(Box b, const std::function<bool(Rgb)>& test, double minimum) const {
        const int x0 = px(b.x0), y0 = px(b.y0), w = px(b.x1) - x0, h = px(b.y1) - y0;
        if (w <= 0 || h <= 0) return 0;
        std::vector<int> seen(static_cast<std::size_t>(w) * h, 0);
        int count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (seen[y * w + x] || !test(at(m_img, x0 + x, y0 + y))) continue;
                long size = 0;
                std::vector<int> stack{y * w + x};
                seen[y * w + x] = 1;
                while (!stack.empty()) {
                    const int i = stack.back();
                    stack.pop_back();
                    ++size;
                    const int cx = i % w, cy = i / w;
                    const int nx[4] = {cx - 1, cx + 1, cx, cx}, ny[4] = {cy, cy, cy - 1, cy + 1};
                    for (int k = 0; k < 4; ++k) {
                        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                        const int j = ny[k] * w + nx[k];
                        if (seen[j] || !test(at(m_img, x0 + nx[k], y0 + ny[k]))) continue;
                        seen[j] = 1;
                        stack.push_back(j);
                    }
                }
                if (size >= minimum * m_scale * m_scale) ++count;
            }
        return count;
    }
    /// The mean position, in reference pixels, of the passing pixels of a box (false: none).
    bool centroid(Box b, const std::function<bool(Rgb)>& test, double& cx, double& cy) const {
        double sx = 0, sy = 0;
        long n = 0;
        forEach(b, [&](int x, int y) {
            if (!test(at(m_img, x, y))) return;
            sx += x;
            sy += y;
            ++n;
        });
        if (!n) return false;
        cx = sx / n / m_scale;
        cy = sy / n / m_scale;
        return true;
    }

private:
    int px(double ref) const { return static_cast<int>(ref * m_scale); }
    void forEach(Box b, const std::function<void(int, int)>& fn) const {
        const int x0 = std::max(0, px(b.x0)), x1 = std::min(m_img.width, px(b.x1));
        const int y0 = std::max(0, px(b.y0)), y1 = std::min(m_img.height, px(b.y1));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                fn(x, y);
    }

    const Image& m_img;
    double m_scale;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    Image img;
    std::string error;
    if (!picture::readPng(argv[1], img, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    int failures = 0;
    auto check = [&](bool ok, const char* what, double value) {
        std::printf("%-56s %8.3f  %s\n", what, value, ok ? "ok" : "WRONG");
        failures += !ok;
    };
    const Picture pic(img);
    const double W = pic.width(), H = 720;
    std::printf("%s: %dx%d, canvas %.0f x 720\n", argv[1], img.width, img.height, W);

    // The throttle: its face fills the box 36 in from the bottom-right corner, and stops there.
    const Box throttle{W - kMargin - kThrottleW + 6, H - kMargin - kThrottleH + 6, W - kMargin - 6,
                       H - kMargin - 6};
    check(pic.share(throttle, throttleGreen) >= 0.45, "throttle face in the bottom-right corner",
          pic.share(throttle, throttleGreen));
    check(pic.share(throttle, white) >= 0.08, "throttle pictogram on it", pic.share(throttle, white));
    const Box throttleEdge{W - kMargin - 12, H - kMargin - kThrottleH + 10, W - kMargin - 3,
                           H - kMargin - 10};
    check(pic.share(throttleEdge, throttleGreen) >= 0.9, "throttle reaches 36 px from the right edge",
          pic.share(throttleEdge, throttleGreen));
    const Box rightMargin{W - kMargin + 4, H - kMargin - kThrottleH + 10, W - 2, H - kMargin - 10};
    check(pic.share(rightMargin, throttleGreen) <= 0.05, "and no further",
          pic.share(rightMargin, throttleGreen));

    // The left steering button in the bottom-left corner.
    const Box steer{kMargin + 6, H - kMargin - kSteerH + 6, kMargin + kSteerW - 6, H - kMargin - 6};
    check(pic.share(steer, faceDark) >= 0.45, "steer face in the bottom-left corner",
          pic.share(steer, faceDark));
    check(pic.share(steer, white) >= 0.1, "steer pictogram on it", pic.share(steer, white));
    const Box steerEdge{kMargin + 3, H - kMargin - kSteerH + 10, kMargin + 12, H - kMargin - 10};
    check(pic.share(steerEdge, faceDark) >= 0.9, "steer reaches 36 px from the left edge",
          pic.share(steerEdge, faceDark));

    // The speedometer between them: a dark dial, a number of two figures, the needle to the left.
    const double cx = W / 2, cy = H - kDialBottom - kDialSize / 2;
    const Box dialRing{cx - 30, cy - 70, cx + 30, cy - 50};
    check(pic.share(dialRing,
                    [](Rgb c) {
                        return std::max({c.r, c.g, c.b}) <= 60;
                    }) >= 0.5,
          "the dial's dark face", pic.share(dialRing, [](Rgb c) {
              return std::max({c.r, c.g, c.b}) <= 60;
          }));
    const Box readout{cx - 45, cy + kReadoutDown - 20, cx + 45, cy + kReadoutDown + 20};
    const int figures = pic.blobs(readout, white, 12);
    check(figures >= 2, "figures of the speed on the dial", figures);
    double nx = 0, ny = 0;
    const bool needle = pic.centroid({cx - 88, cy - 88, cx + 88, cy + 88}, needleOrange, nx, ny);
    check(needle && nx < cx - 8 && ny < cy, "needle left of twelve o'clock (a low speed)",
          needle ? nx - cx : 0);
    if (failures) std::printf("%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
