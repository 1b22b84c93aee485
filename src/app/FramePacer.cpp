/*
 * Keeps a running count of early swaps in a ring, switching pacing on and off with hysteresis.
 */
#include "app/FramePacer.h"

namespace oob {

FramePacer::FramePacer(double refreshHz) : _period(1.0 / (refreshHz > 0 ? refreshHz : kUnknownRefreshHz)) {}

double FramePacer::SleepAfterSwap(double elapsed) {
    const bool early = elapsed < kEarly * _period;
    // 0 - 1 wraps, and adding it still lowers the unsigned count by one.
    _earlyCount += static_cast<std::size_t>(early) - static_cast<std::size_t>(_early[_next]);
    _early[_next] = early;
    _next = (_next + 1) % kWindow;
    if (2 * _earlyCount > kWindow) _pacing = true;
    if (_earlyCount == 0) _pacing = false;
    if (!_pacing || elapsed >= _period) return 0;
    return _period - elapsed;
}

}  // namespace oob
