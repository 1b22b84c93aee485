// What the skinned character costs a frame: loading it once, its bone matrices (what is uploaded to the
// lit shader every frame), and a 540x960 offscreen frame of the character alone, drawn skinned, up to
// glFinish, on whatever GL the machine has (llvmpipe in CI).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/Skeleton.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/window/Window.h"

namespace oob {
namespace {

const char* kFile = OOBLECK_SOURCE_CONTENT "/characters/player.glb";

std::shared_ptr<CharacterModel> Load() {
    CharacterFileError error;
    auto model = CharacterModel::Load(kFile, &error);
    if (!model) {
        std::fprintf(stderr, "bench_anim: %s: %s\n", error.pointer.c_str(), error.message.c_str());
        std::exit(1);
    }
    return model;
}

SkinnedMeshRenderer& AddCharacter(Scene& scene, const std::shared_ptr<CharacterModel>& model) {
    SceneObject& holder = scene.CreateObject("AnimBody");
    auto& skeleton = holder.AddComponent<Skeleton>();
    skeleton.character = model;
    skeleton.Build();
    auto& skin = scene.CreateObject("Model").AddComponent<SkinnedMeshRenderer>();
    skin.character = model;
    skin.SetBones(skeleton.RootBone(), Skeleton::Listing(*skeleton.RootBone()));
    return skin;
}

void BM_LoadCharacter(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Load());
}

void BM_SkinMatrices(benchmark::State& state) {
    Scene scene;
    SkinnedMeshRenderer& skin = AddCharacter(scene, Load());
    std::vector<glm::mat4> matrices;
    float angle = 0;
    for (auto _ : state) {
        // A pose changes every frame, as an animation player's would.
        angle += 0.01f;
        skin.Bones()[12]->SetLocalRotation(glm::angleAxis(angle, glm::vec3(1, 0, 0)));
        skin.SkinMatrices(matrices);
        benchmark::DoNotOptimize(matrices.data());
    }
    state.counters["bones"] = double(matrices.size());
}

// skinned: the character on its skeleton; else the same mesh unskinned, as a plain custom mesh, for the
// shader's own share of the cost.
void DrawCharacter(benchmark::State& state, bool skinned) {
    WindowOptions options;
    options.offscreen = true;
    options.vsync = false;
    std::string error;
    auto window = Window::Create(options, &error);
    auto renderer = window ? SceneRenderer::Create(OOBLECK_SOURCE_CONTENT "/shaders", "", &error) : nullptr;
    auto material =
        renderer ? LoadMaterialFile(OOBLECK_SOURCE_CONTENT "/materials/character.json", error) : nullptr;
    if (!material) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        Scene scene;
        SceneObject& camera = scene.CreateObject("Main Camera");
        camera.SetLocalPosition({0.9f, 0.95f, 2.6f});
        camera.SetLocalRotation(glm::quatLookAt(
            glm::normalize(glm::vec3(0, 0.62f, 0) - camera.LocalPosition()), glm::vec3(0, 1, 0)));
        camera.AddComponent<Camera>();
        scene.CreateObject("Sun").AddComponent<DirectionalLight>();
        const auto model = Load();
        SkinnedMeshRenderer& skin = AddCharacter(scene, model);
        skin.SetSharedMaterial(material);
        if (!skinned) {
            skin.SetEnabled(false);
            SceneObject& plain = scene.CreateObject("Plain");
            MeshData data = *model->Mesh();
            data.joints.clear();
            data.weights.clear();
            plain.AddComponent<MeshHolder>().SetCustomMesh(std::move(data));
            plain.AddComponent<MeshRenderer>().SetSharedMaterial(material);
        }
        const Viewport viewport{0, 0, window->DrawableSize().x, window->DrawableSize().y};
        renderer->Draw(scene, viewport);  // the first frame uploads the mesh
        Renderer::Finish();
        float angle = 0;
        for (auto _ : state) {
            angle += 0.01f;
            skin.Bones()[12]->SetLocalRotation(glm::angleAxis(angle, glm::vec3(1, 0, 0)));
            renderer->Draw(scene, viewport);
            Renderer::Finish();
        }
        state.counters["triangles"] = double(renderer->Stats().triangles);
    }
    renderer.reset();
    window.reset();
}

void BM_DrawSkinnedCharacter(benchmark::State& state) { DrawCharacter(state, true); }
void BM_DrawSameMeshUnskinned(benchmark::State& state) { DrawCharacter(state, false); }

BENCHMARK(BM_LoadCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinMatrices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSkinnedCharacter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawSameMeshUnskinned)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace oob
