// A MeshData uploaded to the GPU (one vertex array, interleaved attributes, 32-bit indices).
// Made once per mesh asset after the GL context exists; drawn by the Renderer; freed before the context.
#pragma once

#include <cstddef>
#include <glm/vec3.hpp>

#include "platform/render/MeshData.h"

namespace oob {

class GpuMesh {
public:
    // Computes normals and tangents first when the data lacks them.
    explicit GpuMesh(const MeshData& data);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    GpuMesh(GpuMesh&& other) noexcept;
    GpuMesh& operator=(GpuMesh&& other) noexcept;

    void Draw() const;
    std::size_t IndexCount() const { return _indexCount; }
    // Local-space bounds, for sorting and culling.
    glm::vec3 BoundsMin() const { return _min; }
    glm::vec3 BoundsMax() const { return _max; }

private:
    void Release();
    unsigned _vao = 0, _vbo = 0, _ebo = 0;
    std::size_t _indexCount = 0;
    glm::vec3 _min{0}, _max{0};
};

}  // namespace oob
