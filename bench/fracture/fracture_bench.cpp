// What glass costs: the cut a level build pays per pane, the fixed step in which a pane of 24
// shards breaks (Activate, a burst Demolish and the physics step), and a fixed step with 24 shards
// falling onto the road and each other.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/fracture/Fracture.h"
#include "platform/fracture/PaneCut.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"

namespace oob {
namespace {

struct GlassScene {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>(7);
    Fracture* fracture = nullptr;

    GlassScene() {
        Scene::Build build(*scene);
        SceneObject& level = scene->CreateObject("Level");
        SceneObject& road = scene->CreateObject("Road", &level);
        road.SetLayer("Surface");
        road.SetLocalPosition({0, -0.5f, 0});
        road.AddComponent<BoxCollider>().size = {6, 1, 40};
        SceneObject& pane = scene->CreateObject("Pane", &level);
        pane.SetLocalPosition({0, 1.5f, 5});
        pane.SetLocalScale({2.5f, 3, 0.05f});
        pane.AddComponent<MeshHolder>();
        pane.AddComponent<MeshRenderer>();
        pane.AddComponent<BoxCollider>();
        fracture = &pane.AddComponent<Fracture>();
        fracture->shardCount = 24;
        fracture->seed = 3;
    }

    void Break() {
        fracture->Activate();
        fracture->Demolish(fracture->Object().WorldPosition() + glm::vec3(0, -1, -1), 20);
    }
};

void BM_Cut(benchmark::State& state) {
    const int count = int(state.range(0));
    std::uint64_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(PaneCut::Cut({2.5f, 3, 0.05f}, count, seed++));
}
BENCHMARK(BM_Cut)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

// The step in which the pane breaks: waking the 24 shards, putting them in the world and one step.
void BM_DemolishStep(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto glass = std::make_unique<GlassScene>();
        glass->scene->Frame(Time::kFixedStep);
        state.ResumeTiming();
        glass->Break();
        glass->scene->Frame(Time::kFixedStep);
        state.PauseTiming();
        glass.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DemolishStep)->Unit(benchmark::kMicrosecond);

// A fixed step while the 24 shards fly, land and tumble: the first 60 steps (1.2 s) after the break.
void BM_FallingStep(benchmark::State& state) {
    std::unique_ptr<GlassScene> glass;
    int step = 60;
    for (auto _ : state) {
        if (step == 60) {
            state.PauseTiming();
            glass = std::make_unique<GlassScene>();
            glass->scene->Frame(Time::kFixedStep);
            glass->Break();
            step = 0;
            state.ResumeTiming();
        }
        glass->scene->Frame(Time::kFixedStep);
        ++step;
    }
}
BENCHMARK(BM_FallingStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oob
