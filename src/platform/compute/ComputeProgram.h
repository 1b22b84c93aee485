// A compute program loaded by name from compute/<name>.comp (by ComputeDevice::LoadProgram): its
// kernels by name, their thread-group sizes, parameters and buffers set by name, and dispatch. A
// component sets what a kernel needs, dispatches, then reads its buffer back in the same frame.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compute/ComputeArgs.h"
#include "platform/compute/ComputeBackend.h"

namespace oob {

class ComputeBuffer;

class ComputeProgram {
public:
    struct Kernel {
        std::string name;
        CpuKernel twin = nullptr;  // CPU backend only
    };

    // GL: a linked program of the current context (deleted with this). CPU: twins[i] runs kernels[i].
    ComputeProgram(ComputeBackend backend, std::string name, std::vector<Kernel> kernels,
                   glm::uvec3 groupSize, unsigned glProgram);
    ~ComputeProgram();
    ComputeProgram(const ComputeProgram&) = delete;
    ComputeProgram& operator=(const ComputeProgram&) = delete;

    const std::string& Name() const { return _name; }
    ComputeBackend Backend() const { return _backend; }

    // -1 when the program has no kernel of that name.
    int FindKernel(std::string_view name) const;
    // The kernel's declared thread-group size (x, y, z).
    glm::uvec3 ThreadGroupSize(int kernel) const;

    // Parameters keep their values across dispatches until set again.
    void SetInt(std::string_view name, int value) { _ints[std::string(name)] = value; }
    void SetFloat(std::string_view name, float value) { _floats[std::string(name)] = value; }
    void SetVector(std::string_view name, glm::vec4 value) { _vectors[std::string(name)] = value; }
    // The buffer must be of this program's backend and outlive its use here.
    void SetBuffer(int kernel, std::string_view name, ComputeBuffer& buffer);

    // Runs groupsX thread groups of the kernel (the y and z counts are 1). The results are in the
    // buffers when they are read back. Returns false, with a log line, when the GPU refused it.
    bool Dispatch(int kernel, unsigned groupsX);
    // Dispatches the GPU (or the twin) accepted since loading.
    std::uint64_t DispatchCount() const { return _dispatches; }

private:
    bool DispatchGl(unsigned groupsX);

    ComputeBackend _backend;
    std::string _name;
    std::vector<Kernel> _kernels;
    glm::uvec3 _groupSize;
    unsigned _glProgram = 0;
    std::map<std::string, int, std::less<>> _ints;
    std::map<std::string, float, std::less<>> _floats;
    std::map<std::string, glm::vec4, std::less<>> _vectors;
    std::map<std::string, ComputeBuffer*, std::less<>> _buffers;
    std::uint64_t _dispatches = 0;
};

}  // namespace oob
