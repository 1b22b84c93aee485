// The WAV reader on arbitrary bytes: both ways in (decoded from memory, and checked from a mapped file
// as the audio system loads clips) must agree on every input, and what they accept must be sound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "FuzzScratch.h"
#include "platform/audio/Wav.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = oob::fuzz::WriteScratch("input.wav", data, size);
    const oob::WavReadResult parsed = oob::ParseWav(std::as_bytes(std::span(data, size)), path.string());
    const oob::WavFile file = oob::ReadWavFile(path);

    Require(parsed.Ok() == file.Ok());
    if (!parsed.Ok()) {
        Require(parsed.error == file.error);
        return 0;
    }
    const oob::AudioClipData& clip = parsed.clip;
    Require(clip.channels == 1 || clip.channels == 2);
    Require(clip.sampleRate > 0);
    Require(clip.samples.size() % static_cast<std::size_t>(clip.channels) == 0);
    // Float files may go past full scale; only a non-finite sample would poison the mix.
    for (float sample : clip.samples) Require(std::isfinite(sample));

    const oob::WavSamples& raw = file.samples;
    Require(raw.channels == clip.channels && raw.sampleRate == clip.sampleRate);
    Require(raw.FrameCount() == clip.FrameCount());
    std::vector<float> decoded(raw.FrameCount() * static_cast<std::size_t>(raw.channels));
    oob::DecodeWavSamples(raw, decoded);
    Require(decoded == clip.samples);
    return 0;
}
