// stb_vorbis, the Ogg Vorbis decoder of the soundtracks, on arbitrary bytes, driven the way a streamed
// soundtrack should use it: the headers checked first (CheckVorbisHeaders), then opened from memory,
// decoded a few buffers at a time into 16-bit interleaved samples, and rewound to loop. The decoder is
// compiled into this program from the same Debian header the game uses, rather than taken from the shared
// library, so that the fuzzer sees its branches and the sanitizers its memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <stb_vorbis.h>

#include "platform/audio/VorbisHeaders.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

constexpr int kBufferFrames = 4096;
// Enough to pass several buffers and the end of a short file, few enough to keep each input quick.
constexpr int kMaxBuffers = 64;

// Decodes up to kMaxBuffers buffers.
void Stream(stb_vorbis* vorbis, int channels, std::vector<short>& buffer) {
    for (int i = 0; i < kMaxBuffers; ++i) {
        const int got = stb_vorbis_get_samples_short_interleaved(vorbis, channels, buffer.data(),
                                                                 static_cast<int>(buffer.size()));
        Require(got >= 0 && got <= kBufferFrames);
        if (got == 0) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Unchecked, a comment header's lengths make stb_vorbis allocate gigabytes (huge_comment_count.ogg)
    // or write before its buffer (negative_comment_length.ogg).
    if (!oob::CheckVorbisHeaders(std::as_bytes(std::span(data, size)), "input.ogg").empty()) return 0;
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr);
    if (!vorbis) return 0;
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    Require(info.channels > 0 && info.sample_rate > 0);
    stb_vorbis_stream_length_in_samples(vorbis);
    // Mono stays mono; anything wider is mixed down to stereo. Never ask for fewer channels than a
    // stereo file holds: the interleaved conversion then still writes two a frame and overruns the buffer
    // (the stereo seed did so on the fourth run).
    const int channels = info.channels <= 2 ? info.channels : 2;
    std::vector<short> buffer(static_cast<std::size_t>(kBufferFrames) * channels);
    // Played through, rewound as a looping soundtrack is, and played again.
    for (int pass = 0; pass < 2; ++pass) {
        Stream(vorbis, channels, buffer);
        if (!stb_vorbis_seek_start(vorbis)) break;
    }
    stb_vorbis_close(vorbis);
    return 0;
}
