// The Ogg reader on arbitrary bytes, driven as a streamed soundtrack uses it: ParseOggFile checks the file,
// then an OggDecoder plays it a few buffers at a time, rewinds to loop and plays again. Each input is tried
// as it is and with its page checksums made right, since otherwise almost every mutation stops at the
// checksum and the decoder is never reached. stb_vorbis is compiled into this program from the same Debian
// header the game uses (its symbols take the place of the shared library's), so that the fuzzer sees its
// branches and the sanitizers its memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <stb_vorbis.h>

#include "platform/audio/Ogg.h"
#include "platform/audio/OggDecoder.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::size_t kBufferFrames = 4096;
// Enough to pass several buffers and the end of a short file, few enough to keep each input quick.
constexpr int kMaxBuffers = 64;

// The same bytes with the checksum of every whole page recomputed.
std::string WithChecksums(std::string file) {
    auto* bytes = reinterpret_cast<unsigned char*>(file.data());
    std::size_t at = 0;
    while (file.size() - at >= 27 && file.compare(at, 4, "OggS") == 0) {
        const std::size_t segments = bytes[at + 26];
        if (file.size() - at < 27 + segments) break;
        std::size_t length = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) length += bytes[at + 27 + i];
        if (file.size() - at < length) break;
        const std::uint32_t crc = oob::OggPageChecksum(bytes + at, length);
        for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        at += length;
    }
    return file;
}

void Play(std::string bytes) {
    const oob::OggFile file = oob::ParseOggFile(std::move(bytes), "input.ogg");
    if (!file.Ok()) {
        Require(file.error.rfind("input.ogg: ", 0) == 0 && !file.bytes);
        return;
    }
    Require((file.channels == 1 || file.channels == 2) && file.sampleRate > 0 && file.frames > 0);
    std::string error;
    const auto decoder = oob::OggDecoder::Open(file.bytes, error);
    Require(decoder != nullptr && decoder->Channels() == file.channels);
    std::vector<std::int16_t> buffer(kBufferFrames * static_cast<std::size_t>(file.channels));
    // Played, rewound as a looping soundtrack is, and played again.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kMaxBuffers; ++i) {
            const std::size_t got = decoder->Read(buffer);
            Require(got <= kBufferFrames);
            if (got < kBufferFrames) break;
        }
        if (!decoder->Seek(0)) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Play(bytes);
    Play(WithChecksums(bytes));
    return 0;
}
