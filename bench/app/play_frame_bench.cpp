// A headless frame of play, no drawing: the shipped levels played by the autoplayer, screens and all,
// as `oobleck --headless --autoplay` runs them. Reports the median and p99 of single frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/Game.h"
#include "platform/core/Log.h"

namespace oob {
namespace {

void BM_HeadlessPlayFrame(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const auto data = std::filesystem::temp_directory_path() / "oobleck-bench-play";
    std::filesystem::remove_all(data);
    Options options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = data.string();
    options.contentDir = OOBLECK_SOURCE_CONTENT;
    std::ostringstream err;
    int code = 0;
    auto game = Game::Create(options, err, code);
    if (!game) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        game->Frame(1.0 / 60);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["won"] = game->Won();
    state.counters["failed"] = game->Failed();
    std::ostringstream out;
    game->Finish(out);
    game.reset();
    std::filesystem::remove_all(data);
}
// 6,000 frames: about three levels with their screens.
BENCHMARK(BM_HeadlessPlayFrame)->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oob
