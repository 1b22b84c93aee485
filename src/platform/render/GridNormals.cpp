/*
 * Gives each point of a grid a normal and a tangent in one pass, from the differences between its
 * neighbours across columns and along rows. Results are written while later points still read
 * their neighbours, so normals must not share memory with points.
 */
#include "platform/render/GridNormals.h"

#include <cassert>
#include <cmath>
#include <glm/geometric.hpp>

namespace oob {

void GridNormals(std::span<const glm::vec3> points, int columns, int rows, std::span<glm::vec3> normals,
                 std::span<glm::vec4> tangents) {
    assert(columns >= 2 && rows >= 2 && "a grid needs two points each way");
    assert(points.size() >= std::size_t(columns * rows) && normals.size() >= points.size() &&
           tangents.size() >= std::size_t(columns * rows));
    auto at = [&](int c, int r) { return points[std::size_t(c * rows + r)]; };
    for (int c = 0; c < columns; ++c) {
        // The border clamps to the point itself: in column 0, left is 0 and right is 1. The
        // shorter difference needs no correction, since only directions survive the normalising.
        const int left = c > 0 ? c - 1 : c, right = c + 1 < columns ? c + 1 : c;
        for (int r = 0; r < rows; ++r) {
            const int back = r > 0 ? r - 1 : r, front = r + 1 < rows ? r + 1 : r;
            const glm::vec3 across = at(right, r) - at(left, r);
            const glm::vec3 along = at(c, front) - at(c, back);
            glm::vec3 n = glm::cross(along, across);
            const float length = glm::length(n);
            // Coinciding or collinear neighbours give a zero cross product; straight up stands in
            // for a division by zero.
            n = length > 0 ? n / length : glm::vec3(0, 1, 0);
            // The normal is perpendicular to `across` already, so it is the tangent as it stands.
            const float tl = glm::length(across);
            const glm::vec3 t = tl > 0 ? across / tl : glm::vec3(1, 0, 0);
            const std::size_t i = std::size_t(c * rows + r);
            normals[i] = n;
            tangents[i] = glm::vec4(t, -1);
        }
    }
}

}  // namespace oob
