#include "platform/audio/AudioDevice.h"

#include <AL/alext.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace oob {
namespace {

// OpenAL Soft reads ALSOFT_DRIVERS once, inside its first ALC call, and keeps the first backend
// that initialises even if that backend then cannot open a device. So the null backend can only
// be chosen before this process has made any ALC call.
bool& AlcStarted() {
    static bool started = false;
    return started;
}

// Asks a child process whether the default device opens, so that this process can still pick
// the null backend. The child only makes ALC calls and leaves by _exit.
bool DefaultDeviceOpensInChild() {
    pid_t child = fork();
    if (child < 0) return true;  // cannot ask; let the real attempt decide
    if (child == 0) {
        int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        _exit(alcOpenDevice(nullptr) ? 0 : 1);
    }
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A sound server that hangs is as good as none.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::OpenPlayback(std::string& error) {
    bool chooseNull = false;
    if (!AlcStarted() && std::getenv("ALSOFT_DRIVERS") == nullptr) {
        chooseNull = !DefaultDeviceOpensInChild();
        if (chooseNull) setenv("ALSOFT_DRIVERS", "null", 1);
    }
    AlcStarted() = true;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = chooseNull ? "no sound device, and OpenAL's null backend did not open either"
                           : "no sound device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the sound device opened, but no OpenAL context could be made on it";
        return nullptr;
    }
    auto result = std::unique_ptr<AudioDevice>(new AudioDevice(device, context, nullptr));
    result->_nullBackend = chooseNull;
    if (chooseNull) result->_name += " (null backend)";
    return result;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int sampleRate, std::string& error) {
    AlcStarted() = true;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL has no ALC_SOFT_loopback extension";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto isSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device || !render || !isSupported) {
        if (device) alcCloseDevice(device);
        error = "the OpenAL loopback device did not open";
        return nullptr;
    }
    if (!isSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        error = "the OpenAL loopback device cannot render stereo float";
        return nullptr;
    }
    // Plain stereo panning, and the limiter so that a busy mix saturates instead of clipping
    // (it delays the output by about a millisecond).
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_TRUE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "no OpenAL context could be made on the loopback device";
        return nullptr;
    }
    return std::unique_ptr<AudioDevice>(new AudioDevice(device, context, render));
}

AudioDevice::AudioDevice(ALCdevice* device, ALCcontext* context, RenderFunction render)
    : _device(device), _context(context), _render(render) {
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    _name = name ? name : "OpenAL";
    if (render) _name += " (loopback)";
    _hasFloatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
}

AudioDevice::~AudioDevice() {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(_context);
    alcCloseDevice(_device);
}

void AudioDevice::Render(std::span<float> interleavedStereo) {
    if (!_render || interleavedStereo.empty()) return;
    _render(_device, interleavedStereo.data(), static_cast<ALCsizei>(interleavedStereo.size() / 2));
}

ALuint AudioDevice::CreateBuffer(const AudioClipData& clip) {
    if (clip.channels != 1 && clip.channels != 2) return 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    bool mono = clip.channels == 1;
    if (_hasFloatBuffers) {
        alBufferData(buffer, mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32, clip.samples.data(),
                     static_cast<ALsizei>(clip.samples.size() * sizeof(float)), clip.sampleRate);
    } else {
        std::vector<ALshort> pcm(clip.samples.size());
        std::transform(clip.samples.begin(), clip.samples.end(), pcm.begin(), ToPcm16);
        alBufferData(buffer, mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), clip.sampleRate);
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

void AudioDevice::DeleteBuffer(ALuint buffer) {
    if (buffer) alDeleteBuffers(1, &buffer);
}

ALuint AudioDevice::CreateSource() {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    SetPlacement(source, true, {});
    return source;
}

void AudioDevice::DeleteSource(ALuint source) {
    if (source) alDeleteSources(1, &source);
}

void AudioDevice::SetBuffer(ALuint source, ALuint buffer) {
    // A playing source refuses a new buffer.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
}

void AudioDevice::SetGain(ALuint source, float gain) { alSourcef(source, AL_GAIN, gain); }
void AudioDevice::SetPitch(ALuint source, float pitch) { alSourcef(source, AL_PITCH, pitch); }
void AudioDevice::SetLooping(ALuint source, bool loop) {
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioDevice::SetPlacement(ALuint source, bool atListener, glm::vec3 worldPosition) {
    alSourcei(source, AL_SOURCE_RELATIVE, atListener ? AL_TRUE : AL_FALSE);
    glm::vec3 p = atListener ? glm::vec3(0.0f) : worldPosition;
    alSource3f(source, AL_POSITION, p.x, p.y, p.z);
}

void AudioDevice::Play(ALuint source) { alSourcePlay(source); }
void AudioDevice::Stop(ALuint source) { alSourceStop(source); }

void AudioDevice::SetListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    const ALfloat orientation[] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace oob
