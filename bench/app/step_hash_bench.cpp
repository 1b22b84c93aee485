// The replay's step hash: Scene::HashState over a level in play (every body, pool, barrier, pane and coin
// feeds it), taken every 50 fixed steps of a traced run. Reports the components it walks.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/Game.h"
#include "platform/core/Log.h"

namespace oob {
namespace {

void BM_StepHash(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const auto data = std::filesystem::temp_directory_path() / "oobleck-bench-step-hash";
    std::filesystem::remove_all(data);
    Options options;
    options.headless = true;
    options.autoplay = true;
    options.level = static_cast<int>(state.range(0));
    options.dataDir = data.string();
    options.contentDir = OOBLECK_SOURCE_CONTENT;
    std::ostringstream err;
    int code = 0;
    auto game = Game::Create(options, err, code);
    if (!game) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    // Into the level, past its first obstacles.
    for (int i = 0; i < 900; ++i) game->Frame(1.0 / 60);
    Scene& scene = game->GetScene();
    for (auto _ : state) benchmark::DoNotOptimize(scene.HashState());
    state.counters["components"] = static_cast<double>(scene.LiveComponentCount());
    std::ostringstream out;
    game->Finish(out);
    game.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_StepHash)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oob
