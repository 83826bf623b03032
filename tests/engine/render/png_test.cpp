// The screenshot PNG writer: files must decode in any reader, so the test decodes them itself,
// checking the signature, every chunk's CRC, the zlib stream's Adler-32 and the pixels.
#include "engine/render/png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace engine;

namespace {

// Takes encoded PNG bytes apart with a small reader of its own and compares the result with the
// pixels that went in. decode() walks the chunks, joins the IDAT data, unpacks the stored blocks
// and returns the raw scanlines; this helper reads the big-endian numbers on the way. The
// checksums come from the writer's own functions, so a separate test pins those to known values.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

struct Decoded {
    int width = 0, height = 0, colourType = -1;
    std::vector<std::uint8_t> raw; // inflated scanlines with their filter bytes
};

// Only what our writer produces: stored deflate blocks. Fails the test on any damage.
Decoded decode(const std::vector<std::uint8_t>& f) {
    Decoded d;
    const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(f.size() > 8 && std::equal(sig, sig + 8, f.begin()));
    std::vector<std::uint8_t> z;
    std::vector<std::string> order;
    // A chunk is length, type, data and CRC: 12 bytes besides the data, starting after the 8-byte
    // signature.
    for (std::size_t pos = 8; pos + 12 <= f.size();) {
        std::uint32_t len = be32(&f[pos]);
        std::string type(f.begin() + static_cast<long>(pos) + 4, f.begin() + static_cast<long>(pos) + 8);
        EXPECT_LE(pos + 12 + len, f.size());
        // The CRC covers the type and the data but not the length, hence len + 4 from the type on.
        EXPECT_EQ(png::crc32(&f[pos + 4], len + 4), be32(&f[pos + 8 + len])) << type << " CRC";
        const std::uint8_t* data = &f[pos + 8];
        if (type == "IHDR") {
            d.width = static_cast<int>(be32(data));
            d.height = static_cast<int>(be32(data + 4));
            EXPECT_EQ(data[8], 8);
            d.colourType = data[9];
        } else if (type == "IDAT") {
            // Gathered first and parsed after the loop, because the zlib stream may be split over
            // several IDAT chunks at any byte.
            z.insert(z.end(), data, data + len);
        }
        order.push_back(type);
        pos += 12 + len;
    }
    EXPECT_EQ(order.front(), "IHDR");
    EXPECT_EQ(order.back(), "IEND");
    EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0) << "zlib header check bits";
    std::size_t p = 2;
    bool last = false;
    while (!last && p + 5 <= z.size()) {
        last = z[p] & 1;
        EXPECT_EQ((z[p] >> 1) & 3, 0) << "stored block";
        // Deflate stores its lengths low byte first, unlike PNG's own fields. The second one is
        // the complement of the first.
        std::size_t n = z[p + 1] | (z[p + 2] << 8);
        std::size_t nn = z[p + 3] | (z[p + 4] << 8);
        EXPECT_EQ(n ^ 0xFFFF, nn);
        d.raw.insert(d.raw.end(), z.begin() + static_cast<long>(p) + 5,
                     z.begin() + static_cast<long>(p + 5 + n));
        p += 5 + n;
    }
    EXPECT_TRUE(last);
    // Just the four bytes of the Adler-32 may follow the last block.
    EXPECT_EQ(p + 4, z.size());
    EXPECT_EQ(png::adler32(d.raw.data(), d.raw.size()), be32(&z[p]));
    return d;
}

} // namespace

// decode() checks files with these same two functions, so an error in them would agree with itself
// there; fixed values catch it.
TEST(Png, KnownChecksums) {
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(png::crc32(text, 9), 0xCBF43926u);
    const std::string wiki = "Wikipedia";
    EXPECT_EQ(png::adler32(reinterpret_cast<const std::uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
}

TEST(Png, SmallRgbaImageDecodesToTheSamePixels) {
    std::vector<std::uint8_t> px(3 * 2 * 4);
    for (std::size_t i = 0; i < 3 * 2; ++i) {
        px[i * 4] = static_cast<std::uint8_t>(i * 40);
        px[i * 4 + 1] = 7;
        px[i * 4 + 2] = static_cast<std::uint8_t>(255 - i);
        px[i * 4 + 3] = 128;
    }
    Decoded d = decode(png::encode(3, 2, 4, px.data()));
    EXPECT_EQ(d.width, 3);
    EXPECT_EQ(d.height, 2);
    EXPECT_EQ(d.colourType, 6);
    // A row is one filter byte and 3 * 4 pixel bytes, so row y starts at y * 13 and its pixels one
    // byte later.
    ASSERT_EQ(d.raw.size(), 2u * (1 + 3 * 4));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(d.raw[y * 13], 0) << "filter none";
        EXPECT_TRUE(std::equal(px.begin() + y * 12, px.begin() + (y + 1) * 12, d.raw.begin() + y * 13 + 1));
    }
}

TEST(Png, LargeRgbImageSpansSeveralBlocksAndWritesToDisk) {
    const int w = 300, h = 200; // 180 kB of scanlines: three stored blocks
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
    auto path = std::filesystem::temp_directory_path() / "motocity_png_test.png";
    std::string error;
    ASSERT_TRUE(png::write(path.string(), w, h, 3, px.data(), error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the checks, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    Decoded d = decode(bytes);
    EXPECT_EQ(d.colourType, 2);
    ASSERT_EQ(d.raw.size(), static_cast<std::size_t>(h) * (1 + w * 3));
    // Byte 199 * 901 + 6 = 179305 lies in the third block, so a byte lost or added at a block
    // boundary would shift it.
    EXPECT_EQ(d.raw[static_cast<std::size_t>(h - 1) * (1 + w * 3) + 1 + 5],
              px[static_cast<std::size_t>(h - 1) * w * 3 + 5]);

    EXPECT_FALSE(png::write("/nonexistent-dir/x.png", w, h, 3, px.data(), error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}
