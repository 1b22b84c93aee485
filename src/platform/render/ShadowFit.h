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
    float distance = 30;   // shadows fade out beyond this far from the camera, so the map ends there
    int resolution = 1024;  // texels a side, for snapping the map to whole texels
};

// World space to the map's clip space (x, y, z in -1..1), or nothing when no caster's shadow can be
// seen. Casters are world-space boxes; a shadow falls where its caster is, seen along the light, so the
// map spans the casters seen along the light, clipped to the view's near part, and reaches from the
// nearest caster to the farthest point that can receive a shadow.
std::optional<glm::mat4> FitShadow(const ShadowFitInput& input, std::span<const Bounds> casters);

}  // namespace oob
