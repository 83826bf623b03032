// Reads the PNG files the renderer writes (8-bit RGB or RGBA, stored deflate blocks, no row
// filters) without an image library, for the checkers of the windowed picture tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace picture {

// Turns a PNG file into packed pixel bytes that can be looked up by position. readPng joins the
// IDAT payloads into one zlib stream, unpacks its blocks into raw rows, then drops the filter byte
// in front of each row to fill the image. Lookups through at() rely on that packing, so they need
// a readPng that returned true: after a failure the size may be set while the pixels are missing.
struct Image {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels; // rows from the top
};

// Big-endian, as PNG stores its integers; the caller makes sure four bytes remain from `at`.
inline std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           std::uint32_t(b[at + 3]);
}

// Pass a fresh Image, since rows are appended to `pixels` without clearing it. Chunk CRCs and the
// zlib checksum are not compared.
inline bool readPng(const std::string& path, Image& img, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = "cannot open " + path, false;
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 || !std::equal(sig, sig + 8, b.begin())) return error = "not a PNG file", false;

    std::vector<std::uint8_t> z;
    // The 12 bytes around a chunk's data are its length, type and CRC, four each.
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
            // A deflate block may straddle two IDAT chunks, so they are joined before any
            // decoding.
            z.insert(z.end(), b.begin() + static_cast<long>(data), b.begin() + static_cast<long>(data + len));
        } else if (type == "IEND") {
            break;
        }
        at += 12 + len;
    }
    // A file without an IHDR chunk ends here too, its width still 0.
    if (img.width <= 0 || img.height <= 0 || z.size() < 2) return error = "no image data", false;

    // zlib: a two-byte header, then deflate blocks; the writer only makes stored ones.
    std::vector<std::uint8_t> raw;
    std::size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > z.size()) return error = "truncated deflate stream", false;
        last = z[at] & 1;
        if ((z[at] >> 1) & 3) return error = "compressed deflate blocks are not read here", false;
        // The length is little-endian, unlike the chunk fields; its complement, the next two
        // bytes, is skipped unchecked.
        const std::size_t n = z[at + 1] | (z[at + 2] << 8);
        at += 5;
        if (at + n > z.size()) return error = "truncated stored block", false;
        raw.insert(raw.end(), z.begin() + static_cast<long>(at), z.begin() + static_cast<long>(at + n));
        at += n;
    }
    const std::size_t row = static_cast<std::size_t>(img.width) * img.channels;
    // Each row carries one filter byte: 2x2 RGB needs (6 + 1) * 2 = 14 bytes.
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

// No bounds check, and alpha is ignored. In an RGB image 4 wide, x 1, y 2 starts at byte (2 * 4 +
// 1) * 3 = 27.
inline Rgb at(const Image& img, int x, int y) {
    const std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * img.channels];
    return {p[0], p[1], p[2]};
}

} // namespace picture
