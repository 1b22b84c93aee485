/*
 * Provides the sample-level arithmetic for the synthesiser: noise, waveforms, envelopes, a filter
 * and signal mixing. Envelopes are computed from time alone, but noise, oscillators and filters
 * carry state from call to call. Each sound therefore needs its own instances, stepped once per
 * sample in order.
 */
#include "Synth.h"

#include <algorithm>

namespace oob::synth {
namespace {

// The polynomial correction of a unit step at phase 0 for a naive waveform.
double PolyBlep(double t, double dt) {
    // Only the sample on either side of the step is altered, which assumes dt is below one half.
    // At t = 0 the result is -1, which lifts the saw from -1 to 0, the middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

}  // namespace

std::uint64_t Noise::Next() {
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double MidiToHertz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }
double DecibelsToGain(double decibels) { return std::pow(10.0, decibels / 20); }
// Silence gets a finite floor instead of the logarithm's minus infinity.
double GainToDecibels(double gain) { return gain > 0 ? 20 * std::log10(gain) : -200.0; }

double Oscillator::Step(double hertz, double rate) {
    double phase = _phase;
    _phase += hertz / rate;
    _phase -= std::floor(_phase);
    return phase;
}

double Oscillator::Triangle(double hertz, double rate) {
    double t = Step(hertz, rate);
    // Starts at 1, reaches -1 at half a cycle and has no jumps, so it needs no edge correction.
    return 4 * std::abs(t - 0.5) - 1;
}

double Oscillator::Saw(double hertz, double rate) {
    double dt = hertz / rate;
    double t = Step(hertz, rate);
    return 2 * t - 1 - PolyBlep(t, dt);
}

double Oscillator::Pulse(double hertz, double rate, double width) {
    double dt = hertz / rate;
    double t = Step(hertz, rate);
    double naive = t < width ? 1.0 : -1.0;
    // Moves the falling edge to phase 0, where PolyBlep expects it: with width 0.25, t = 0.25
    // becomes 1 and wraps to 0.
    double shifted = t + 1 - width;
    // Less the mean, 2 width - 1: a narrow pulse would otherwise carry a DC offset.
    return naive + PolyBlep(t, dt) - PolyBlep(shifted - std::floor(shifted), dt) - (2 * width - 1);
}

double Adsr::At(double t, double gate) const {
    // Strict comparisons skip a stage of zero length, so neither division can be by zero.
    auto held = [&](double u) {
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) return 1 - (1 - sustain) * (u / decay);
        return sustain;
    };
    if (t < 0) return 0;
    if (t < gate) return held(t);
    double u = t - gate;
    // Releases from the level actually reached, so a gate shorter than the attack causes no jump.
    return u < release ? held(gate) * (1 - u / release) : 0.0;
}

double Strike(double t, double attack, double decayTime) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decayTime);
}

Filter::Out Filter::Process(double input, double cutoffHz, double resonance, double rate) {
    // The tangent grows without bound towards half the sample rate, hence the clamp just below it.
    double g = std::tan(std::numbers::pi * std::clamp(cutoffHz, 10.0, 0.49 * rate) / rate);
    double k = 1 / std::max(resonance, 0.1);
    double a1 = 1 / (1 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = input - _s2;
    double v1 = a1 * _s1 + a2 * v3;
    double v2 = _s2 + a2 * _s1 + a3 * v3;
    // The state moves on with every call, so taking two outputs of one sample through Low and Band
    // would advance the filter twice; Process returns all three at once.
    _s1 = 2 * v1 - _s1;
    _s2 = 2 * v2 - _s2;
    return {v2, v1, input - k * v1 - v2};
}

Signal::Signal(int sampleRate, double seconds)
    : rate(sampleRate), samples(static_cast<std::size_t>(std::lround(seconds * sampleRate)), 0.0) {}

void Signal::Mix(const Signal& source, double atSeconds, double gain) {
    // A negative time is moved to 0; the source is shifted, not trimmed.
    auto start = static_cast<std::size_t>(std::max(0L, std::lround(atSeconds * rate)));
    for (std::size_t i = 0; i < source.samples.size() && start + i < samples.size(); ++i) {
        samples[start + i] += gain * source.samples[i];
    }
}

void Signal::RemoveDc(double cutoffHz) {
    double pole = 1 - kTau * cutoffHz / rate;
    double previousIn = 0, previousOut = 0;
    for (double& s : samples) {
        double out = s - previousIn + pole * previousOut;
        previousIn = s;
        previousOut = out;
        s = out;
    }
}

void Signal::FadeOut(double seconds) {
    // A signal shorter than the fade is faded over its whole length; an empty one skips the loop.
    auto frames = std::min(samples.size(), static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < frames; ++i) {
        samples[samples.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(frames);
    }
}

}  // namespace oob::synth
