// Ogg Vorbis files from synthesised sound: main writes the soundtracks through it, and the audio
// tests make their Ogg fixtures with it. The game itself only decodes.
#pragma once

#include "platform/audio/Wav.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace oob::synth {

// Every file gets the same stream serial, so encoding the same samples twice gives the same bytes.
constexpr int kOggSerial = 0x006F6F62;

// quality: libvorbis's VBR scale, -0.1 (smallest) to 1 (best). Returns the file's bytes, or an error
// in `error`.
std::string EncodeOggVorbis(const AudioClipData& clip, float quality, std::string& error);
// The same, written through OutputFile so a failure leaves no half-written file. Empty on success.
std::string WriteOggVorbis(const std::filesystem::path& path, const AudioClipData& clip, float quality);

}  // namespace oob::synth
