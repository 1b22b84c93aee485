// Sampling and projecting on a path of a level's size: targets 0.5 µs a sample, 20 µs a projection
// onto a 200-point path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "platform/core/Scene.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"

namespace oob {
namespace {

// 200 points winding forward about 2.5 units apart, rising and falling a little.
std::vector<glm::vec3> LevelPoints() {
    std::vector<glm::vec3> points;
    for (int i = 0; i < 200; ++i) {
        const float z = 2.5f * static_cast<float>(i);
        // The x swing is 6 units and repeats about every 126 units of z; the height swings by 1
        // unit. The last point lies at z = 2.5 * 199 = 497.5.
        points.push_back({6 * std::sin(z * 0.05f), std::sin(z * 0.02f), z});
    }
    return points;
}

// The scene and its path are built together for each benchmark. The path pointer refers to a
// component inside scene, so it must not be used after the Level is gone. The points are filled in
// before Rebuild, which works from them.
struct Level {
    Scene scene;
    Path* path = nullptr;
    Level() {
        path = &scene.CreateObject("path").AddComponent<Path>();
        path->points = LevelPoints();
        path->Rebuild();
    }
};

void BM_SampleAtDistance(benchmark::State& state) {
    Level level;
    const double length = level.path->Length();
    double d = 0;
    for (auto _ : state) {
        // Stepping by 0.37 spreads the samples along the path instead of repeating one spot.
        // Subtracting the length keeps the remainder: with a length of 500, 499.9 steps to 500.27
        // and wraps to 0.27. One subtraction is enough because the step is far shorter than the
        // path.
        d += 0.37;
        if (d > length) d -= length;
        benchmark::DoNotOptimize(level.path->SampleAtDistance(d));
    }
}
BENCHMARK(BM_SampleAtDistance);

void BM_ProjectOntoTwoHundredPointPath(benchmark::State& state) {
    Level level;
    const double length = level.path->Length();
    // The fixed seed gives the same query points in every run, so timings can be compared.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> along(0, length);
    std::uniform_real_distribution<float> off(-3, 3);
    // The queries are made before the timed loop, so neither the random numbers nor
    // SampleAtDistance count towards a projection. Each lies up to 3 units off the path in x and
    // in y.
    std::vector<glm::vec3> queries;
    for (int i = 0; i < 256; ++i)
        queries.push_back(level.path->SampleAtDistance(along(random)).position +
                          glm::vec3(off(random), off(random), 0));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(level.path->Project(queries[i++ % queries.size()]));
}
BENCHMARK(BM_ProjectOntoTwoHundredPointPath)->Unit(benchmark::kMicrosecond);

// One fixed step of a follower: advance, sample, place its object.
void BM_FollowerStep(benchmark::State& state) {
    Level level;
    SceneObject& player = level.scene.CreateObject("player");
    auto& follower = player.AddComponent<PathFollower>();
    follower.path = Ref<Path>(level.path);
    follower.SetFollowSpeed(8);
    for (auto _ : state) {
        follower.OnFixedStep();
        // At the end of the path the follower is projected back onto the starting point, so the
        // loop goes on timing a follower that moves. That occasional projection is part of the
        // measured time.
        if (follower.Progress() >= 1.0) follower.Project(level.path->SampleAtDistance(0).position);
    }
}
BENCHMARK(BM_FollowerStep);

void BM_BuildTwoHundredPointPath(benchmark::State& state) {
    Level level;
    // The points stay the same between iterations, so each rebuild does its work on equal input.
    for (auto _ : state) level.path->Rebuild();
}
BENCHMARK(BM_BuildTwoHundredPointPath)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oob
