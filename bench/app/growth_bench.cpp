// How cost grows with a level's length: level 10's segments laid 1, 16 and 64 times along a longer path
// (LongLevel), played by the autoplayer. Per size: headless µs a frame, a window's main-thread ms a frame
// (offscreen), the level's teardown and build, and the worst frame of a restart. Times are the
// measuring thread's CPU time, which a machine busy with other work disturbs less than the clock. With --check it
// prints the 64×-to-1× ratios of the same run and fails when one is over its bar (CI runs it with
// --short); absolute bars hold only for an optimised build.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LongLevel.h"
#include "app/Game.h"
#include "game/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/window/Window.h"

namespace oob {
namespace {

constexpr const char* kLevel = "levels/10-candy.json";
// Must name the same level as kLevel: that file is the one lengthened, while this entry is the one
// the game starts. If they part, the runs no longer measure the level that grows.
constexpr int kLevelEntry = 9;
// Check() reads sizes 1 and 64 by number, so those two must stay; 16 is only reported.
constexpr int kSizes[] = {1, 16, 64};
bool gShort = false;
#ifdef NDEBUG
constexpr bool kOptimised = true;
#else
constexpr bool kOptimised = false;
#endif

// Counts only the calling thread, so work done on other threads and time spent sleeping are left
// out. A reading of 2 s and 500,000 ns gives 2000.5.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
// Takes a copy, so the caller's samples keep their order. An even count gives the upper of the two
// middle values: {1, 2, 3, 4} gives 3. No samples give 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The content copy of each size, written once a run.
const std::filesystem::path& ContentOf(int repeats) {
    static std::map<int, std::filesystem::path> written;
    // Indexing inserts an empty path for a size not seen before, and that emptiness is what marks
    // the copy as still to be written. The process id in the name keeps runs going on at the same
    // time apart.
    auto& dir = written[repeats];
    if (dir.empty()) {
        dir = std::filesystem::temp_directory_path() / fmt::format("oobleck-growth-{}-{}", ::getpid(), repeats);
        std::string error;
        if (!LongLevel::WriteContent(OOBLECK_SOURCE_CONTENT, dir, kLevel, repeats, &error)) {
            std::cerr << error << "\n";
            // Ends the whole process with 2, apart from the 1 that main returns for a failed
            // benchmark or a missed bar.
            std::exit(2);
        }
    }
    return dir;
}

int SegmentsOf(int repeats) {
    std::string error;
    // Less the path, which is laid once.
    return LongLevel::SegmentCount(ContentOf(repeats) / kLevel, &error) - 1;
}

// A started game with its data directory, kept together so that Stop can delete the directory
// after the game is gone.
struct Run {
    std::filesystem::path data;
    std::unique_ptr<Game> game;
    std::ostringstream err;
};

// Returns null once the benchmark is marked as skipped, so a caller has to return at once without
// touching the run.
std::unique_ptr<Run> StartGame(benchmark::State& state, int repeats, bool autoplay) {
    Log::SetEchoToStderr(false);
    auto run = std::make_unique<Run>();
    // The name holds only the process id, so all benchmarks here share one directory and just one
    // game may be live at a time. Clearing it first keeps one run's progress out of the next.
    run->data = std::filesystem::temp_directory_path() / fmt::format("oobleck-growth-data-{}", ::getpid());
    std::filesystem::remove_all(run->data);
    Options options;
    options.headless = true;
    options.autoplay = autoplay;
    options.level = kLevelEntry;
    options.dataDir = run->data.string();
    options.contentDir = ContentOf(repeats).string();
    int code = 0;
    run->game = Game::Create(options, run->err, code);
    if (!run->game) {
        state.SkipWithError(run->err.str().c_str());
        return nullptr;
    }
    return run;
}

void Stop(std::unique_ptr<Run> run) {
    std::ostringstream out;
    run->game->Finish(out);
    // The path is copied out because the reset destroys the Run that owns it; the game goes before
    // its directory does.
    const auto data = run->data;
    run.reset();
    std::filesystem::remove_all(data);
}

// Past the start screen and into the run, as the autoplayer plays it.
constexpr int kWarmFrames = 240;

void BM_GrowthHeadlessFrame(benchmark::State& state) {
    const int repeats = int(state.range(0));
    auto run = StartGame(state, repeats, true);
    if (!run) return;
    // 240 frames at 1/60 s are four seconds of play, run before the timed loop so that start-up
    // does not enter the median.
    for (int i = 0; i < kWarmFrames; ++i) run->game->Frame(1.0 / 60);
    std::vector<double> micros;
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        run->game->Frame(1.0 / 60);
        micros.push_back((ThreadCpuMs() - start) * 1000);
    }
    state.counters["frame_us"] = Median(micros);
    state.counters["segments"] = SegmentsOf(repeats);
    Stop(std::move(run));
}

void BM_GrowthWindowFrame(benchmark::State& state) {
    const int repeats = int(state.range(0));
    WindowOptions windowOptions;
    windowOptions.offscreen = true;
    std::string error;
    // Created before the renderer, which needs its GL context, and as the first local of the three
    // it is also destroyed last.
    auto window = Window::Create(windowOptions, &error);
    if (!window) {
        state.SkipWithError(("no offscreen window: " + error).c_str());
        return;
    }
    // The game itself runs headless; this benchmark does the drawing, with its own renderer on the
    // game's scene.
    auto run = StartGame(state, repeats, true);
    if (!run) return;
    const std::string shaders = (ContentOf(repeats) / "shaders").string();
    auto draw = SceneRenderer::Create(shaders, "", &error);
    if (!draw) {
        state.SkipWithError(error.c_str());
        return;
    }
    const glm::ivec2 size = window->DrawableSize();
    const Viewport viewport{0, 0, size.x, size.y};
    // Warm-up and timed frames share this one body. The scene is advanced first, so the blend
    // passed to Draw belongs to the state being drawn.
    const auto frame = [&] {
        run->game->Frame(1.0 / 60);
        draw->Draw(run->game->GetScene(), viewport, float(run->game->GetScene().FixedStepBlend()));
        window->Swap();
    };
    for (int i = 0; i < kWarmFrames; ++i) frame();
    std::vector<double> cpu;
    std::vector<double> draws;
    // Walks() is a running total, so the warm-up's share is taken off below: 900 walks before and
    // 1200 after 300 timed frames make 1 a frame.
    const std::uint64_t walks = draw->Walks();
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        frame();
        cpu.push_back(ThreadCpuMs() - start);
        draws.push_back(draw->Stats().drawCalls);
    }
    state.counters["main_ms"] = Median(cpu);
    state.counters["draw_calls"] = Median(draws);
    state.counters["walks_a_frame"] = double(draw->Walks() - walks) / double(cpu.size());
    // The renderer goes while both the scene it drew and the window's context still exist.
    draw.reset();
    Stop(std::move(run));
}

