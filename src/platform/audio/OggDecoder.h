// One read position in an Ogg Vorbis file held in memory (stb_vorbis underneath): each source that
// streams music owns one, and ReadOgg decodes whole files through one too.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct stb_vorbis;

namespace oob {

class OggDecoder {
public:
    // Null with the reason in `error` when the Vorbis headers cannot be read. The decoder shares
    // `bytes` and reads nothing else.
    static std::unique_ptr<OggDecoder> Open(std::shared_ptr<const std::string> bytes, std::string& error);

    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;
    ~OggDecoder();

    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    std::uint64_t Frames() const { return _frames; }  // 0 when the stream's length cannot be found

    // Interleaved 16-bit frames from the read position on: fewer than fit only at the end of the
    // stream, or where a damaged packet ends it early (Failed then says so).
    std::size_t Read(std::span<std::int16_t> interleaved);
    // Moves the read position; false past the end or in a damaged file.
    bool Seek(std::uint64_t frame);
    bool Failed() const { return _failed; }

    // One decoded value (nominally -1..1) as a 16-bit sample: clamped, NaN as silence.
    static std::int16_t ToSample(float value);

private:
    OggDecoder(std::shared_ptr<const std::string> bytes, stb_vorbis* vorbis);

    static constexpr std::size_t kScratchFrames = 1024;

    std::shared_ptr<const std::string> _bytes;
    stb_vorbis* _vorbis;
    int _channels = 0;
    int _sampleRate = 0;
    std::uint64_t _frames = 0;
    bool _failed = false;
    std::vector<float> _scratch;  // decoded floats before they become samples
};

// What an stb_vorbis error code means, for messages.
std::string VorbisErrorText(int code);

}  // namespace oob
