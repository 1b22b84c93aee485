// Cuts the character's mesh along a horizontal plane so that a colour change there runs along a straight
// line of vertices instead of zigzagging between the grid's rows. Used once by the generator, on the
// meshed body before normals, colours and weights are read from the field.
#pragma once

#include <functional>
#include <glm/vec3.hpp>

#include "platform/render/MeshData.h"

namespace oob::character {

// Splits every triangle that crosses the plane y = height and touches a vertex for which `where` holds,
// and its neighbours as far as needed to keep the mesh closed; new vertices lie on the plane. Positions
// and triangles only.
void CutAtHeight(MeshData& mesh, float height, const std::function<bool(glm::vec3)>& where);

}  // namespace oob::character
