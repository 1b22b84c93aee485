// Where the sun's shadow map looks this frame: an orthographic view along the light that covers only
// the casters' shadows inside the near part of the camera's view. The SceneRenderer fits it once a frame
// before the Renderer draws the depth pass; pure maths, no GL.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>

namespace oob {

struct Bounds {
    glm::vec3 min{0};
    glm::vec3 max{0};
};

struct ShadowFitInput {
    glm::vec3 lightDirection{0, -1, 0};  // the way the light travels
    glm::mat4 view{1};                   // the camera's
    glm::mat4 projection{1};
    float distance = 30;     // shadows fade out beyond this far from the camera, so the map ends there
    int resolution = 1024;    // the most texels a side
    float texelsPerUnit = 64;  // enough for a crisp edge; a small map draws and clears faster
};

struct ShadowView {
    glm::mat4 matrix{1};  // world space to the map's clip space (x, y, z in -1..1)
    int texels = 0;       // used a side, from the map's corner: at most the resolution
};

// Where the map looks, or nothing when no caster's shadow can be seen. Casters are world-space boxes; a shadow falls where its caster is, seen along the light, so the
// map spans the casters seen along the light, clipped to the view's near part, and reaches from the
// nearest caster to the farthest point that can receive a shadow.
std::optional<ShadowView> FitShadow(const ShadowFitInput& input, std::span<const Bounds> casters);

}  // namespace oob
