// What the mix sounds like, rendered through OpenAL's loopback device into memory.
#include "platform/audio/AudioSystem.h"

#include "Signal.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

using test::Channel;
using test::Peak;
using test::Rms;
using test::Sine;

// Render counts in frames at this rate, so a time becomes an index into one channel by
// multiplying: kRate / 4 is the frame at 0.25 s.
constexpr int kRate = AudioSystem::kLoopbackRate;
// OpenAL Soft ramps a changed gain or position over its next mixing block of up to 2048 frames, and
// the output limiter delays the mix by about a millisecond: measurements skip that much after a change.
constexpr std::size_t kSettle = 2048 + 256;

// Runs each test on the one process-wide AudioSystem, opened afresh before and closed after, so
// that sources and clips do not leak into the next test. Time moves only when a test renders:
// settings changed after Play but before the first render hold for the whole mix.
class LoopbackTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test measures a mix without
    // its device.
    void SetUp() override { ASSERT_EQ(_audio.OpenLoopback(), ""); }
    void TearDown() override { _audio.Close(); }

    SourceId PlaySine(double hertz, double seconds, float volume = 1.0f, bool loop = false) {
        SourceId source = _audio.CreateSource();
        _audio.SetClip(source, _audio.AddClip("sine", Sine(hertz, seconds)));
        _audio.SetVolume(source, volume);
        _audio.SetLoop(source, loop);
        _audio.Play(source);
        return source;
    }
    // Returns interleaved stereo, two floats a frame, which is why the tests pick a side with
    // Channel before measuring. A fraction of a frame is cut off.
    std::vector<float> RenderSeconds(double seconds) {
        return _audio.Render(static_cast<int>(seconds * kRate));
    }

    AudioSystem& _audio = AudioSystem::Current();
};

TEST_F(LoopbackTest, SilentUntilAClipPlays) {
    SourceId source = _audio.CreateSource();
    _audio.SetClip(source, _audio.AddClip("sine", Sine(441, 1.0)));
    // Compared with exact zero and from the very first sample: nothing has played yet, so there is
    // no ramp to skip.
    EXPECT_EQ(Peak(RenderSeconds(0.1)), 0.0f);

    _audio.Play(source);
    auto mix = RenderSeconds(0.1);
    EXPECT_GT(Rms(Channel(mix, 0, kSettle)), 0.1);
    EXPECT_GT(Rms(Channel(mix, 1, kSettle)), 0.1);
}

TEST_F(LoopbackTest, PitchScalesTheMeasuredFrequency) {
    SourceId plain = PlaySine(441, 2.0);
    double base = test::ZeroCrossingFrequency(Channel(RenderSeconds(1.0), 0, kSettle), kRate);
    // The second measurement must hear one tone alone, since zero crossings of two mixed sines
    // give neither frequency. What remains of this one fades within the skipped kSettle frames.
    _audio.Stop(plain);
    EXPECT_NEAR(base, 441.0, 0.5);

    SourceId raised = PlaySine(441, 2.0);
    _audio.SetPitch(raised, 1.1f);
    double shifted = test::ZeroCrossingFrequency(Channel(RenderSeconds(1.0), 0, kSettle), kRate);
    // 441 Hz at pitch 1.1 is 485.1 Hz. Dividing by the measured base cancels an error common to
    // both measurements; the tolerance of 0.002 is about 0.9 Hz.
    EXPECT_NEAR(shifted / base, 1.1, 0.002);
}

TEST_F(LoopbackTest, PitchAlsoShortensTheClip) {
    SourceId source = PlaySine(441, 0.5);
    _audio.SetPitch(source, 2.0f);
    auto mix = RenderSeconds(0.3);
    EXPECT_FALSE(_audio.IsPlaying(source));
    // At pitch 2 the 0.5 s clip lasts 0.25 s. The window keeps at least kSettle frames away from
    // that end, so neither the start nor the end of the sound lowers the level.
    EXPECT_GT(Rms(Channel(mix, 0, kSettle, kRate / 4 - 2 * kSettle)), 0.1);  // sounding until 0.25 s
    EXPECT_EQ(Peak(Channel(mix, 0, kRate / 4 + kSettle)), 0.0f);
}

