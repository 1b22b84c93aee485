// Frame cost at the game's default 540x960 with the offscreen driver: a ~5k-triangle lit scene,
// a UI screen with text, and both together with the swap. Times are wall clock up to glFinish.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/GemImage.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

namespace oob {
namespace {

// One shared stage holds the window, renderer, font, meshes and draw lists, and the benchmarks
// time frames drawn from it. A frame runs from BeginFrame through the scene, the interface or both
// to EndFrame, then waits in Finish so that the drawing itself is timed and not just its
// submission. The stage is built on first use, outside the timed loops. A separate benchmark draws
// many small meshes with shadows to measure the submitting thread's CPU time.
struct Stage {
    // Members are destroyed in reverse order, so the window, declared first, outlives the
    // renderer, font, meshes and textures.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Font> font;
    // Held by pointer so that the addresses kept in draws stay good when this vector grows.
    std::vector<std::unique_ptr<GpuMesh>> meshes;
    // The draws point at these members, so the stage must stay where it was built.
    Material sky{"sky"}, ground{"lit"}, red{"lit"}, fluid{"fluid"}, gold{"lit"};
    std::vector<MeshDraw> draws;
    std::vector<Sprite> sprites;
    ViewProjection camera;
    Lighting light;
    Viewport viewport;
    std::size_t triangles = 0;

    Stage() {
        WindowOptions options;
        options.offscreen = true;
        options.vsync = false;
        std::string error;
        window = Window::Create(options, &error);
        if (window) renderer = Renderer::Create(OOBLECK_SOURCE_CONTENT "/shaders", &error);
        if (renderer) font = Font::FromFile(Font::DefaultPath(), &error);
        // Each stage of the setup runs only if the one before it succeeded, so a missing font
        // stands for any of the three failures and error holds its message.
        if (!font) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            std::exit(1);
        }
        viewport = {0, 0, window->DrawableSize().x, window->DrawableSize().y};
        sky.SetColor("_TopColor", {0.2f, 0.45f, 0.9f, 1});
        sky.SetColor("_BottomColor", {0.95f, 0.8f, 0.6f, 1});
        ground.SetColor("_BaseColor", {0.55f, 0.6f, 0.65f, 1});
        red.SetColor("_BaseColor", {0.9f, 0.15f, 0.1f, 1});
        gold.SetColor("_BaseColor", {0.95f, 0.75f, 0.2f, 1});
        gold.SetFloat("_Smoothness", 0.6f);
        fluid.SetColor("_BaseColor", {0.2f, 0.5f, 0.95f, 1});
        fluid.SetColor("_RimColor", {0.8f, 0.95f, 1, 1});

        // The order of these calls matters: BM_SmallDrawsMainThread takes the box as meshes[2].
        const GpuMesh* plane = Add(PlaneMesh());
        const GpuMesh* sphere = Add(SphereMesh());
        const GpuMesh* box = Add(BoxMesh());
        draws.push_back({plane, &ground, glm::scale(glm::mat4(1), glm::vec3(8, 1, 40))});
        // A track of boxes with a few fluid balls: 6 x 720 + 50 x 12 + 2 = 4922 triangles.
        for (int i = 0; i < 6; ++i)
            draws.push_back({sphere, i % 2 ? &fluid : &gold,
                             glm::translate(glm::mat4(1), {i % 2 ? 1.5f : -1.5f, 0.5f, -3.0f * float(i)})});
        // Five columns by ten rows: i % 5 gives x from -2 to 2 and i / 5 the row, so i = 49 lands
        // at x = 2, z = -5.2.
        for (int i = 0; i < 50; ++i)
            draws.push_back(
                {box, &red,
                 glm::translate(glm::mat4(1), {float(i % 5) - 2.0f, 0.25f, 2.0f - 0.8f * float(i / 5)}) *
                     glm::scale(glm::mat4(1), glm::vec3(0.4f))});
        // Three indices make one triangle. The sum is over draws, so a mesh drawn six times counts
        // six times.
        for (const MeshDraw& d : draws) triangles += d.mesh->IndexCount() / 3;

