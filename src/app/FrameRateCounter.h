// What --fps shows: the rate frames reach the screen, from the time between one shown frame and the
// next, and beside it the work a frame takes, which pacing to the display hides. The window loop adds
// one frame at each swap.
#pragma once

#include <string>

namespace oob {

class FrameRateCounter {
public:
    // interval: since the previous frame was shown; work: updating and drawing this one.
    void Add(double interval, double work);
    double FramesPerSecond() const { return _interval > 0 ? 1 / _interval : 0; }
    double WorkMilliseconds() const { return _work * 1000; }
    // "60 fps  6.5 ms work"
    std::string Text() const;

private:
    double _interval = 0;
    double _work = 0;
};

}  // namespace oob
