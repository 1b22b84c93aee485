// The mesh of a pool's fluid box: the grid of surface points as its top, one flat wall per side down to
// the four bottom corners, no bottom. FluidSurface builds it once when first enabled and rewrites it in
// place every frame the kernel moves the points.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <vector>

#include "platform/render/MeshData.h"

namespace oob {

class FluidSurfaceMesh {
public:
    // Points along the pool for a box of that scale with `columns` points across it: the length over the
    // spacing, rounded half to even, plus one.
    static int RowCount(glm::vec3 poolScale, int columns);
    // columns x rows points flat on the top face, in the grid's order (column * rows + row).
    static std::vector<glm::vec3> StartPoints(int columns, int rows);

    // Vertices (the points, then the bottom corners), triangles, uvs, normals and tangents.
    static void Build(MeshData& mesh, std::span<const glm::vec3> points, int columns, int rows);
    // Build of StartPoints, one for every still pool of that grid while any of them shows it.
    static std::shared_ptr<const MeshData> Flat(int columns, int rows);
    // The same mesh for moved points: rewrites positions, normals and tangents, keeps the triangles and
    // allocates nothing. The corners must still be where Build found them.
    static void Update(MeshData& mesh, std::span<const glm::vec3> points, int columns, int rows);
};

}  // namespace oob
