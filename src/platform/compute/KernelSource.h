// What the compute layer reads from a kernel's GLSL file before any backend compiles it: the kernel
// names it declares ("// kernel: Calculate") and its thread-group size (layout(local_size_x = ...)).
// Both backends use it, so the CPU twin runs with the very group size the GPU declares.
#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace oob {

struct KernelSource {
    std::vector<std::string> kernels;
    glm::uvec3 groupSize{1, 1, 1};

    // Null error on success; else *error says what is missing, with the line where it applies.
    static KernelSource Parse(const std::string& text, std::string* error);
};

}  // namespace oob
