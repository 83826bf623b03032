// The WAV header is written as a placeholder on open and patched with the real sizes on close;
// fields are stored little-endian byte by byte so the file is the same on any machine.
#include "engine/audio/wav_writer.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

constexpr std::size_t kHeaderSize = 44;

void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xff);
}
void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v & 0xffff);
    put16(p + 2, v >> 16);
}

void makeHeader(unsigned char (&h)[kHeaderSize], int sampleRate, int channels, std::uint32_t dataBytes) {
    const auto blockAlign = static_cast<std::uint32_t>(channels * 2);
    std::copy_n("RIFF", 4, h);
    put32(h + 4, 36 + dataBytes);
    std::copy_n("WAVE", 4, h + 8);
    std::copy_n("fmt ", 4, h + 12);
    put32(h + 16, 16); // fmt chunk size
    put16(h + 20, 1);  // PCM
    put16(h + 22, static_cast<std::uint32_t>(channels));
    put32(h + 24, static_cast<std::uint32_t>(sampleRate));
    put32(h + 28, static_cast<std::uint32_t>(sampleRate) * blockAlign); // bytes per second
    put16(h + 32, blockAlign);
    put16(h + 34, 16); // bits per sample
    std::copy_n("data", 4, h + 36);
    put32(h + 40, dataBytes);
}

} // namespace

bool WavWriter::open(const std::string& path, int sampleRate, int channels) {
    close();
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) return false;
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_frames = 0;
    unsigned char h[kHeaderSize];
    makeHeader(h, sampleRate, channels, 0);
    std::fwrite(h, 1, kHeaderSize, m_file);
    return true;
}

void WavWriter::write(const std::int16_t* samples, std::size_t frames) {
    if (!m_file || frames == 0) return;
    // RIFF sizes are 32-bit: past ~6 hours of stereo the rest is dropped rather than corrupt the file.
    const std::uint64_t limit = (std::numeric_limits<std::uint32_t>::max() - 36) / (2u * m_channels);
    if (m_frames + frames > limit) frames = static_cast<std::size_t>(limit - m_frames);
    const std::size_t count = frames * static_cast<std::size_t>(m_channels);
    unsigned char buffer[4096];
    std::size_t done = 0;
    while (done < count) {
        const std::size_t chunk = std::min(count - done, sizeof buffer / 2);
        for (std::size_t i = 0; i < chunk; ++i)
            put16(buffer + 2 * i, static_cast<std::uint16_t>(samples[done + i]));
        std::fwrite(buffer, 2, chunk, m_file);
        done += chunk;
    }
    m_frames += frames;
    // Keep the header true as we go, so a run that ends without closing still leaves a playable file.
    writeHeader();
    std::fseek(m_file, 0, SEEK_END);
}

void WavWriter::writeHeader() {
    unsigned char h[kHeaderSize];
    makeHeader(h, m_sampleRate, m_channels, static_cast<std::uint32_t>(m_frames * 2u * m_channels));
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(h, 1, kHeaderSize, m_file);
}

void WavWriter::close() {
    if (!m_file) return;
    writeHeader();
    std::fclose(m_file);
    m_file = nullptr;
}

} // namespace engine
