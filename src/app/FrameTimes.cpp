/*
 * Keeps each frame time and computes the statistics on demand, sorting a copy so the stored order
 * stays as added.
 */
#include "app/FrameTimes.h"

#include <algorithm>
#include <numeric>

namespace oob {

double FrameTimes::Percentile(double p) const {
    if (_seconds.empty()) return 0;
    std::vector<double> sorted = _seconds;
    std::sort(sorted.begin(), sorted.end());
    // Adding 0.5 rounds to the nearest rank: four samples at p 0.5 give 0.5 * 3 + 0.5 = 2, the
    // third smallest.
    const auto index =
        static_cast<std::size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameTimes::MeanFps() const {
    const double total = std::accumulate(_seconds.begin(), _seconds.end(), 0.0);
    return total > 0 ? static_cast<double>(_seconds.size()) / total : 0;
}

}  // namespace oob
