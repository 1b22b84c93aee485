// oobleck_synth OUTDIR: writes the game's default sounds, synthesised, and prints the level of each:
// one-shots as WAV files, the soundtracks as Ogg Vorbis. The output depends on nothing but this code
// (and the libvorbis version).
#include "Actions.h"
#include "Effects.h"
#include "Loudness.h"
#include "Music.h"
#include "VorbisEncoder.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace oob::synth;

constexpr double kOneShotRmsDb = -16.0;
constexpr double kOneShotCeilingDb = -1.2;  // stays under -1 dBFS after rounding to 16 bits
constexpr double kMusicPeakDb = -2.5;  // Vorbis overshoots by up to a dB: decoded, it stays under -1 dBFS
constexpr float kMusicQuality = 0.1f;

// The music flag chooses both the normalisation and the file format in main, so it has to agree
// with the extension in the name.
struct Output {
    std::string file;
    std::function<Signal()> make;
    bool music = false;
};

// Entries hold recipes, not sounds: main renders, writes and releases one before it starts the
// next, in this order.
std::vector<Output> Outputs() {
    return {
        {"menu_button.wav", MenuButton},
        {"win.wav", WinFanfare},
        {"fail.wav", FailTune},
        {"obleck_hit_1.wav", [] { return ObleckHit(1); }},
        {"obleck_hit_2.wav", [] { return ObleckHit(2); }},
        {"obleck_jump_1.wav", [] { return ObleckJump(1); }},
        {"obleck_jump_2.wav", [] { return ObleckJump(2); }},
        {"obleck_jump_3.wav", [] { return ObleckJump(3); }},
        {"barrier_hit_1.wav", [] { return BarrierHit(1); }},
        {"barrier_hit_2.wav", [] { return BarrierHit(2); }},
        {"water_splash_1.wav", [] { return WaterSplash(1); }},
        {"water_splash_2.wav", [] { return WaterSplash(2); }},
        {"glass_broke_1.wav", [] { return GlassBroke(1); }},
        {"glass_broke_2.wav", [] { return GlassBroke(2); }},
        {"jump_1.wav", [] { return Jump(1); }},
        {"jump_2.wav", [] { return Jump(2); }},
        {"jump_3.wav", [] { return Jump(3); }},
        {"land_1.wav", [] { return Land(1); }},
        {"land_2.wav", [] { return Land(2); }},
        {"coin_1.wav", [] { return Coin(1); }},
        {"coin_2.wav", [] { return Coin(2); }},
        {"snatch_loaded.wav", SnatchLoaded},
        {"snatch_dive_1.wav", [] { return SnatchDive(1); }},
        {"snatch_dive_2.wav", [] { return SnatchDive(2); }},
        {"soundtrack_1.ogg", BrightRun, true},
        {"soundtrack_2.ogg", QuickSand, true},
    };
}

}  // namespace

// Returns 2 for a wrong command line and 1 when the directory or a file cannot be written. It
// stops at the first failure, and files written before that stay.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: oobleck_synth OUTDIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    // With an error code the call reports failure here instead of throwing; a directory that
    // already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "oobleck_synth: %s: %s\n", dir.string().c_str(), error.message().c_str());
        return 1;
    }
    std::printf("%-20s %8s %6s %9s %15s\n", "file", "seconds", "Hz", "peak dBFS", "active RMS dBFS");
    for (const Output& output : Outputs()) {
        Signal signal = output.make();
        // The offset goes before the fade, because a filter run afterwards could lift the end away
        // from silence again. Both work on the Signal, so they come before the conversion to a
        // clip.
        signal.RemoveDc();
        signal.FadeOut(0.01);  // whatever the recipe, no click at the end
        oob::AudioClipData clip = ToClip(signal);
        // Music is only matched by its peak, while one-shots are brought to a common loudness,
        // with their peaks held by the ceiling.
        Loudness level = output.music ? NormalisePeak(clip, kMusicPeakDb)
                                      : NormaliseLoudness(clip, kOneShotRmsDb, kOneShotCeilingDb);
        // Both writers return an empty string on success, which lets one check serve the two
        // formats.
        const std::string failed = output.music ? WriteOggVorbis(dir / output.file, clip, kMusicQuality)
                                                : oob::WriteWav(dir / output.file, clip);
        if (!failed.empty()) {
            std::fprintf(stderr, "oobleck_synth: %s\n", failed.c_str());
            return 1;
        }
        // The level is that of the clip handed to the writer; for the soundtracks, the decoded
        // file can peak a little higher.
        std::printf("%-20s %8.2f %6d %9.2f %15.2f\n", output.file.c_str(), clip.LengthSeconds(),
                    clip.sampleRate, level.peakDb, level.activeRmsDb);
    }
    return 0;
}
