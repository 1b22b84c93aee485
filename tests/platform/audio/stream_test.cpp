// Streamed music through the loopback device: an Ogg clip sounds exactly like its decoded samples
// held whole, for longer than its few buffers hold, and a looping one goes round without a gap.
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Ogg.h"

#include "Signal.h"
#include "TempDir.h"
#include "VorbisEncoder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace oob {
namespace {

using test::Channel;
using test::Peak;
using test::Rms;

constexpr int kRate = AudioSystem::kLoopbackRate;
constexpr std::size_t kSettle = 2048 + 256;  // as in the loopback tests: a changed gain ramps over a block
// What the stream holds queued at a time, in the clip's frames.
constexpr std::size_t kQueued = AudioStream::kBuffers * AudioStream::kBufferFrames;

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(_audio.OpenLoopback(), ""); }
    void TearDown() override { _audio.Close(); }

    // Writes the clip as Ogg and loads it both ways: streamed from the file, and decoded and held whole.
    std::pair<ClipId, ClipId> Load(const AudioClipData& clip, const std::string& name) {
        EXPECT_EQ(synth::WriteOggVorbis(_dir / name, clip, 0.4f), "");
        std::string error;
        ClipId streamed = _audio.LoadClip(_dir / name, error);
        EXPECT_TRUE(streamed) << error;
        WavReadResult decoded = ReadOgg(_dir / name);
        EXPECT_TRUE(decoded.Ok()) << decoded.error;
        _decoded = decoded.clip;
        return {streamed, _audio.AddClip(name + " decoded", decoded.clip)};
    }
    AudioSystem& _audio = AudioSystem::Current();
    test::TempDir _temp{"stream"};
    const std::filesystem::path& _dir = _temp.Path();
    AudioClipData _decoded;
};

TEST_F(StreamTest, StreamedClipMixesExactlyLikeItsDecodedSamples) {
    struct Case {
        const char* name;
        AudioClipData clip;
        float pitch;
    };
    // Both clips run several times past what the stream has queued.
    const Case cases[] = {
        {"music at half the mixing rate, resampled", test::Sine(330, 6.0, 0.5f, 22050), 1.0f},
        {"pitched up, so the buffers go faster", test::Sine(500, 3.0, 0.5f, kRate), 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.clip.FrameCount(), 3 * kQueued);
        const double seconds = c.clip.LengthSeconds() / c.pitch + 0.2;
        // Loaded once per pass, since Play's fresh mixer forgets clips.
        auto mix = [&](bool streamed) {
            EXPECT_EQ(_audio.OpenLoopback(), "");
            auto [fromFile, whole] = Load(c.clip, "clip.ogg");
            SourceId source = _audio.CreateSource();
            _audio.SetClip(source, streamed ? fromFile : whole);
            _audio.SetPitch(source, c.pitch);
            _audio.Play(source);
            std::vector<float> out = _audio.Render(static_cast<int>(seconds * kRate));
            EXPECT_FALSE(_audio.IsPlaying(source));
            return out;
        };
        const std::vector<float> streamed = mix(true);
        const std::size_t end = static_cast<std::size_t>(c.clip.LengthSeconds() / c.pitch * kRate);
        EXPECT_GT(Rms(Channel(streamed, 0, end - kRate / 2, kRate / 4)), 0.1)
            << "still sounding near the end";
        EXPECT_EQ(Peak(Channel(streamed, 0, end + kSettle)), 0.0f) << "and silent after it";
        EXPECT_EQ(streamed, mix(false));
    }
}

