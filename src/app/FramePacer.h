// Keeps a window whose swap does not wait for the display (a virtual X server, a driver that ignores
// vsync) from drawing hundreds of frames a second that nobody sees. The window loop asks it once a
// frame, right after the swap, how long to sleep; a swap that does wait is never slowed down further.
#pragma once

#include <cstddef>

namespace oob {

class FramePacer {
public:
    static constexpr double kUnknownRefreshHz = 60;
    // Of the last kWindow frames, more than half came back before kEarly of a refresh period: the
    // swap does not wait, so every frame is paced from then on, until none of the last kWindow came
    // back early. A busy machine that often misses kEarly, but not always, stays paced: a swap that
    // waits for the display never comes back early at all.
    static constexpr std::size_t kWindow = 16;
    static constexpr double kEarly = 0.75;

    // refreshHz 0 or less: the display did not say.
    explicit FramePacer(double refreshHz);

    double Period() const { return _period; }
    // elapsed: from the start of this frame's work to the end of its swap. Seconds to sleep before
    // the next frame starts, 0 while the swap is seen to wait for the display.
    double SleepAfterSwap(double elapsed);

private:
    double _period;
    bool _early[kWindow] = {};
    std::size_t _next = 0;
    std::size_t _earlyCount = 0;
    bool _pacing = false;
};

}  // namespace oob
