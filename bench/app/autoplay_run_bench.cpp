// The whole of `oobleck --headless --autoplay --levels 10` from fresh progress, start-up included:
// reports how many times faster than real time the ten levels play (the target is at least 300).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/Game.h"
#include "platform/core/Log.h"

namespace oob {
namespace {

void BM_AutoplayTenLevels(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const auto data = std::filesystem::temp_directory_path() / "oobleck-bench-ten-levels";
    double played = 0, took = 0;
    int won = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        Options options;
        options.headless = true;
        options.autoplay = true;
        options.levels = 10;
        options.dataDir = data.string();
        options.contentDir = OOBLECK_SOURCE_CONTENT;
        const auto start = std::chrono::steady_clock::now();
        std::ostringstream err;
        int code = 0;
        auto game = Game::Create(options, err, code);
        if (!game) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        long frames = 0;
        while (!game->ShouldStop()) {
            game->Frame(1.0 / 60);
            ++frames;
        }
        std::ostringstream out;
        game->Finish(out);
        won = game->Won();
        game.reset();
        took += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        played += static_cast<double>(frames) / 60;
    }
    std::filesystem::remove_all(data);
    state.counters["times_real_time"] = took > 0 ? played / took : 0;
    state.counters["won"] = won;
}
BENCHMARK(BM_AutoplayTenLevels)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oob
