// Simulating particles at the size a busy moment reaches: 2,000 live particles with gravity, drag and
// both curves, advanced one frame (emission keeps the count steady).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleContent.h"

namespace oob {
namespace {

// A benchmark writes an effect description to a temporary content directory, loads it back as a
// template and times single 1/60 s steps of the resulting effect. A rate of 2000 a second with a
// one-second lifetime holds about 2000 particles alive, below the cap of 2500. The particle types
// must be registered before the template loads, and the effect is advanced past its start before
// timing begins.
constexpr const char* kEffect = R"({"object": {"name": "busy", "components": [{"type": "ParticleEffect",
    "duration": 1, "looping": true, "maxParticles": 2500, "simulationSpace": "World",
    "shape": "Cone", "radius": 0.5, "angle": 30, "rateOverTime": 2000, "startLifetime": 1,
    "startSpeed": [2, 6], "startSize": [0.1, 0.3], "startColor": [[1, 0.5, 0.2, 1], [0.2, 0.5, 1, 1]],
    "gravityModifier": 1, "drag": 0.5, "angularVelocity": [-90, 90],
    "sizeOverLifetime": [{"time": 0, "size": 0.5}, {"time": 0.3, "size": 1}, {"time": 1, "size": 0}],
    "colorOverLifetime": [{"time": 0, "color": [1, 1, 1, 0]}, {"time": 0.2, "color": [1, 1, 1, 1]},
                          {"time": 1, "color": [1, 1, 1, 0]}]}]}})";

void BM_AdvanceTwoThousandLiveParticles(benchmark::State& state) {
    // The process id keeps two runs at the same time from writing to or deleting each other's
    // directory.
    const auto root = std::filesystem::temp_directory_path() / ("oob-particles-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "effects");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadTemplate reads the file.
    std::ofstream(root / "effects" / "busy.json") << kEffect;
    TypeRegistry registry;
    RegisterParticleContent(registry);
    Content content(root, registry);
    ContentErrors errors;
    auto templ = content.LoadTemplate("effects/busy.json", errors);
    if (!templ) {
        state.SkipWithError(FormatErrors(errors).c_str());
        return;
    }
    // This switch is static, shared by every effect in the process, so it is turned off again
    // after the loop.
    ParticleEffect::SetSimulationEnabled(true);
    Scene scene(1);
    SceneObject& object = content.Instantiate(*templ, scene);
    scene.RunFirstEnabled();
    ParticleEffect& effect = *object.GetComponent<ParticleEffect>();
    // 120 steps of 1/60 s are two seconds, twice the particle lifetime, so births and deaths
    // balance before timing starts.
    for (int i = 0; i < 120; ++i) effect.Advance(1.0f / 60);  // a full lifetime: the count is steady
    std::size_t live = 0;
    for (auto _ : state) {
        effect.Advance(1.0f / 60);
        live = effect.ParticleCount();
        benchmark::DoNotOptimize(live);
    }
    state.counters["live"] = static_cast<double>(live);
    ParticleEffect::SetSimulationEnabled(false);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_AdvanceTwoThousandLiveParticles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oob
