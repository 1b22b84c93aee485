#include "app/App.h"

#include <fmt/format.h>

#include <cmath>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "app/GameTypes.h"
#include "app/WindowRun.h"
#include "oobleck/FluidSurface.h"
#include "platform/audio/AudioDevice.h"
#include "platform/content/Content.h"
#include "platform/core/Concurrency.h"
#include "platform/window/Window.h"

namespace oob {
namespace {
int CheckContent(const Options& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path root = options.contentDir.empty() ? DefaultContentDir() : std::filesystem::path(options.contentDir);
    TypeRegistry registry;
    RegisterGameTypes(registry);
    const ContentErrors errors = CheckGameContent(root, registry);
    if (!errors.empty()) {
        err << FormatErrors(errors);
        return 2;
    }
    out << "content ok: " << root.string() << "\n";
    return 0;
}

// The one line a benchmark prints instead of the summary: milliseconds, frames per second, megabytes.
std::string BenchmarkLine(const Game& game, const FrameReport& report) {
    const FrameTimes& frames = report.frames;
    const auto round2 = [](double value) { return std::round(value * 100.0) / 100.0; };
    return fmt::format(
        R"({{"benchmark": "{}", "level": {}, "frames": {}, "mean_fps": {}, "frame_ms_p50": {}, "frame_ms_p99": {}, "frame_ms_worst": {}, "launch_to_first_frame_ms": {}, "peak_rss_mb": {}, "won": {}, "failed": {}}})",
        game.ReplayLevel(), game.GetOptions().benchmarkLevel, frames.Count(), round2(frames.MeanFps()),
        round2(frames.Percentile(0.5) * 1000), round2(frames.Percentile(0.99) * 1000),
        round2(frames.Percentile(1.0) * 1000), round2(report.launchToFirstFrame * 1000),
        round2(PeakRssMegabytes()), game.Won(), game.Failed());
}
}  // namespace

int RunGame(const Options& options, std::ostream& out, std::ostream& err) {
    const auto launched = std::chrono::steady_clock::now();
    if (options.check) return CheckContent(options, out, err);
    // A window nobody can see that never ends would look like a hang.
    // A benchmark ends with its replay.
    if (!options.headless && NoDisplay() && options.frames < 0 && options.seconds < 0 && options.levels < 0 &&
        options.screenshotFile.empty() && !options.benchmark) {
        err << "oobleck: no display to open a window on; run with --headless, or give --frames, --seconds or "
               "--screenshot to draw offscreen\n";
        return 1;
    }
    // Refused before any thread starts: the window's thread opens the font and the files named.
    if (!Game::CheckArguments(options, err)) return 2;
    int exitCode = 0;
    // Headless runs draw only when a screenshot is asked for.
    if (options.headless && options.screenshotFile.empty()) {
        auto game = Game::Create(options, err, exitCode);
        if (!game) return exitCode;
        FluidSurface::SetMeshUpdatesEnabled(false);
        while (!game->ShouldStop()) game->Frame(1.0 / 60.0);
        game->Finish(out);
        const int outputs = game->CloseOutputs(err);
        return exitCode != 0 ? exitCode : outputs;
    }
    // The game reads its content and builds its first level while this thread opens the window and
    // compiles the shaders: neither waits for the other. The game's own errors come first.
    std::unique_ptr<Game> game;
    // The sound check forks: done before any thread starts, the child cannot inherit a lock that one
    // of them holds.
    if (!options.headless && options.audioOut.empty()) AudioDevice::StartDefaultProbe();
    Window::ChooseDriver(WindowOptionsFor(options));
    std::chrono::steady_clock::time_point built;
    auto building = std::async(kBeside, [&] {
        game = Game::Create(options, err, exitCode);
        built = std::chrono::steady_clock::now();
    });
    WindowStart start = OpenWindowStart(options);
    building.get();
    start.gameBuilt = built;
    start.ready = std::chrono::steady_clock::now();
    if (!game) return exitCode;
    // Held by the run: in the browser the frames and this ending run after RunGame has returned.
    std::shared_ptr<Game> shared(std::move(game));
    return RunWindowed(shared, std::move(start), launched, err,
                       [shared, &out, &err](int runCode, const FrameReport& report) {
                           if (shared->GetOptions().benchmark) {
                               std::ostringstream summary;
                               shared->Finish(summary);
                               if (runCode == 0) out << BenchmarkLine(*shared, report) << std::endl;
                           } else {
                               shared->Finish(out);
                           }
                           const int outputs = shared->CloseOutputs(err);
                           return runCode != 0 ? runCode : outputs;
                       });
}

}  // namespace oob
