// A structured buffer of 12-byte elements (three floats each) that kernels read and update in place.
// Made by a ComputeDevice for its backend; a component fills it, binds it, dispatches and reads it back
// in the same frame. A GL buffer is allocated once at creation and only overwritten afterwards.
#pragma once

#include <cstddef>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <vector>

#include "platform/compute/ComputeBackend.h"

namespace oob {

class ComputeBuffer {
public:
    static constexpr std::size_t kStride = 12;

    // GL needs a current 4.3 context; contextAlive (the device's) reads false once that context is gone,
    // and the buffer then leaves the GL object to the context's own end. barrierBeforeRead false is for a
    // driver whose dispatch has finished writing when it returns (ComputeDevice decides).
    ComputeBuffer(ComputeBackend backend, std::size_t count, std::shared_ptr<const bool> contextAlive = {},
                  bool barrierBeforeRead = true);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    std::size_t Count() const { return _count; }
    ComputeBackend Backend() const { return _backend; }

    // At most Count() elements from the start; a longer span is an error (asserted).
    void SetData(std::span<const glm::vec3> points);
    // Waits for every dispatch that wrote it, then copies the first out.size() elements.
    void GetData(std::span<glm::vec3> out) const;

    // The CPU twin's storage: three floats per element. Empty for GL.
    std::span<float> CpuFloats() { return _cpu; }
    unsigned GlName() const { return _gl; }

private:
    ComputeBackend _backend;
    std::size_t _count;
    std::vector<float> _cpu;
    unsigned _gl = 0;
    std::shared_ptr<const bool> _contextAlive;
    bool _barrierBeforeRead = true;
};

}  // namespace oob