TEST_F(StreamTest, LoopingMusicGoesRoundWithoutAGap) {
    // 0.3 s of whole periods, not a multiple of a stream buffer: the loop's seam falls inside buffers.
    const AudioClipData clip = test::Sine(400, 0.3, 0.5f, kRate);
    ASSERT_NE(clip.FrameCount() % AudioStream::kBufferFrames, 0u);
    const ClipId streamed = Load(clip, "loop.ogg").first;
    SourceId source = _audio.CreateSource();
    _audio.SetClip(source, streamed);
    _audio.SetLoop(source, true);
    _audio.Play(source);
    const std::vector<float> mix = _audio.Render(3 * kRate);
    EXPECT_TRUE(_audio.IsPlaying(source));
    // Sample for sample the decoded clip over and over: a gap or a repeated stretch would show.
    const std::vector<float> left = Channel(mix, 0);
    EXPECT_EQ(_audio.OpenLoopback(), "");  // a fresh mixer plays the decoded clip once
    SourceId once = _audio.CreateSource();
    _audio.SetClip(once, _audio.AddClip("once", _decoded));
    _audio.Play(once);
    const std::vector<float> first = Channel(_audio.Render(kRate), 0);
    const std::size_t period = _decoded.FrameCount();
    for (std::size_t i = kSettle; i < left.size(); ++i) {
        const std::size_t inClip = i % period;
        if (inClip < kSettle) continue;  // the single clip's mix has its start ramp there
        ASSERT_EQ(left[i], first[inClip]) << "frame " << i << ", lap " << i / period;
    }
    EXPECT_NEAR(test::ZeroCrossingFrequency(std::span(left).subspan(kSettle), kRate), 400.0, 0.5);
}

TEST_F(StreamTest, PlayStartsOverAndStopOrANewClipSilences) {
    const AudioClipData clip = test::Sine(300, 2.0, 0.5f, 22050);
    auto [streamed, whole] = Load(clip, "music.ogg");
    SourceId source = _audio.CreateSource();
    _audio.SetClip(source, streamed);
    _audio.Play(source);
    _audio.Render(kRate);
    _audio.Play(source);  // from the start again
    EXPECT_DOUBLE_EQ(_audio.PlaybackTime(source), 0.0);
    const std::vector<float> again = _audio.Render(kRate / 2);
    EXPECT_GT(Rms(Channel(again, 0, kSettle)), 0.1);
    EXPECT_TRUE(_audio.IsPlaying(source));

    _audio.Stop(source);
    EXPECT_EQ(Peak(Channel(_audio.Render(kRate / 4), 0, kSettle)), 0.0f);
    _audio.Play(source);
    _audio.Render(kRate / 4);
    _audio.SetClip(source, whole);
    EXPECT_FALSE(_audio.IsPlaying(source));
    EXPECT_EQ(Peak(Channel(_audio.Render(kRate / 4), 0, kSettle)), 0.0f);
    // The same voice takes a whole clip after it streamed.
    _audio.Play(source);
    EXPECT_GT(Rms(Channel(_audio.Render(kRate / 4), 0, kSettle)), 0.1);
}

TEST_F(StreamTest, WithoutADeviceAStreamedClipKeepsItsLengthAndTime) {
    _audio.Close();
    const AudioClipData clip = test::Sine(300, 1.5, 0.5f, 22050);
    ASSERT_EQ(synth::WriteOggVorbis(_dir / "music.ogg", clip, 0.4f), "");
    std::string error;
    ClipId id = _audio.LoadClip(_dir / "music.ogg", error);
    ASSERT_TRUE(id) << error;
    EXPECT_DOUBLE_EQ(_audio.ClipLength(id), 1.5);
    SourceId source = _audio.CreateSource();
    _audio.SetClip(source, id);
    _audio.Play(source);
    _audio.Advance(1.0);
    EXPECT_TRUE(_audio.IsPlaying(source));
    _audio.Advance(0.6);
    EXPECT_FALSE(_audio.IsPlaying(source));
}

TEST_F(StreamTest, ABadOggFileIsAnErrorNamingIt) {
    std::ofstream(_dir / "bad.ogg") << "RIFF this is not Ogg";
    std::string error;
    EXPECT_FALSE(_audio.LoadClip(_dir / "bad.ogg", error));
    EXPECT_NE(error.find((_dir / "bad.ogg").string() + ": not an Ogg file"), std::string::npos) << error;
}

}  // namespace
}  // namespace oob
