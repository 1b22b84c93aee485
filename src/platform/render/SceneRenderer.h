// Draws a Scene: the sky (RenderSettings::Skybox()), every active MeshRenderer seen by the main camera
// and lit by the first active DirectionalLight, then every Canvas's UI over it. The app creates one once
// the window's GL context exists and calls Draw once a frame after the scene's update, before the swap.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/MeshCache.h"
#include "platform/render/ParticleDrawer.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShadowFit.h"
#include "platform/render/SpriteSet.h"
#include "platform/render/TextLayout.h"

namespace oob {

class Scene;
class SceneObject;
class Canvas;
class Image;
class TextLabel;
class InterpolatedMotion;
class ParticleEffect;

class SceneRenderer {
public:
    // shaderDir is content/shaders; sprites come from its sibling folder sprites/. An empty fontPath
    // takes Font::DefaultPath(). Null with *error naming the file that failed.
    static std::unique_ptr<SceneRenderer> Create(const std::string& shaderDir, const std::string& fontPath,
                                                 std::string* error);
    // From a renderer and a font made beforehand, while the game was still loading.
    static std::unique_ptr<SceneRenderer> Create(std::unique_ptr<Renderer> renderer,
                                                 std::unique_ptr<Font> font, const std::string& shaderDir);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Sets the canvas and camera screen sizes from the viewport, places the cameras (CameraBrain::Refresh)
    // and lays the canvases out, then draws the whole frame. stepBlend is how far the scene's time is
    // between its last fixed step and the next one (0..1); objects under an InterpolatedMotion are drawn
    // that far along their last step, everything else where it is. 1 draws all as they are.
    void Draw(Scene& scene, Viewport viewport, float stepBlend = 1);
    // After Draw, over the same viewport: black, and the canvases' letters in white (Renderer::SetTextMask),
    // which stays on for what the caller draws next, until it turns it off.
    void DrawTextMask(Scene& scene, Viewport viewport);

    // The sky when RenderSettings has none: a clear daytime gradient.
    void SetDefaultSky(std::shared_ptr<Material> sky);
    static Material DaytimeSky();

    // The sun's shadow under the casters (MeshRenderer::castShadows); on unless turned off.
    void SetShadows(bool on) { _shadows = on; }
    // Shadows fade into the fog past this far from the camera; the map covers no more.
    static constexpr float kShadowDistance = 32;
    // Texels of the map a world unit: its edge then blurs over ~4 cm, sharp at phone size, and the
    // depth pass rasterises a small map.
    static constexpr float kShadowTexelsPerUnit = 24;
    // A character casts through a stand-in gathered into cubes of a little more than one of the map's
    // texels: the same shadow (at two texels its wrists went thin), a third of the triangles.
    static constexpr float kShadowProxyCell = 1 / kShadowTexelsPerUnit;

    Renderer& GetRenderer() { return *_renderer; }
    Font& GetFont() { return *_font; }
    SpriteSet& Sprites() { return _sprites; }
    FrameStats Stats() const { return _renderer->Stats(); }
    // How many times Draw walked the scene's objects (it walks again only after a change).
    std::uint64_t Walks() const { return _walks; }

private:
    struct Collected;
    SceneRenderer(std::unique_ptr<Renderer> renderer, std::unique_ptr<Font> font, std::string spriteDir);

    // False, having drawn nothing, when the scene has no camera to see it with.
    bool DrawWorld(Scene& scene, Collected& found, float stepBlend, const Renderer::SkyBehind& behind);
    void DrawCanvas(const SceneObject& object);
    void DrawImage(const Image& image);
    void DrawLabel(const TextLabel& label);
    void ResolveTextures(Material& material);
    void AddSkinnedCaster(const GpuMesh& mesh, std::span<const glm::mat4> pose, const glm::mat4& model);
    static glm::mat4 DrawModel(const ParticleEffect& effect, const InterpolatedMotion* motion, float stepBlend);

    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<Font> _font;
    SpriteSet _sprites;
    MeshCache _meshes;
    std::shared_ptr<Material> _defaultSky;
    std::map<std::string, std::shared_ptr<const Texture>> _textures;  // material textures by file
    // Reused every frame, so that drawing a frame like the last allocates nothing.
    std::unique_ptr<Collected> _found;
    struct WalkStamp {
        const Scene* scene = nullptr;
        std::uint64_t hierarchy = 0;
        std::uint64_t switches = 0;
        bool operator==(const WalkStamp&) const = default;
    };
    WalkStamp _walked;
    std::uint64_t _walks = 0;
    std::vector<MeshDraw> _draws;
    std::vector<std::pair<std::size_t, std::size_t>> _boneRanges;  // draw index -> first bone
    std::vector<glm::mat4> _pose;                                  // one skinned draw's, while collecting
    std::vector<glm::mat4> _bones;                                    // skinned draws' poses, this frame
    std::vector<Bounds> _casters;                                     // shadow casters' world boxes
    bool _shadows = true;
    ParticleDrawer _particles;
    std::vector<ParticleDrawer::Item> _effects;  // reused every frame
};

}  // namespace oob
