// Normals and tangents of a height grid from each point's neighbours (central differences, one-sided
// at the border), far cheaper than per-triangle sums. The fluid surface calls it on its grid each frame.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>

namespace oob {

// points: columns x rows in column-major order (index column * rows + row), columns along +x and rows
// along +z, seen from +y. Writes the first columns * rows entries of normals and tangents: the tangent
// along +x, w = -1 so that the bitangent (cross(n, t) * w) runs along +z like the grid's v coordinate.
// Needs at least two columns and two rows.
void GridNormals(std::span<const glm::vec3> points, int columns, int rows, std::span<glm::vec3> normals,
                 std::span<glm::vec4> tangents);

}  // namespace oob
