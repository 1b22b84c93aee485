// Source state without any device: what headless runs rely on to behave like windowed ones.
#include "platform/audio/AudioSystem.h"

#include "Signal.h"
#include "TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace oob {
namespace {

// Runs the sources with no device open, so their time moves only through Advance and Render and
// each end can be predicted to the frame.
class SourceStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The AudioSystem is shared by the whole process, so anything an earlier test left is
        // dropped first. The clip must be added after this, since Close discards clips too.
        _audio.Close();
        ASSERT_EQ(_audio.Mode(), AudioMode::Off);
        _second = _audio.AddClip("one second", test::Sine(441, 1.0));
    }
    void TearDown() override { _audio.Close(); }

    SourceId Playing(float pitch = 1.0f, bool loop = false) {
        SourceId source = _audio.CreateSource();
        _audio.SetClip(source, _second);
        _audio.SetPitch(source, pitch);
        _audio.SetLoop(source, loop);
        _audio.Play(source);
        return source;
    }
    // Steps frame by frame as the game does, instead of in one jump, so that rounding adds up as
    // it would in play.
    void AdvanceFrames(int frames) {
        for (int i = 0; i < frames; ++i) _audio.Advance(1.0 / 60);
    }

    AudioSystem& _audio = AudioSystem::Current();
    ClipId _second;
};

TEST_F(SourceStateTest, PlayingEndsAfterClipLengthOverPitch) {
    struct Case {
        float pitch;
        int lastPlayingFrame;  // at 60 frames a second
    };
    // A one-second clip lasts 60 / pitch frames. At pitch 2 that is 30, so frame 29 still plays;
    // at 1.1 it is 54.5, so frame 54 stands at 0.99 s of the clip and frame 55 is past the end.
    for (Case c : {Case{1.0f, 59}, Case{2.0f, 29}, Case{0.5f, 119}, Case{1.1f, 54}}) {
        SCOPED_TRACE(c.pitch);
        SourceId source = Playing(c.pitch);
        AdvanceFrames(c.lastPlayingFrame);
        EXPECT_TRUE(_audio.IsPlaying(source));
        AdvanceFrames(1);
        EXPECT_FALSE(_audio.IsPlaying(source));
        EXPECT_EQ(_audio.PlaybackTime(source), 0.0);
    }
}

TEST_F(SourceStateTest, LoopingWrapsAndStopEnds) {
    SourceId source = Playing(1.0f, true);
    // One step may cover several rounds: 2.25 s over a 1 s clip wraps twice and leaves 0.25 s.
    // With looping then turned off, another 0.8 s reaches 1.05 s and ends it.
    _audio.Advance(2.25);
    EXPECT_TRUE(_audio.IsPlaying(source));
    EXPECT_NEAR(_audio.PlaybackTime(source), 0.25, 1e-9);
    _audio.SetLoop(source, false);
    _audio.Advance(0.8);
    EXPECT_FALSE(_audio.IsPlaying(source));

    SourceId stopped = Playing(1.0f, true);
    _audio.Stop(stopped);
    _audio.Advance(0.1);
    EXPECT_FALSE(_audio.IsPlaying(stopped));
}

TEST_F(SourceStateTest, PlayRestartsAndNeedsAClip) {
    SourceId source = Playing();
    _audio.Advance(0.75);
    // Starts again from zero. Had it gone on from 0.75 s, the next half second would have passed
    // the clip's end and the source would have stopped.
    _audio.Play(source);
    _audio.Advance(0.5);
    EXPECT_TRUE(_audio.IsPlaying(source));
    EXPECT_NEAR(_audio.PlaybackTime(source), 0.5, 1e-9);

    SourceId empty = _audio.CreateSource();
    _audio.Play(empty);
    EXPECT_FALSE(_audio.IsPlaying(empty));
    _audio.SetClip(source, ClipId{999});  // unknown clip: the source has none
    EXPECT_FALSE(_audio.Clip(source));
    EXPECT_FALSE(_audio.IsPlaying(source));
}

