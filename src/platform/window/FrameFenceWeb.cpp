// A page hands each frame to the browser's compositor when its animation frame returns, and WebGL
// may not block on a fence: nothing piles up, so there is nothing to wait for.
#include "platform/window/FrameFence.h"

namespace oob {

FrameFence::~FrameFence() = default;
void FrameFence::Release() {}
void FrameFence::WaitForPrevious() {}
void FrameFence::Mark() {}

}  // namespace oob