TEST_F(LoopbackTest, LoopingKeepsSoundingPastTheClipAndStopSilences) {
    SourceId looping = PlaySine(441, 0.2, 1.0f, true);
    SourceId once = PlaySine(882, 0.2);
    auto mix = RenderSeconds(1.0);
    EXPECT_TRUE(_audio.IsPlaying(looping));
    EXPECT_FALSE(_audio.IsPlaying(once));
    // The second half starts 0.3 s after the unlooped clip ended, so no settling time is needed.
    // The looped 0.2 s clip holds 88.2 cycles, so each wrap breaks the phase; the 1 Hz tolerance
    // below leaves room for that.
    auto tail = Channel(mix, 0, kRate / 2);
    EXPECT_GT(Rms(tail), 0.1);
    // Only the looping 441 Hz tone is left.
    EXPECT_NEAR(test::ZeroCrossingFrequency(tail, kRate), 441.0, 1.0);

    _audio.Stop(looping);
    EXPECT_FALSE(_audio.IsPlaying(looping));
    EXPECT_EQ(Peak(Channel(RenderSeconds(0.2), 0, kSettle)), 0.0f);
}

TEST_F(LoopbackTest, HalfVolumeHalvesTheAmplitude) {
    SourceId source = PlaySine(441, 2.0, 1.0f, true);
    auto full = RenderSeconds(0.2);
    _audio.SetVolume(source, 0.5f);
    auto half = RenderSeconds(0.2);
    // Both renders come from the same source in the same place, so the clip's own amplitude and
    // the panning cancel out and the ratio shows the volume alone. The source loops, so it cannot
    // run out between them.
    double ratio = Rms(Channel(half, 0, kSettle)) / Rms(Channel(full, 0, kSettle));
    EXPECT_NEAR(ratio, 0.5, 0.005);
    EXPECT_NEAR(Peak(Channel(half, 1, kSettle)) / Peak(Channel(full, 1, kSettle)), 0.5, 0.005);
}

TEST_F(LoopbackTest, PositionedSourcesPanAndFadeWithDistance) {
    // Listener at the origin looking down -z: +x is to its right.
    SourceId source = PlaySine(441, 2.0, 1.0f, true);
    _audio.SetPosition(source, {2, 0, 0});
    auto near = RenderSeconds(0.2);
    double left = Rms(Channel(near, 0, kSettle)), right = Rms(Channel(near, 1, kSettle));
    EXPECT_GT(right, 2 * left);

    // Same direction, twice the distance: the gain goes from 1/2 to 1/4 while the panning stays
    // the same, so the right channel must fall to half.
    _audio.SetPosition(source, {4, 0, 0});
    auto far = RenderSeconds(0.2);
    EXPECT_NEAR(Rms(Channel(far, 1, kSettle)) / right, 0.5, 0.01);  // inverse distance, reference 1

    _audio.SetListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});  // turned around: +x is now on the left
    auto turned = RenderSeconds(0.2);
    EXPECT_GT(Rms(Channel(turned, 0, kSettle)), 2 * Rms(Channel(turned, 1, kSettle)));

    // Gives up the position: the sound no longer depends on where the listener stands or looks, so
    // both channels must match even though the listener is still turned around.
    _audio.SetAtListener(source);
    auto centred = RenderSeconds(0.2);
    EXPECT_NEAR(Rms(Channel(centred, 0, kSettle)), Rms(Channel(centred, 1, kSettle)), 1e-4);
    EXPECT_GT(Rms(Channel(centred, 0, kSettle)), left + right);  // no distance loss at the listener
}

TEST_F(LoopbackTest, NewClipStopsThePlayingOne) {
    SourceId source = PlaySine(441, 2.0);
    RenderSeconds(0.1);
    // Changing the clip does not carry the playing state over: the source stays silent until Play
    // is called again.
    _audio.SetClip(source, _audio.AddClip("other", Sine(882, 2.0)));
    EXPECT_FALSE(_audio.IsPlaying(source));
    EXPECT_EQ(Peak(Channel(RenderSeconds(0.1), 0, kSettle)), 0.0f);
}

TEST_F(LoopbackTest, StereoClipsPlayBothChannels) {
    AudioClipData stereo{22050, 2, {}};
    AudioClipData tone = Sine(300, 1.0, 0.5f, 22050);
    // Interleaves the tone with a silent right channel. A mix down to mono or a panned source
    // would leak the tone to the right, and ignoring the clip's rate would move it to 300 * kRate
    // / 22050 Hz.
    for (float s : tone.samples) {
        stereo.samples.push_back(s);
        stereo.samples.push_back(0.0f);
    }
    SourceId source = _audio.CreateSource();
    _audio.SetClip(source, _audio.AddClip("stereo", stereo));
    _audio.Play(source);
    auto mix = RenderSeconds(0.5);
    EXPECT_GT(Rms(Channel(mix, 0, kSettle)), 0.1);
    EXPECT_LT(Rms(Channel(mix, 1, kSettle)), 0.01);
    EXPECT_NEAR(test::ZeroCrossingFrequency(Channel(mix, 0, kSettle), kRate), 300.0, 1.0);
}

