#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace oob {

AudioSystem& AudioSystem::Current() {
    static AudioSystem system;
    return system;
}

AudioSystem::AudioSystem() = default;

// No logging here: at exit the log may already be gone.
AudioSystem::~AudioSystem() { Close(); }

void AudioSystem::OpenDevice() {
    Close();
    std::string error;
    _device = AudioDevice::OpenPlayback(error);
    if (!_device) {
        Log::Format("audio: {}; the game runs silent", error);
        return;
    }
    _mode = AudioMode::Device;
    _deviceName = _device->Name();
    if (_device->IsNullBackend())
        Log::Write("audio: no sound device; mixing into OpenAL's silent null backend");
    ApplyListener();
}

std::string AudioSystem::OpenLoopback(const std::filesystem::path& wavPath) {
    Close();
    if (auto error = _recording.Open(wavPath, kLoopbackRate, 2); !error.empty()) return error;
    if (auto error = OpenLoopbackDevice(); !error.empty()) {
        _recording.Abandon();
        return error;
    }
    return {};
}

std::string AudioSystem::OpenLoopback() {
    Close();
    return OpenLoopbackDevice();
}

std::string AudioSystem::OpenLoopbackDevice() {
    std::string error;
    _device = AudioDevice::OpenLoopback(kLoopbackRate, error);
    if (!_device) return "audio: " + error;
    _mode = AudioMode::Loopback;
    _deviceName = _device->Name();
    ApplyListener();
    return {};
}

std::string AudioSystem::Close() {
    if (_device) {
        for (auto& [id, source] : _sources) _device->DeleteSource(source.voice);
        for (auto& clip : _clips) _device->DeleteBuffer(clip.buffer);
    }
    _sources.clear();
    _clips.clear();
    _clipsByPath.clear();
    _device.reset();
    _mode = AudioMode::Off;
    _deviceName.clear();
    _frameCarry = 0;
    _reportedNoVoices = false;
    _listenerPosition = glm::vec3(0.0f);
    _listenerForward = {0.0f, 0.0f, -1.0f};
    _listenerUp = {0.0f, 1.0f, 0.0f};
    return _recording.Close();
}

void AudioSystem::Advance(double seconds) {
    if (!(seconds > 0)) return;
    if (_mode != AudioMode::Loopback) {
        AdvanceSources(seconds);
        return;
    }
    _frameCarry += seconds * kLoopbackRate;
    auto frames = static_cast<int>(std::floor(_frameCarry + 1e-6));
    _frameCarry -= frames;
    if (frames > 0) Render(frames);
}

