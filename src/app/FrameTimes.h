// Frame times of a windowed run: the window loop adds one per drawn frame under --profile and
// --benchmark, and the run's closing line reads percentiles and the mean from it.
#pragma once

#include <cstddef>
#include <vector>

namespace oob {

class FrameTimes {
public:
    void Add(double seconds) { _seconds.push_back(seconds); }
    std::size_t Count() const { return _seconds.size(); }
    // Nearest-rank percentile, p from 0 (best) to 1 (worst); 0 when nothing was added.
    double Percentile(double p) const;
    // Frames per second over the sum of the frame times; 0 when nothing was added.
    double MeanFps() const;

private:
    std::vector<double> _seconds;
};

}  // namespace oob
