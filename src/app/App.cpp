#include "app/App.h"

#include "app/CodeScene.h"
#include "game/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Trace.h"
#include "platform/store/Store.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

namespace oob {
namespace {

struct RunCounts {
    int won = 0;
    int failed = 0;
};

void PrintSummary(std::ostream& out, const Scene& scene, const Time& time, const RunCounts& counts) {
    (void)scene;
    const char* state = UIManager::IsRegistered() ? ToString(UIManager::Default().CurentState()) : "Start";
    Store& store = Store::Current();
    out << fmt::format(
        R"({{"frames": {}, "sim_seconds": {}, "state": "{}", "level_index": {}, "level_count": {}, "money": {}, "won": {}, "failed": {}}})",
        time.frameCount, std::round(time.realTime * 10000.0) / 10000.0, state, store.GetInt("LastLevelIndex"),
        store.GetInt("CurrentLevelCount") + 1, store.GetInt("PlayerMoney"), counts.won, counts.failed)
        << std::endl;
}

}  // namespace

int RunGame(const Options& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::string error;
    auto store = Store::Open(dataDir / "progress.sqlite", &error);
    if (!store) {
        err << "oobleck: " << error << "\n";
        return 2;
    }
    Store::SetCurrent(store.get());

    if (!options.traceFile.empty() && !Trace::Open(options.traceFile)) {
        err << "oobleck: cannot write the trace file " << options.traceFile << "\n";
        return 2;
    }

    RunCounts counts;
    int exitCode = 0;
    {
        Scene scene(options.seed);
        Trace::SetClock(&scene.GetTime());
        auto previousListener = Log::SetListener([](std::string_view text) { Trace::Emit("log", {{"text", text}}); });
        SceneAssets assets;
        BuildCodeScene(scene, assets);
        UIManager::Default().OnStateChanged.Add([&](UIManager::State from, UIManager::State to) {
            Trace::Emit("state", {{"from", ToString(from)}, {"to", ToString(to)}});
            if (to == UIManager::State::Win) ++counts.won;
            if (to == UIManager::State::Fail) ++counts.failed;
        });

        constexpr double kHeadlessFrame = 1.0 / 60.0;
        // Without a limit a headless run would never end; ten seconds shows a run and stops.
        long frameLimit = options.frames;
        if (frameLimit < 0 && options.seconds >= 0) frameLimit = std::lround(options.seconds / kHeadlessFrame);
        if (frameLimit < 0) frameLimit = 600;
        while (scene.GetTime().frameCount < frameLimit) scene.Frame(kHeadlessFrame);

        scene.Quit();
        PrintSummary(out, scene, scene.GetTime(), counts);
        Log::SetListener(std::move(previousListener));
        Trace::SetClock(nullptr);
    }
    Trace::Close();
    Store::SetCurrent(nullptr);
    return exitCode;
}

}  // namespace oob
