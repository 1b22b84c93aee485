// The C++ twin of the fluid surface's kernel "Calculate" (content/compute/fluid.comp), for contexts
// without GL compute. The CPU backend runs it for every dispatch of that kernel.
#pragma once

#include "platform/compute/ComputeArgs.h"

namespace oob {

void FluidCalculate(const ComputeArgs& args);

}  // namespace oob
