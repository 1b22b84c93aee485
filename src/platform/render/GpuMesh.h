// A MeshData uploaded to the GPU (one vertex array, interleaved attributes, 32-bit indices).
// Made once per mesh asset after the GL context exists; drawn by the Renderer; freed before the context.
// A dynamic one (a mesh code rebuilds every frame) is rewritten in place by Update.
#pragma once

#include <cstddef>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/render/MeshData.h"

namespace oob {

// What an instanced draw reads per instance (aModel, aNormalMatrix), as laid out in the instance buffer.
struct MeshInstance {
    glm::mat4 model{1};
    glm::mat3 normalMatrix{1};
};

class GpuMesh {
public:
    // Computes normals and tangents first when the data lacks them.
    explicit GpuMesh(const MeshData& data, bool dynamic = false);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    GpuMesh(GpuMesh&& other) noexcept;
    GpuMesh& operator=(GpuMesh&& other) noexcept;

    // Overwrites the buffers with data of the same vertex and index counts, without reallocating them;
    // false (and nothing changed) when the counts differ.
    bool Update(const MeshData& data);

    void Draw() const;
    // count copies in one call, each placed by its MeshInstance, read from instanceBuffer (a GL buffer of
    // MeshInstance) from firstInstance on.
    void DrawInstances(unsigned instanceBuffer, std::size_t firstInstance, std::size_t count) const;
    std::size_t VertexCount() const { return _vertexCount; }
    std::size_t IndexCount() const { return _indexCount; }
    // Every edge, its vertices welded by position, is run by its triangles as often one way as the
    // other: the surface bounds solids with no hole, whose back faces a depth pass may skip. Dynamic
    // meshes say no.
    bool Closed() const { return _closed; }
    static bool IsClosed(const MeshData& data);
    // Local-space bounds, for sorting and culling.
    glm::vec3 BoundsMin() const { return _min; }
    glm::vec3 BoundsMax() const { return _max; }

private:
    void Release();
    // Interleaved vertices of data into _scratch, and the bounds; completes normals and tangents.
    void Pack(const MeshData& data);
    unsigned _vao = 0, _vbo = 0, _ebo = 0;
    std::size_t _indexCount = 0, _vertexCount = 0;
    int _floatsPerVertex = 0;
    bool _coloured = false, _skinned = false;  // the arrays uploaded, not what the data had
    bool _fullLayout = false;                  // static: every attribute, so all share one layout
    bool _closed = false;
    mutable bool _instanced = false;  // the per-instance arrays are enabled in the vertex array
    std::vector<float> _scratch;  // kept for dynamic meshes, so an update allocates nothing
    glm::vec3 _min{0}, _max{0};
};

}  // namespace oob
