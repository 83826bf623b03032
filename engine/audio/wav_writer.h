// WavWriter: streams 16-bit PCM to a RIFF/WAVE file. Headless runs write what the mixer rendered
// with it (--audio-out), so a scripted play-through can be listened to afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    /// Creates (or truncates) `path`; false when it cannot be written.
    bool open(const std::string& path, int sampleRate, int channels);
    /// Appends `frames` frames of interleaved samples.
    void write(const std::int16_t* samples, std::size_t frames);
    /// Writes the final sizes into the header; the file is a valid WAV from then on.
    void close();

    bool isOpen() const { return m_file != nullptr; }
    std::uint64_t framesWritten() const { return m_frames; }

private:
    void writeHeader();

    std::FILE* m_file = nullptr;
    int m_sampleRate = 0;
    int m_channels = 0;
    std::uint64_t m_frames = 0;
};

} // namespace engine
