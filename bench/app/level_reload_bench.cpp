// --watch's rebuild of the busiest level in the shipped level list: the fresh checks of the saved
// file and the scene with every level it lists, then the level built again at Start.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>

#include "app/GameTypes.h"
#include "app/LevelReload.h"
#include "game/LevelManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

namespace oob {
namespace {

// The main scene with the level of most objects built; its index, or -1 when the scene does not load.
int BuildBusiestLevel(Content& content, Scene& scene) {
    if (!content.LoadScene(kGameScene, scene).empty()) return -1;
    LevelManager& levels = LevelManager::Default();
    int busiest = 0;
    for (int i = 0; i < static_cast<int>(levels.Levels.size()); ++i) {
        const auto& templ = levels.Levels[static_cast<std::size_t>(i)].LevelTemplate;
        if (templ && templ->ObjectCount() >
                         levels.Levels[static_cast<std::size_t>(busiest)].LevelTemplate->ObjectCount())
            busiest = i;
    }
    levels.SelectLevel(busiest, false);
    scene.Frame(1.0 / 60);
    return busiest;
}

template <bool kCheck>
void Reload(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    TypeRegistry registry;
    RegisterGameTypes(registry);
    auto store = Store::OpenInMemory();
    Store::SetCurrent(store.get());
    auto content = std::make_unique<Content>(OOBLECK_SOURCE_CONTENT, registry);
    Content::SetCurrent(content.get());
    {
        Scene scene;
        const int busiest = BuildBusiestLevel(*content, scene);
        if (busiest < 0) {
            state.SkipWithError("main.json did not load");
        } else {
            LevelManager& levels = LevelManager::Default();
            const Level& level = levels.Levels[static_cast<std::size_t>(busiest)];
            // The file saved: the level itself, the tuning every level reads, or the level's sky material.
            const std::string saved[] = {level.LevelTemplate->Path(), "data/game_data.json",
                                         content->PathOf(level.SkyboxMaterial.get())};
            const std::string& file = saved[state.range(0)];
            state.SetLabel(fmt::format("{} ({} objects), {} saved", level.LevelTemplate->Path(),
                                       level.LevelTemplate->ObjectCount(), file));
            const ReloadRequest request{kGameScene, {file}, false};
            for (auto _ : state) {
                if constexpr (kCheck) {
                    if (!ReloadLevel(scene, content, registry, request).empty())
                        state.SkipWithError("the reload failed");
                } else {
                    levels.RestartLevel();
                }
                // Its first-enabled steps, which a rebuild owes before the level plays.
                scene.Frame(1.0 / 60);
            }
        }
    }
    Content::SetCurrent(nullptr);
    Store::SetCurrent(nullptr);
    AudioSystem::Current().Close();
}

// What a designer waits for after a save: the checks and the build.
void BM_WatchReloadBusiestLevel(benchmark::State& state) { Reload<true>(state); }
BENCHMARK(BM_WatchReloadBusiestLevel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The build alone, from templates already checked (as a restart does it).
void BM_RebuildBusiestLevel(benchmark::State& state) { Reload<false>(state); }
BENCHMARK(BM_RebuildBusiestLevel)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oob
