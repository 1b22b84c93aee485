// The windowed run: SDL window (or an offscreen one when there is no display), drawing, the
// desktop conventions (pause, fullscreen, screenshots) and the frame-time profile.
#pragma once

#include <chrono>
#include <ostream>

#include "app/FrameTimes.h"
#include "app/Game.h"

namespace oob {

// What a measuring run (--profile, --benchmark) saw of its frames.
struct FrameReport {
    FrameTimes frames;              // from the top of each frame to the end of its swap
    double launchToFirstFrame = 0;  // seconds from launch to the end of the first swap
};

// Returns the exit code; the summary line is printed by the caller. Windows on a display are paced
// to its refresh rate where the swap does not wait, except under --profile and --benchmark.
int RunWindowed(Game& game, std::chrono::steady_clock::time_point launched, std::ostream& err,
                FrameReport* report = nullptr);

// The process's peak resident set so far.
double PeakRssMegabytes();

// True when no display server can be reached, so drawing goes to an offscreen surface.
bool NoDisplay();

}  // namespace oob
