// A triangle mesh in memory: positions, uvs and triangles, with normals and tangents derived from them.
// Built by the primitives or by content loaders, then uploaded once as a GpuMesh.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace oob {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;            // one per position (or empty)
    std::vector<std::uint32_t> triangles;  // counter-clockwise seen from outside
    std::vector<glm::vec3> normals;        // filled by RecalculateNormals
    std::vector<glm::vec4> tangents;       // xyz tangent, w = bitangent sign; by RecalculateTangents
    // Optional, one per position when present: vertex colours (multiplying the base colour), and for
    // skinned meshes up to four bone indices with their weights (unused slots weigh 0).
    std::vector<glm::vec4> colours;
    std::vector<glm::uvec4> joints;
    std::vector<glm::vec4> weights;

    // Angle-weighted face normals, smoothed across vertices that share a position when their faces meet
    // at less than smoothingDegrees (so UV seams vanish but a box keeps its hard edges).
    void RecalculateNormals(float smoothingDegrees = 60.0f);
    // Needs normals and uvs; without uvs the tangent is any vector perpendicular to the normal.
    void RecalculateTangents();

    std::uint32_t AddVertex(glm::vec3 position, glm::vec2 uv);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    std::size_t TriangleCount() const { return triangles.size() / 3; }
};

}  // namespace oob
