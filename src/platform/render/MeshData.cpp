/*
 * Derives per-vertex normals and tangents from positions, uvs and triangle indices. Normals come
 * from a first pass that collects weighted face normals per vertex, then a second that blends them
 * between vertices at the same position. Tangents follow the direction in which u grows across
 * each triangle and are made perpendicular to the normals, so RecalculateNormals has to run first.
 * Both replace their whole output array, so they must be run again after the geometry changes.
 */
#include "platform/render/MeshData.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <map>
#include <tuple>

namespace oob {

// Appends to both arrays, which keeps one uv per position, and returns the index to hand to
// AddTriangle.
std::uint32_t MeshData::AddVertex(glm::vec3 position, glm::vec2 uv) {
    positions.push_back(position);
    uvs.push_back(uv);
    return std::uint32_t(positions.size() - 1);
}

void MeshData::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    triangles.insert(triangles.end(), {a, b, c});
}

void MeshData::RecalculateNormals(float smoothingDegrees) {
    const size_t vertexCount = positions.size();
    const size_t triangleCount = triangles.size() / 3;

    // Each corner adds its face's unit normal weighted by the corner's angle, so the result does not
    // depend on how a surface was cut into triangles.
    struct Corner {
        std::uint32_t triangle;
        float angle;
    };
    std::vector<glm::vec3> faceNormals(triangleCount, glm::vec3(0));
    std::vector<std::vector<Corner>> cornersOfVertex(vertexCount);
    std::vector<glm::vec3> own(vertexCount, glm::vec3(0));
    for (size_t t = 0; t < triangleCount; ++t) {
        const std::uint32_t* tri = &triangles[t * 3];
        glm::vec3 n =
            glm::cross(positions[tri[1]] - positions[tri[0]], positions[tri[2]] - positions[tri[0]]);
        float length = glm::length(n);
        // A triangle without area has no direction; it keeps a zero normal and adds no corners.
        if (length <= 0) continue;
        faceNormals[t] = n / length;
        for (int k = 0; k < 3; ++k) {
            glm::vec3 e1 = positions[tri[(k + 1) % 3]] - positions[tri[k]];
            glm::vec3 e2 = positions[tri[(k + 2) % 3]] - positions[tri[k]];
            float l1 = glm::length(e1), l2 = glm::length(e2);
            if (l1 <= 0 || l2 <= 0) continue;
            // Rounding can push the cosine slightly past 1, where acos gives NaN, hence the clamp.
            float angle = std::acos(glm::clamp(glm::dot(e1, e2) / (l1 * l2), -1.0f, 1.0f));
            cornersOfVertex[tri[k]].push_back({std::uint32_t(t), angle});
            own[tri[k]] += faceNormals[t] * angle;
        }
    }

    // Vertices at the same spot (quantised, so rounding in the generators does not split them).
    auto key = [](glm::vec3 p) {
        // Snaps to steps of 0.00001 units: 1.000004 and 1.000001 both become 100000 and share a
        // group.
        auto q = [](float v) { return long(std::lround(double(v) * 1e5)); };
        return std::make_tuple(q(p.x), q(p.y), q(p.z));
    };
    std::map<std::tuple<long, long, long>, std::vector<std::uint32_t>> groups;
    for (size_t v = 0; v < vertexCount; ++v) groups[key(positions[v])].push_back(std::uint32_t(v));

    // At 60 degrees this is 0.5. Box faces meet at 90 degrees, a dot product of 0, so separate
    // vertices on each face stay hard.
    const float threshold = std::cos(glm::radians(smoothingDegrees));
    normals.assign(vertexCount, glm::vec3(0, 1, 0));
    for (const auto& [unused, members] : groups) {
        for (std::uint32_t v : members) {
            float ownLength = glm::length(own[v]);
            // A vertex no triangle uses (a spare pole vertex) takes its neighbours' normal.
            bool orphan = ownLength <= 0;
            glm::vec3 direction = orphan ? glm::vec3(0) : own[v] / ownLength;
            glm::vec3 sum(0);
            // Faces are compared with the vertex's own averaged direction, not with each other. A
            // vertex has one normal, so a hard edge needs a separate vertex for each side.
            for (std::uint32_t other : members)
                for (const Corner& corner : cornersOfVertex[other])
                    if (orphan || glm::dot(faceNormals[corner.triangle], direction) >= threshold)
                        sum += faceNormals[corner.triangle] * corner.angle;
            float sumLength = glm::length(sum);
            if (sumLength > 0) normals[v] = sum / sumLength;
        }
    }
}

void MeshData::RecalculateTangents() {
    const size_t vertexCount = positions.size();
    std::vector<glm::vec3> tan(vertexCount, glm::vec3(0)), bitan(vertexCount, glm::vec3(0));
    if (uvs.size() == vertexCount) {
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            std::uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
            glm::vec3 e1 = positions[i1] - positions[i0], e2 = positions[i2] - positions[i0];
            glm::vec2 d1 = uvs[i1] - uvs[i0], d2 = uvs[i2] - uvs[i0];
            // Twice the signed area in uv space, negative where the texture is mirrored. Uvs
            // (0,0), (1,0), (0,1) give 1, making sdir equal e1 and tdir equal e2. Near zero the
            // uvs span no area and the division would blow up.
            float det = d1.x * d2.y - d2.x * d1.y;
            if (std::abs(det) < 1e-12f) continue;
            float r = 1.0f / det;
            glm::vec3 sdir = (e1 * d2.y - e2 * d1.y) * r;
            glm::vec3 tdir = (e2 * d1.x - e1 * d2.x) * r;
            for (std::uint32_t i : {i0, i1, i2}) {
                tan[i] += sdir;
                bitan[i] += tdir;
            }
        }
    }
    tangents.assign(vertexCount, glm::vec4(1, 0, 0, 1));
    for (size_t v = 0; v < vertexCount; ++v) {
        glm::vec3 n = v < normals.size() ? normals[v] : glm::vec3(0, 1, 0);
        // Gram-Schmidt; a degenerate tangent falls back to any axis not parallel to the normal.
        glm::vec3 t = tan[v] - n * glm::dot(n, tan[v]);
        if (glm::length(t) < 1e-6f) {
            // With a unit normal, X is used only while it leans away enough to leave a usable
            // length after projection; otherwise Z does.
            glm::vec3 axis = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
            t = axis - n * glm::dot(n, axis);
        }
        t = glm::normalize(t);
        // Records whether the bitangent runs along cross(n, t) or against it, as on mirrored uvs.
        // With no uvs the dot product is 0 and the sign is +1.
        float w = glm::dot(glm::cross(n, t), bitan[v]) < 0 ? -1.0f : 1.0f;
        tangents[v] = glm::vec4(t, w);
    }
}

}  // namespace oob
