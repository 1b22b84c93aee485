/*
 * Decodes an Ogg Vorbis file held in memory into 16-bit interleaved frames through stb_vorbis.
 * Open checks the bytes and creates the stb handle, the constructor caches the format and length,
 * and Read and Seek then move the one read position kept inside that handle. stb holds its last
 * error until it is asked for, so the constructor and Seek clear it, and what Read finds is its
 * own. Once Read has recorded a failure, both Read and Seek refuse to go on.
 */
#include "platform/audio/OggDecoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

// libstb carries the implementation; this only declares it.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace oob {

// The texts have no subject, so a caller can put the file's name in front of them.
std::string VorbisErrorText(int code) {
    switch (code) {
        case VORBIS_outofmem:
            return "out of memory";
        case VORBIS_feature_not_supported:
            return "uses Vorbis floor type 0, which is not supported";
        case VORBIS_too_many_channels:
            return "has too many channels";
        case VORBIS_unexpected_eof:
            return "ends in the middle of a packet (truncated?)";
        case VORBIS_invalid_setup:
            return "has a damaged Vorbis setup header";
        case VORBIS_invalid_stream:
            return "is not a Vorbis stream, or a damaged one";
        case VORBIS_missing_capture_pattern:
            return "is not an Ogg stream: expected \"OggS\" pages";
        case VORBIS_invalid_stream_structure_version:
            return "has an Ogg page of an unknown version";
        case VORBIS_continued_packet_flag_invalid:
            return "has a damaged Ogg page (continued-packet flag)";
        case VORBIS_incorrect_stream_serial_number:
            return "mixes several Ogg streams";
        case VORBIS_invalid_first_page:
            return "does not start with a Vorbis identification page";
        case VORBIS_bad_packet_type:
            return "has a packet of the wrong type where a Vorbis header belongs";
        case VORBIS_cant_find_last_page:
            return "has no last page, so its length is unknown";
        case VORBIS_seek_failed:
            return "cannot be searched for a position";
        case VORBIS_ogg_skeleton_not_supported:
            return "carries an Ogg skeleton stream, which is not supported";
        default:
            return fmt::format("cannot be decoded (stb_vorbis error {})", code);
    }
}

std::unique_ptr<OggDecoder> OggDecoder::Open(std::shared_ptr<const std::string> bytes, std::string& error) {
    // stb takes the length as an int, so anything above INT_MAX must be refused before the cast
    // below.
    if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX)) {
        error = "is empty or too large to decode";
        return nullptr;
    }
    int code = 0;
    // stb reads straight from this memory without copying it, so the string must outlive the
    // handle; the decoder keeps a share of it for that.
    stb_vorbis* vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                                static_cast<int>(bytes->size()), &code, nullptr);
    if (!vorbis) {
        error = VorbisErrorText(code);
        return nullptr;
    }
    return std::unique_ptr<OggDecoder>(new OggDecoder(std::move(bytes), vorbis));
}

OggDecoder::OggDecoder(std::shared_ptr<const std::string> bytes, stb_vorbis* vorbis)
    : _bytes(std::move(bytes)), _vorbis(vorbis) {
    const stb_vorbis_info info = stb_vorbis_get_info(_vorbis);
    _channels = info.channels;
    _sampleRate = static_cast<int>(info.sample_rate);
    _frames = stb_vorbis_stream_length_in_samples(_vorbis);
    // Left in place, it would make the first Read set _failed on a good file.
    stb_vorbis_get_error(_vorbis);  // finding the length may leave a harmless one behind
}

// Runs before _bytes is released, so the handle never outlasts its memory.
OggDecoder::~OggDecoder() { stb_vorbis_close(_vorbis); }

std::int16_t OggDecoder::ToSample(float value) {
    // A damaged stream can decode to huge, infinite or NaN values; stb's own conversion to 16 bits
    // overflows an int on those, so the decoder takes floats and clamps here.
    const float scaled = value * 32768.0f;
    // NaN fails both comparisons below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(scaled)) return 0;
    if (scaled <= -32768.0f) return -32768;
    // 1.0 scales to 32768, one more than fits, and becomes 32767; 0.5 gives 16384.
    if (scaled >= 32767.0f) return 32767;
    // Round to nearest even, as stb rounds, so sound files decode to the same samples as before.
    return static_cast<std::int16_t>(std::nearbyint(scaled));
}

std::size_t OggDecoder::Read(std::span<std::int16_t> interleaved) {
    if (_failed || _channels <= 0) return 0;
    const auto channels = static_cast<std::size_t>(_channels);
    // Only whole frames are filled: a stereo span of 7 values takes 3 frames and its last value
    // stays untouched.
    const std::size_t wanted = interleaved.size() / channels;
    if (_scratch.size() < kScratchFrames * channels) _scratch.resize(kScratchFrames * channels);
    std::size_t frames = 0;
    while (frames < wanted) {
        // Works in pieces that fit _scratch: 2500 frames are asked for as 1024, 1024 and 452.
        const std::size_t ask = std::min(wanted - frames, kScratchFrames);
        // The length passed is in floats over all channels, but the result counts frames per
        // channel.
        const int got = stb_vorbis_get_samples_float_interleaved(_vorbis, _channels, _scratch.data(),
                                                                 static_cast<int>(ask * channels));
        if (got <= 0) break;
        const std::size_t values = static_cast<std::size_t>(got) * channels;
        std::int16_t* out = interleaved.data() + frames * channels;
        for (std::size_t i = 0; i < values; ++i) out[i] = ToSample(_scratch[i]);
        frames += static_cast<std::size_t>(got);
    }
    const int code = stb_vorbis_get_error(_vorbis);
    // Frames decoded before the damage are still returned; the next call gives 0.
    if (code != VORBIS__no_error && code != VORBIS_need_more_data) _failed = true;
    return frames;
}

bool OggDecoder::Seek(std::uint64_t frame) {
    if (_failed) return false;
    // Frame 0 needs no known length, so rewinding works even when _frames is 0, while other
    // targets are then refused.
    const bool ok = frame == 0
                        ? stb_vorbis_seek_start(_vorbis) != 0
                        : frame < _frames && stb_vorbis_seek(_vorbis, static_cast<unsigned>(frame)) != 0;
    // A failed seek must not make the next Read report damage.
    stb_vorbis_get_error(_vorbis);
    return ok;
}

}  // namespace oob
