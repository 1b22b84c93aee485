/*
 * Packs mesh data into one interleaved float buffer, uploads it with its indices and draws it,
 * singly or instanced. The constructor settles the vertex layout and records it in a vertex array;
 * updates may then replace the contents, but not the counts or the layout. Packing also works out
 * the bounding box, and a static mesh is tested once for being a closed surface. Each object owns
 * its three GL names, which moves hand over, so construction, updates, drawing and destruction
 * need the GL context current.
 */
#include "platform/render/GpuMesh.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <glm/common.hpp>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/Gl.h"
#include "platform/render/ShaderProgram.h"

namespace oob {

namespace {
// Position 3, normal 3, uv 2, tangent 4; then colour 4, joints 4, weights 4 when the mesh has them.
constexpr int kFloats = 12;
}  // namespace

void GpuMesh::Pack(const MeshData& source) {
    const MeshData* data = &source;
    MeshData completed;
    const size_t count = source.positions.size();
    // Tangents are remade even when only the normals were missing, so they match the new normals.
    // The copy is declared outside this block because data points to it for the rest of the
    // method.
    if (source.normals.size() != count || source.tangents.size() != count) {
        completed = source;
        if (completed.normals.size() != count) completed.RecalculateNormals();
        completed.RecalculateTangents();
        data = &completed;
    }

    // Static meshes all carry every attribute (white, no bones when they have none): the software
    // renderer compiles a vertex program per attribute layout at its first draw, seconds of a cold
    // start for layouts that differ only by arrays the shader then ignores.
    _coloured = data->colours.size() == count || _fullLayout;
    _skinned = (data->joints.size() == count && data->weights.size() == count) || _fullLayout;
    // The stride in floats: 12 plain, 16 with colours, 20 with bones, 24 (96 bytes) with both. The
    // constructor's attribute offsets must follow the same order as the writes below.
    _floatsPerVertex = kFloats + (_coloured ? 4 : 0) + (_skinned ? 8 : 0);
    _scratch.resize(count * std::size_t(_floatsPerVertex));
    float* out = _scratch.data();
    // Seeded from a real vertex, so neither the origin nor the box of an earlier pack can stretch
    // the result. An empty mesh leaves the box as it was.
    if (count > 0) _min = _max = data->positions[0];
    for (size_t i = 0; i < count; ++i) {
        glm::vec3 p = data->positions[i], n = data->normals[i];
        glm::vec2 uv = i < data->uvs.size() ? data->uvs[i] : glm::vec2(0);
        glm::vec4 t = data->tangents[i];
        const float vertex[kFloats] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, t.x, t.y, t.z, t.w};
        out = std::copy(std::begin(vertex), std::end(vertex), out);
        if (_coloured) {
            const glm::vec4 c = i < data->colours.size() ? data->colours[i] : glm::vec4(1);
            for (float v : {c.x, c.y, c.z, c.w}) *out++ = v;
        }
        if (_skinned) {
            // In the full layout a mesh may have no bones; its vertices then get four zero
            // weights. Joint numbers are stored as floats because the whole buffer is declared as
            // GL_FLOAT.
            const bool bound = i < data->joints.size() && i < data->weights.size();
            const glm::uvec4 j = bound ? data->joints[i] : glm::uvec4(0);
            const glm::vec4 w = bound ? data->weights[i] : glm::vec4(0);
            for (float v : {float(j.x), float(j.y), float(j.z), float(j.w), w.x, w.y, w.z, w.w}) *out++ = v;
        }
        _min = glm::min(_min, p);
        _max = glm::max(_max, p);
    }
    _vertexCount = count;
}

// Numbers the distinct positions, counts each directed edge between them, then requires every edge
// to be matched by as many running the opposite way. Two triangles 0,1,2 and 0,2,3 share 2-0 and
// 0-2, but 0-1 has no 1-0, so that quad is open.
bool GpuMesh::IsClosed(const MeshData& data) {
    if (data.triangles.empty() || data.triangles.size() % 3 != 0) return false;
    // Vertices split for normals or uvs are one point of the solid: weld them by their exact bits.
    struct Bits {
        std::size_t operator()(const glm::vec3& p) const {
            std::uint32_t b[3];
            std::memcpy(b, &p, sizeof b);
            return (std::size_t(b[0]) * 73856093u) ^ (std::size_t(b[1]) * 19349663u) ^ (std::size_t(b[2]) * 83492791u);
        }
    };
    // Position to point number. A repeated position keeps its first number: A, B, A becomes 0, 1,
    // 0.
    std::unordered_map<glm::vec3, std::uint32_t, Bits> welded;
    std::vector<std::uint32_t> point(data.positions.size());
    for (std::size_t i = 0; i < data.positions.size(); ++i)
        // + 0 turns -0 into 0, which the bits would tell apart.
        point[i] = welded.emplace(data.positions[i] + glm::vec3(0), std::uint32_t(welded.size())).first->second;
    // A surface without a hole runs each edge as often one way as the other (two faces, or four where
    // a coarse mesh folds onto itself): every ray into it then crosses a face turned to the ray.
    std::unordered_map<std::uint64_t, int> edges;
    // The start goes in the high half and the end in the low half, so swapping the halves gives
    // the reverse edge.
    const auto edge = [](std::uint32_t from, std::uint32_t to) { return (std::uint64_t(from) << 32) | to; };
    for (std::size_t t = 0; t < data.triangles.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t a = data.triangles[t + k], b = data.triangles[t + (k + 1) % 3];
            // An index past the positions, or an edge whose ends weld to one point, makes the
            // whole mesh count as open.
            if (a >= point.size() || b >= point.size() || point[a] == point[b]) return false;
            ++edges[edge(point[a], point[b])];
        }
    }
    for (const auto& [e, count] : edges) {
        const auto back = edges.find((e << 32) | (e >> 32));
        if (back == edges.end() || back->second != count) return false;
    }
    return true;
}

