/*
 * Blocks the caller until a frame returns false, then runs the ending.
 */
#include "platform/window/FrameLoop.h"

namespace oob {

int RunFrameLoop(std::function<bool()> frame, std::function<int()> last) {
    while (frame()) {
    }
    return last();
}

bool HostPacesFrames() { return false; }

}  // namespace oob
