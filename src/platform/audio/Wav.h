// Decoded sound in memory and the WAV files it comes from: the audio system loads clips through
// ReadWavFile (undecoded), tools and tests through ReadWav; the synthesiser and the --audio-out
// recorder write them. Errors are returned, never thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/OutputFile.h"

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

// A checked WAV file's samples as the file stores them (16-bit little-endian PCM or 32-bit float,
// interleaved), not decoded: what the audio system hands to OpenAL, which keeps its own copy.
struct WavSamples {
    int sampleRate = 0;
    int channels = 0;
    bool isFloat = false;
    std::span<const std::byte> data;  // a whole number of frames, inside the bytes it was scanned from

    std::size_t FrameCount() const {
        const std::size_t frameBytes = static_cast<std::size_t>(channels) * (isFloat ? 4 : 2);
        return frameBytes > 0 ? data.size() / frameBytes : 0;
    }
    double LengthSeconds() const {
        return sampleRate > 0 ? static_cast<double>(FrameCount()) / sampleRate : 0.0;
    }
};

struct WavFile {
    WavSamples samples;
    std::string error;                    // as WavReadResult's
    std::shared_ptr<const void> storage;  // what samples points into: the file mapped, or read
    bool Ok() const { return error.empty(); }
};

// Accepts RIFF/WAVE with 16-bit PCM or 32-bit IEEE float samples, mono or stereo, any rate;
// chunks other than "fmt " and "data" are skipped.
WavReadResult ReadWav(const std::filesystem::path& path);
// The same on bytes already in memory; name is what errors call the file.
WavReadResult ParseWav(std::span<const std::byte> bytes, std::string_view name);
// Checks the file as ReadWav does, with the same errors, but leaves the samples undecoded. The file
// is mapped rather than read where it can be, so a caller that needs only the length never pages
// the samples in.
WavFile ReadWavFile(const std::filesystem::path& path);
// Samples as floats in [-1, 1] (16-bit divided by 32768); non-finite float samples become 0.
void DecodeWavSamples(const WavSamples& samples, std::span<float> out);

// Writes 16-bit PCM (samples clamped to [-1, 1]). Returns an error, or empty on success.
std::string WriteWav(const std::filesystem::path& path, const AudioClipData& clip);

// 16-bit PCM samples to file, written as they come; the header gets its sizes on Close. The data
// goes to a temporary file that replaces the target on Close, so an interrupted run leaves no
// half-written WAV.
class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();  // closes, keeping what was written

    std::string Open(const std::filesystem::path& path, int sampleRate, int channels);
    bool IsOpen() const { return _file.IsOpen(); }
    void Append(std::span<const float> interleaved);
    // A write failed (a full disk); Close reports it.
    bool Failed() const { return _file.Failed(); }
    std::string Close();
    // Leaves the target as it was.
    void Abandon() { _file.Abandon(); }
    std::uint64_t FramesWritten() const { return _frames; }

private:
    OutputFile _file;
    int _sampleRate = 0;
    int _channels = 0;
    std::uint64_t _frames = 0;
    std::vector<std::uint8_t> _scratch;  // little-endian bytes of one Append
};

// The 16-bit value written for a sample; ReadWav maps it back by dividing by 32768.
std::int16_t ToPcm16(float sample);

}  // namespace oob
