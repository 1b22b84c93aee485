// Frame loop, events and tweens at the sizes a level reaches.
#include "platform/core/Event.h"
#include "platform/core/Scene.h"

#include <benchmark/benchmark.h>

namespace oob {
namespace {

struct Idle : Component {
    using Component::Component;
};

// One frame of 1,000 objects with two components each whose hooks do nothing.
void BM_FrameOfThousandObjects(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 1000; ++i) {
        auto& object = scene.CreateObject("o");
        object.AddComponent<Idle>();
        object.AddComponent<Idle>();
    }
    scene.Frame(1.0 / 60);
    for (auto _ : state) scene.Frame(1.0 / 60);
}
BENCHMARK(BM_FrameOfThousandObjects)->Unit(benchmark::kMicrosecond);

void BM_RaiseEventWithTenHandlers(benchmark::State& state) {
    Event<int> event;
    int sum = 0;
    for (int i = 0; i < 10; ++i) event.Add([&sum](int v) { sum += v; });
    for (auto _ : state) {
        event.Raise(1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RaiseEventWithTenHandlers);

// Advancing 1,000 running float tweens once.
void BM_AdvanceThousandTweens(benchmark::State& state) {
    Scene scene;
    auto& owner = scene.CreateObject("owner");
    std::vector<float> values(1000);
    for (auto& value : values) {
        scene.GetTweens().Value<float>(&owner, 0, 1, 1e9f, [&value](const float& v) { value = v; });
    }
    for (auto _ : state) {
        scene.GetTweens().Advance(TimeMode::Game, 1.0f / 60);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_AdvanceThousandTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oob
