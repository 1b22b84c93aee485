// The Renderer's pass of world-space quads (particles): one buffer for the frame, a draw per batch.
#include <algorithm>
#include <cstdint>

#include "platform/render/Gl.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererProgram.h"

namespace oob {

void Renderer::DrawQuadBatches(std::span<const QuadBatch> batches, const ViewProjection& camera) {
    _quadVertices.clear();
    for (const QuadBatch& batch : batches) _quadVertices.insert(_quadVertices.end(), batch.vertices.begin(),
                                                                batch.vertices.end());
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

    const Program& program = *Find("unlit");
    program.shader->Use();
    ShaderProgram::Set(program.model, glm::mat4(1));
    ShaderProgram::Set(program.view, camera.view);
    ShaderProgram::Set(program.projection, camera.projection);
    Material plain("unlit");
    Apply(program, plain);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    std::size_t first = 0;
    for (const QuadBatch& batch : batches) {
        const std::size_t count = batch.vertices.size() / 4;
        if (count == 0) continue;
        if (batch.blend == QuadBatch::Blend::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, batch.texture ? batch.texture->Id() : _white->Id());
        glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * 6 * sizeof(std::uint32_t)));
        ++_stats.drawCalls;
        _stats.triangles += count * 2;
        first += count;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace oob
