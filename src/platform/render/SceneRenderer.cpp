#include "platform/render/SceneRenderer.h"

#include <cmath>
#include <filesystem>
#include <glm/matrix.hpp>

#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleEffect.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Frustum.h"
#include "platform/render/InterpolatedMotion.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShadowFit.h"
#include "platform/ui/Canvas.h"

namespace oob {

// What one walk over the active objects finds, in hierarchy order.
struct SceneRenderer::Collected {
    struct Mesh {
        MeshRenderer* renderer;
        const InterpolatedMotion* motion;  // on the object or its nearest ancestor that has one
        const MeshHolder* holder;          // on the same object; null draws nothing
        // The world box as of the model matrix it was computed for: a mesh that stands still keeps it.
        glm::mat4 boxModel{0};
        Bounds box;
        const GpuMesh* boxMesh = nullptr;
    };
    std::vector<Mesh> meshes;
    struct Effect {
        const ParticleEffect* effect;
        const InterpolatedMotion* motion;
    };
    std::vector<Effect> effects;
    DirectionalLight* light = nullptr;
    std::vector<CameraBrain*> brains;
    std::vector<Canvas*> canvases;

    void Clear() {
        meshes.clear();
        effects.clear();
        light = nullptr;
        brains.clear();
        canvases.clear();
    }

    void Walk(SceneObject& object, const InterpolatedMotion* motion) {
        if (!object.ActiveSelf() || object.IsDestroyed()) return;
        bool canvas = false;
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            Component& component = object.ComponentAt(i);
            if (!component.IsAlive()) continue;
            if (auto* found = dynamic_cast<InterpolatedMotion*>(&component)) motion = found;
        }
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            Component& component = object.ComponentAt(i);
            if (!component.IsAlive() || !component.IsEnabled()) continue;
            if (auto* renderer = dynamic_cast<MeshRenderer*>(&component)) {
                meshes.push_back({renderer, motion, renderer->GetComponent<MeshHolder>()});
            } else if (auto* effect = dynamic_cast<ParticleEffect*>(&component)) {
                effects.push_back({effect, motion});
            } else if (auto* sun = dynamic_cast<DirectionalLight*>(&component)) {
                if (!light) light = sun;
            } else if (auto* brain = dynamic_cast<CameraBrain*>(&component)) {
                brains.push_back(brain);
            } else if (auto* ui = dynamic_cast<Canvas*>(&component)) {
                canvases.push_back(ui);
                canvas = true;
            }
        }
        if (canvas) return;  // the UI pass walks a canvas's subtree itself
        for (std::size_t i = 0; i < object.ChildCount(); ++i) Walk(object.Child(i), motion);
    }
};

SceneRenderer::SceneRenderer(std::unique_ptr<Renderer> renderer, std::unique_ptr<Font> font,
                             std::string spriteDir)
    : _renderer(std::move(renderer)), _font(std::move(font)), _sprites(std::move(spriteDir)) {
    _defaultSky = std::make_shared<Material>(DaytimeSky());
    // Someone now looks at particles: effects simulate them from here on.
    ParticleEffect::SetSimulationEnabled(true);
}

SceneRenderer::~SceneRenderer() = default;

std::unique_ptr<SceneRenderer> SceneRenderer::Create(const std::string& shaderDir,
                                                     const std::string& fontPath, std::string* error) {
    auto renderer = Renderer::Create(shaderDir, error);
    if (!renderer) return nullptr;
    auto font = Font::FromFile(fontPath.empty() ? Font::DefaultPath() : fontPath, error);
    if (!font) return nullptr;
    return Create(std::move(renderer), std::move(font), shaderDir);
}

std::unique_ptr<SceneRenderer> SceneRenderer::Create(std::unique_ptr<Renderer> renderer,
                                                     std::unique_ptr<Font> font,
                                                     const std::string& shaderDir) {
    std::filesystem::path shaders = std::filesystem::path(shaderDir).lexically_normal();
    // A trailing slash leaves an empty filename, and parent_path would then only strip the slash.
    // For content/shaders/ this line gives content/shaders, whose parent is content, so sprites
    // come from content/sprites and not from content/shaders/sprites.
    if (!shaders.has_filename()) shaders = shaders.parent_path();
    return std::unique_ptr<SceneRenderer>(new SceneRenderer(std::move(renderer), std::move(font),
                                                            (shaders.parent_path() / "sprites").string()));
}

Material SceneRenderer::DaytimeSky() {
    Material sky("sky", "daytime");
    sky.SetColor("_TopColor", {0.25f, 0.52f, 0.90f, 1});
    sky.SetColor("_BottomColor", {0.80f, 0.90f, 0.98f, 1});
    sky.SetFloat("_Exponent", 0.7f);
    return sky;
}

// Null brings the daytime sky back. _defaultSky is thus never null, which Draw relies on when it
// dereferences it.
void SceneRenderer::SetDefaultSky(std::shared_ptr<Material> sky) {
    _defaultSky = sky ? std::move(sky) : std::make_shared<Material>(DaytimeSky());
}