// A clip from a file reaches OpenAL as the file's own samples, not decoded: the mix must be the one
// its decoded floats give, sample for sample.
TEST_F(LoopbackTest, FileClipsMixExactlyLikeTheirDecodedSamples) {
    test::TempDir dir("clips");
    AudioClipData stereo{kRate, 2, {}};
    // The right channel is the left one inverted at half level, so swapped, doubled or dropped
    // channels would change the mix.
    for (float s : Sine(300, 0.3).samples) stereo.samples.insert(stereo.samples.end(), {s, -0.5f * s});
    ASSERT_EQ(WriteWav(dir / "mono.wav", Sine(441, 0.3, 0.8f, 22050)), "");
    ASSERT_EQ(WriteWav(dir / "stereo.wav", stereo), "");
    for (const char* name : {"mono.wav", "stereo.wav"}) {
        SCOPED_TRACE(name);
        // Renders one file by either route. It returns a value, so it must use EXPECT: the ASSERT
        // macros only work in functions returning void.
        auto mixOf = [&](bool fromFile) {
            EXPECT_EQ(_audio.OpenLoopback(), "");  // a fresh mixer for each
            std::string error;
            ClipId clip = fromFile ? _audio.LoadClip(dir / name, error)
                                   : _audio.AddClip("decoded", ReadWav(dir / name).clip);
            EXPECT_TRUE(clip) << error;
            SourceId source = _audio.CreateSource();
            _audio.SetClip(source, clip);
            _audio.SetPitch(source, 1.25f);  // resampled, so every sample counts
            _audio.Play(source);
            return RenderSeconds(0.3);
        };
        const std::vector<float> fromFile = mixOf(true);
        // Two silent mixes would also be equal, so the comparison below means something only once
        // this one is known to sound.
        EXPECT_GT(Rms(Channel(fromFile, 1, kSettle)), 0.05);
        EXPECT_EQ(fromFile, mixOf(false));
    }
}

TEST(LoopbackFile, AdvanceWritesExactlyTheGameTime) {
    test::TempDir dir("loopback");
    auto path = dir / "out.wav";
    AudioSystem& audio = AudioSystem::Current();
    ASSERT_EQ(audio.OpenLoopback(path), "");
    SourceId source = audio.CreateSource();
    audio.SetClip(source, audio.AddClip("sine", Sine(441, 0.5)));
    audio.Play(source);
    for (int frame = 0; frame < 60; ++frame) audio.Advance(1.0 / 60);
    // The expected length rounds down once, over the sum of the seven steps. Rounding each step on
    // its own could lose up to a frame a call, and the file would drift behind the game's time.
    for (int frame = 0; frame < 7; ++frame) audio.Advance(0.0123);  // carries fractions of a frame
    EXPECT_FALSE(audio.IsPlaying(source));
    // Closed before the file is read back, and after the IsPlaying check, because closing also
    // drops the sources.
    ASSERT_EQ(audio.Close(), "");

    WavReadResult read = ReadWav(path);
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.clip.sampleRate, kRate);
    EXPECT_EQ(read.clip.channels, 2);
    EXPECT_EQ(read.clip.FrameCount(), static_cast<std::size_t>(kRate + std::floor(7 * 0.0123 * kRate)));
    EXPECT_GT(Rms(Channel(read.clip.samples, 0, kSettle, kRate / 2 - 2 * kSettle)), 0.1);
    EXPECT_EQ(Peak(Channel(read.clip.samples, 0, kRate / 2 + kSettle)), 0.0f);
}

TEST(LoopbackFile, UnwritablePathIsAnErrorAndStaysOff) {
    AudioSystem& audio = AudioSystem::Current();
    std::string error = audio.OpenLoopback("/nonexistent-dir/out.wav");
    EXPECT_NE(error.find("/nonexistent-dir/out.wav"), std::string::npos) << error;
    EXPECT_EQ(audio.Mode(), AudioMode::Off);
}

}  // namespace
}  // namespace oob