TEST_F(SourceStateTest, SettingsAreKeptAndClamped) {
    SourceId source = _audio.CreateSource();
    EXPECT_EQ(_audio.Volume(source), 1.0f);
    EXPECT_EQ(_audio.Pitch(source), 1.0f);
    EXPECT_FALSE(_audio.IsLooping(source));
    EXPECT_TRUE(_audio.IsAtListener(source));

    _audio.SetVolume(source, 0.3f);
    _audio.SetPitch(source, 0.95f);
    _audio.SetLoop(source, true);
    _audio.SetPosition(source, {1, 2, 3});
    EXPECT_EQ(_audio.Volume(source), 0.3f);
    EXPECT_EQ(_audio.Pitch(source), 0.95f);
    EXPECT_TRUE(_audio.IsLooping(source));
    EXPECT_FALSE(_audio.IsAtListener(source));

    // Volume is held between 0 and 1, and pitch between kMinPitch and kMaxPitch. A pitch of zero
    // would never bring a clip to its end, so it is raised to the minimum.
    _audio.SetVolume(source, 3.0f);
    EXPECT_EQ(_audio.Volume(source), 1.0f);
    _audio.SetVolume(source, -1.0f);
    EXPECT_EQ(_audio.Volume(source), 0.0f);
    _audio.SetPitch(source, 0.0f);
    EXPECT_EQ(_audio.Pitch(source), AudioSystem::kMinPitch);
    _audio.SetPitch(source, 100.0f);
    EXPECT_EQ(_audio.Pitch(source), AudioSystem::kMaxPitch);
}

TEST_F(SourceStateTest, DestroyedIdsAreInertAndNeverReused) {
    SourceId first = Playing();
    _audio.DestroySource(first);
    EXPECT_FALSE(_audio.IsSource(first));
    _audio.Play(first);
    // Calls on a destroyed id do nothing, and reading gives the default: the volume is 1, not the
    // 0.2 just set. Destroying it again is harmless as well.
    _audio.SetVolume(first, 0.2f);
    EXPECT_FALSE(_audio.IsPlaying(first));
    EXPECT_EQ(_audio.Volume(first), 1.0f);
    _audio.DestroySource(first);

    SourceId second = _audio.CreateSource();
    EXPECT_NE(second, first);
    EXPECT_EQ(_audio.SourceCount(), 1u);
}

TEST_F(SourceStateTest, RenderWithoutDeviceIsSilentButAdvances) {
    SourceId source = Playing();
    auto mix = _audio.Render(AudioSystem::kLoopbackRate / 2);
    // Half a second of frames times two channels makes kLoopbackRate floats, so callers get a
    // buffer of the usual size without a device.
    EXPECT_EQ(mix.size(), static_cast<std::size_t>(AudioSystem::kLoopbackRate));
    EXPECT_EQ(test::Peak(mix), 0.0f);
    EXPECT_NEAR(_audio.PlaybackTime(source), 0.5, 1e-9);
}

TEST_F(SourceStateTest, ClipsAreCachedByPathAndBadFilesNamed) {
    test::TempDir temp("clips");
    const std::filesystem::path& dir = temp.Path();
    std::filesystem::create_directories(dir / "sub");
    ASSERT_EQ(WriteWav(dir / "tone.wav", test::Sine(441, 0.5, 0.5f, 22050)), "");
    {
        std::FILE* bad = std::fopen((dir / "bad.wav").string().c_str(), "wb");
        std::fputs("RIFF\0\0\0\0WAVE", bad);
        std::fclose(bad);
    }

    std::string error;
    ClipId tone = _audio.LoadClip(dir / "tone.wav", error);
    ASSERT_TRUE(tone) << error;
    // Another spelling of the same path must give the same id, so the cache compares paths with
    // ".." resolved and does not load the file twice.
    EXPECT_EQ(_audio.LoadClip(dir / "sub" / ".." / "tone.wav", error), tone);
    EXPECT_DOUBLE_EQ(_audio.ClipLength(tone), 0.5);
    EXPECT_EQ(_audio.ClipName(tone), (dir / "tone.wav").generic_string());

    EXPECT_FALSE(_audio.LoadClip(dir / "bad.wav", error));
    EXPECT_THAT(error, ::testing::StartsWith((dir / "bad.wav").string() + ": "));

    // Close drops every clip: the next open starts empty.
    _audio.Close();
    // An id kept across Close no longer names a clip, and its length reads as zero.
    EXPECT_EQ(_audio.ClipLength(tone), 0.0);
}

}  // namespace
}  // namespace oob
