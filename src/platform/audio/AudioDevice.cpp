// What any OpenAL offers: buffers, sources, the listener. Opening the device is the platform's part
// (AudioDeviceDesktop.cpp, AudioDeviceWeb.cpp).
#include "platform/audio/AudioDevice.h"

#include <AL/alext.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace oob {

// OpenAL counts in frames while the span counts floats, two to a frame, so 4096 floats ask for
// 2048 frames. On a device opened for playback there is no render function, and the span keeps
// what the caller put in it.
void AudioDevice::Render(std::span<float> interleavedStereo) {
    if (!_render || interleavedStereo.empty()) return;
    _render(_device, interleavedStereo.data(), static_cast<ALCsizei>(interleavedStereo.size() / 2));
}

// Both CreateBuffer overloads end here. A result of 0 is also OpenAL's name for no buffer, so a
// caller can store it and hand it to SetBuffer, and the voice is merely silent.
ALuint AudioDevice::Upload(int channels, bool isFloat, const void* data, std::size_t bytes, int sampleRate) {
    if (channels != 1 && channels != 2) return 0;
    // Reading the error also clears it. One left over from an earlier call would otherwise be
    // taken for a failure of alGenBuffers.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    const bool mono = channels == 1;
    const ALenum format = isFloat ? (mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32)
                                  : (mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
    // OpenAL copies the samples during this call, which is why CreateBuffer may pass a local
    // vector. The size is in bytes, not samples or frames.
    alBufferData(buffer, format, data, static_cast<ALsizei>(bytes), sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        // The name was already generated when filling it failed, so it has to be given back or it
        // would leak.
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

ALuint AudioDevice::CreateBuffer(const AudioClipData& clip) {
    if (_hasFloatBuffers)
        return Upload(clip.channels, true, clip.samples.data(), clip.samples.size() * sizeof(float),
                      clip.sampleRate);
    // Without float buffers the clip is converted into a temporary 16-bit copy, one value per
    // sample and channel, needed only until Upload returns.
    std::vector<ALshort> pcm(clip.samples.size());
    std::transform(clip.samples.begin(), clip.samples.end(), pcm.begin(), ToPcm16);
    return Upload(clip.channels, false, pcm.data(), pcm.size() * sizeof(ALshort), clip.sampleRate);
}

ALuint AudioDevice::CreateBuffer(const WavSamples& samples) {
    // OpenAL reads 16-bit samples as s / 32768, exactly what decoding to floats gives.
    if (!samples.isFloat && std::endian::native == std::endian::little)
        return Upload(samples.channels, false, samples.data.data(), samples.data.size(), samples.sampleRate);
    // Float files are checked for NaNs on the way; a big-endian host needs its own byte order.
    AudioClipData clip{samples.sampleRate, samples.channels,
                       std::vector<float>(samples.data.size() / (samples.isFloat ? 4 : 2))};
    // The vector was sized from the bytes: 400 bytes hold 200 samples at 16 bits or 100 as floats.
    // The float overload then decides whether they are uploaded as they are or converted to 16
    // bits.
    DecodeWavSamples(samples, clip.samples);
    return CreateBuffer(clip);
}

// A clip whose upload failed, or that is streamed, has buffer 0, which is skipped here.
void AudioDevice::DeleteBuffer(ALuint buffer) {
    if (buffer) alDeleteBuffers(1, &buffer);
}

ALuint AudioDevice::CreateEmptyBuffer() {
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    return alGetError() == AL_NO_ERROR ? buffer : 0;
}

// OpenAL rejects new data for a buffer that a source still holds, so a streaming buffer must come
// back through UnqueuePlayed first. On false the buffer still exists and stays the caller's to
// delete.
bool AudioDevice::FillBuffer(ALuint buffer, int channels, std::span<const std::int16_t> interleaved,
                             int sampleRate) {
    if (channels != 1 && channels != 2) return false;
    alGetError();
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, interleaved.data(),
                 static_cast<ALsizei>(interleaved.size_bytes()), sampleRate);
    return alGetError() == AL_NO_ERROR;
}

void AudioDevice::Queue(ALuint source, ALuint buffer) { alSourceQueueBuffers(source, 1, &buffer); }

std::size_t AudioDevice::UnqueuePlayed(ALuint source, std::span<ALuint> done) {
    ALint played = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &played);
    // Never takes more than `done` can hold: with three buffers played and room for two, two come
    // off and the third waits for the next call.
    const auto count = std::min(static_cast<std::size_t>(std::max(played, 0)), done.size());
    if (count > 0) alSourceUnqueueBuffers(source, static_cast<ALsizei>(count), done.data());
    return count;
}

bool AudioDevice::IsStopped(ALuint source) {
    // Preset so that a query that writes nothing reads as stopped.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED || state == AL_INITIAL;
}

void AudioDevice::SetOffset(ALuint source, float seconds) { alSourcef(source, AL_SEC_OFFSET, seconds); }

ALuint AudioDevice::CreateSource() {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    // A new source starts at the listener, heard without panning or attenuation until it is given
    // a place.
    SetPlacement(source, true, {});
    return source;
}

void AudioDevice::DeleteSource(ALuint source) {
    if (source) alDeleteSources(1, &source);
}

void AudioDevice::SetBuffer(ALuint source, ALuint buffer) {
    // A playing source refuses a new buffer.
    alSourceStop(source);
    // Buffer 0 detaches a whole clip and also clears a streaming queue; AudioStream relies on that
    // before it queues and again before it deletes its buffers.
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
}

void AudioDevice::SetGain(ALuint source, float gain) { alSourcef(source, AL_GAIN, gain); }
void AudioDevice::SetPitch(ALuint source, float pitch) { alSourcef(source, AL_PITCH, pitch); }
void AudioDevice::SetLooping(ALuint source, bool loop) {
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioDevice::SetPlacement(ALuint source, bool atListener, glm::vec3 worldPosition) {
    alSourcei(source, AL_SOURCE_RELATIVE, atListener ? AL_TRUE : AL_FALSE);
    // A relative position is an offset from the listener, so it must be zero here; `worldPosition`
    // is ignored in that case.
    glm::vec3 p = atListener ? glm::vec3(0.0f) : worldPosition;
    alSource3f(source, AL_POSITION, p.x, p.y, p.z);
}

void AudioDevice::Play(ALuint source) { alSourcePlay(source); }
void AudioDevice::Stop(ALuint source) { alSourceStop(source); }

void AudioDevice::SetListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    // OpenAL wants one array of six floats, the forward vector first and then up.
    const ALfloat orientation[] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioDevice::SetMasterGain(float gain) { alListenerf(AL_GAIN, gain); }

}  // namespace oob
