// The process-wide sound system: clips, sources and the listener, with or without an audio device.
// The app opens a mode at start and calls Advance once per frame with the real frame time; sound
// components create and play sources through Current(). WAV clips are held whole by OpenAL; Ogg
// Vorbis clips (music) are streamed to each source that plays them.
#pragma once

#include "platform/audio/Wav.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace oob {

class AudioDevice;
class AudioStream;

enum class AudioMode {
    Off,       // no device: headless runs, or no sound device at all
    Device,    // the default output (or OpenAL Soft's silent null backend)
    Loopback,  // mixed in step with the game's frames, into a WAV file or into memory
};

struct ClipId {
    std::uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(ClipId, ClipId) = default;
};

struct SourceId {
    std::uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(SourceId, SourceId) = default;
};

// Source state is kept here, not read back from OpenAL, so a source plays and ends at the same game
// moment in every mode.
class AudioSystem {
public:
    static constexpr int kLoopbackRate = 44100;  // stereo frames per second
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 8.0f;

    static AudioSystem& Current();

    AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem();

    // Opening a mode closes the current one first, and closing releases every clip and source and
    // resets the listener: open before loading content. The system starts Off.
    AudioMode Mode() const { return _mode; }
    const std::string& DeviceName() const { return _deviceName; }
    // Device mode; when no device opens, stays Off and writes one log line. Call it before the
    // window opens: finding out whether the default device works may fork a short-lived child.
    void OpenDevice();
    // OpenDevice in two halves, so that a start need not wait for the device (tens of milliseconds):
    // BeginOpenDevice closes the current mode and opens the device on a thread of its own, and the
    // system stays Off meanwhile, loading clips and making sources as it does without a device.
    // FinishOpenDevice, on the thread that uses the system, waits for that device and takes it
    // exactly as OpenDevice would have, uploading the clips and attaching the sources made since.
    // Close (or any other open) while one is pending waits for it and drops it.
    void BeginOpenDevice();
    void FinishOpenDevice();
    // The WAV of --audio-out could not be written (a full disk); Close says why.
    bool RecordingFailed() const { return _recording.Failed(); }
    // Loopback writing the mix to a 16-bit stereo WAV; returns an error, or empty on success.
    std::string OpenLoopback(const std::filesystem::path& wavPath);
    // Loopback into memory: Render hands the mix back (tests).
    std::string OpenLoopback();
    // Finishes the WAV file, if any (returns its error), and goes back to Off.
    std::string Close();

    // A device that reports itself lost is closed with one log line; the game goes on silent, with
    // every source keeping its state, and after each kReopenSeconds of Advance (or Render) a device
    // of the same kind is tried again, quietly when it fails. When one opens, the clips' buffers and
    // the sources are rebuilt, playing sources resume where their state says they are, and a line
    // says that sound is back.
    static constexpr double kReopenSeconds = 3.0;
    bool IsDeviceLost() const { return _lost; }
    // Tests: the device reports itself lost from now on, as a pulled headset does.
    void SimulateDeviceLoss();
    // Drops the WAV being written, leaving any file it would have replaced as it was.
    void AbandonRecording() { _recording.Abandon(); }

    // The real (unscaled) frame time, once per frame. In loopback it renders that much of the mix,
    // carrying fractions of a frame over, so the file is exactly as long as the run.
    void Advance(double seconds);
    // Loopback: renders that many frames (interleaved stereo), appends them to the file if there is
    // one, and returns them. Other modes only advance time and return silence.
    std::vector<float> Render(int frames);

    // Clips: read once per path and kept until Close; ".ogg" files are Ogg Vorbis, others WAV. On a
    // bad file returns no clip and the reader's error, which names the file.
    ClipId LoadClip(const std::filesystem::path& path, std::string& error);
    ClipId AddClip(const std::string& name, const AudioClipData& data);
    double ClipLength(ClipId clip) const;  // seconds; 0 for no clip
    const std::string& ClipName(ClipId clip) const;  // the normalised path, or AddClip's name

    // Sources. A new source has no clip, volume 1, pitch 1, no loop, and plays at the listener.
    // Ids are never reused; calls with a destroyed id do nothing and getters return defaults.
    SourceId CreateSource();
    void DestroySource(SourceId source);
    bool IsSource(SourceId source) const;
    std::size_t SourceCount() const { return _sources.size(); }

