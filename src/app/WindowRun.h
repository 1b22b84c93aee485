// The windowed run: SDL window (or an offscreen one when there is no display), drawing, the
// desktop conventions (pause, fullscreen, screenshots) and the frame-time profile.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/FrameTimes.h"
#include "app/Game.h"
#include "platform/window/Window.h"

namespace oob {

// What a measuring run (--profile, --benchmark) saw of its frames.
struct FrameReport {
    FrameTimes frames;              // from the top of each frame to the end of its swap
    double launchToFirstFrame = 0;  // seconds from launch to the end of the first swap
};

class Renderer;
class Font;

// What the first frame needs that does not depend on the game: the window, its GL context, the
// compiled shaders and the font. RunGame makes it while the game builds its first level on another thread.
struct WindowStart {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Font> font;
    std::string error;             // set, with exitCode, when one of them could not be made
    std::vector<std::string> log;  // lines logged while making them, written once the game is built
    int exitCode = 0;
    std::chrono::steady_clock::time_point windowOpened, rendererMade;
    // Set by the caller, for --profile: when the game's thread was done, and when both were.
    std::chrono::steady_clock::time_point gameBuilt, ready;
    WindowStart();
    WindowStart(WindowStart&&) noexcept;
    ~WindowStart();
};

// The window's options for a run of the game.
WindowOptions WindowOptionsFor(const Options& options);

// Touches nothing the game reads, so it may run while Game::Create does.
WindowStart OpenWindowStart(const Options& options);

// Runs the game's frames in the window through the platform's frame loop, then closes the window and
// calls `after` with the run's exit code and what it measured; its result is the program's exit code.
// On the desktop that happens before this returns; in the browser this returns to the page at once and
// the page's animation frames run the rest. Windows on a display are paced to its refresh rate where the
// swap does not wait, except under --profile and --benchmark.
int RunWindowed(std::shared_ptr<Game> game, WindowStart start, std::chrono::steady_clock::time_point launched,
                std::ostream& err, std::function<int(int exitCode, const FrameReport& report)> after);

// The process's peak resident set so far.
double PeakRssMegabytes();

// True when no display server can be reached, so drawing goes to an offscreen surface.
bool NoDisplay();

}  // namespace oob
