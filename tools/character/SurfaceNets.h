// Meshes a signed distance field as a closed triangle mesh: surface nets on a regular grid (one vertex per
// cell the surface crosses, one quad per crossed grid edge), then a few rounds of relaxation that keep the
// vertices on the surface. Used once by the character generator.
#pragma once

#include <functional>
#include <glm/vec3.hpp>

#include "platform/render/MeshData.h"

namespace oob::character {

struct MeshingOptions {
    glm::vec3 lo{0}, hi{1};  // the box sampled; the surface must lie strictly inside
    float cell = 0.02f;
    int relaxRounds = 3;
};

// Every edge in exactly two triangles, once each way: what a thin part crossing a cell face
// diagonally breaks.
bool IsClosedManifold(const MeshData& mesh);

// Positions and triangles only, counter-clockwise seen from outside (where the field is positive).
MeshData SurfaceNets(const std::function<float(glm::vec3)>& distance,
                     const std::function<glm::vec3(glm::vec3)>& gradient, const MeshingOptions& options);

}  // namespace oob::character
