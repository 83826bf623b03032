// A minimal PNG writer for screenshots: 8-bit RGB or RGBA, zlib "stored" blocks (no compression),
// with the CRC and Adler checksums every reader verifies. Small enough to own, so screenshots
// need no image library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::png {

/// PNG file bytes of an image given as rows from the top, `channels` (3 or 4) bytes a pixel.
std::vector<std::uint8_t> encode(int width, int height, int channels, const std::uint8_t* pixels);
/// Writes the file; false with `error` naming the path when it cannot.
bool write(const std::string& path, int width, int height, int channels, const std::uint8_t* pixels,
           std::string& error);

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler = 1);

} // namespace engine::png
