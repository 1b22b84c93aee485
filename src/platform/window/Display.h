// Whether a display server can be reached to open a window on: the desktop asks its environment; a
// browser page always has its canvas.
#pragma once

namespace oob {

bool DisplayReachable();

}  // namespace oob
