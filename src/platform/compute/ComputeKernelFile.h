// A compute program file as content names it (compute/<name>.comp in a field such as the fluid
// surface's _fluidEffect): its program name, kernels and group size, read without a GL context. The
// content check refuses a file whose kernels the CPU backend could not run.
#pragma once

#include <string>

#include "platform/compute/KernelSource.h"

namespace oob {

struct ComputeKernelFile {
    std::string program;  // the file's name without .comp: what ComputeDevice::LoadProgram takes
    KernelSource source;
};

}  // namespace oob