std::vector<float> AudioSystem::Render(int frames) {
    std::vector<float> mix(static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    if (frames <= 0) return mix;
    if (_mode == AudioMode::Loopback) {
        _device->Render(mix);
        _recording.Append(mix);
    }
    AdvanceSources(static_cast<double>(frames) / kLoopbackRate);
    return mix;
}

void AudioSystem::AdvanceSources(double seconds) {
    for (auto& [id, source] : _sources) {
        if (!source.playing) continue;
        double length = ClipLength(source.clip);
        source.time += seconds * source.pitch;
        // Summed frame times drift by a few ulps; a clip that should end on this frame ends on it.
        if (source.time < length - 1e-9) continue;
        if (source.loop && length > 0) {
            source.time = std::max(0.0, std::fmod(source.time, length));
            if (length - source.time < 1e-9) source.time = 0;
        } else {
            source.playing = false;
            source.time = 0;
        }
    }
}

ClipId AudioSystem::LoadClip(const std::filesystem::path& path, std::string& error) {
    std::string key = path.lexically_normal().generic_string();
    if (auto found = _clipsByPath.find(key); found != _clipsByPath.end()) return found->second;
    // Checked in full, never decoded here: without a device only the length matters, and OpenAL
    // takes the file's own samples. The bytes go when this returns.
    const WavFile file = ReadWavFile(path);
    if (!file.Ok()) {
        error = file.error;
        return {};
    }
    LoadedClip clip{key, file.samples.LengthSeconds(), 0};
    if (_device) clip.buffer = _device->CreateBuffer(file.samples);
    _clips.push_back(std::move(clip));
    ClipId id{static_cast<std::uint32_t>(_clips.size())};
    _clipsByPath.emplace(key, id);
    return id;
}

ClipId AudioSystem::AddClip(const std::string& name, const AudioClipData& data) {
    LoadedClip clip{name, data.LengthSeconds(), 0};
    if (_device) clip.buffer = _device->CreateBuffer(data);
    _clips.push_back(std::move(clip));
    return ClipId{static_cast<std::uint32_t>(_clips.size())};
}

const AudioSystem::LoadedClip* AudioSystem::FindClip(ClipId clip) const {
    if (!clip || clip.value > _clips.size()) return nullptr;
    return &_clips[clip.value - 1];
}

double AudioSystem::ClipLength(ClipId clip) const {
    const LoadedClip* found = FindClip(clip);
    return found ? found->length : 0.0;
}

const std::string& AudioSystem::ClipName(ClipId clip) const {
    static const std::string none;
    const LoadedClip* found = FindClip(clip);
    return found ? found->name : none;
}

SourceId AudioSystem::CreateSource() {
    SourceId id{_nextSource++};
    SourceState& source = _sources[id.value];
    if (_device) {
        source.voice = _device->CreateSource();
        if (!source.voice && !_reportedNoVoices) {
            _reportedNoVoices = true;
            Log::Write("audio: OpenAL has no more sources; further sources are silent");
        }
    }
    return id;
}

void AudioSystem::DestroySource(SourceId source) {
    auto found = _sources.find(source.value);
    if (found == _sources.end()) return;
    if (_device) _device->DeleteSource(found->second.voice);
    _sources.erase(found);
}

bool AudioSystem::IsSource(SourceId source) const { return Find(source) != nullptr; }

AudioSystem::SourceState* AudioSystem::Find(SourceId source) {
    auto found = _sources.find(source.value);
    return found == _sources.end() ? nullptr : &found->second;
}

const AudioSystem::SourceState* AudioSystem::Find(SourceId source) const {
    auto found = _sources.find(source.value);
    return found == _sources.end() ? nullptr : &found->second;
}

void AudioSystem::SetClip(SourceId id, ClipId clip) {
    SourceState* source = Find(id);
    if (!source) return;
    const LoadedClip* found = FindClip(clip);
    source->clip = found ? clip : ClipId{};
    source->playing = false;
    source->time = 0;
    if (source->voice) _device->SetBuffer(source->voice, found ? found->buffer : 0);
}

ClipId AudioSystem::Clip(SourceId source) const {
    const SourceState* found = Find(source);
    return found ? found->clip : ClipId{};
}

void AudioSystem::SetVolume(SourceId id, float volume) {
    SourceState* source = Find(id);
    if (!source) return;
    source->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (source->voice) _device->SetGain(source->voice, source->volume);
}

float AudioSystem::Volume(SourceId source) const {
    const SourceState* found = Find(source);
    return found ? found->volume : 1.0f;
}

void AudioSystem::SetPitch(SourceId id, float pitch) {
    SourceState* source = Find(id);
    if (!source) return;
    source->pitch = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
    if (source->voice) _device->SetPitch(source->voice, source->pitch);
}

float AudioSystem::Pitch(SourceId source) const {
    const SourceState* found = Find(source);
    return found ? found->pitch : 1.0f;
}

void AudioSystem::SetLoop(SourceId id, bool loop) {
    SourceState* source = Find(id);
    if (!source) return;
    source->loop = loop;
    if (source->voice) _device->SetLooping(source->voice, loop);
}

bool AudioSystem::IsLooping(SourceId source) const {
    const SourceState* found = Find(source);
    return found && found->loop;
}

void AudioSystem::Play(SourceId id) {
    SourceState* source = Find(id);
    if (!source || !source->clip) return;
    source->playing = ClipLength(source->clip) > 0;
    source->time = 0;
    if (source->voice) _device->Play(source->voice);
}

void AudioSystem::Stop(SourceId id) {
    SourceState* source = Find(id);
    if (!source) return;
    source->playing = false;
    source->time = 0;
    if (source->voice) _device->Stop(source->voice);
}

bool AudioSystem::IsPlaying(SourceId source) const {
    const SourceState* found = Find(source);
    return found && found->playing;
}

double AudioSystem::PlaybackTime(SourceId source) const {
    const SourceState* found = Find(source);
    return found ? found->time : 0.0;
}

void AudioSystem::SetPosition(SourceId id, glm::vec3 worldPosition) {
    SourceState* source = Find(id);
    if (!source) return;
    source->atListener = false;
    if (source->voice) _device->SetPlacement(source->voice, false, worldPosition);
}

void AudioSystem::SetAtListener(SourceId id) {
    SourceState* source = Find(id);
    if (!source) return;
    source->atListener = true;
    if (source->voice) _device->SetPlacement(source->voice, true, {});
}

bool AudioSystem::IsAtListener(SourceId source) const {
    const SourceState* found = Find(source);
    return !found || found->atListener;
}

void AudioSystem::SetListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
    _listenerPosition = position;
    _listenerForward = forward;
    _listenerUp = up;
    ApplyListener();
}

void AudioSystem::ApplyListener() {
    if (_device) _device->SetListener(_listenerPosition, _listenerForward, _listenerUp);
}

bool AudioSystem::SetPaused(bool paused) {
    return _mode == AudioMode::Device && _device && _device->SetPaused(paused);
}

}  // namespace oob
