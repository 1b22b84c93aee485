// Draws one frame: the sky, the 3-D mesh draws under one camera and directional light, then the UI
// in screen pixels (quads and text). The app calls it once a frame between the scene update and Swap.
// Needs the window's GL context current for its whole life.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/GpuMesh.h"
#include "platform/render/Material.h"
#include "platform/render/PixelRect.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/ShadowFit.h"
#include "platform/render/ShadowMap.h"
#include "platform/render/Texture.h"

namespace oob {

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

struct ViewProjection {
    glm::mat4 view{1};
    glm::mat4 projection{1};
};

// What the lit shaders get from the scene's directional light (the DirectionalLight component).
struct Lighting {
    glm::vec3 direction{0, -1, 0};  // the way the light travels, like a sun's forward vector
    glm::vec3 colour{1};
    float intensity = 1;
    glm::vec3 ambient{0.3f};
    // Distance fog that fades far things into the horizon's colour; density 0 is none.
    glm::vec3 fogColour{0};
    float fogDensity = 0;
    // The sun's shadow: where the shadow map looks (FitShadow), and how much of the sun a shadow takes
    // away; no view or a strength of 0 draws none.
    std::optional<ShadowView> shadow;
    float shadowStrength = 0.55f;
    float time = 0;  // seconds, for highlights that move (a coin's glint)
};

struct MeshDraw {
    const GpuMesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1};
    // Skinned: vertex positions go through the weighted bone matrices (at most kMaxBones) before model.
    std::span<const glm::mat4> bones;
    // Drawn into the sun's shadow map too (opaque draws only).
    bool castShadow = false;
    // Drawn into the map instead of mesh when set: a coarser mesh of the same shape and bones.
    const GpuMesh* shadowMesh = nullptr;
};

// A UI rectangle: plain colour when the sprite has no texture, else colour x sprite.
struct UiQuad {
    PixelRect rect;
    glm::vec4 colour{1};
    Sprite sprite;
    float opacity = 1;
};

// A corner of a world-space quad (particles): four in a row make one quad, corners in order around it.
struct QuadVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 colour;
};

// Quads that share a texture and a blend: one draw call, placed among the transparent meshes by depth.
struct QuadBatch {
    enum class Blend { Alpha, Additive };
    std::span<const QuadVertex> vertices;
    const Texture* texture = nullptr;  // null draws white
    Blend blend = Blend::Alpha;
    float depth = 0;  // view-space z of the batch (more negative is farther)
};

struct FrameStats {
    int drawCalls = 0;
    std::size_t triangles = 0;
    int shadowDraws = 0;  // of drawCalls, those into the shadow map
};

class Renderer {
public:
    // The lit shader's bone array (uBones, three rows a bone) holds this many.
    static constexpr std::size_t kMaxBones = 32;

    // The sun's shadow map is this many texels a side.
    static constexpr int kShadowResolution = 1024;

    // The shaders every frame needs: lit, fluid, unlit, sky and shadow (the casters' depth pass), from
    // <name>.vert and <name>.frag in shaderDir.
    static std::vector<std::string> BuiltInShaders();

