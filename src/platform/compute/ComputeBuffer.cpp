/*
 * Stores points either in a float vector or in a GL shader storage buffer, chosen once in the
 * constructor. SetData and GetData branch on that choice and copy from the first element, and the
 * CPU twin works directly on the vector. The GL paths unbind the buffer when done, so no later
 * call writes to it by accident.
 */
#include "platform/compute/ComputeBuffer.h"

#include <epoxy/gl.h>

#include <cassert>
#include <cstring>

namespace oob {

static_assert(sizeof(glm::vec3) == ComputeBuffer::kStride, "points are copied as raw floats");

ComputeBuffer::ComputeBuffer(ComputeBackend backend, std::size_t count,
                             std::shared_ptr<const bool> contextAlive, bool barrierBeforeRead)
    : _backend(backend),
      _count(count),
      _contextAlive(std::move(contextAlive)),
      _barrierBeforeRead(barrierBeforeRead) {
    // Three zeroed floats per element: 100 points take 300 floats. The GL storage below starts
    // with undefined contents, so it has to be filled before a kernel reads it.
    if (backend == ComputeBackend::Cpu) {
        _cpu.assign(count * 3, 0.0f);
        return;
    }
    glGenBuffers(1, &_gl);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, _gl);
    glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(count * kStride), nullptr, GL_DYNAMIC_COPY);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

ComputeBuffer::~ComputeBuffer() {
    // A buffer made without a flag counts its context as alive. Once the flag reads false the name
    // must not be deleted, as GL calls need a current context.
    if (_gl && (!_contextAlive || *_contextAlive)) glDeleteBuffers(1, &_gl);
}

void ComputeBuffer::SetData(std::span<const glm::vec3> points) {
    assert(points.size() <= _count && "more points than the buffer holds");
    if (_backend == ComputeBackend::Cpu) {
        // memcpy must not be given null pointers even for zero bytes, and an empty span may hold
        // one.
        if (!points.empty()) std::memcpy(_cpu.data(), points.data(), points.size() * kStride);
        return;
    }
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, _gl);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(points.size() * kStride), points.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

void ComputeBuffer::GetData(std::span<glm::vec3> out) const {
    assert(out.size() <= _count && "more points asked than the buffer holds");
    if (_backend == ComputeBackend::Cpu) {
        if (!out.empty()) std::memcpy(out.data(), _cpu.data(), out.size() * kStride);
        return;
    }
    // Shader writes to storage blocks are not ordered with buffer reads by themselves, so the
    // barrier has to come before glGetBufferSubData or old values could be read.
    if (_barrierBeforeRead) glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, _gl);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(out.size() * kStride), out.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

}  // namespace oob
