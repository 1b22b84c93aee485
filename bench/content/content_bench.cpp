// Cost of the content loader: checking and building a generated level template of about 500
// objects (targets: building one copy within 5 ms), and checking every file of a content folder
// (target: within 50 ms) for the test fixtures and for the shipped content/ folder when it has files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "TempContent.h"
#include "TestTypes.h"
#include "platform/core/Scene.h"

namespace {

using namespace oob;
using namespace oob::test;

// 100 segments of a root and four children: 501 objects, each placed, with one or two components
// and references to the segment's root and to its previous sibling.
std::string LevelOf500() {
    std::string children;
    for (int s = 0; s < 100; ++s) {
        const std::string seg = "seg" + std::to_string(s);
        std::string parts;
        for (int p = 0; p < 4; ++p) {
            const std::string id = seg + "-" + std::to_string(p);
            const std::string previous = p == 0 ? seg : seg + "-" + std::to_string(p - 1);
            parts += std::string(p ? "," : "") + R"({"name": "Part", "id": ")" + id + R"(", "position": [)" +
                     std::to_string(p) +
                     R"(, 0, 1.5], "rotation": [0, 45, 0], "scale": [1, 2, 1], "components": [
                {"type": "Mover", "_speed": 2.5, "_count": 3, "_label": "part", "_target": {"ref": ")" +
                     previous + R"("}, "_follow": {"ref": ")" + seg + R"(", "component": "Mover"}})" +
                     (p % 2 ? R"(, {"type": "Screen", "_hideOnStart": true})" : "") + "]}";
        }
        children += std::string(s ? "," : "") + R"({"name": "Segment", "id": ")" + seg +
                    R"(", "position": [0, 0, )" + std::to_string(s * 10) +
                    R"(], "components": [{"type": "Mover", "_mode": "Run", "_weights": [0.5, 1]}],
            "children": [)" +
                    parts + "]}";
    }
    return R"({"object": {"name": "Level", "children": [)" + children + "]}}";
}

struct Fixture {
    Fixture() {
        RegisterTestTypes(registry);
        dir.Write("levels/big.json", LevelOf500());
    }
    TempContent dir;
    TypeRegistry registry;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_LoadLevelTemplate500(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        Content content(f.dir.Root(), f.registry);  // fresh: nothing cached
        ContentErrors errors;
        auto templ = content.LoadTemplate("levels/big.json", errors);
        if (!templ) state.SkipWithError(FormatErrors(errors).c_str());
        benchmark::DoNotOptimize(templ);
    }
}
BENCHMARK(BM_LoadLevelTemplate500)->Unit(benchmark::kMillisecond);

void BM_InstantiateLevelTemplate500(benchmark::State& state) {
    Fixture& f = Shared();
    Content content(f.dir.Root(), f.registry);
    ContentErrors errors;
    auto templ = content.LoadTemplate("levels/big.json", errors);
    if (!templ) {
        state.SkipWithError(FormatErrors(errors).c_str());
        return;
    }
    Scene scene;
    SceneObject& parent = scene.CreateObject("LevelManager");
    for (auto _ : state) {
        SceneObject& level = content.Instantiate(*templ, &parent);
        state.PauseTiming();
        level.DestroyImmediate();
        scene.Frame(1.0 / 60);  // frees the destroyed objects
        Journal().clear();
        state.ResumeTiming();
    }
    state.counters["objects"] = templ->ObjectCount();
}
BENCHMARK(BM_InstantiateLevelTemplate500)->Unit(benchmark::kMillisecond);

// The JSON library's share of loading the level: parsing alone, with the loader's bounds.
void BM_ParseLevelTemplate500(benchmark::State& state) {
    const std::string text = LevelOf500();
    for (auto _ : state) {
        ContentErrors errors;
        auto parsed = ParseContentJson(text, "big.json", errors);
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseLevelTemplate500)->Unit(benchmark::kMillisecond);

void CheckFolder(benchmark::State& state, const std::filesystem::path& root) {
    Fixture& f = Shared();
    std::size_t files = 0, errors = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        files += entry.is_regular_file();
    if (files == 0) {
        state.SkipWithError(("no files under " + root.string()).c_str());
        return;
    }
    for (auto _ : state) {
        const auto found = CheckAll(root, f.registry);
        errors = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["files"] = static_cast<double>(files);
    // The shipped content names the game's types, which these test types do not include.
    state.counters["errors"] = static_cast<double>(errors);
}

void BM_CheckAllFixtures(benchmark::State& state) {
    CheckFolder(state, std::string(OOBLECK_TEST_FIXTURES) + "/content");
}
BENCHMARK(BM_CheckAllFixtures)->Unit(benchmark::kMillisecond);

void BM_CheckAllShippedContent(benchmark::State& state) { CheckFolder(state, OOBLECK_SOURCE_CONTENT); }
BENCHMARK(BM_CheckAllShippedContent)->Unit(benchmark::kMillisecond);

}  // namespace