void SceneRenderer::Draw(Scene& scene, Viewport viewport, float stepBlend) {
    Canvas::SetScreenSize(viewport.width, viewport.height);
    Camera::SetScreenSize(viewport.width, viewport.height);
    if (!_found) _found = std::make_unique<Collected>();
    Collected& found = *_found;
    // What the walk finds changes only with the hierarchy, an enabled flag or an object's activity:
    // a frame like the last one reuses it instead of visiting every object of the level.
    const WalkStamp stamp{&scene, scene.HierarchyVersion(), Component::Switches()};
    if (stamp != _walked) {
        found.Clear();
        for (std::size_t i = 0; i < scene.RootCount(); ++i) found.Walk(scene.Root(i), nullptr);
        _walked = stamp;
        ++_walks;
    }
    // Tweens and late updates moved the targets after the brains ran; place the cameras from where
    // things are now so the view is not a frame behind.
    for (CameraBrain* brain : found.brains) brain->Refresh();
    for (Canvas* canvas : found.canvases) canvas->Layout();

    const Material& sky = RenderSettings::Skybox() ? *RenderSettings::Skybox() : *_defaultSky;
    _renderer->BeginFrame(viewport, sky.GetColor("_BottomColor", glm::vec4(0, 0, 0, 1)));
    const Camera* eye = Camera::Main();
    const bool seen = eye && &eye->GetScene() == &scene;
    const Renderer::SkyBehind behind{&sky, seen ? glm::inverse(eye->ProjectionMatrix() *
                                                               glm::mat4(glm::mat3(eye->ViewMatrix())))
                                                : glm::mat4(1)};
    if (!DrawWorld(scene, found, stepBlend, behind)) _renderer->DrawSky(sky, behind.inverseViewRotationProjection);
    for (Canvas* canvas : found.canvases) DrawCanvas(canvas->Object());
    _renderer->EndFrame();
    _meshes.DropUnused();
}

void SceneRenderer::DrawTextMask(Scene& scene, Viewport viewport) {
    Collected& found = *_found;
    found.Clear();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) found.Walk(scene.Root(i), nullptr);
    _renderer->BeginFrame(viewport, {0, 0, 0, 1});
    _renderer->SetTextMask(true);
    for (Canvas* canvas : found.canvases) DrawCanvas(canvas->Object());
    _renderer->EndFrame();
}

