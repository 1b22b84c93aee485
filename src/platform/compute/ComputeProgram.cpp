/*
 * Holds a kernel's named inputs and runs it on either backend. Setters only record values in maps;
 * Dispatch then hands those maps to the C++ twin or has DispatchGl upload them as uniforms and
 * storage bindings. Because the maps persist, a caller sets again only what changed. Buffers are
 * held as plain pointers and must still exist at each dispatch.
 */
#include "platform/compute/ComputeProgram.h"

#include <epoxy/gl.h>

#include <cassert>

#include "platform/compute/ComputeBuffer.h"
#include "platform/core/Log.h"

namespace oob {

ComputeProgram::ComputeProgram(ComputeBackend backend, std::string name, std::vector<Kernel> kernels,
                               glm::uvec3 groupSize, unsigned glProgram)
    : _backend(backend),
      _name(std::move(name)),
      _kernels(std::move(kernels)),
      _groupSize(groupSize),
      _glProgram(glProgram) {}

ComputeProgram::~ComputeProgram() {
    // Needs the context that made the program, which is why the device drops its programs before
    // that context goes.
    if (_glProgram) glDeleteProgram(_glProgram);
}

int ComputeProgram::FindKernel(std::string_view name) const {
    for (std::size_t i = 0; i < _kernels.size(); ++i)
        if (_kernels[i].name == name) return int(i);
    return -1;
}

glm::uvec3 ComputeProgram::ThreadGroupSize([[maybe_unused]] int kernel) const {
    assert(kernel >= 0 && std::size_t(kernel) < _kernels.size() && "no such kernel");
    return _groupSize;
}

void ComputeProgram::SetBuffer([[maybe_unused]] int kernel, std::string_view name, ComputeBuffer& buffer) {
    assert(kernel >= 0 && std::size_t(kernel) < _kernels.size() && "no such kernel");
    assert(buffer.Backend() == _backend && "a buffer of another backend");
    // The kernel index is only checked: bindings are kept by name for the whole program, and a
    // second buffer under the same name replaces the first.
    _buffers[std::string(name)] = &buffer;
}

bool ComputeProgram::Dispatch(int kernel, unsigned groupsX) {
    assert(kernel >= 0 && std::size_t(kernel) < _kernels.size() && "no such kernel");
    if (_backend == ComputeBackend::Gl) {
        if (!DispatchGl(groupsX)) return false;
    } else {
        // With y and z counts of 1, 4 groups of local x size 64 make 256 invocations.
        ComputeArgs args{&_ints, &_floats, &_vectors, &_buffers, groupsX * _groupSize.x};
        _kernels[std::size_t(kernel)].twin(args);
    }
    // A refused GL dispatch has already returned, so the count covers accepted ones only.
    ++_dispatches;
    return true;
}

bool ComputeProgram::DispatchGl(unsigned groupsX) {
    // GL keeps errors until they are read, so earlier ones are drained first and the check at the
    // end sees only those raised here.
    while (glGetError() != GL_NO_ERROR) {
    }  // someone else's fault must not count against this dispatch
    glUseProgram(_glProgram);
    // A name the program does not use gives location -1, which glUniform ignores without an error.
    for (const auto& [name, value] : _ints)
        glUniform1i(glGetUniformLocation(_glProgram, name.c_str()), value);
    for (const auto& [name, value] : _floats)
        glUniform1f(glGetUniformLocation(_glProgram, name.c_str()), value);
    for (const auto& [name, v] : _vectors)
        glUniform4f(glGetUniformLocation(_glProgram, name.c_str()), v.x, v.y, v.z, v.w);
    // Binding points are handed out in name order and advance only for blocks the program has.
    // With buffers A, B and C where B is unused, A gets 0 and C gets 1.
    GLuint binding = 0;
    for (const auto& [name, buffer] : _buffers) {
        const GLuint block = glGetProgramResourceIndex(_glProgram, GL_SHADER_STORAGE_BLOCK, name.c_str());
        if (block == GL_INVALID_INDEX) continue;  // the kernel does not use it
        glShaderStorageBlockBinding(_glProgram, block, binding);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, buffer->GlName());
        ++binding;
    }
    // Zero groups still set uniforms and bindings, and count as an accepted dispatch.
    if (groupsX > 0) glDispatchCompute(groupsX, 1, 1);
    glUseProgram(0);
    if (const GLenum fault = glGetError(); fault != GL_NO_ERROR) {
        Log::Format("compute: dispatch of '{}' refused by GL (error 0x{:x})", _name, unsigned(fault));
        return false;
    }
    return true;
}

}  // namespace oob
