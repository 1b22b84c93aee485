// What one dispatch hands a kernel: its parameters and bound buffers by name, and how many
// invocations run. The CPU twin of a kernel reads it; the GL backend turns it into uniforms and bindings.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec4.hpp>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace oob {

class ComputeBuffer;

struct ComputeArgs {
    const std::map<std::string, int, std::less<>>* ints = nullptr;
    const std::map<std::string, float, std::less<>>* floats = nullptr;
    const std::map<std::string, glm::vec4, std::less<>>* vectors = nullptr;
    const std::map<std::string, ComputeBuffer*, std::less<>>* buffers = nullptr;
    std::uint32_t invocations = 0;  // thread groups x group size: global ids 0 .. invocations - 1

    // A parameter never set reads 0, as an unset uniform does on the GPU.
    int Int(std::string_view name) const;
    float Float(std::string_view name) const;
    glm::vec4 Vector(std::string_view name) const;
    // The buffer's floats (three per element); empty when none is bound under that name.
    std::span<float> Buffer(std::string_view name) const;
};

// A kernel's C++ twin: runs every invocation of one dispatch.
using CpuKernel = void (*)(const ComputeArgs& args);

}  // namespace oob