bool SceneRenderer::DrawWorld(Scene& scene, Collected& found, float stepBlend,
                              const Renderer::SkyBehind& behind) {
    const Camera* camera = Camera::Main();
    if (!camera || &camera->GetScene() != &scene || !camera->IsEnabled() ||
        !camera->Object().ActiveInHierarchy())
        return false;
    const Material& sky = *behind.material;
    const ViewProjection view{camera->ViewMatrix(), camera->ProjectionMatrix()};
    Lighting lighting;
    if (const auto& look = RenderSettings::Look()) {
        lighting = look->ToLighting();
    } else {
        lighting = found.light ? found.light->ToLighting() : DirectionalLight::DefaultLighting();
    }
    // Real time: a glint goes on sweeping while the game is frozen. 1000 s is a whole number of sweeps,
    // so wrapping there (to keep float precision) does not jump.
    lighting.time = float(std::fmod(scene.GetTime().realTime, 1000.0));
    // Far things fade into the sky's horizon colour, whoever chose the sky.
    lighting.fogColour = glm::vec3(sky.GetColor("_BottomColor", glm::vec4(0)));
    lighting.fogDensity = sky.GetFloat("_FogDensity", 0);

    _draws.clear();
    _bones.clear();
    _casters.clear();
    std::vector<std::pair<std::size_t, std::size_t>>& boneRanges = _boneRanges;
    boneRanges.clear();
    // Nothing past the far plane is seen, and a shadow cast from there cannot reach the near part of the
    // view where shadows are drawn; the sphere's radius allows for the corners of a wide view.
    const glm::vec3 eye = glm::vec3(glm::inverse(view.view)[3]);
    const float reach = 2 * camera->farClip;
    for (Collected::Mesh& mesh : found.meshes) {
        const std::shared_ptr<Material>& material = mesh.renderer->SharedMaterial();
        if (auto skin = mesh.renderer->SkinnedMesh()) {
            // Bone matrices are in world space; the model matrix only carries the interpolation.
            const std::size_t first = _bones.size();
            std::vector<glm::mat4>& pose = _pose;
            const GpuMesh* gpu = material ? _meshes.For(skin) : nullptr;
            if (!gpu || !mesh.renderer->SkinPose(pose)) continue;
            _bones.insert(_bones.end(), pose.begin(), pose.end());
            glm::mat4 model(1);
            if (mesh.motion && stepBlend < 1)
                model =
                    mesh.motion->DrawMatrix(stepBlend) * glm::inverse(mesh.motion->Object().WorldMatrix());
            boneRanges.emplace_back(_draws.size(), first);
            ResolveTextures(*material);
            const GpuMesh* proxy = mesh.renderer->castShadows ? _meshes.ShadowFor(skin, kShadowProxyCell) : nullptr;
            _draws.push_back({gpu, material.get(), model, {}, mesh.renderer->castShadows, proxy});
            if (mesh.renderer->castShadows) AddSkinnedCaster(*gpu, pose, model);
            continue;
        }
        const MeshHolder* holder = mesh.holder;
        if (!material || !holder) continue;
        const GpuMesh* gpu = _meshes.For(*holder);
        if (!gpu) continue;
        glm::mat4 model = mesh.renderer->Object().WorldMatrix();
        if (mesh.motion && stepBlend < 1) {
            // The whole subtree follows its mover: undo the mover's placement, redo it interpolated.
            const SceneObject& mover = mesh.motion->Object();
            model = &mover == &mesh.renderer->Object()
                        ? mesh.motion->DrawMatrix(stepBlend)
                        : mesh.motion->DrawMatrix(stepBlend) * glm::inverse(mover.WorldMatrix()) * model;
        }
        if (mesh.boxMesh != gpu || mesh.boxModel != model) {
            mesh.box = WorldBox({gpu->BoundsMin(), gpu->BoundsMax()}, model);
            mesh.boxModel = model;
            mesh.boxMesh = gpu;
        }
        if (glm::length(glm::max(mesh.box.min - eye, glm::max(eye - mesh.box.max, glm::vec3(0)))) > reach) continue;
        ResolveTextures(*material);
        _draws.push_back({gpu, material.get(), model, {}, mesh.renderer->castShadows});
        if (mesh.renderer->castShadows && !material->Transparent()) _casters.push_back(mesh.box);
    }
    for (std::size_t i = 0; i < boneRanges.size(); ++i) {
        const auto [draw, first] = boneRanges[i];
        const std::size_t end = i + 1 < boneRanges.size() ? boneRanges[i + 1].second : _bones.size();
        _draws[draw].bones = std::span<const glm::mat4>(_bones.data() + first, end - first);
    }
    _effects.clear();
    for (const Collected::Effect& effect : found.effects)
        _effects.push_back({effect.effect, DrawModel(*effect.effect, effect.motion, stepBlend)});
    if (_shadows) {
        ShadowFitInput fit{lighting.direction, view.view, view.projection, kShadowDistance,
                           Renderer::kShadowResolution, kShadowTexelsPerUnit};
        lighting.shadow = FitShadow(fit, _casters);
    }
    _renderer->DrawMeshes(_draws, view, lighting, _particles.Build(_effects, view), &behind);
    return true;
}

void SceneRenderer::AddSkinnedCaster(const GpuMesh& mesh, std::span<const glm::mat4> pose, const glm::mat4& model) {
    // The bind-pose box says nothing of where the bones took the skin; the box seen through every bone
    // bounds it.
    if (!pose.empty()) _casters.push_back(WorldBox({mesh.BoundsMin(), mesh.BoundsMax()}, model, pose));
}

glm::mat4 SceneRenderer::DrawModel(const ParticleEffect& effect, const InterpolatedMotion* motion, float stepBlend) {
    glm::mat4 model = effect.EffectMatrix();
    if (motion && stepBlend < 1) {
        // As for meshes: the subtree follows its mover, interpolated (unless the mover is squashed flat).
        const glm::mat4 mover = motion->Object().WorldMatrix();
        // A singular matrix has no usable inverse. Scaled by 0.001 on each axis the determinant is
        // 1e-9 and the effect follows its mover; at 0.00001 it is 1e-15 and the effect keeps its
        // own matrix, uninterpolated.
        if (std::abs(glm::determinant(mover)) > 1e-12f)
            model = motion->DrawMatrix(stepBlend) * glm::inverse(mover) * model;
    }
    return model;
}

// Loads the files a material names, at most once per path, and shares the texture between
// materials naming the same one. A name that already has a texture is left alone, so one set
// beforehand wins over the file.
void SceneRenderer::ResolveTextures(Material& material) {
    for (const auto& [name, file] : material.TextureFiles()) {
        if (material.FindTexture(name)) continue;
        const std::string key = file.string();
        auto cached = _textures.find(key);
        if (cached == _textures.end()) {
            std::string error;
            std::shared_ptr<const Texture> texture =
                Texture::FromPngFile(key, &error, {.linear = true, .repeat = true, .mipmaps = true});
            if (!texture) Log::Format("render: material '{}': {}", material.Name(), error);
            // A failed load is cached as null, so it is logged once and not tried again on every
            // frame.
            cached = _textures.emplace(key, std::move(texture)).first;
        }
        if (cached->second) material.SetTexture(name, cached->second);
    }
}

}  // namespace oob
