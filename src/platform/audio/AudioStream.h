// Streamed music: one source's Ogg Vorbis clip decoded a little ahead into a few OpenAL buffers,
// each refilled as soon as it has been played. AudioSystem starts one when such a source plays and
// pumps it every frame and between the slices of a loopback render.
#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/audio/OggDecoder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oob {

class AudioStream {
public:
    static constexpr int kBuffers = 4;
    static constexpr std::size_t kBufferFrames = 8192;

    // Queues the clip from `startFrame` on (wrapped into the clip) and plays the voice. Null with the
    // reason in `error` when the decoder or the buffers cannot be had.
    static std::unique_ptr<AudioStream> Start(AudioDevice& device, ALuint voice,
                                              std::shared_ptr<const std::string> oggBytes,
                                              std::uint64_t startFrame, bool loop, std::string& error);
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;
    // Stops the voice and frees its buffers; the device must still be open.
    ~AudioStream();

    // A looping stream goes from its last frame straight on to its first, in the same buffer.
    void SetLoop(bool loop) { _loop = loop; }
    // Refills the buffers the voice has played, and restarts a voice that ran dry (a long frame)
    // while there was still music to play.
    void Pump();
    // The decoder met damaged audio and the stream ended there; reported once by the caller.
    bool Failed() const { return _decoder->Failed(); }

private:
    AudioStream(AudioDevice& device, ALuint voice, std::unique_ptr<OggDecoder> decoder, bool loop);
    // Decodes the next stretch into `buffer` and queues it; false once the music has ended.
    bool Refill(ALuint buffer);

    AudioDevice& _device;
    ALuint _voice;
    std::unique_ptr<OggDecoder> _decoder;
    bool _loop;
    bool _ended = false;
    std::array<ALuint, kBuffers> _buffers{};
    std::vector<ALuint> _idle;  // buffers off the queue, waiting for music
    std::vector<std::int16_t> _scratch;
};

}  // namespace oob