    // Null with *error naming the first file that fails.
    static std::unique_ptr<Renderer> Create(const std::string& shaderDir, std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Another shader a material may name, from the same folder.
    bool LoadShader(const std::string& name, std::string* error);
    bool HasShader(const std::string& name) const { return _programs.count(name) != 0; }

    void BeginFrame(Viewport viewport, glm::vec4 clearColour = {0, 0, 0, 1});
    // Full-screen vertical gradient with the sky shader, from the material's _TopColor to _BottomColor
    // (_Exponent shapes it); the material's own shader name is not used. With _Horizon set to 1 the
    // gradient follows the view's elevation instead, _BottomColor at the horizon, which needs the
    // inverse of projection × the view's rotation.
    // behindDrawn: only where nothing was drawn yet (depth still at the far plane), so that a sky drawn
    // after the opaque meshes shades only the pixels they left.
    void DrawSky(const Material& sky, const glm::mat4& inverseViewRotationProjection = glm::mat4(1),
                 bool behindDrawn = false);
    // With light.shadow set, first the casters into the shadow map; then opaque draws near to far
    // (so that hidden pixels are not shaded), then transparent ones far to near. A draw whose world box
    // misses the camera's view (a caster's: the map's volume) is left out; opaque draws of one mesh in
    // one material go out as one instanced call, placed among the others by their nearest. Quad batches (particles) join
    // the transparent ones by depth, batches of equal depth in the given order: depth-tested, not writing
    // depth, unculled, one draw call each (batches of one texture and blend that come next to each other
    // share one), all from one vertex buffer that grows only when a frame needs more than any before it.
    // A sky given here is drawn between the opaque and the transparent draws, behind the opaque ones.
    // Transparent draws whose material has _Underlay 1 (the water under a level) go before it, blended
    // over the clear colour (the sky's horizon) and writing depth, so the sky skips what they cover.
    struct SkyBehind {
        const Material* material = nullptr;
        glm::mat4 inverseViewRotationProjection{1};
    };
    void DrawMeshes(std::span<const MeshDraw> draws, const ViewProjection& camera, const Lighting& light,
                    std::span<const QuadBatch> quads = {}, const SkyBehind* sky = nullptr);

    // UI pass: pixels of the viewport, origin at its lower left; drawn in call order over the 3-D image.
    void DrawQuad(const UiQuad& quad);
    void DrawText(Font& font, std::span<const TextRun> runs, float pixelSize, PixelRect rect, TextAlign align,
                  glm::vec4 colour, float opacity = 1, std::span<const Sprite> sprites = {});
    // For callers that lay out once and draw many frames. Sprites keep their colours; opacity applies.
    // Letters get a dark outline, so that they read over any background.
    void DrawTextLayout(Font& font, const TextLayout& layout, glm::vec4 colour, float opacity = 1,
                        std::span<const Sprite> sprites = {});
    // How far the outline reaches out of a letter of that size, in pixels.
    static float OutlineWidth(float pixelSize);
    static constexpr glm::vec4 kOutlineColour{0.04f, 0.04f, 0.08f, 1};

    // The outline is on unless turned off (tests of where the letters themselves fall).
    void SetTextOutline(bool on) { _textOutline = on; }
    // While on, the UI pass draws only the letters' own pixels, white and without their outline, and
    // no quads or sprites: a mask of where the text is, for measuring how it reads.
    void SetTextMask(bool on) { _textMask = on; }

    // Flushes the UI; the image is then complete for a screenshot or the swap.
    void EndFrame();
    FrameStats Stats() const { return _stats; }
    // Blocks until the GPU has finished the frame; for timing, since a software renderer works on threads.
    static void Finish();

private:
    struct Program;
    struct UiVertex {
        float x, y, u, v, r, g, b, a;
    };

    Renderer() = default;
    const Program* Find(const std::string& shader);
    // The form of the material's shader with only the terms this draw needs, built at its first use.
    const Program* Find(const Material& material, const Lighting& light);
    bool LoadProgram(const std::string& key, const std::string& name, unsigned kept, std::string* error);
    void Apply(const Program& program, const Material& material);
    // A draw list sorted for a pass, and the runs of instances it makes: one per mesh (and material, in
    // the main pass); a skinned draw is a run of its own.
    struct Sorted {
        float depth;  // view-space z of the mesh's centre
        const MeshDraw* draw;
    };
    struct Group {
        const MeshDraw* draw;    // the first, which stands for all: mesh, material, bones
        const Program* program;  // null in the shadow pass
        std::size_t firstInstance, count;
    };
    // A transparent mesh (with its instance), or a run of quad batches that share a texture and a blend
    // and follow one another in depth (from its first quad in the buffer, quads of them all).
    struct Transparent {
        float depth;
        const MeshDraw* mesh;
        const QuadBatch* batch;
        std::size_t first;
        std::size_t quads = 0;
    };
    // Groups by mesh, and also by material (each with its program for that light) when byMaterial is set.
    void Gather(std::vector<Group>& groups, std::span<const Sorted> sorted, const Lighting* byMaterial);
    void UploadInstances();
    void ForgetBound();
    void Use(const Program& program);
    void SetFrameUniforms(const Program& program, const ViewProjection& camera, const Lighting& light);
    void SetBones(const Program& program, const MeshDraw& draw);
    void DrawGroup(const Group& group, const ViewProjection& camera, const Lighting& light);
    void DrawRun(const Program& program, const GpuMesh& mesh, std::size_t firstInstance, std::size_t count);
    void DrawShadows(const ShadowView& view);
    // Puts the sorted list's batches into the quad buffer in its order, each run of batches drawn alike
    // becoming one item.
    void UploadQuads();
    void DrawQuads(const Transparent& run, const ViewProjection& camera);
    void PushUi(const Texture* texture, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                glm::vec4 colour);
    void FlushUi();

    std::string _shaderDir;
    std::unordered_map<std::string, std::unique_ptr<Program>> _programs;
    std::set<std::string> _reportedMissing;
    std::shared_ptr<Texture> _white;
    // Plain UI quads sample this, a coverage mask like the font atlas, so text and plain quads share
    // one compiled fragment program on the software renderer.
    std::shared_ptr<Texture> _uiWhite;
    std::unique_ptr<ShadowMap> _shadowMap;
    // Reused every frame, so that a frame allocates nothing once the largest has been drawn.
    std::vector<Sorted> _sorted;
    std::vector<std::size_t> _groupOf;
    std::vector<Group> _shadowGroups, _opaqueGroups;
    std::vector<Transparent> _transparent;
    std::vector<MeshInstance> _instances;
    // A few frames' instance buffers in turn: rewriting the one the last frame drew from would wait
    // for the rasteriser to finish with it.
    static constexpr std::size_t kInstanceBuffers = 3;
    std::array<unsigned, kInstanceBuffers> _instanceVbos{};
    std::array<std::size_t, kInstanceBuffers> _instanceCapacities{};  // instances each holds
    unsigned _instanceVbo = 0;                                       // this frame's
    // What the GL state already has, so that unchanged uniforms and programs are not set again.
    std::uint64_t _frame = 0;
    const Program* _usedProgram = nullptr;
    const Program* _appliedProgram = nullptr;
    const Material* _appliedMaterial = nullptr;
    unsigned _emptyVao = 0;
    unsigned _uiVao = 0, _uiVbo = 0;
    std::vector<UiVertex> _uiVertices;
    unsigned _quadVao = 0, _quadVbo = 0, _quadEbo = 0;
    std::size_t _quadCapacity = 0;  // quads the buffers hold
    std::vector<QuadVertex> _quadVertices;
    const Texture* _uiTexture = nullptr;
    bool _textMask = false;
    bool _textOutline = true;
    std::set<Font*> _uiFonts;  // drawn from this frame: their retired atlases go once the UI is flushed
    Viewport _viewport;
    FrameStats _stats;
};

}  // namespace oob
