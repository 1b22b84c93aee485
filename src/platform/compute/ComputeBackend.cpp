/*
 * Turns a backend into its short text and back; parsing is exact, so "GL" in capitals gives
 * nothing.
 */
#include "platform/compute/ComputeBackend.h"

namespace oob {

std::string_view ComputeBackendName(ComputeBackend backend) {
    return backend == ComputeBackend::Gl ? "gl" : "cpu";
}

std::optional<ComputeBackend> ParseComputeBackend(std::string_view text) {
    if (text == "cpu") return ComputeBackend::Cpu;
    if (text == "gl") return ComputeBackend::Gl;
    return std::nullopt;
}

}  // namespace oob