// Runs without the autoplayer. Clearing the level before RestartLevel splits a restart in two, so
// teardown and build can each be held to linear growth.
void BM_GrowthRestart(benchmark::State& state) {
    const int repeats = int(state.range(0));
    auto run = StartGame(state, repeats, false);
    if (!run) return;
    for (int i = 0; i < 5; ++i) run->game->Frame(1.0 / 60);
    std::vector<double> teardown, build, whole;
    for (auto _ : state) {
        LevelManager& levels = LevelManager::Default();
        const double start = ThreadCpuMs();
        levels.ClearChilds();
        const double cleared = ThreadCpuMs();
        levels.RestartLevel();
        // Its creation steps ran in the build; its first-enabled steps are due in this frame.
        run->game->Frame(1.0 / 60);
        const double built = ThreadCpuMs();
        teardown.push_back(cleared - start);
        build.push_back(built - cleared);
        whole.push_back(built - start);
    }
    const int segments = SegmentsOf(repeats);
    state.counters["teardown_ms"] = Median(teardown);
    state.counters["build_ms"] = Median(build);
    state.counters["build_ms_per_segment"] = Median(build) / segments;
    // The maximum, not the median, so one slow restart is enough to miss the bar. It needs at
    // least one sample, which the fixed iteration counts in main give.
    state.counters["restart_worst_ms"] = *std::max_element(whole.begin(), whole.end());
    state.counters["segments"] = segments;
    Stop(std::move(run));
}

// What --check compares: each benchmark's counters by size.
std::map<std::string, std::map<int, std::map<std::string, double>>> gSeen;

// Prints as the console reporter does and also files every counter in gSeen for Check(). Inside
// this class Run means the library's result type, not the struct above.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            // A name such as BM_GrowthRestart/64/iterations:10 gives 64, since atoi stops at the
            // second slash.
            const int size = std::atoi(name.c_str() + slash + 1);
            for (const auto& [key, counter] : run.counters) gSeen[name.substr(0, slash)][size][key] = counter.value;
            if (run.error_occurred) failed = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    using Run = benchmark::BenchmarkReporter::Run;
    bool failed = false;
};

