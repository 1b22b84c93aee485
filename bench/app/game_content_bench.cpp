// The shipped content with the game's own types: checking all of it, and building the scene from it.
#include "app/GameTypes.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include <benchmark/benchmark.h>

namespace oob {
namespace {

// Every file under content/, sounds decoded and materials read, from a cold cache each time.
void BM_CheckAllShippedContent(benchmark::State& state) {
    TypeRegistry registry;
    RegisterGameTypes(registry);
    for (auto _ : state) {
        AudioSystem::Current().Close();  // drops the clip cache
        const ContentErrors errors = CheckAll(OOBLECK_SOURCE_CONTENT, registry);
        if (!errors.empty()) state.SkipWithError(errors.front().ToString().c_str());
    }
}
BENCHMARK(BM_CheckAllShippedContent)->Unit(benchmark::kMillisecond);

// Start-up's share: main.json with its data assets, the first level built during the level manager's creation.
void BM_LoadMainScene(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    TypeRegistry registry;
    RegisterGameTypes(registry);
    auto store = Store::OpenInMemory();
    Store::SetCurrent(store.get());
    for (auto _ : state) {
        AudioSystem::Current().Close();
        Content content(OOBLECK_SOURCE_CONTENT, registry);
        Content::SetCurrent(&content);
        Scene scene;
        if (!content.LoadScene("scenes/main.json", scene).empty()) state.SkipWithError("main.json did not load");
        scene.Frame(1.0 / 60);
        Content::SetCurrent(nullptr);
    }
    Store::SetCurrent(nullptr);
}
BENCHMARK(BM_LoadMainScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oob
