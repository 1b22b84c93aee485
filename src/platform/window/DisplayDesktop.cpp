/*
 * Checks the environment variables of X11 and Wayland; one set but empty counts as absent.
 */
#include "platform/window/Display.h"

#include <cstdlib>

namespace oob {

bool DisplayReachable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace oob
