// The compute kernel reader on arbitrary text: the "// kernel:" names and the layout line. What it
// accepts is dispatched: at least one kernel, each a usable name, and a thread group of 1 to the
// size GL guarantees on each axis.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/compute/KernelSource.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const oob::KernelSource source =
        oob::KernelSource::Parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!error.empty()) return 0;
    Require(!source.kernels.empty());
    for (const std::string& kernel : source.kernels) {
        Require(!kernel.empty());
        for (char c : kernel) Require(c > ' ' && c != 0x7F);
    }
    for (int axis = 0; axis < 3; ++axis) Require(source.groupSize[axis] >= 1);
    Require(std::uint64_t(source.groupSize.x) * source.groupSize.y * source.groupSize.z <= 1024);
    return 0;
}
