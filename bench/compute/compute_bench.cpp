// One fluid-surface update of a 4 x 10 pool (16 x 41 points) as a pool pays it every frame it waves:
// fill the buffer, set the kernel's values, dispatch, read back, rewrite the mesh with normals and
// tangents. On the CPU twin (target 15 us) and on GL 4.3 compute (needs a context: SDL's offscreen
// driver, so it runs without a display), alone and, as in the game, while the previous frame is still
// being rasterised (it must not wait for that frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "SlowDraw.h"
#include "oobleck/FluidSurfaceMesh.h"
#include "platform/compute/ComputeDevice.h"
#include "platform/window/Window.h"

namespace oob {
namespace {

constexpr int X = 16, Y = 41;

void SurfaceUpdate(benchmark::State& state, ComputeBackend backend, bool drawing = false) {
    std::unique_ptr<Window> window;
    if (backend == ComputeBackend::Gl) {
        WindowOptions options;
        options.offscreen = true;
        options.vsync = false;
        if (!drawing) options.size = {64, 64};
        std::string error;
        window = Window::Create(options, &error);
        if (!window || !window->ContextVersion().AtLeast(4, 3)) {
            state.SkipWithError("no GL 4.3 context");
            return;
        }
    }
    {
        ComputeDevice device(backend, OOBLECK_SOURCE_CONTENT "/compute");
        std::string error;
        ComputeProgram* program = device.LoadProgram("fluid", &error);
        if (!program) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto points = FluidSurfaceMesh::StartPoints(X, Y);
        auto buffer = device.CreateBuffer(points.size());
        MeshData mesh;
        FluidSurfaceMesh::Build(mesh, points, X, Y);
        const int kernel = program->FindKernel("Calculate");
        const unsigned groups = unsigned(points.size()) / program->ThreadGroupSize(kernel).x;
        // Longer to rasterise at 540 x 960 than a whole frame of the game, so a read-back that waited
        // for it would show at once.
        std::unique_ptr<test::SlowDraw> slow;
        if (drawing) slow = std::make_unique<test::SlowDraw>(40);
        int frame = 0;
        for (auto _ : state) {
            if (slow) {
                state.PauseTiming();
                glFinish();
                slow->Submit();
                state.ResumeTiming();
            }
            const float z = -0.45f + 0.9f * float(frame++ % 240) / 240.0f;
            buffer->SetData(points);
            program->SetBuffer(kernel, "Verticles", *buffer);
            program->SetInt("RowCount", Y);
            program->SetVector("ContactPoint", {0.1f, 0.4f, z, 0});
            program->SetVector("Scale", {4, 1, 10, 0});
            program->SetFloat("DeltaTime", 1.0f / 60);
            program->SetFloat("WaveScale", 1);
            program->SetFloat("DeltaHeight", -0.4f);
            program->Dispatch(kernel, groups);
            buffer->GetData(points);
            FluidSurfaceMesh::Update(mesh, points, X, Y);
            benchmark::DoNotOptimize(mesh.normals.data());
        }
    }
}

// The two halves of the CPU figure.
void KernelOnlyCpu(benchmark::State& state) {
    ComputeDevice device(ComputeBackend::Cpu, OOBLECK_SOURCE_CONTENT "/compute");
    std::string error;
    ComputeProgram* program = device.LoadProgram("fluid", &error);
    auto points = FluidSurfaceMesh::StartPoints(X, Y);
    auto buffer = device.CreateBuffer(points.size());
    program->SetBuffer(0, "Verticles", *buffer);
    program->SetInt("RowCount", Y);
    program->SetVector("ContactPoint", {0.1f, 0.4f, 0, 0});
    program->SetVector("Scale", {4, 1, 10, 0});
    program->SetFloat("DeltaTime", 1.0f / 60);
    program->SetFloat("WaveScale", 1);
    for (auto _ : state) {
        program->Dispatch(0, unsigned(points.size()) / program->ThreadGroupSize(0).x);
        benchmark::DoNotOptimize(buffer->CpuFloats().data());
    }
}
BENCHMARK(KernelOnlyCpu)->Unit(benchmark::kMicrosecond);

void MeshOnly(benchmark::State& state) {
    auto points = FluidSurfaceMesh::StartPoints(X, Y);
    MeshData mesh;
    FluidSurfaceMesh::Build(mesh, points, X, Y);
    for (auto _ : state) {
        FluidSurfaceMesh::Update(mesh, points, X, Y);
        benchmark::DoNotOptimize(mesh.normals.data());
    }
}
BENCHMARK(MeshOnly)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(SurfaceUpdate, Cpu, ComputeBackend::Cpu)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SurfaceUpdate, Gl, ComputeBackend::Gl)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(SurfaceUpdate, GlWhileAFrameIsRasterised, ComputeBackend::Gl, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace oob
