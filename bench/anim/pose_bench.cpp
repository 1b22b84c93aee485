// The character's pose a frame with two clips cross-fading (run into fall, as after a jump start): both
// clips sampled, blended and written to the skeleton's bones. Skinning itself stays on the GPU.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Skeleton.h"
#include "platform/core/Scene.h"

namespace oob {
namespace {

void BM_PoseTwoClipsCrossFading(benchmark::State& state) {
    CharacterFileError error;
    auto model = CharacterModel::Load(OOBLECK_SOURCE_CONTENT "/characters/player.glb", &error);
    if (!model) {
        std::fprintf(stderr, "bench_anim: %s: %s\n", error.pointer.c_str(), error.message.c_str());
        std::exit(1);
    }
    Scene scene;
    SceneObject& holder = scene.CreateObject("AnimBody");
    auto& skeleton = holder.AddComponent<Skeleton>();
    skeleton.character = model;
    skeleton.Build();
    auto& player = holder.AddComponent<AnimationPlayer>();
    player.Play("Run", 0);
    bool running = true;
    std::size_t blended = 0, frames = 0;
    for (auto _ : state) {
        // Keep a cross-fade going: turn to the other clip as soon as one has taken over.
        if (player.States().size() < 2) {
            running = !running;
            player.Play(running ? "Run" : "Fall", 2.0f);
        }
        player.Advance(1.0f / 60);
        blended += player.States().size();
        ++frames;
        benchmark::DoNotOptimize(player.Pose().data());
    }
    state.counters["clips"] = frames ? double(blended) / double(frames) : 0.0;
}

BENCHMARK(BM_PoseTwoClipsCrossFading)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oob
