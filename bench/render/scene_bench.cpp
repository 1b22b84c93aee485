// SceneRenderer::Draw of a start screen over a placeholder level at 540x960 with the offscreen driver:
// the whole frame the game draws (scene walk, camera and canvas layout, sky, meshes, UI). Wall clock up to
// glFinish; the target on the software renderer is 120 fps or more.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "LevelScene.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SceneRenderer.h"
#include "platform/window/Window.h"

namespace oob {
namespace {

struct Stage {
    std::unique_ptr<Window> window;
    std::unique_ptr<SceneRenderer> renderer;
    std::unique_ptr<Scene> scene;
    Viewport viewport;

    Stage() {
        WindowOptions options;
        options.offscreen = true;
        options.vsync = false;
        std::string error;
        window = Window::Create(options, &error);
        if (window) renderer = SceneRenderer::Create(OOBLECK_SOURCE_CONTENT "/shaders", "", &error);
        scene = std::make_unique<Scene>();
        test::LevelScene level;
        if (renderer) level = test::BuildLevelScene(*scene, OOBLECK_SOURCE_CONTENT);
        std::string sky;
        if (renderer && level.error.empty())
            RenderSettings::SetSkybox(LoadMaterialFile(OOBLECK_SOURCE_CONTENT "/materials/sky.json", sky));
        if (!renderer || !level.error.empty() || !sky.empty()) {
            std::fprintf(stderr, "bench_scene_render: %s%s%s\n", error.c_str(), level.error.c_str(),
                         sky.c_str());
            std::exit(1);
        }
        viewport = {0, 0, window->DrawableSize().x, window->DrawableSize().y};
        // The first frame bakes the font atlases and uploads the meshes: not what a frame costs.
        renderer->Draw(*scene, viewport);
        Renderer::Finish();
    }
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

void BM_SceneStartScreen(benchmark::State& state) {
    Stage& s = TheStage();
    for (auto _ : state) {
        s.renderer->Draw(*s.scene, s.viewport);
        Renderer::Finish();
    }
    state.counters["draw_calls"] = double(s.renderer->Stats().drawCalls);
    state.counters["triangles"] = double(s.renderer->Stats().triangles);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SceneStartScreenWithSwap(benchmark::State& state) {
    Stage& s = TheStage();
    for (auto _ : state) {
        s.renderer->Draw(*s.scene, s.viewport);
        s.window->Swap();
        Renderer::Finish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SceneStartScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneStartScreenWithSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace oob
