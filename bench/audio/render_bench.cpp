// What --audio-out costs a frame: mixing one 1/60 s frame through the loopback device with a number
// of sources playing, with the shipped soundtrack streaming, and reading a soundtrack-sized WAV.
#include "platform/audio/AudioSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

// Builds a 440 Hz sine of `seconds * rate` frames, samples interleaved by channel; a fraction of a
// frame is dropped. Tone(1.0, 44100, 1) holds 440 whole cycles, so its end meets its start when it
// loops.
oob::AudioClipData Tone(double seconds, int rate, int channels) {
    oob::AudioClipData clip{rate, channels, {}};
    auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames * channels; ++i) {
        // The integer division i / channels gives all samples of one frame the same time: in
        // stereo, samples 6 and 7 both belong to frame 3.
        clip.samples.push_back(
            0.2f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * (i / channels) / rate)));
    }
    return clip;
}

void RenderOneFrame(benchmark::State& state) {
    auto& audio = oob::AudioSystem::Current();
    if (auto error = audio.OpenLoopback(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    oob::ClipId clip = audio.AddClip("tone", Tone(1.0, 44100, 1));
    for (int i = 0; i < state.range(0); ++i) {
        oob::SourceId source = audio.CreateSource();
        audio.SetClip(source, clip);
        // A one-second clip would run out after some 60 renders; looping keeps the mixing load
        // constant over any number of iterations.
        audio.SetLoop(source, true);
        // Pitches run from 0.9 to 1.09 and repeat every 20 sources, so most play off their own
        // rate.
        audio.SetPitch(source, 0.9f + 0.01f * static_cast<float>(i % 20));
        // Odd sources are placed at x from -3 to 3. With Arg(1) there is only source 0, which is
        // never placed.
        if (i % 2) audio.SetPosition(source, {static_cast<float>(i % 7) - 3.0f, 0.0f, -2.0f});
        audio.Play(source);
    }
    for (auto _ : state) {
        // 735 frames are 1/60 s at 44100 Hz.
        auto mix = audio.Render(735);
        benchmark::DoNotOptimize(mix.data());
    }
    // Counts audio frames, not iterations: 441000 would be ten times real time.
    state.counters["frames_per_s"] =
        benchmark::Counter(735.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    audio.Close();
}
BENCHMARK(RenderOneFrame)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void ReadSoundtrackWav(benchmark::State& state) {
    auto path = std::filesystem::temp_directory_path() / "oob_bench_read.wav";
    // Written once before the loop, so only reading its 1,323,000 samples is timed.
    if (auto error = oob::WriteWav(path, Tone(60.0, 22050, 1)); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        auto read = oob::ReadWav(path);
        benchmark::DoNotOptimize(read.clip.samples.data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(ReadSoundtrackWav)->Unit(benchmark::kMillisecond);

// The shipped soundtrack decoded as it plays: the frames include the refills, one every ~0.37 s of
// music at its 22 050 Hz.
void RenderOneFrameOfStreamedMusic(benchmark::State& state) {
    auto& audio = oob::AudioSystem::Current();
    if (auto error = audio.OpenLoopback(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string error;
    oob::ClipId clip = audio.LoadClip(OOBLECK_SOURCE_CONTENT "/sounds/soundtrack_1.ogg", error);
    if (!clip) {
        state.SkipWithError(error.c_str());
        return;
    }
    oob::SourceId source = audio.CreateSource();
    audio.SetClip(source, clip);
    audio.SetLoop(source, true);
    audio.Play(source);
    for (auto _ : state) {
        // At 60 renders a second a refill falls in about one render of 22, and the reported mean
        // spreads its cost over them.
        auto mix = audio.Render(735);
        benchmark::DoNotOptimize(mix.data());
    }
    audio.Close();
}
BENCHMARK(RenderOneFrameOfStreamedMusic)->Unit(benchmark::kMicrosecond);

}  // namespace
