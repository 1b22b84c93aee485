// A convex volume seen through a world-to-clip matrix (a camera's projection × view, the sun's map):
// the Renderer keeps only the draws whose world box meets it, once a frame per pass. Pure maths, no GL.
#pragma once

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <span>

#include "platform/render/ShadowFit.h"

namespace oob {

class Frustum {
public:
    explicit Frustum(const glm::mat4& worldToClip);

    // False only when the box lies wholly outside one of the six planes: conservative, so a box near
    // a corner may be kept though it misses the volume, and nothing seen is ever dropped.
    bool Meets(const Bounds& box) const;

private:
    std::array<glm::vec4, 6> _planes;  // inside where dot(plane, (p, 1)) >= 0
};

// The world box of a local box seen through model, or through model × each bone (a skinned mesh: no
// vertex goes further than its bones take it); empty bones is unskinned.
Bounds WorldBox(const Bounds& local, const glm::mat4& model, std::span<const glm::mat4> bones = {});

}  // namespace oob
