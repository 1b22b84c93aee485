/*
 * Measures how loud a clip is while it is actually sounding, and scales clips to a wanted loudness
 * or peak. Loudness is the RMS over the short windows that come close enough to the loudest one,
 * so silence and long tails do not pull it down. Normalising to a loudness alternates gain with
 * soft limiting and measures again after each change, because each of the two disturbs what the
 * other has set.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>

namespace oob::synth {
namespace {

void Scale(AudioClipData& clip, double gain) {
    for (float& s : clip.samples) s = static_cast<float>(s * gain);
}

// Leaves samples below the knee alone and bends the rest toward the ceiling, never reaching it.
void SoftLimit(AudioClipData& clip, double ceiling) {
    ceiling *= 0.999;  // tanh rounds to 1 far out; keep strictly under
    double knee = ceiling * DecibelsToGain(-3);
    for (float& s : clip.samples) {
        double magnitude = std::abs(s);
        if (magnitude <= knee) continue;
        // The curve leaves the knee with slope 1, so there is no corner in the waveform. With a
        // ceiling of 1, the knee is about 0.707 and a sample of 1.5 becomes about 0.996.
        double bent = knee + (ceiling - knee) * std::tanh((magnitude - knee) / (ceiling - knee));
        s = static_cast<float>(std::copysign(bent, s));
    }
}

}  // namespace

Loudness Measure(const AudioClipData& clip) {
    Loudness result;
    if (clip.channels <= 0 || clip.samples.empty()) return result;
    float peak = 0;
    for (float s : clip.samples) peak = std::max(peak, std::abs(s));
    result.peakDb = GainToDecibels(peak);

    // A window is 10 ms, 441 frames at 44100 Hz; the floor of 1 keeps the loop advancing at very
    // low rates.
    auto window = static_cast<std::size_t>(std::max(1, clip.sampleRate / 100));
    std::vector<double> windows;
    std::size_t frames = clip.FrameCount();
    for (std::size_t start = 0; start < frames; start += window) {
        std::size_t end = std::min(frames, start + window);
        double sum = 0;
        for (std::size_t i = start * clip.channels; i < end * clip.channels; ++i) {
            sum += static_cast<double>(clip.samples[i]) * clip.samples[i];
        }
        // The last window may be short, so each is divided by its own sample count.
        windows.push_back(sum / static_cast<double>((end - start) * clip.channels));
    }
    double loudest = *std::max_element(windows.begin(), windows.end());
    if (loudest <= 0) return result;
    // Windows hold mean squares, which are powers, so 30 dB down is a factor of 0.001. The loudest
    // window always passes, which keeps active above zero.
    double threshold = loudest * std::pow(10.0, -30.0 / 10);
    double sum = 0;
    int active = 0;
    for (double meanSquare : windows) {
        if (meanSquare < threshold) continue;
        sum += meanSquare;
        ++active;
    }
    result.activeRmsDb = GainToDecibels(std::sqrt(sum / active));
    result.activeSeconds = active * static_cast<double>(window) / clip.sampleRate;
    return result;
}

AudioClipData ToClip(const Signal& signal) {
    AudioClipData clip{signal.rate, 1, {}};
    clip.samples.reserve(signal.samples.size());
    for (double s : signal.samples) clip.samples.push_back(static_cast<float>(s));
    return clip;
}

Loudness NormaliseLoudness(AudioClipData& clip, double targetRmsDb, double ceilingDb) {
    double ceiling = DecibelsToGain(ceilingDb);
    // Limiting lowers the RMS a little, so the gain is applied again, for at most eight rounds. If
    // they run out, the last step was a limit and the loudness can end slightly under the target.
    for (int round = 0; round < 8; ++round) {
        Loudness now = Measure(clip);
        if (now.activeRmsDb <= -200) return now;
        Scale(clip, DecibelsToGain(targetRmsDb - now.activeRmsDb));
        if (Measure(clip).peakDb < ceilingDb) break;
        SoftLimit(clip, ceiling);
    }
    Loudness result = Measure(clip);
    if (result.peakDb >= ceilingDb) {  // the target cannot be met: keep the ceiling, lose loudness
        Scale(clip, DecibelsToGain(ceilingDb - 0.01 - result.peakDb));
        result = Measure(clip);
    }
    return result;
}

// Plain gain with no limiting, so the waveform keeps its shape. A peak of -6 dB with a target of
// -1 is raised by 5 dB; a silent clip is left alone.
Loudness NormalisePeak(AudioClipData& clip, double peakDb) {
    Loudness now = Measure(clip);
    if (now.peakDb > -200) Scale(clip, DecibelsToGain(peakDb - now.peakDb));
    return Measure(clip);
}

}  // namespace oob::synth
