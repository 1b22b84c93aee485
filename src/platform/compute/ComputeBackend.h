// Which machine runs compute kernels: GL 4.3 compute shaders, or the C++ twin of each kernel.
// The app picks one at start (ChooseComputeBackend) and everything in a run uses that one.
#pragma once

#include <optional>
#include <string_view>

namespace oob {

enum class ComputeBackend { Cpu, Gl };

std::string_view ComputeBackendName(ComputeBackend backend);
// "cpu" or "gl"; nothing for any other text.
std::optional<ComputeBackend> ParseComputeBackend(std::string_view text);

}  // namespace oob
