#include "app/FrameRateCounter.h"

#include <fmt/format.h>

namespace oob {

void FrameRateCounter::Add(double interval, double work) {
    // Smoothed over about ten frames, so the digits can be read; the first frame sets the start.
    constexpr double kKeep = 0.9;
    const bool first = _interval <= 0;
    _interval = first ? interval : _interval * kKeep + interval * (1 - kKeep);
    _work = first ? work : _work * kKeep + work * (1 - kKeep);
}

std::string FrameRateCounter::Text() const {
    return fmt::format("{:.0f} fps  {:.1f} ms work", FramesPerSecond(), WorkMilliseconds());
}

}  // namespace oob
