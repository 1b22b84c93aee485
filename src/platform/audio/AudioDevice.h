// The OpenAL side of the audio system: one device with its context, buffers and sources.
// Only AudioSystem uses it; it keeps no game state, so a missing device changes nothing but the sound.
#pragma once

#include "platform/audio/Wav.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace oob {

class AudioDevice {
public:
    // The default output; when it cannot open, OpenAL Soft's null backend (silent, but a real
    // mixer). nullptr when neither opens, with the reason in error.
    static std::unique_ptr<AudioDevice> OpenPlayback(std::string& error);
    // Starts now, in a child process, the check of the default device that OpenPlayback waits for.
    // Call it while this process has one thread: a child forked beside others inherits any lock they
    // held (the loader's, while a driver loads) and can hang on it until the check gives up after 5 s.
    static void StartDefaultProbe();
    // Renders on request into memory: stereo float at sampleRate.
    static std::unique_ptr<AudioDevice> OpenLoopback(int sampleRate, std::string& error);

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    // Tests: the next `count` opens fail as if no device were there.
    static void RefuseOpensForTest(int count);

    const std::string& Name() const { return _name; }
    // False once the device has gone (a pulled headset, a stopped sound server), as OpenAL's
    // ALC_EXT_disconnect reports it; a device without that extension never says so.
    bool IsConnected() const;
    // Tests: from now on the device reports itself gone, which the null and loopback ones never do.
    void SimulateDisconnect() { _simulatedLoss = true; }
    bool IsLoopback() const { return _render != nullptr; }
    bool IsNullBackend() const { return _nullBackend; }
    // Loopback only: fills interleaved stereo frames with the next stretch of the mix.
    void Render(std::span<float> interleavedStereo);

    ALuint CreateBuffer(const AudioClipData& clip);  // 0 when OpenAL refuses it
    // Straight from a file's bytes: 16-bit samples stay 16-bit, half the memory of floats.
    ALuint CreateBuffer(const WavSamples& samples);
    void DeleteBuffer(ALuint buffer);
    // Streaming: an empty buffer, (re)filled with 16-bit frames while no source has it queued.
    ALuint CreateEmptyBuffer();  // 0 when OpenAL refuses
    bool FillBuffer(ALuint buffer, int channels, std::span<const std::int16_t> interleaved, int sampleRate);
    void Queue(ALuint source, ALuint buffer);
    // Takes the buffers the source has finished playing off its queue into `done`; returns how many.
    std::size_t UnqueuePlayed(ALuint source, std::span<ALuint> done);
    bool IsStopped(ALuint source);  // played out (or never started), as opposed to playing or paused
    ALuint CreateSource();  // 0 when out of voices
    void DeleteSource(ALuint source);

    void SetBuffer(ALuint source, ALuint buffer);
    void SetGain(ALuint source, float gain);
    void SetPitch(ALuint source, float pitch);
    void SetLooping(ALuint source, bool loop);
    // atListener: relative to the listener at its position, so neither panned nor attenuated.
    void SetPlacement(ALuint source, bool atListener, glm::vec3 worldPosition);
    void SetOffset(ALuint source, float seconds);  // where the next Play starts in its buffer
    void Play(ALuint source);
    void Stop(ALuint source);
    void SetListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up);
    // Scales every voice at once (the listener's gain): 0 mutes the whole mix.
    void SetMasterGain(float gain);
    // Holds every voice where it is (the game's pause); false when the device cannot pause.
    bool SetPaused(bool paused);

private:
    // True, with the reason, while a test asks for opens to fail (RefuseOpensForTest).
    static bool RefuseOpen(std::string& error);
    ALuint Upload(int channels, bool isFloat, const void* data, std::size_t bytes, int sampleRate);
    using RenderFunction = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
    AudioDevice(ALCdevice* device, ALCcontext* context, RenderFunction render);

    ALCdevice* _device;
    ALCcontext* _context;
    RenderFunction _render;
    std::string _name;
    bool _hasFloatBuffers;
    bool _nullBackend = false;
    bool _reportsLoss = false;
    bool _simulatedLoss = false;
};

}  // namespace oob
