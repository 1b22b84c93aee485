// A sound device that goes away mid-game: silence with one log line, a new device after the retry
// delay, and the clips and sources rebuilt on it so that the music and later sounds are heard again.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

#include "Signal.h"
#include "TempDir.h"
#include "VorbisEncoder.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

using test::Channel;
using test::Peak;
using test::Rms;
using test::ZeroCrossingFrequency;

constexpr int kRate = AudioSystem::kLoopbackRate;
constexpr std::size_t kSettle = 2048 + 256;

class DeviceLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::SetListener([this](std::string_view text) { _lines.emplace_back(text); });
        ASSERT_EQ(_audio.OpenLoopback(), "");
        // Music that changes pitch at 2 s, so where it resumes can be heard; a one-shot from a file.
        AudioClipData music = test::Sine(300, 2.0, 0.5f, 22050);
        const AudioClipData later = test::Sine(600, 4.0, 0.5f, 22050);
        music.samples.insert(music.samples.end(), later.samples.begin(), later.samples.end());
        ASSERT_EQ(synth::WriteOggVorbis(_temp / "music.ogg", music, 0.4f), "");
        ASSERT_EQ(WriteWav(_temp / "click.wav", test::Sine(1000, 0.5, 0.5f)), "");
        std::string error;
        _musicClip = _audio.LoadClip(_temp / "music.ogg", error);
        _clickClip = _audio.LoadClip(_temp / "click.wav", error);
        ASSERT_TRUE(_musicClip && _clickClip) << error;
        _music = _audio.CreateSource();
        _audio.SetClip(_music, _musicClip);
        _audio.SetLoop(_music, true);
        _audio.Play(_music);
    }
    void TearDown() override {
        AudioDevice::RefuseOpensForTest(0);
        _audio.Close();
        Log::SetListener(nullptr);
        Log::SetEchoToStderr(true);
    }
    std::vector<float> RenderSeconds(double seconds) {
        return _audio.Render(static_cast<int>(seconds * kRate));
    }

    AudioSystem& _audio = AudioSystem::Current();
    test::TempDir _temp{"loss"};
    std::vector<std::string> _lines;
    ClipId _musicClip, _clickClip;
    SourceId _music;
};

TEST_F(DeviceLossTest, GoesSilentWithOneLineReopensAfterTheDelayAndSoundsAgain) {
    EXPECT_GT(Rms(Channel(RenderSeconds(0.5), 0, kSettle)), 0.1);
    _audio.SimulateDeviceLoss();

    // Lost: silence, the sources' own state goes on, nothing is reported twice.
    std::vector<float> silent = RenderSeconds(1.0);
    EXPECT_TRUE(_audio.IsDeviceLost());
    EXPECT_EQ(_audio.Mode(), AudioMode::Loopback);
    EXPECT_EQ(Peak(silent), 0.0f);
    ASSERT_EQ(_lines.size(), 1u);
    EXPECT_NE(_lines[0].find("sound device was lost"), std::string::npos) << _lines[0];
    EXPECT_TRUE(_audio.IsPlaying(_music));
    EXPECT_NEAR(_audio.PlaybackTime(_music), 1.5, 1e-6);
    // Sounds started meanwhile keep their game-time state, silently.
    SourceId click = _audio.CreateSource();
    _audio.SetClip(click, _clickClip);
    _audio.Play(click);
    EXPECT_EQ(Peak(RenderSeconds(2.1)), 0.0f);
    EXPECT_FALSE(_audio.IsPlaying(click));
    EXPECT_TRUE(_audio.IsDeviceLost()) << "the last look was 1 s after the loss";
    EXPECT_EQ(_lines.size(), 1u);

    // 3.1 s after the loss a new device opens, and the music resumes at its own time: 3.6 s in, in the
    // 600 Hz part, not back at the start.
    RenderSeconds(0.2);
    EXPECT_FALSE(_audio.IsDeviceLost());
    ASSERT_EQ(_lines.size(), 2u);
    EXPECT_NE(_lines[1].find("sound is back"), std::string::npos) << _lines[1];
    std::vector<float> resumed = RenderSeconds(0.3);
    EXPECT_GT(Rms(Channel(resumed, 0)), 0.1);
    EXPECT_NEAR(ZeroCrossingFrequency(Channel(resumed, 0), kRate), 600.0, 2.0);
    EXPECT_NEAR(_audio.PlaybackTime(_music), 4.1, 1e-6);

    // The WAV clip's buffer was rebuilt from its file: a later one-shot is heard.
    _audio.Stop(_music);
    RenderSeconds(0.1);
    _audio.Play(click);
    std::vector<float> clicked = RenderSeconds(0.4);
    EXPECT_GT(Rms(Channel(clicked, 0, kSettle)), 0.1);
    EXPECT_NEAR(ZeroCrossingFrequency(Channel(clicked, 0, kSettle), kRate), 1000.0, 2.0);
    EXPECT_EQ(_lines.size(), 2u);
}

TEST_F(DeviceLossTest, AFailedReopenQuietlyWaitsForTheNextTry) {
    _audio.SimulateDeviceLoss();
    AudioDevice::RefuseOpensForTest(1);
    RenderSeconds(3.1);
    RenderSeconds(0.1);  // the try, 3.1 s after the loss, fails
    EXPECT_TRUE(_audio.IsDeviceLost());
    EXPECT_EQ(_lines.size(), 1u);
    RenderSeconds(2.8);
    RenderSeconds(0.2);
    EXPECT_TRUE(_audio.IsDeviceLost()) << "the next try is 3 s after the failed one";
    const std::vector<float> back = RenderSeconds(0.3);
    EXPECT_FALSE(_audio.IsDeviceLost());
    EXPECT_EQ(_lines.size(), 2u);
    EXPECT_GT(Rms(Channel(back, 0, kSettle)), 0.1);
}

TEST_F(DeviceLossTest, TheRecordingKeepsTheRunsLengthThroughTheLoss) {
    const std::filesystem::path wav = _temp / "out.wav";
    ASSERT_EQ(_audio.OpenLoopback(wav), "");
    std::string error;
    ClipId clip = _audio.LoadClip(_temp / "click.wav", error);
    SourceId source = _audio.CreateSource();
    _audio.SetClip(source, clip);
    _audio.SetLoop(source, true);
    _audio.Play(source);
    for (int frame = 0; frame < 60; ++frame) _audio.Advance(1.0 / 60);
    _audio.SimulateDeviceLoss();
    for (int frame = 0; frame < 4 * 60; ++frame) _audio.Advance(1.0 / 60);
    EXPECT_FALSE(_audio.IsDeviceLost());
    ASSERT_EQ(_audio.Close(), "");

    WavReadResult read = ReadWav(wav);
    ASSERT_TRUE(read.Ok()) << read.error;
    ASSERT_EQ(read.clip.FrameCount(), static_cast<std::size_t>(5 * kRate));
    const std::vector<float> left = Channel(read.clip.samples, 0);
    EXPECT_GT(Rms(std::span(left).subspan(kSettle, kRate - 2 * kSettle)), 0.1);
    EXPECT_EQ(Peak(std::span(left).subspan(kRate + 64, 3 * kRate - 128)), 0.0f);
    EXPECT_GT(Rms(std::span(left).subspan(4 * kRate + kSettle, kRate / 2)), 0.1);
}

}  // namespace
}  // namespace oob
