/*
 * Writes 16-bit PCM WAV files through an OutputFile. Open puts down a header with a data size of
 * zero, Append converts floats and counts the frames written, and Close returns to byte 0 to write
 * the header again with the real size before it commits. The header is 44 bytes both times, so the
 * rewrite leaves the samples alone.
 */
#include "platform/audio/Wav.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

namespace oob {
namespace {

// The RIFF size is 36 plus the data bytes, so this limit keeps that sum from wrapping.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;  // RIFF sizes are 32-bit

void Put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v & 0xFF);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v) {
    Put16(at, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(at + 2, static_cast<std::uint16_t>(v >> 16));
}

// For stereo at 48000 Hz, blockAlign is 4 and the byte rate 192000.
std::array<std::uint8_t, 44> Header(int sampleRate, int channels, std::uint32_t dataBytes) {
    std::array<std::uint8_t, 44> h{};
    auto blockAlign = static_cast<std::uint16_t>(channels * 2);
    std::memcpy(h.data(), "RIFF", 4);
    Put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    Put32(h.data() + 16, 16);
    Put16(h.data() + 20, 1);
    Put16(h.data() + 22, static_cast<std::uint16_t>(channels));
    Put32(h.data() + 24, static_cast<std::uint32_t>(sampleRate));
    Put32(h.data() + 28, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    Put16(h.data() + 32, blockAlign);
    Put16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    Put32(h.data() + 40, dataBytes);
    return h;
}

}  // namespace

// 1.0 scales to 32768, one more than int16_t holds, so the second clamp makes it 32767; -1.0 fits
// as -32768.
std::int16_t ToPcm16(float sample) {
    float scaled = std::nearbyint(std::clamp(sample, -1.0f, 1.0f) * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

WavWriter::~WavWriter() { Close(); }

std::string WavWriter::Open(const std::filesystem::path& path, int sampleRate, int channels) {
    Close();
    // Append divides by the channel count and relies on this check.
    if (sampleRate <= 0 || (channels != 1 && channels != 2)) {
        return fmt::format("{}: cannot write {} channels at {} Hz", path.string(), channels, sampleRate);
    }
    if (std::string error = _file.Open(path); !error.empty()) return error;
    _sampleRate = sampleRate;
    _channels = channels;
    _frames = 0;
    auto header = Header(sampleRate, channels, 0);
    _file.Write(header.data(), header.size());
    return {};
}

void WavWriter::Append(std::span<const float> interleaved) {
    if (!_file.IsOpen() || _file.Failed()) return;
    // A trailing part of a frame is dropped: 5 stereo samples make 2 frames.
    std::size_t frames = interleaved.size() / static_cast<std::size_t>(_channels);
    // Frames past the size limit are dropped, so _frames never exceeds it and the subtraction
    // cannot wrap.
    std::uint64_t room = kMaxDataBytes / (2u * _channels) - _frames;
    frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, room));
    std::size_t count = frames * static_cast<std::size_t>(_channels);
    _scratch.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        Put16(_scratch.data() + 2 * i, static_cast<std::uint16_t>(ToPcm16(interleaved[i])));
    }
    if (_file.Write(_scratch.data(), _scratch.size())) _frames += frames;
}

std::string WavWriter::Close() {
    // Lets Open and the destructor call this whether or not a file is open.
    if (!_file.IsOpen()) return {};
    auto dataBytes = static_cast<std::uint32_t>(_frames * 2u * static_cast<std::uint64_t>(_channels));
    auto header = Header(_sampleRate, _channels, dataBytes);
    if (_file.Seek(0)) _file.Write(header.data(), header.size());
    return _file.Commit();
}

std::string WriteWav(const std::filesystem::path& path, const AudioClipData& clip) {
    WavWriter writer;
    if (auto error = writer.Open(path, clip.sampleRate, clip.channels); !error.empty()) return error;
    writer.Append(clip.samples);
    return writer.Close();
}

}  // namespace oob