// Returns the exit code: 0 when every bar is met, else 1. All bars are tried, so one miss does not
// hide another.
int Check() {
    int bad = 0;
    // Indexing the maps makes a figure that was never recorded read as 0.
    const auto at = [](const char* bench, int size, const char* key) { return gSeen[bench][size][key]; };
    const auto ratio = [&](const char* what, const char* bench, const char* key, double bar) {
        const double small = at(bench, 1, key), large = at(bench, 64, key);
        // 40 us at 1x and 52 us at 64x give 1.3, within a bar of 1.5. A 1x figure of 0 fails
        // instead of being divided by.
        const double r = small > 0 ? large / small : 0;
        const bool ok = small > 0 && r <= bar;
        std::cout << fmt::format("growth: {} 64x/1x = {:.3g} / {:.3g} = {:.2f} (bar {:.2f}) {}\n", what, large, small,
                                 r, bar, ok ? "ok" : "OVER");
        if (!ok) ++bad;
    };
    const auto absolute = [&](const char* what, double value, double bar) {
        const bool ok = value <= bar;
        std::cout << fmt::format("growth: {} = {:.3g} (bar {:.3g}) {}\n", what, value, bar, ok ? "ok" : "OVER");
        if (!ok) ++bad;
    };
    ratio("headless us a frame", "BM_GrowthHeadlessFrame", "frame_us", 1.5);
    ratio("window main-thread ms a frame", "BM_GrowthWindowFrame", "main_ms", 1.3);
    // Linear teardown and build: the same cost a segment at every length.
    const auto perSegment = [&](const char* key, int size) {
        // Dividing by the segments turns linear growth into a ratio near 1: 0.5 ms over 10
        // segments is 0.05, 38.4 ms over 640 is 0.06, so the ratio is 1.2.
        return at("BM_GrowthRestart", size, key) / at("BM_GrowthRestart", size, "segments");
    };
    for (const char* key : {"teardown_ms", "build_ms"}) {
        const double small = perSegment(key, 1), large = perSegment(key, 64);
        const double r = small > 0 ? large / small : 0;
        const bool ok = small > 0 && r <= 1.5;
        std::cout << fmt::format("growth: {} a segment 64x/1x = {:.2f} (bar 1.50, linear) {}\n", key, r,
                                 ok ? "ok" : "OVER");
        if (!ok) ++bad;
    }
    if (kOptimised) {
        absolute("level build ms a segment at 64x", at("BM_GrowthRestart", 64, "build_ms_per_segment"), 1.0);
        absolute("worst restart frame ms at 64x", at("BM_GrowthRestart", 64, "restart_worst_ms"), 50);
    } else {
        std::cout << "growth: absolute bars (build ms a segment, worst restart frame) skipped: not an optimised build\n";
    }
    return bad == 0 ? 0 : 1;
}

}  // namespace
}  // namespace oob

// Takes out its own two flags, leaves the rest to the library, and registers the benchmarks by
// hand because their iteration counts depend on --short.
int main(int argc, char** argv) {
    using namespace oob;
    bool check = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            gShort = true;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    const int frames = gShort ? 120 : 600;
    // The size passed to Arg is what the benchmark reads as range(0) and what Collector reads back
    // from the name.
    for (int size : kSizes) {
        benchmark::RegisterBenchmark("BM_GrowthHeadlessFrame", BM_GrowthHeadlessFrame)
            ->Arg(size)->Iterations(frames)->Unit(benchmark::kMicrosecond);
    }
    for (int size : kSizes) {
        benchmark::RegisterBenchmark("BM_GrowthWindowFrame", BM_GrowthWindowFrame)
            ->Arg(size)->Iterations(gShort ? 60 : 300)->Unit(benchmark::kMillisecond);
    }
    for (int size : kSizes) {
        benchmark::RegisterBenchmark("BM_GrowthRestart", BM_GrowthRestart)
            ->Arg(size)->Iterations(gShort ? 3 : 10)->Unit(benchmark::kMillisecond);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    // Check() works from gSeen alone, so the content copies can go before it runs.
    for (int size : kSizes) std::filesystem::remove_all(ContentOf(size));
    // Tested even without --check, and before it, since a skipped benchmark leaves no figures to
    // compare.
    if (collector.failed) return 1;
    return check ? Check() : 0;
}
