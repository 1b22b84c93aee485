// Test clips and measurements on rendered mixes: sine clips, one channel of a stereo mix, levels and
// the frequency counted from zero crossings.
#pragma once

#include "platform/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace oob::test {

inline AudioClipData Sine(double hertz, double seconds, float amplitude = 0.5f, int rate = 44100) {
    AudioClipData clip{rate, 1, {}};
    auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
    for (std::size_t i = 0; i < frames; ++i) {
        clip.samples.push_back(amplitude *
                               static_cast<float>(std::sin(2 * std::numbers::pi * hertz * i / rate)));
    }
    return clip;
}

// One channel (0 left, 1 right) of interleaved stereo, frames [first, first + count).
inline std::vector<float> Channel(std::span<const float> stereo, int channel, std::size_t first = 0,
                                  std::size_t count = static_cast<std::size_t>(-1)) {
    std::vector<float> out;
    for (std::size_t frame = first; frame < stereo.size() / 2 && out.size() < count; ++frame) {
        out.push_back(stereo[2 * frame + static_cast<std::size_t>(channel)]);
    }
    return out;
}

inline double Rms(std::span<const float> samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

inline float Peak(std::span<const float> samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

// Periods between the first and the last rising zero crossing, with the crossings placed by linear
// interpolation, so a second of signal resolves the frequency far better than one part in a thousand.
inline double ZeroCrossingFrequency(std::span<const float> samples, int rate) {
    double first = -1, last = -1;
    int periods = -1;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            double at = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0) first = at;
            last = at;
            ++periods;
        }
    }
    return periods > 0 ? periods * rate / (last - first) : 0.0;
}

}  // namespace oob::test
