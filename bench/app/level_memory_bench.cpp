// What one more stretch of level costs in heap: the shipped content with its last level made `copies`
// times as long (LongLevel), built headless. The counters are bytes, so they hold under load where
// times do not; bytes_per_copy is what each stretch beyond the first adds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "LongLevel.h"
#include "app/GameTypes.h"
#include "game/LevelManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

namespace oob {
namespace {

namespace fs = std::filesystem;

constexpr char kLevel[] = "levels/10-candy.json";
constexpr int kLevelIndex = 9;

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

fs::path GrownContent(int copies, std::string& error) {
    const fs::path root = fs::temp_directory_path() / ("oobleck-level-memory-" + std::to_string(copies));
    if (!LongLevel::WriteContent(OOBLECK_SOURCE_CONTENT, root, kLevel, copies, &error)) return {};
    return root;
}

// Heap held once the level is built and has had its first frame, above what was held before.
std::size_t BuiltLevelBytes(const fs::path& root, const TypeRegistry& registry, std::string& error) {
    const std::size_t before = HeapInUse();
    auto content = std::make_unique<Content>(root, registry);
    Content::SetCurrent(content.get());
    std::size_t held = 0;
    {
        Scene scene;
        const ContentErrors errors = content->LoadScene(kGameScene, scene);
        if (!errors.empty()) error = errors.front().ToString();
        if (error.empty()) {
            LevelManager::Default().SelectLevel(kLevelIndex, false);
            scene.Frame(1.0 / 60);
            held = HeapInUse() - before;
        }
    }
    Content::SetCurrent(nullptr);
    AudioSystem::Current().Close();
    return held;
}

void BM_HeapPerLevelCopy(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    TypeRegistry registry;
    RegisterGameTypes(registry);
    auto store = Store::OpenInMemory();
    Store::SetCurrent(store.get());
    const int copies = static_cast<int>(state.range(0));
    static std::map<int, fs::path> roots;
    std::string error;
    for (int n : {1, copies})
        if (!roots.count(n)) roots[n] = GrownContent(n, error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    BuiltLevelBytes(roots[1], registry, error);  // what the first build leaves for good (caches, statics)
    std::size_t one = 0, many = 0;
    for (auto _ : state) {
        if (error.empty()) one = BuiltLevelBytes(roots[1], registry, error);
        if (error.empty()) many = BuiltLevelBytes(roots[copies], registry, error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["heap_bytes_one"] = double(one);
    state.counters["heap_bytes"] = double(many);
    state.counters["bytes_per_copy"] = copies > 1 ? (double(many) - double(one)) / (copies - 1) : 0.0;
    Store::SetCurrent(nullptr);
}
BENCHMARK(BM_HeapPerLevelCopy)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oob