// The full-layout flag must be set before Pack reads it. A dynamic mesh skips the closed test and
// counts as open.
GpuMesh::GpuMesh(const MeshData& source, bool dynamic) : _fullLayout(!dynamic) {
    Pack(source);
    _closed = !dynamic && IsClosed(source);
    _indexCount = source.triangles.size();
    const GLenum usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;

    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_scratch.size() * sizeof(float)), _scratch.data(), usage);
    glGenBuffers(1, &_ebo);
    // This binding is stored in the vertex array, so the array must be bound first and unbound
    // before the index buffer is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_indexCount * sizeof(std::uint32_t)),
                 source.triangles.data(), usage);
    const GLsizei stride = GLsizei(size_t(_floatsPerVertex) * sizeof(float));
    // Offsets are given in floats and turned into bytes here: in a full layout the joints start at
    // float 16, byte 64. The lambda may share the namespace's name because lookup before ::
    // ignores variables.
    auto attribute = [&](unsigned slot, int size, int offset) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(size_t(offset) * sizeof(float)));
    };
    attribute(attribute::kPosition, 3, 0);
    attribute(attribute::kNormal, 3, 3);
    attribute(attribute::kUv, 2, 6);
    attribute(attribute::kTangent, 4, 8);
    int next = kFloats;
    if (_coloured) {
        attribute(attribute::kColour, 4, next);
        next += 4;
    }
    if (_skinned) {
        attribute(attribute::kJoints, 4, next);
        attribute(attribute::kWeights, 4, next + 4);
    }
    glBindVertexArray(0);
    // Swapping with an empty vector frees the memory, which clear() would keep. Dynamic meshes
    // hold on to theirs for the next Update.
    if (!dynamic) std::vector<float>().swap(_scratch);
}

// Returns false before touching anything when the counts or layout differ; the buffers cannot take
// such data, so the caller needs a new mesh. The layout tests must stay the same as those in Pack.
bool GpuMesh::Update(const MeshData& data) {
    const std::size_t count = data.positions.size();
    const bool coloured = data.colours.size() == count || _fullLayout;
    const bool skinned = (data.joints.size() == count && data.weights.size() == count) || _fullLayout;
    if (count != _vertexCount || data.triangles.size() != _indexCount || coloured != _coloured ||
        skinned != _skinned)
        return false;
    Pack(data);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(_scratch.size() * sizeof(float)), _scratch.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The index buffer is part of the vertex array's state: bind ours, not whichever is current.
    glBindVertexArray(_vao);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(_indexCount * sizeof(std::uint32_t)),
                    data.triangles.data());
    glBindVertexArray(0);
    return true;
}

GpuMesh::~GpuMesh() { Release(); }

// Assignment releases the target first, so the GL names must already be zero here.
GpuMesh::GpuMesh(GpuMesh&& other) noexcept { *this = std::move(other); }

GpuMesh& GpuMesh::operator=(GpuMesh&& other) noexcept {
    if (this != &other) {
        Release();
        // Release has zeroed our names, so the swap leaves other with zeros and its destructor
        // deletes nothing.
        std::swap(_vao, other._vao);
        std::swap(_vbo, other._vbo);
        std::swap(_ebo, other._ebo);
        _indexCount = std::exchange(other._indexCount, 0);
        _vertexCount = std::exchange(other._vertexCount, 0);
        _floatsPerVertex = other._floatsPerVertex;
        _coloured = other._coloured;
        _skinned = other._skinned;
        _fullLayout = other._fullLayout;
        _closed = other._closed;
        // Describes state held in the vertex array, so it has to travel with it.
        _instanced = other._instanced;
        _scratch = std::move(other._scratch);
        _min = other._min;
        _max = other._max;
    }
    return *this;
}

// Zeroing the names makes a second call harmless.
void GpuMesh::Release() {
    if (_ebo) glDeleteBuffers(1, &_ebo);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    _vao = _vbo = _ebo = 0;
}

void GpuMesh::Draw() const {
    glBindVertexArray(_vao);
    glDrawElements(GL_TRIANGLES, GLsizei(_indexCount), GL_UNSIGNED_INT, nullptr);
}

void GpuMesh::DrawInstances(unsigned instanceBuffer, std::size_t firstInstance, std::size_t count) const {
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Without a base instance in GL 3.3 / ES 3.0, the arrays point at this run's first instance.
    const std::size_t base = firstInstance * sizeof(MeshInstance);
    const GLsizei stride = sizeof(MeshInstance);
    // Enabling and the divisor persist in the vertex array, so they are set on the first instanced
    // draw only. The pointers are set every time, since they capture the current buffer and base.
    // Divisor 1 advances once per instance instead of per vertex.
    auto column = [&](unsigned slot, int size, std::size_t offset) {
        if (!_instanced) {
            glEnableVertexAttribArray(slot);
            glVertexAttribDivisor(slot, 1);
        }
        glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offset));
    };
    // An attribute holds at most four floats, so each matrix takes one slot per column, in
    // consecutive slots.
    for (unsigned c = 0; c < 4; ++c)
        column(attribute::kModel + c, 4, offsetof(MeshInstance, model) + c * sizeof(glm::vec4));
    for (unsigned c = 0; c < 3; ++c)
        column(attribute::kNormalMatrix + c, 3, offsetof(MeshInstance, normalMatrix) + c * sizeof(glm::vec3));
    // Set only after both loops, or the remaining columns would never be enabled.
    _instanced = true;
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(_indexCount), GL_UNSIGNED_INT, nullptr, GLsizei(count));
}

}  // namespace oob
