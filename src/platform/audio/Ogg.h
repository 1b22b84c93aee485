// Ogg Vorbis music files: the audio system checks one with ReadOggFile when content loads and then
// streams it through OggDecoder; tools, tests and fuzzers decode whole files with ReadOgg. Errors
// name the file and are returned, never thrown.
#pragma once

#include "platform/audio/Wav.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace oob {

struct OggFile {
    int sampleRate = 0;
    int channels = 0;
    std::uint64_t frames = 0;                  // per channel
    std::shared_ptr<const std::string> bytes;  // the whole file, what decoders read from
    std::string error;                         // empty on success; otherwise "<name>: <what>"

    bool Ok() const { return error.empty(); }
    double LengthSeconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

// Accepts one Ogg stream of mono or stereo Vorbis. Every page is checked (capture pattern, version,
// checksum, one serial, no page missing, nothing after the last), and the Vorbis headers are read,
// but the audio is not decoded: a file damaged in a way that keeps its checksums right ends early
// when it plays. Files over 16 MiB are refused.
OggFile ReadOggFile(const std::filesystem::path& path);
// The same on bytes already in memory; name is what errors call the file.
OggFile ParseOggFile(std::string bytes, std::string_view name);

// Ogg's checksum of one whole page of `length` bytes, its own field (bytes 22-25) counted as zero.
std::uint32_t OggPageChecksum(const unsigned char* page, std::size_t length);

// Checked as ReadOggFile does, then decoded whole to what the game plays: 16-bit samples as floats.
WavReadResult ReadOgg(const std::filesystem::path& path);
WavReadResult ParseOgg(std::string bytes, std::string_view name);

}  // namespace oob
