/*
 * Keeps clips, sources and the listener as plain state with its own clock, and mirrors them onto
 * an OpenAL device whenever one is open. Setters store a value first and pass it on only if the
 * source has a voice, so a game without a device sees the same playing flags and times. Advance
 * drives each frame: it watches the device, moves the sources' clocks and refills streams, or in
 * loopback mode mixes the frames through Render. When a device is lost, DropDevice removes only
 * the OpenAL side, and UploadEverything rebuilds it from the stored state on the next one. Opening
 * begins with Close, which discards clips and sources, so those have to be made afterwards.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/Ogg.h"
#include "platform/core/Concurrency.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace oob {
namespace {

// A loopback render is mixed in slices this long, with the streams refilled between them: at the
// highest pitch a slice plays two of a stream's buffers, and it has three queued after a refill.
// OpenAL Soft mixes in blocks of this size itself, so slicing leaves the mix unchanged.
constexpr int kRenderSlice = 2048;
// Two stream buffers hold 16384 frames, so a slice of 2048 allows a pitch of up to 8 before this
// stops compiling.
static_assert(kRenderSlice * AudioSystem::kMaxPitch <= 2 * AudioStream::kBufferFrames);

// The extension alone decides, in either case (".OGG" counts too); LoadClip reads anything else as
// a WAV.
bool IsOggPath(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // std::tolower is undefined for negative values, which a plain char can hold for bytes beyond
    // ASCII.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".ogg";
}

}  // namespace

AudioSystem& AudioSystem::Current() {
    static AudioSystem system;
    return system;
}

AudioSystem::AudioSystem() = default;

// No logging here: at exit the log may already be gone.
AudioSystem::~AudioSystem() { Close(); }

// What the background open hands back through its future: the device, or null with the reason.
struct AudioSystem::Opened {
    std::unique_ptr<AudioDevice> device;
    std::string error;
};

void AudioSystem::OpenDevice() {
    Close();
    std::string error;
    auto device = AudioDevice::OpenPlayback(error);
    UseOpenedDevice(std::move(device), error);
}

// The task captures nothing and touches no member, so the system stays usable meanwhile. Clips and
// sources made before FinishOpenDevice are kept as state and uploaded there.
void AudioSystem::BeginOpenDevice() {
    Close();
    _opening = std::async(kBeside, [] {
        auto opened = std::make_unique<Opened>();
        opened->device = AudioDevice::OpenPlayback(opened->error);
        return opened;
    });
}

void AudioSystem::FinishOpenDevice() {
    if (!_opening.valid()) return;
    // Waits if the open is still running. get() leaves the future invalid, so a second call
    // returns at the check above.
    const std::unique_ptr<Opened> opened = _opening.get();
    UseOpenedDevice(std::move(opened->device), opened->error);
}

// On failure the mode stays Off, and with it no later attempt is made: Advance calls WatchDevice
// only in Device mode.
void AudioSystem::UseOpenedDevice(std::unique_ptr<AudioDevice> device, const std::string& error) {
    if (!device) {
        Log::Format("audio: {}; the game runs silent", error);
        return;
    }
    _device = std::move(device);
    _mode = AudioMode::Device;
    _deviceName = _device->Name();
    if (_device->IsNullBackend())
        Log::Write("audio: no sound device; mixing into OpenAL's silent null backend");
    UploadEverything();
}

// Clips go first because ApplyVoice hands their buffers to the voices, and a voice must have its
// buffer and settings before StartVoice. Sources that were playing carry on from their stored
// time.
void AudioSystem::UploadEverything() {
    _reportedNoVoices = false;
    for (auto& clip : _clips) UploadClip(clip);
    ApplyListener();
    for (auto& [id, source] : _sources) {
        AttachVoice(source);
        ApplyVoice(source);
        if (source.playing) StartVoice(source);
    }
}

std::string AudioSystem::OpenLoopback(const std::filesystem::path& wavPath) {
    Close();
    // The file is opened before the device, so a bad path fails early; if the device then fails,
    // the recording is abandoned.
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
    // Only the listener needs applying: both callers have just run Close, so there are no clips or
    // sources to upload.
    ApplyListener();
    return {};
}

// Returns the recording's closing error, if there is one. The mute setting and the source counter
// survive, so an old SourceId does not match a new source, while clip ids start again from 1.
std::string AudioSystem::Close() {
    // An open still under way is waited for and its device thrown away; otherwise it would finish
    // after the reset.
    if (_opening.valid()) _opening.get();
    DropDevice();
    _lost = false;
    _sinceTry = 0;
    _reportedStreamFailure = false;
    _sources.clear();
    _clips.clear();
    _clipsByPath.clear();
    _mode = AudioMode::Off;
    _deviceName.clear();
    _frameCarry = 0;
    _reportedNoVoices = false;
    _listenerPosition = glm::vec3(0.0f);
    _listenerForward = {0.0f, 0.0f, -1.0f};
    _listenerUp = {0.0f, 1.0f, 0.0f};
    return _recording.Close();
}

// Takes the device down to nothing but the sources' and clips' own state, which goes on as it does
// without a device; what was uploaded comes back through UploadClip and ApplyVoice.
void AudioSystem::DropDevice() {
    if (!_device) return;
    for (auto& [id, source] : _sources) {
        // The stream's destructor uses both the voice and the device, so it has to go before
        // either.
        source.stream.reset();
        _device->DeleteSource(source.voice);
        source.voice = 0;
    }
    // Buffers follow the sources because OpenAL will not delete one that a source still holds.
    for (auto& clip : _clips) {
        _device->DeleteBuffer(clip.buffer);
        clip.buffer = 0;
    }
    _device.reset();
}

void AudioSystem::SimulateDeviceLoss() {
    if (_device) _device->SimulateDisconnect();
}

// Called before a stretch of time is mixed; the stretch counts towards the next try once it is over.
void AudioSystem::WatchDevice() {
    // The mode is left as it was, so the later attempt opens the same kind of device.
    if (_device && !_device->IsConnected()) {
        DropDevice();
        _lost = true;
        _sinceTry = 0;
        Log::Format("audio: the sound device was lost; the game goes on silent and tries again every {} s",
                    kReopenSeconds);
        return;
    }
    // Summed frame times can end a hair below the interval; the tolerance keeps that from costing
    // another frame.
    if (!_lost || _sinceTry < kReopenSeconds - 1e-9) return;
    // Reset before the attempt, so that a failed one waits a whole interval again.
    _sinceTry = 0;
    std::string error;
    _device = _mode == AudioMode::Loopback ? AudioDevice::OpenLoopback(kLoopbackRate, error)
                                           : AudioDevice::OpenPlayback(error);
    if (!_device) return;  // quietly: the loss was reported once
    _lost = false;
    _deviceName = _device->Name();
    UploadEverything();
    Log::Format("audio: sound is back, on {}", _deviceName);
}

void AudioSystem::PumpStreams() {
    for (auto& [id, source] : _sources) {
        if (!source.stream) continue;
        source.stream->Pump();
        if (source.stream->Failed() && !_reportedStreamFailure) {
            // StartVoice shares this flag, so one stream message is logged until Close, however
            // many sources fail.
            _reportedStreamFailure = true;
            Log::Format("audio: {}: damaged audio; the music stops there", ClipName(source.clip));
        }
    }
}

void AudioSystem::Advance(double seconds) {
    // Written this way round so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    if (_mode != AudioMode::Loopback) {
        if (_mode == AudioMode::Device) WatchDevice();
        AdvanceSources(seconds);
        PumpStreams();
        if (_lost) _sinceTry += seconds;
        return;
    }
    // The fraction of a frame is carried over. If each call is worth 800.4 frames, the first two
    // render 800 each and the third 801, leaving 0.2.
    _frameCarry += seconds * kLoopbackRate;
    // A sum that rounding left at 799.9999999 still counts as 800; the carry then goes very
    // slightly negative.
    auto frames = static_cast<int>(std::floor(_frameCarry + 1e-6));
    _frameCarry -= frames;
    if (frames > 0) Render(frames);
}

// Returns interleaved stereo, two floats a frame. Outside loopback mode the result is silence, but
// the sources' clocks move on all the same.
std::vector<float> AudioSystem::Render(int frames) {
    std::vector<float> mix(static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    if (frames <= 0) return mix;
    if (_mode == AudioMode::Loopback) {
        WatchDevice();
        // Steps in floats, 4096 to a slice: 5000 frames become slices of 2048, 2048 and 904, with
        // the streams refilled before each.
        for (std::size_t at = 0; _device && at < mix.size(); at += 2 * kRenderSlice) {
            PumpStreams();
            _device->Render(
                std::span(mix).subspan(at, std::min<std::size_t>(2 * kRenderSlice, mix.size() - at)));
        }
        _recording.Append(mix);  // silence while the device is lost, so the file keeps the run's length
        if (_lost) _sinceTry += static_cast<double>(frames) / kLoopbackRate;
    }
    AdvanceSources(static_cast<double>(frames) / kLoopbackRate);
    return mix;
}

void AudioSystem::AdvanceSources(double seconds) {
    for (auto& [id, source] : _sources) {
        if (!source.playing) continue;
        double length = ClipLength(source.clip);
        // Time is counted in the clip's own seconds: half a second at pitch 2 moves one second
        // along.
        source.time += seconds * source.pitch;
        // Summed frame times drift by a few ulps; a clip that should end on this frame ends on it.
        if (source.time < length - 1e-9) continue;
        // Keeps the overshoot, so a loop does not drift: time 5 in a clip of 2 s becomes 1. A clip
        // without length cannot loop and ends below.
        if (source.loop && length > 0) {
            source.time = std::max(0.0, std::fmod(source.time, length));
            if (length - source.time < 1e-9) source.time = 0;
        } else {
            // Only the state changes; the voice is left to play out by itself.
            source.playing = false;
            source.time = 0;
        }
    }
}

ClipId AudioSystem::LoadClip(const std::filesystem::path& path, std::string& error) {
    // Normalised by text alone, so "a/../b.wav" and "b.wav" share one clip. A file that failed is
    // not remembered, and the next call reads it again.
    std::string key = path.lexically_normal().generic_string();
    if (auto found = _clipsByPath.find(key); found != _clipsByPath.end()) return found->second;
    LoadedClip clip{key};
    if (IsOggPath(path)) {
        // Streamed: only the compressed file stays, and each playing source decodes its own way along.
        OggFile file = ReadOggFile(path);
        if (!file.Ok()) {
            error = file.error;
            return {};
        }
        clip.length = file.LengthSeconds();
        // Holding these bytes is what marks a clip as streamed in ApplyVoice, StartVoice and
        // SetLoop.
        clip.ogg = std::move(file.bytes);
        clip.sampleRate = file.sampleRate;
    } else {
        // Checked in full, never decoded here: without a device only the length matters, and OpenAL
        // takes the file's own samples. The bytes go when this returns.
        const WavFile file = ReadWavFile(path);
        if (!file.Ok()) {
            error = file.error;
            return {};
        }
        clip.length = file.samples.LengthSeconds();
        // Kept so that UploadClip can read the samples again for a device opened later.
        clip.wavFile = path;
        if (_device) clip.buffer = _device->CreateBuffer(file.samples);
    }
    _clips.push_back(std::move(clip));
    // The id is the clip's position counted from 1, which leaves 0 for no clip. Clips are only
    // ever appended until Close, so ids stay valid.
    ClipId id{static_cast<std::uint32_t>(_clips.size())};
    _clipsByPath.emplace(key, id);
    return id;
}

// The name is not entered in the path table, so adding the same name twice gives two clips. The
// samples are copied, since there is no file to upload them from again.
ClipId AudioSystem::AddClip(const std::string& name, const AudioClipData& data) {
    LoadedClip clip{name, data.LengthSeconds()};
    clip.data = std::make_shared<const AudioClipData>(data);
    if (_device) clip.buffer = _device->CreateBuffer(data);
    _clips.push_back(std::move(clip));
    return ClipId{static_cast<std::uint32_t>(_clips.size())};
}

// Needs an open device. Streamed clips match neither branch, because their buffers belong to each
// AudioStream. A WAV that can no longer be read keeps its length, so its sources still run and end
// on time.
void AudioSystem::UploadClip(LoadedClip& clip) {
    if (clip.data) {
        clip.buffer = _device->CreateBuffer(*clip.data);
    } else if (!clip.wavFile.empty()) {
        const WavFile file = ReadWavFile(clip.wavFile);
        if (file.Ok()) {
            clip.buffer = _device->CreateBuffer(file.samples);
        } else {
            Log::Format("audio: {}; the clip stays silent", file.error);
        }
    }
}

const AudioSystem::LoadedClip* AudioSystem::FindClip(ClipId clip) const {
    if (!clip || clip.value > _clips.size()) return nullptr;
    // The pointer holds only until another clip is added, as the vector may then move.
    return &_clips[clip.value - 1];
}

double AudioSystem::ClipLength(ClipId clip) const {
    const LoadedClip* found = FindClip(clip);
    return found ? found->length : 0.0;
}

const std::string& AudioSystem::ClipName(ClipId clip) const {
    // Gives the returned reference something lasting to point at when the clip is unknown.
    static const std::string none;
    const LoadedClip* found = FindClip(clip);
    return found ? found->name : none;
}

SourceId AudioSystem::CreateSource() {
    // The counter is not turned back when a source is destroyed, so a stale id finds nothing
    // instead of a newer source.
    SourceId id{_nextSource++};
    AttachVoice(_sources[id.value]);
    return id;
}

void AudioSystem::AttachVoice(SourceState& source) {
    if (!_device) return;
    // Voice 0 marks a source without sound; its state works as usual and later calls skip the
    // device. As DropDevice zeroes voices too, a nonzero voice also means that a device is open.
    source.voice = _device->CreateSource();
    if (!source.voice && !_reportedNoVoices) {
        _reportedNoVoices = true;
        Log::Write("audio: OpenAL has no more sources; further sources are silent");
    }
}

// Everything the voice should know of its source's state, as after the setters (not playing yet).
void AudioSystem::ApplyVoice(SourceState& source) {
    if (!source.voice) return;
    const LoadedClip* clip = FindClip(source.clip);
    const bool streamed = clip && clip->ogg;
    // A streamed clip gets no buffer here; AudioStream queues its own when the source starts.
    _device->SetBuffer(source.voice, clip && !streamed ? clip->buffer : 0);
    _device->SetGain(source.voice, source.volume);
    _device->SetPitch(source.voice, source.pitch);
    // A stream loops by decoding on from the start; OpenAL looping would replay its queue.
    _device->SetLooping(source.voice, source.loop && !streamed);
    _device->SetPlacement(source.voice, source.atListener, source.position);
}

// Starts the voice at the source's playback time.
void AudioSystem::StartVoice(SourceState& source) {
    // Must happen before a new stream is started on the same voice: the old one's destructor
    // clears the voice's queue, and would take the new buffers with it.
    source.stream.reset();
    const LoadedClip* clip = FindClip(source.clip);
    if (!source.voice || !clip) return;
    if (!clip->ogg) {
        // Play always comes with time 0; an offset is needed when UploadEverything resumes a
        // source in the middle of its clip.
        if (source.time > 0) _device->SetOffset(source.voice, static_cast<float>(source.time));
        _device->Play(source.voice);
        return;
    }
    std::string error;
    // OpenAL's offset is in seconds but the decoder seeks by frame: 1.5 s at 44100 Hz is frame
    // 66150.
    const auto frame = static_cast<std::uint64_t>(std::max(0.0, source.time) * clip->sampleRate);
    source.stream = AudioStream::Start(*_device, source.voice, clip->ogg, frame, source.loop, error);
    if (!source.stream && !_reportedStreamFailure) {
        _reportedStreamFailure = true;
        Log::Format("audio: {}: {}; the music stays silent", clip->name, error);
    }
}

void AudioSystem::DestroySource(SourceId source) {
    auto found = _sources.find(source.value);
    if (found == _sources.end()) return;
    found->second.stream.reset();
    // The device may be gone while its sources live on, hence the check; a voice of 0 is ignored.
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
    // An unknown id is stored as no clip, so that Play can rely on the test for an empty one.
    source->clip = found ? clip : ClipId{};
    source->playing = false;
    source->time = 0;
    // Dropped before ApplyVoice, since the stream's destructor detaches whatever buffer the voice
    // has.
    source->stream.reset();
    ApplyVoice(*source);
}

ClipId AudioSystem::Clip(SourceId source) const {
    const SourceState* found = Find(source);
    return found ? found->clip : ClipId{};
}

void AudioSystem::SetVolume(SourceId id, float volume) {
    SourceState* source = Find(id);
    if (!source) return;
    // NaN and infinities become silence, and anything else is held to 0 to 1, so 1.7 turns into 1.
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
    // The upper limit is the one the slice length above was checked against; a value that is not
    // finite falls back to normal speed.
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
    // A running stream keeps its own loop flag and reads it when the decoder reaches the end.
    if (source->stream) source->stream->SetLoop(loop);
    const LoadedClip* clip = FindClip(source->clip);
    if (source->voice) _device->SetLooping(source->voice, loop && !(clip && clip->ogg));
}

bool AudioSystem::IsLooping(SourceId source) const {
    const SourceState* found = Find(source);
    return found && found->loop;
}

// Always starts from the beginning, even when already playing. A clip of zero length is never
// marked as playing.
void AudioSystem::Play(SourceId id) {
    SourceState* source = Find(id);
    if (!source || !source->clip) return;
    source->playing = ClipLength(source->clip) > 0;
    source->time = 0;
    StartVoice(*source);
}

void AudioSystem::Stop(SourceId id) {
    SourceState* source = Find(id);
    if (!source) return;
    source->playing = false;
    source->time = 0;
    source->stream.reset();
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
    source->position = worldPosition;
    // The stored position is in world space and overrides an earlier SetAtListener.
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
    // An unknown source counts as being at the listener.
    return !found || found->atListener;
}

// Stored even without a device; ApplyListener passes it on once one opens.
void AudioSystem::SetListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
    _listenerPosition = position;
    _listenerForward = forward;
    _listenerUp = up;
    ApplyListener();
}

void AudioSystem::ApplyListener() {
    if (!_device) return;
    _device->SetListener(_listenerPosition, _listenerForward, _listenerUp);
    // Muting goes through the listener's gain, so each source keeps its volume and its clock runs
    // on.
    _device->SetMasterGain(_muted ? 0.0f : 1.0f);
}

void AudioSystem::SetMuted(bool muted) {
    _muted = muted;
    ApplyListener();
}

// Holds only the device's mixing. The sources' times still move with every Advance, so the caller
// has to stop advancing as well. False in loopback mode or without a device.
bool AudioSystem::SetPaused(bool paused) {
    return _mode == AudioMode::Device && _device && _device->SetPaused(paused);
}

}  // namespace oob
