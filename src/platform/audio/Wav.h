// Decoded sound in memory and the WAV files it comes from: the audio system loads clips through
// ReadWav, the synthesiser and the --audio-out recorder write them. Errors are returned, never thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace oob {

struct AudioClipData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, nominally in [-1, 1]

    std::size_t FrameCount() const { return channels > 0 ? samples.size() / channels : 0; }
    double LengthSeconds() const {
        return sampleRate > 0 ? static_cast<double>(FrameCount()) / sampleRate : 0.0;
    }
};

struct WavReadResult {
    AudioClipData clip;
    std::string error;  // empty on success; otherwise "<name>: <what>: expected ..., got ..."
    bool Ok() const { return error.empty(); }
};

// Accepts RIFF/WAVE with 16-bit PCM or 32-bit IEEE float samples, mono or stereo, any rate;
// chunks other than "fmt " and "data" are skipped.
WavReadResult ReadWav(const std::filesystem::path& path);
// The same on bytes already in memory; name is what errors call the file.
WavReadResult ParseWav(std::span<const std::byte> bytes, std::string_view name);

// Writes 16-bit PCM (samples clamped to [-1, 1]). Returns an error, or empty on success.
std::string WriteWav(const std::filesystem::path& path, const AudioClipData& clip);

// 16-bit PCM samples to file, written as they come; the header gets its sizes on Close. The data
// goes to "<path>.tmp" and is renamed on Close, so an interrupted run leaves no half-written WAV.
class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();  // closes, keeping what was written

    std::string Open(const std::filesystem::path& path, int sampleRate, int channels);
    bool IsOpen() const { return _file != nullptr; }
    void Append(std::span<const float> interleaved);
    std::string Close();
    std::uint64_t FramesWritten() const { return _frames; }

private:
    std::FILE* _file = nullptr;
    std::filesystem::path _path;
    int _sampleRate = 0;
    int _channels = 0;
    std::uint64_t _frames = 0;
    bool _failed = false;
    std::vector<std::uint8_t> _scratch;  // little-endian bytes of one Append
};

// The 16-bit value written for a sample; ReadWav maps it back by dividing by 32768.
std::int16_t ToPcm16(float sample);

}  // namespace oob
