// The windowed run: SDL window (or an offscreen one when there is no display), drawing, the
// desktop conventions (pause, fullscreen, screenshots) and the frame-time profile.
#pragma once

#include "app/Game.h"

#include <chrono>
#include <ostream>

namespace oob {

// Returns the exit code; the summary line is printed by the caller.
int RunWindowed(Game& game, std::chrono::steady_clock::time_point launched, std::ostream& err);

// True when no display server can be reached, so drawing goes to an offscreen surface.
bool NoDisplay();

}  // namespace oob
