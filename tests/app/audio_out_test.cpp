// What a run sounded like, rendered through the loopback device into a WAV file.
#include "TempDir.h"
#include "platform/audio/Wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace oob {
namespace {

// Plays 300 frames with a fixed seed, so two renders differ only by what `extra` adds. Each name
// gets its own data folder, which keeps progress saved by one run out of the next.
AudioClipData Render(const TempDir& dir, const std::string& name, const std::string& extra) {
    const std::string wav = dir / (name + ".wav");
    const std::string command = std::string(OOBLECK_EXE) + " --headless --frames 300 --seed 5 --data-dir " +
                                dir / ("data-" + name) + " --audio-out " + wav + " " + extra + " >/dev/null 2>" +
                                dir / "err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    WavReadResult result = ReadWav(wav);
    EXPECT_TRUE(result.Ok()) << result.error;
    return std::move(result.clip);
}

// Root mean square of the left channel between two times.
double Rms(const AudioClipData& clip, double from, double to) {
    // The times must lie inside the clip with `to` after `from`: samples are read without a bounds
    // test, and an empty span would divide by zero.
    const auto begin = static_cast<std::size_t>(from * clip.sampleRate);
    const auto end = static_cast<std::size_t>(to * clip.sampleRate);
    double sum = 0;
    // Samples are interleaved, so i * channels is the left sample of frame i.
    for (std::size_t i = begin; i < end; ++i) sum += clip.samples[i * clip.channels] * clip.samples[i * clip.channels];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

// The run with a tap minus the same run without one: what the tap added.
AudioClipData Difference(const AudioClipData& a, const AudioClipData& b) {
    // Keeps the length of `a`; where `b` is shorter, the tail of `a` stays unsubtracted.
    AudioClipData d = a;
    for (std::size_t i = 0; i < d.samples.size() && i < b.samples.size(); ++i) d.samples[i] -= b.samples[i];
    return d;
}

TEST(AudioOut, MusicFromTheFirstFrameAndTheClickRightAfterTheTap) {
    TempDir dir;
    std::ofstream(dir / "tap.jsonl") << R"({"frame": 60, "tap": "StartButton"})" << "\n";
    const AudioClipData tapped = Render(dir, "tapped", "--input " + dir / "tap.jsonl");
    const AudioClipData quiet = Render(dir, "quiet", "");
    ASSERT_EQ(tapped.channels, 2);
    // 300 frames at 60 a second make 5.0 s.
    EXPECT_NEAR(static_cast<double>(tapped.FrameCount()) / tapped.sampleRate, 5.0, 0.01) << "as long as the run";

    EXPECT_GT(Rms(quiet, 0.0, 0.25), 0.01) << "the soundtrack plays from the start";
    const AudioClipData click = Difference(tapped, quiet);
    // The window closes 0.05 s before the tap, so the click's onset cannot leak into it.
    EXPECT_LT(Rms(click, 0.0, 0.95), 1e-4) << "nothing differs before the tap";
    EXPECT_GT(Rms(click, 1.0, 1.12), 0.01) << "the click follows the tap (frame 60, 1.0 s)";
    // Stops at 4.9 s to stay inside the 5 s clip.
    EXPECT_LT(Rms(click, 1.5, 4.9), Rms(click, 1.0, 1.12) / 10) << "and is short";
}

}  // namespace
}  // namespace oob