        camera.view = glm::lookAt(glm::vec3(0, 4, 8), glm::vec3(0, 0, -4), glm::vec3(0, 1, 0));
        // The aspect ratio is written out and not read from the viewport, so it must be changed
        // along with the window's default size.
        camera.projection = glm::perspective(glm::radians(60.0f), 540.0f / 960.0f, 0.1f, 200.0f);
        light.direction = {-0.4f, -1, -0.6f};
        // The only sprite, at index 0, which is what TextRun::Icon(0) in Ui refers to.
        sprites.push_back({Texture::FromImage(MakeGemImage(64))});
    }

    // Takes ownership of the new mesh and returns a pointer that is good for as long as the stage
    // lives.
    const GpuMesh* Add(const MeshData& data) {
        meshes.push_back(std::make_unique<GpuMesh>(data));
        return meshes.back().get();
    }

    // Must be called between BeginFrame and EndFrame, and before Ui when both are drawn, so that
    // the interface lies on top.
    void Scene() {
        renderer->DrawSky(sky);
        renderer->DrawMeshes(draws, camera, light);
    }

    // Roughly an end-of-level screen: a dimmed panel, a title, a reward line, buttons and a hint.
    void Ui() {
        // Quads and text are given in a 540 by 960 layout, back to front: the dimming layer, the
        // panel, then the text over them.
        renderer->DrawQuad({{0, 0, 540, 960}, {0, 0, 0, 1}, {}, 0.4f});
        renderer->DrawQuad({{40, 560, 460, 300}, {0.1f, 0.12f, 0.2f, 1}, {}, 0.9f});
        renderer->DrawText(*font, {{TextRun::Text("Level 12")}}, 64, {40, 760, 460, 90}, TextAlign::Centre,
                           {1, 1, 1, 1});
        renderer->DrawText(*font, {{TextRun::Text("Completed!")}}, 40, {40, 690, 460, 60}, TextAlign::Centre,
                           {0.6f, 1, 0.6f, 1});
        renderer->DrawText(*font, {{TextRun::Text("+ 250 "), TextRun::Icon(0)}}, 44, {40, 600, 460, 70},
                           TextAlign::Centre, {1, 0.95f, 0.6f, 1}, 1, sprites);
        for (int i = 0; i < 3; ++i) {
            // The buttons sit at y = 380, 280 and 180; at 80 high they leave 20 between them.
            PixelRect button{120, 380 - 100.0f * float(i), 300, 80};
            renderer->DrawQuad({button, {0.15f, 0.75f, 0.35f, 1}});
            const char* labels[] = {"Next level", "Retry", "Shop"};
            renderer->DrawText(*font, {{TextRun::Text(labels[i])}}, 34, button, TextAlign::Centre,
                               {1, 1, 1, 1});
        }
        renderer->DrawText(*font, {{TextRun::Text("1 250 "), TextRun::Icon(0)}}, 32, {20, 900, 500, 50},
                           TextAlign::Right, {1, 1, 1, 1}, 1, sprites);
        renderer->DrawText(*font, {{TextRun::Text("Hold to stay liquid,\nrelease to turn solid")}}, 26,
                           {20, 40, 500, 90}, TextAlign::Centre, {1, 1, 1, 1}, 0.8f);
    }
};

Stage& TheStage() {
    // A function-local static is built once, on the first call, so all the benchmarks share one
    // window and one set of uploaded meshes.
    static Stage stage;
    return stage;
}

void BM_Scene5kTriangles(benchmark::State& state) {
    Stage& s = TheStage();
    for (auto _ : state) {
        s.renderer->BeginFrame(s.viewport);
        s.Scene();
        s.renderer->EndFrame();
        Renderer::Finish();
    }
    state.counters["triangles"] = double(s.triangles);
    // The rate counter divides the iterations by the measured time: 10 frames in 0.05 s show as
    // 200.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_UiScreenWithText(benchmark::State& state) {
    Stage& s = TheStage();
    for (auto _ : state) {
        s.renderer->BeginFrame(s.viewport);
        s.Ui();
        s.renderer->EndFrame();
        Renderer::Finish();
    }
    state.counters["draw_calls"] = double(s.renderer->Stats().drawCalls);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FullFrameWithSwap(benchmark::State& state) {
    Stage& s = TheStage();
    for (auto _ : state) {
        s.renderer->BeginFrame(s.viewport);
        s.Scene();
        s.Ui();
        s.renderer->EndFrame();
        // The swap comes before Finish, so its cost falls within the iteration.
        s.window->Swap();
        Renderer::Finish();
    }
    // Taken from the renderer and not from s.triangles, which counts the mesh draws alone.
    state.counters["triangles"] = double(s.renderer->Stats().triangles);
    state.counters["draw_calls"] = double(s.renderer->Stats().drawCalls);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The per-draw cost on the main thread, which submits while the rasteriser's threads shade: a level's
// worth of small casters (200 road boxes in two materials, 20 coins of 96 triangles) into a 54x96
// corner, so that pixels cost next to nothing. CPU time is the main thread's; the target is 4 ms, a
// third of one call per object (12 ms here).
void BM_SmallDrawsMainThread(benchmark::State& state) {
    Stage& s = TheStage();
    // The benchmark library may call this function several times while it settles on an iteration
    // count. The static list is filled once, so later calls neither double the draws nor add
    // another coin mesh.
    static std::vector<MeshDraw> track;
    if (track.empty()) {
        const GpuMesh* box = s.meshes[2].get();
        const GpuMesh* coin = s.Add(CylinderMesh(24, 0.5f, 0.1f));
        // Four columns by fifty rows, from z = 6 down to -18.5. Every third box uses the ground
        // material, so neighbouring draws in the list often differ in material.
        for (int i = 0; i < 200; ++i)
            track.push_back({box, i % 3 ? &s.red : &s.ground,
                             glm::translate(glm::mat4(1), {float(i % 4) - 1.5f, 0, 6.0f - 0.5f * float(i / 4)}) *
                                 glm::scale(glm::mat4(1), glm::vec3(0.9f, 0.2f, 0.45f)),
                             {}, true});
        for (int i = 0; i < 20; ++i)
            track.push_back({coin, &s.gold,
                             glm::translate(glm::mat4(1), {0, 0.6f, 2.0f - 1.5f * float(i)}) *
                                 glm::scale(glm::mat4(1), glm::vec3(0.3f)),
                             {}, true});
    }
    // A copy, so that the shadow set below does not reach the other benchmarks through s.light.
    Lighting sunny = s.light;
    ShadowFitInput fit{sunny.direction, s.camera.view, s.camera.projection, 32, Renderer::kShadowResolution};
    std::vector<Bounds> casters;
    for (const MeshDraw& d : track) {
        // Column 3 of the model matrix is the translation. The bounds are a one-unit cube around
        // it, not the mesh's real extent.
        const glm::vec3 at(d.model[3]);
        casters.push_back({at - glm::vec3(0.5f), at + glm::vec3(0.5f)});
    }
    // The shadow is fitted once before the loop, so the timing covers drawing it but not fitting
    // it.
    sunny.shadow = FitShadow(fit, casters);
    // 54 by 96 has the same proportions as 540 by 960, so the camera's projection still fits.
    const Viewport corner{0, 0, 54, 96};
    for (auto _ : state) {
        s.renderer->BeginFrame(corner);
        s.renderer->DrawMeshes(track, s.camera, sunny);
        s.renderer->EndFrame();
        Renderer::Finish();
    }
    state.counters["draws"] = double(track.size());
    state.counters["draw_calls"] = double(s.renderer->Stats().drawCalls);
    state.counters["shadow_draw_calls"] = double(s.renderer->Stats().shadowDraws);
}

// Real time is used where shading on other threads must count, as the main thread's CPU time would
// miss it. The small-draws benchmark leaves it out because that CPU time is what it measures.
BENCHMARK(BM_Scene5kTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallDrawsMainThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiScreenWithText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullFrameWithSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace oob
