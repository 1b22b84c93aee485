// One fixed step of the physics and every player component, on the shipped player in the sandbox scene:
// running along a long straight road (target 25 us), and with the ragdoll simulated, floating in the
// water after a fall (target 150 us). Each iteration is one frame of exactly one fixed step.
#include "app/GameTypes.h"
#include "game/UIManager.h"
#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/store/Store.h"
#include "player/PlayerLifecycle.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerRagdoll.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace oob {
namespace {

constexpr float kRoadLength = 1000;  // 40 pieces, a long level's worth
constexpr float kSegment = 25;  // road pieces of a level's size: ray tests lose precision on huge boxes

struct Sandbox {
    std::unique_ptr<Store> store = Store::OpenInMemory();
    TypeRegistry registry;
    std::unique_ptr<Content> content;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();

    Sandbox() {
        Store::SetCurrent(store.get());
        RegisterGameTypes(registry);
        content = std::make_unique<Content>(OOBLECK_SOURCE_CONTENT, registry);
        Content::SetCurrent(content.get());
        ContentErrors errors;
        PhysicsSettings::LoadProject(*content, errors);
        errors = content->LoadScene("scenes/sandbox.json", *scene);
        if (!errors.empty()) std::abort();
        scene->RunFirstEnabled();
    }
    ~Sandbox() {
        scene.reset();
        Content::SetCurrent(nullptr);
        Store::SetCurrent(nullptr);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene->Frame(Time::kFixedStep);
    }
    // A long straight path and road; the follower is put back near the start when it nears the end.
    void LongRoad() {
        Path& path = *PlayerLifecycle::Default().GetComponent<PathFollower>()->GetPath();
        path.points = {{0, 0, 0}, {0, 0, kRoadLength}};
        path.Rebuild();
        PlayerLifecycle::Default().GetComponent<PathFollower>()->Rebuild();
        for (float z = 0; z < kRoadLength; z += kSegment) {
            SceneObject& road = scene->CreateObject("Road");
            road.SetLayer("Surface");
            road.SetLocalPosition({0, -0.5f, z + kSegment / 2});
            road.SetLocalScale({3, 1, kSegment});
            road.AddComponent<BoxCollider>();
        }
    }
};

void BM_RunningStep(benchmark::State& state) {
    Sandbox s;
    s.LongRoad();
    UIManager::Default().SetCurentState(UIManager::State::Process);
    s.Frames(100);  // up to speed
    PathFollower& follower = *PlayerLifecycle::Default().GetComponent<PathFollower>();
    for (auto _ : state) {
        s.scene->Frame(Time::kFixedStep);
        if (follower.Progress() > 0.9) {
            state.PauseTiming();
            follower.SetSample(follower.GetPath()->SampleAtDistance(20));
            follower.Rebuild();
            state.ResumeTiming();
        }
    }
    const auto* physics = PlayerLifecycle::Default().Object().Child(0).GetComponent<PlayerPhysics>();
    if (!physics->IsOnSurface() || UIManager::Default().CurentState() != UIManager::State::Process)
        state.SkipWithError(UIManager::Default().CurentState() != UIManager::State::Process ? "the run ended" : "the player left the road");
}
BENCHMARK(BM_RunningStep)->Unit(benchmark::kMicrosecond);

void BM_RagdollStep(benchmark::State& state) {
    Sandbox s;
    UIManager::Default().SetCurentState(UIManager::State::Process);
    s.Frames(400);  // runs into the gap and floats
    const auto* ragdoll = PlayerLifecycle::Default().Object().Child(0).GetComponent<PlayerRagdoll>();
    if (!ragdoll->IsRagdolled()) state.SkipWithError("the ragdoll is not simulated");
    for (auto _ : state) s.scene->Frame(Time::kFixedStep);
}
BENCHMARK(BM_RagdollStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oob
