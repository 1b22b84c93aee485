// The default sounds as the build wrote them, and the level measurement they were evened out with.
// The soundtracks are lossy Ogg Vorbis, so they are checked as they decode.
#include "Loudness.h"
#include "Signal.h"
#include "platform/audio/Ogg.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace oob {
namespace {

const std::filesystem::path kSounds = OOBLECK_GENERATED_SOUNDS;
// The rerun test below compares the number of files the synthesiser writes with the size of both
// lists, so a sound added to or dropped from its output must change here too.
const std::vector<std::string> kOneShots = {
    "menu_button.wav",   "win.wav",           "fail.wav",           "obleck_hit_1.wav",
    "obleck_hit_2.wav",  "obleck_jump_1.wav", "obleck_jump_2.wav",  "obleck_jump_3.wav",
    "barrier_hit_1.wav", "barrier_hit_2.wav", "water_splash_1.wav", "water_splash_2.wav",
    "glass_broke_1.wav", "glass_broke_2.wav", "jump_1.wav",         "jump_2.wav",         "jump_3.wav",
    "land_1.wav",        "land_2.wav",        "coin_1.wav",         "coin_2.wav",         "snatch_loaded.wav",
    "snatch_dive_1.wav", "snatch_dive_2.wav"};
const std::vector<std::string> kSoundtracks = {"soundtrack_1.ogg", "soundtrack_2.ogg"};
// As a sample value: 10^(-1/20) is about 0.891 of full scale.
const double kMinus1Dbfs = std::pow(10.0, -1.0 / 20);

// The soundtracks as the game plays them: decoded from Ogg Vorbis.
AudioClipData Read(const std::string& file) {
    // The extension picks the reader. A failed read is reported without ending the test, and the
    // caller then gets whatever clip the result holds.
    const std::filesystem::path path = kSounds / file;
    WavReadResult read = path.extension() == ".ogg" ? ReadOgg(path) : ReadWav(path);
    EXPECT_TRUE(read.Ok()) << read.error;
    return read.clip;
}

TEST(SynthOutput, EveryFileReadsBackBelowMinusOneDbfs) {
    std::vector<std::string> all = kOneShots;
    all.insert(all.end(), kSoundtracks.begin(), kSoundtracks.end());
    for (const auto& file : all) {
        SCOPED_TRACE(file);
        AudioClipData clip = Read(file);
        // Must come before the look at the last sample, since back() on an empty vector is
        // undefined.
        ASSERT_GT(clip.FrameCount(), 0u);
        EXPECT_LT(test::Peak(clip.samples), kMinus1Dbfs);
        // Starts and ends at rest, so nothing clicks.
        EXPECT_LT(std::abs(clip.samples.back()), 1e-3);
    }
}

TEST(SynthOutput, SoundtracksLastHalfAMinuteToNinetySecondsAndDiffer) {
    std::vector<AudioClipData> tracks;
    for (const auto& file : kSoundtracks) {
        SCOPED_TRACE(file);
        tracks.push_back(Read(file));
        EXPECT_GE(tracks.back().LengthSeconds(), 30.0);
        EXPECT_LE(tracks.back().LengthSeconds(), 90.0);
        // Music all the way through: no silent second before the last chord dies away.
        const AudioClipData& clip = tracks.back();
        auto second = static_cast<std::size_t>(clip.sampleRate);
        // The last window starts more than 4 s before the end, which leaves the final chord room
        // to fade. In a 30 s track the windows start at 0 to 25 s.
        for (std::size_t start = 0; start + 4 * second < clip.FrameCount(); start += second) {
            ASSERT_GT(test::Rms(std::span(clip.samples).subspan(start, second)), 0.02)
                << "at " << start / second << " s";
        }
    }
    // Different lengths stand in for different music, so two tracks of equal length would fail
    // even if they sounded different.
    EXPECT_NE(tracks[0].samples.size(), tracks[1].samples.size());
}

TEST(SynthOutput, OneShotsShareOneLoudness) {
    // Both start beyond the levels expected, 0 dB being full scale and -200 dB near silence, so
    // the first file replaces them.
    double quietest = 0, loudest = -200;
    for (const auto& file : kOneShots) {
        synth::Loudness level = synth::Measure(Read(file));
        quietest = std::min(quietest, level.activeRmsDb);
        loudest = std::max(loudest, level.activeRmsDb);
    }
    EXPECT_LT(loudest - quietest, 1.0);
    // The spread alone would also pass if all the sounds were equally faint.
    EXPECT_GT(quietest, -24.0);
}

TEST(SynthOutput, RunningTheSynthesiserAgainGivesTheSameBytes) {
    test::TempDir temp("synth");
    const std::filesystem::path& dir = temp.Path();
    // The paths are quoted so that spaces in them survive the shell. Only standard output is
    // dropped, so error messages still show.
    std::string command = std::string("\"") + OOBLECK_SYNTH_EXE + "\" \"" + dir.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Walks the new files, so one without a counterpart reads as empty there and differs. A file
    // that was not written goes unnoticed here, which is what the count after the loop catches.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_TRUE(bytes(entry.path()) == bytes(kSounds / entry.path().filename()));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}),
              static_cast<std::ptrdiff_t>(kOneShots.size() + kSoundtracks.size()));
}

