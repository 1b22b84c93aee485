// Opening, watching and closing the desktop's OpenAL Soft device: the forked check that lets a machine
// without a sound card pick the silent null backend, the loopback renderer, and the ALC extensions that
// say a device has gone or pause it. The browser build opens its device in AudioDeviceWeb.cpp.
#include "platform/audio/AudioDevice.h"

#include <AL/alext.h>
#include <AL/efx.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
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

// Set when the variable was put in place, empty (OpenAL Soft's default order), while this process still
// had one thread: choosing the null backend later then only replaces its value. Adding a variable
// may move the environment while the window's thread reads it (the GL driver's getenv), which crashed
// one launch in thirty under load; replacing a value leaves every string a reader may hold in place.
bool& DriversReserved() {
    static bool reserved = false;
    return reserved;
}

// The null backend can still be chosen: no ALC call yet, and the user has not named the backends.
bool MayChooseNull() {
    return !AlcStarted() && (DriversReserved() || std::getenv("ALSOFT_DRIVERS") == nullptr);
}

// A child process that asks whether the default device opens, so that this process can still pick
// the null backend. The child only makes ALC calls and leaves by _exit.
struct Probe {
    pid_t child = -1;
    int exited = -1;  // read end of a pipe whose write end only the child holds
    std::chrono::steady_clock::time_point deadline;
    bool cannotAsk = false;  // no pipe or no fork: let the real attempt decide
};

Probe& PendingProbe() {
    static Probe probe;
    return probe;
}

void StartProbe() {
    Probe& probe = PendingProbe();
    if (probe.child >= 0 || probe.cannotAsk) return;
    // The child holds the write end of a pipe until it exits, so the parent wakes the moment it is
    // done instead of on a polling tick.
    int exited[2];
    if (pipe2(exited, O_CLOEXEC) != 0) {
        probe.cannotAsk = true;
        return;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(exited[0]);
        close(exited[1]);
        probe.cannotAsk = true;
        return;
    }
    if (child == 0) {
        close(exited[0]);
        int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        _exit(alcOpenDevice(nullptr) ? 0 : 1);
    }
    close(exited[1]);
    probe.child = child;
    probe.exited = exited[0];
    probe.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
}

bool DefaultDeviceOpensInChild() {
    StartProbe();
    Probe& probe = PendingProbe();
    if (probe.cannotAsk) return true;
    const auto answer = [&probe](bool opens) {
        close(probe.exited);
        probe = Probe{};
        return opens;
    };
    auto result = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; };
    int status = 0;
    while (std::chrono::steady_clock::now() < probe.deadline) {
        pollfd hangup{probe.exited, POLLIN, 0};
        if (poll(&hangup, 1, 20) > 0) {
            // Only the child's exit closes its end, so this wait is short.
            pid_t done;
            while ((done = waitpid(probe.child, &status, 0)) < 0 && errno == EINTR) {
            }
            return answer(done != probe.child || result(status));
        }
        // A process the child started may have kept the pipe open: look at the child itself too.
        const pid_t done = waitpid(probe.child, &status, WNOHANG);
        if (done != 0) return answer(done != probe.child || result(status));
    }
    // A sound server that hangs is as good as none.
    kill(probe.child, SIGKILL);
    waitpid(probe.child, nullptr, 0);
    return answer(false);
}

// No effect sends: the game uses no effects, and each of OpenAL's voices carries state for every
// send it might have.
constexpr ALCint kContextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

}  // namespace

void AudioDevice::StartDefaultProbe() {
    if (!MayChooseNull()) return;
    if (!DriversReserved()) {
        setenv("ALSOFT_DRIVERS", "", 1);
        DriversReserved() = true;
    }
    StartProbe();
}

std::unique_ptr<AudioDevice> AudioDevice::OpenPlayback(std::string& error) {
    if (RefuseOpen(error)) return nullptr;
    bool chooseNull = false;
    if (MayChooseNull()) {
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
    ALCcontext* context = alcCreateContext(device, kContextAttributes);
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
    if (RefuseOpen(error)) return nullptr;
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
                                 ALC_MAX_AUXILIARY_SENDS,
                                 0,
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
    _reportsLoss = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
}

bool AudioDevice::IsConnected() const {
    if (_simulatedLoss) return false;
    if (!_reportsLoss) return true;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(_device, ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
}

bool AudioDevice::SetPaused(bool paused) {
    if (IsLoopback() || !alcIsExtensionPresent(_device, "ALC_SOFT_pause_device")) return false;
    auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(_device, "alcDevicePauseSOFT"));
    auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(_device, "alcDeviceResumeSOFT"));
    if (!pause || !resume) return false;
    (paused ? pause : resume)(_device);
    return true;
}


}  // namespace oob
