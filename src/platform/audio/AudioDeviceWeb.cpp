// Opening the browser's sound device: emscripten's OpenAL on Web Audio. There is no process to fork for
// a check and no null backend to fall back to; the page resumes the AudioContext on the first touch,
// since browsers keep it suspended until a gesture.
#include "platform/audio/AudioDevice.h"

namespace oob {
namespace {
int& RefusedOpens() {
    static int count = 0;
    return count;
}

bool RefuseOpen(std::string& error) {
    if (RefusedOpens() <= 0) return false;
    --RefusedOpens();
    error = "the device was refused for a test";
    return true;
}

using PauseFunction = void (*)(ALCdevice*);
}  // namespace

void AudioDevice::RefuseOpensForTest(int count) { RefusedOpens() = count; }

void AudioDevice::StartDefaultProbe() {}

std::unique_ptr<AudioDevice> AudioDevice::OpenPlayback(std::string& error) {
    if (RefuseOpen(error)) return nullptr;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "the browser gave no sound device (no Web Audio)";
        return nullptr;
    }
    // Emscripten's OpenAL refuses context attributes it does not know, such as the number of sends.
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the sound device opened, but no OpenAL context could be made on it";
        return nullptr;
    }
    return std::unique_ptr<AudioDevice>(new AudioDevice(device, context, nullptr));
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int, std::string& error) {
    error = "the browser build cannot render its sound into a file";
    return nullptr;
}

AudioDevice::AudioDevice(ALCdevice* device, ALCcontext* context, RenderFunction render)
    : _device(device), _context(context), _render(render) {
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    _name = name ? name : "Web Audio";
    _hasFloatBuffers = alIsExtensionPresent("AL_EXT_float32") == AL_TRUE;
}

// Web Audio has no device to pull out: the page's AudioContext lasts as long as the page.
bool AudioDevice::IsConnected() const { return !_simulatedLoss; }

AudioDevice::~AudioDevice() {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(_context);
    alcCloseDevice(_device);
}

bool AudioDevice::SetPaused(bool paused) {
    const auto change = reinterpret_cast<PauseFunction>(
        alcGetProcAddress(_device, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    if (!change) return false;
    change(_device);
    return true;
}

}  // namespace oob
