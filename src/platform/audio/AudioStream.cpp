#include "platform/audio/AudioStream.h"

namespace oob {

std::unique_ptr<AudioStream> AudioStream::Start(AudioDevice& device, ALuint voice,
                                                std::shared_ptr<const std::string> oggBytes,
                                                std::uint64_t startFrame, bool loop, std::string& error) {
    auto decoder = OggDecoder::Open(std::move(oggBytes), error);
    if (!decoder) return nullptr;
    if (decoder->Frames() > 0) startFrame %= decoder->Frames();
    if (startFrame > 0 && !decoder->Seek(startFrame)) decoder->Seek(0);
    auto stream = std::unique_ptr<AudioStream>(new AudioStream(device, voice, std::move(decoder), loop));
    for (ALuint& buffer : stream->_buffers) {
        buffer = device.CreateEmptyBuffer();
        if (!buffer) {
            error = "OpenAL has no buffers left to stream into";
            return nullptr;
        }
    }
    stream->_idle.assign(stream->_buffers.rbegin(), stream->_buffers.rend());
    stream->Pump();
    return stream;
}

AudioStream::AudioStream(AudioDevice& device, ALuint voice, std::unique_ptr<OggDecoder> decoder, bool loop)
    : _device(device),
      _voice(voice),
      _decoder(std::move(decoder)),
      _loop(loop),
      _scratch(kBufferFrames * static_cast<std::size_t>(std::max(_decoder->Channels(), 1))) {
    // A source that held a whole clip may not take queued buffers until it lets go of it.
    _device.SetBuffer(_voice, 0);
    _device.SetLooping(_voice, false);
}

AudioStream::~AudioStream() {
    _device.SetBuffer(_voice, 0);  // stops the voice and empties its queue
    for (ALuint buffer : _buffers) _device.DeleteBuffer(buffer);
}

void AudioStream::Pump() {
    std::array<ALuint, kBuffers> played{};
    const std::size_t count = _device.UnqueuePlayed(_voice, played);
    _idle.insert(_idle.end(), played.begin(), played.begin() + static_cast<std::ptrdiff_t>(count));
    bool queued = false;
    while (!_ended && !_idle.empty()) {
        if (!Refill(_idle.back())) break;
        _idle.pop_back();
        queued = true;
    }
    // Running dry stops a voice; the game still counts it as playing, so it picks up again.
    if (queued && _device.IsStopped(_voice)) _device.Play(_voice);
}

bool AudioStream::Refill(ALuint buffer) {
    const auto channels = static_cast<std::size_t>(_decoder->Channels());
    std::size_t frames = 0;
    bool rewound = false;
    while (frames < kBufferFrames) {
        const std::size_t got = _decoder->Read(std::span(_scratch).subspan(frames * channels));
        frames += got;
        if (frames == kBufferFrames) break;
        // The end of the clip, or damage. A loop starts again at once, but a clip that gives nothing
        // after a rewind would spin here, so that ends the music instead.
        if (!_loop || _decoder->Failed() || (rewound && got == 0) || !_decoder->Seek(0)) {
            _ended = true;
            break;
        }
        rewound = true;
    }
    if (frames == 0) return false;
    if (!_device.FillBuffer(buffer, _decoder->Channels(), std::span(_scratch).first(frames * channels),
                            _decoder->SampleRate())) {
        _ended = true;
        return false;
    }
    _device.Queue(_voice, buffer);
    return true;
}

}  // namespace oob