TEST(Loudness, ActivePartIgnoresTheQuietTail) {
    AudioClipData clip = test::Sine(1000, 0.2, 0.5f);
    clip.samples.resize(clip.samples.size() + 44100, 0.0f);
    // The tone fills the first 0.2 s, 8820 samples at 44100 Hz. The second after it alternates at
    // -80 dB, so it is quiet but not digital silence.
    for (std::size_t i = 8820; i < clip.samples.size(); ++i) clip.samples[i] = (i % 2 ? 1e-4f : -1e-4f);
    synth::Loudness level = synth::Measure(clip);
    // A sine's RMS is its peak over the square root of two: 0.354, or -9.03 dB. Averaged over the
    // whole 1.2 s it would be about 7.8 dB lower.
    EXPECT_NEAR(level.activeRmsDb, 20 * std::log10(0.5 / std::sqrt(2.0)), 0.05);
    EXPECT_NEAR(level.activeSeconds, 0.2, 0.011);
    EXPECT_NEAR(level.peakDb, 20 * std::log10(0.5), 0.01);
}

TEST(Loudness, NormalisingAPeakySoundKeepsTheCeiling) {
    // A click train: reaching -12 dB RMS needs peaks far above full scale, so they are saturated.
    AudioClipData clicks{44100, 1, std::vector<float>(44100, 0.0f)};
    // One click in 441 samples has an RMS of 1/21 of its peak, so -12 dB, or 0.251, would need
    // peaks of about 5.3.
    for (std::size_t i = 0; i < clicks.samples.size(); i += 441) clicks.samples[i] = 0.1f;
    // Changes the clip in place and returns its new level, so the returned peak and the samples
    // are both checked against the ceiling.
    synth::Loudness level = synth::NormaliseLoudness(clicks, -12.0, -1.2);
    EXPECT_LT(level.peakDb, -1.2);
    EXPECT_LT(test::Peak(clicks.samples), std::pow(10.0f, -1.2f / 20));

    // The tone starts near -43 dB RMS. Raised by 27 dB it peaks at about 0.22, far below the
    // ceiling, so plain gain reaches the target.
    AudioClipData tone = test::Sine(440, 0.5, 0.01f);
    level = synth::NormaliseLoudness(tone, -16.0, -1.2);
    EXPECT_NEAR(level.activeRmsDb, -16.0, 0.01);
    EXPECT_NEAR(level.peakDb, -16.0 + 3.01, 0.05);  // a sine's crest factor, untouched by the limiter
}

}  // namespace
}  // namespace oob
