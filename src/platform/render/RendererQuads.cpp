// The Renderer's world-space quads (particles): one buffer for the frame in drawing order, a draw per run
// of batches drawn alike, among the transparent meshes.
#include <algorithm>
#include <cstdint>

#include "platform/render/Gl.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererProgram.h"

namespace oob {

// Turns the quad batches in the depth-sorted transparent list into one vertex buffer and draws
// runs of them from it. DrawMeshes sorts _transparent, calls UploadQuads once, then calls
// DrawQuads for each entry that still holds a batch. The upload has to follow the sort, because
// vertices are laid down in list order and only neighbours are merged. DrawQuads changes program,
// culling and blend function without restoring them, so DrawMeshes forgets what was bound and sets
// the state again before its next mesh.
void Renderer::UploadQuads() {
    _quadVertices.clear();
    // Batches next to each other in depth that draw alike go out as one call: the rasteriser sets up
    // each draw's state afresh, and a burst of small effects is many draws of a few quads.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _transparent.size(); ++i) {
        // A copy, because the list is compacted in place: kept never passes i, so no unread entry
        // is overwritten.
        Transparent item = _transparent[i];
        if (item.batch) {
            // Counted in quads, not vertices: with 12 vertices already stored, this batch starts
            // at quad 3.
            item.first = _quadVertices.size() / 4;
            _quadVertices.insert(_quadVertices.end(), item.batch->vertices.begin(),
                                 item.batch->vertices.begin() + static_cast<std::ptrdiff_t>(item.quads * 4));
            Transparent* last = kept > 0 ? &_transparent[kept - 1] : nullptr;
            if (last && last->batch && last->batch->texture == item.batch->texture &&
                last->batch->blend == item.batch->blend) {
                // The vertices were just appended behind the last run's, so a longer count covers
                // both: 3 quads and 2 become 5 from the same first. A mesh in between ends the
                // run, which keeps the back-to-front order.
                last->quads += item.quads;
                continue;
            }
        }
        _transparent[kept++] = item;
    }
    _transparent.resize(kept);
    const std::size_t quads = _quadVertices.size() / 4;
    if (quads == 0) return;
    if (!_quadVao) {
        glGenVertexArrays(1, &_quadVao);
        glGenBuffers(1, &_quadVbo);
        glGenBuffers(1, &_quadEbo);
        glBindVertexArray(_quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, _quadVbo);
        const GLsizei stride = sizeof(QuadVertex);
        glEnableVertexAttribArray(attribute::kPosition);
        glVertexAttribPointer(attribute::kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(attribute::kUv);
        glVertexAttribPointer(attribute::kUv, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
        glEnableVertexAttribArray(attribute::kColour);
        glVertexAttribPointer(attribute::kColour, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(QuadVertex, colour)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadEbo);  // kept by the vertex array
    }
    glBindVertexArray(_quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, _quadVbo);
    if (quads > _quadCapacity) {
        // Doubling: a growing effect reallocates a few times, then never again.
        _quadCapacity = std::max<std::size_t>({quads, _quadCapacity * 2, 256});
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_quadCapacity * 4 * sizeof(QuadVertex)), nullptr, GL_DYNAMIC_DRAW);
        // The indices depend only on a quad's number, so they are filled for the whole capacity
        // and stay valid until the next growth. Quad 2 owns vertices 8 to 11 and gets 8, 9, 10, 8,
        // 10, 11.
        std::vector<std::uint32_t> indices;
        indices.reserve(_quadCapacity * 6);
        for (std::uint32_t q = 0; q < _quadCapacity; ++q) {
            const std::uint32_t v = q * 4;
            indices.insert(indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(_quadVertices.size() * sizeof(QuadVertex)), _quadVertices.data());
    glBindVertexArray(0);
}

void Renderer::DrawQuads(const Transparent& run, const ViewProjection& camera) {
    const QuadBatch& batch = *run.batch;
    const std::size_t count = run.quads, firstQuad = run.first;
    const Program& program = *Find("unlit");
    program.shader->Use();
    ShaderProgram::Set(program.model, glm::mat4(1));
    ShaderProgram::Set(program.view, camera.view);
    ShaderProgram::Set(program.projection, camera.projection);
    Material plain("unlit");
    Apply(program, plain);
    glDisable(GL_CULL_FACE);
    // Additive adds the colour scaled by its alpha and leaves the target's own alpha as it was.
    if (batch.blend == QuadBatch::Blend::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batch.texture ? batch.texture->Id() : _white->Id());
    glBindVertexArray(_quadVao);
    // The offset is in bytes: a run from quad 3 starts at index 18, byte 72.
    glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(firstQuad * 6 * sizeof(std::uint32_t)));
    glBindVertexArray(0);
    ++_stats.drawCalls;
    _stats.triangles += count * 2;
}

}  // namespace oob