    void SetClip(SourceId source, ClipId clip);  // stops the source
    ClipId Clip(SourceId source) const;
    void SetVolume(SourceId source, float volume);  // clamped to 0..1
    float Volume(SourceId source) const;
    void SetPitch(SourceId source, float pitch);  // clamped to kMinPitch..kMaxPitch; also the speed
    float Pitch(SourceId source) const;
    void SetLoop(SourceId source, bool loop);
    bool IsLooping(SourceId source) const;
    void Play(SourceId source);  // from the start, also when already playing; nothing without a clip
    void Stop(SourceId source);
    bool IsPlaying(SourceId source) const;
    double PlaybackTime(SourceId source) const;  // seconds into the clip

    // A positioned source is panned and attenuated from the listener (OpenAL's inverse-distance
    // model, reference distance 1); one at the listener is neither (one-shots, music).
    void SetPosition(SourceId source, glm::vec3 worldPosition);
    void SetAtListener(SourceId source);
    bool IsAtListener(SourceId source) const;

    // The main camera: forward and up are world directions (OpenAL's "at" and "up").
    void SetListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up);

    // The game's pause: a device holds its sound where it is, and true says it did. Loopback and Off
    // need nothing (false), since they only move on with Advance, which a paused game does not call.
    bool SetPaused(bool paused);

    // All sound off or on again (the player's M key). Kept across Open and Close, so it may be set
    // before a mode opens; sources go on playing silently, so unmuting resumes them where they are.
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }

private:
    struct LoadedClip {
        std::string name;
        double length = 0;
        unsigned buffer = 0;  // 0 without a device, or when OpenAL refused the data
        // Where the buffer comes from again when a new device needs it: a WAV file, or AddClip's data.
        std::filesystem::path wavFile;
        std::shared_ptr<const AudioClipData> data;
        // A streamed clip has no buffer but its whole Ogg file.
        std::shared_ptr<const std::string> ogg;
        int sampleRate = 0;
    };
    struct SourceState {
        ClipId clip;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool playing = false;
        double time = 0;
        bool atListener = true;
        glm::vec3 position{0.0f};
        unsigned voice = 0;  // the OpenAL source; 0 without a device or when none was left
        std::unique_ptr<AudioStream> stream;  // while a streamed clip plays on the voice
    };

    SourceState* Find(SourceId source);
    const SourceState* Find(SourceId source) const;
    const LoadedClip* FindClip(ClipId clip) const;
    std::string OpenLoopbackDevice();
    void AdvanceSources(double seconds);
    void ApplyListener();
    void UploadClip(LoadedClip& clip);
    void AttachVoice(SourceState& source);
    void ApplyVoice(SourceState& source);
    void StartVoice(SourceState& source);
    void PumpStreams();
    void WatchDevice();
    void DropDevice();
    // The device OpenDevice or FinishOpenDevice got, or why there is none.
    void UseOpenedDevice(std::unique_ptr<AudioDevice> device, const std::string& error);
    // Rebuilds on a new device what lives without one: buffers, voices, the listener.
    void UploadEverything();

    AudioMode _mode = AudioMode::Off;
    std::string _deviceName;
    std::unique_ptr<AudioDevice> _device;
    struct Opened;
    std::future<std::unique_ptr<Opened>> _opening;  // BeginOpenDevice's, until FinishOpenDevice
    WavWriter _recording;
    double _frameCarry = 0;
    bool _reportedNoVoices = false;
    bool _reportedStreamFailure = false;
    bool _lost = false;
    double _sinceTry = 0;  // seconds mixed since the loss or the last failed try
    bool _muted = false;

    std::vector<LoadedClip> _clips;  // ClipId is the index + 1
    std::unordered_map<std::string, ClipId> _clipsByPath;
    std::unordered_map<std::uint32_t, SourceState> _sources;
    std::uint32_t _nextSource = 1;

    glm::vec3 _listenerPosition{0.0f};
    glm::vec3 _listenerForward{0.0f, 0.0f, -1.0f};
    glm::vec3 _listenerUp{0.0f, 1.0f, 0.0f};
};

}  // namespace oob
