// Building blocks of the sound synthesiser: a seeded noise source, band-limited oscillators,
// envelopes and filters. Everything is a pure function of its inputs, so the WAVs come out
// the same on every build.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace oob::synth {

constexpr double kTau = 2 * std::numbers::pi;

// splitmix64: tiny, and the same sequence everywhere.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : _state(seed) {}
    std::uint64_t Next();
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double Bipolar() { return 2 * Uniform() - 1; }                              // [-1, 1)
    double Range(double low, double high) { return low + (high - low) * Uniform(); }

private:
    std::uint64_t _state;
};

double MidiToHertz(double note);
double DecibelsToGain(double decibels);
double GainToDecibels(double gain);

// A phase accumulator; the waveforms take the phase in cycles [0, 1) and the increment per sample,
// which the pulse and saw use to round their edges off (polyBLEP) against aliasing.
class Oscillator {
public:
    explicit Oscillator(double phase = 0) : _phase(phase) {}
    // Advances by hertz / rate; returns the phase before the step.
    double Step(double hertz, double rate);
    double Sine(double hertz, double rate) { return std::sin(kTau * Step(hertz, rate)); }
    double Triangle(double hertz, double rate);
    double Saw(double hertz, double rate);
    double Pulse(double hertz, double rate, double width = 0.5);

private:
    double _phase;
};

// Attack-decay-sustain-release over seconds since the note started, for a note held gate seconds.
struct Adsr {
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
    double At(double t, double gate) const;
    double Length(double gate) const { return gate + release; }
};

// Exponential decay with a short linear attack, the shape of most struck sounds.
double Strike(double t, double attack, double decayTime);

// Topology-preserving state-variable filter: stable for any cutoff below Nyquist.
class Filter {
public:
    struct Out {
        double low, band, high;
    };
    Out Process(double input, double cutoffHz, double resonance, double rate);
    double Low(double in, double cutoff, double q, double rate) { return Process(in, cutoff, q, rate).low; }
    double Band(double in, double cutoff, double q, double rate) { return Process(in, cutoff, q, rate).band; }
    double High(double in, double cutoff, double q, double rate) { return Process(in, cutoff, q, rate).high; }

private:
    double _s1 = 0, _s2 = 0;
};

// A mono signal at a sample rate, mixed into by the sound designs.
struct Signal {
    int rate = 44100;
    std::vector<double> samples;

    Signal(int sampleRate, double seconds);
    std::size_t Frames() const { return samples.size(); }
    double Seconds() const { return static_cast<double>(samples.size()) / rate; }
    // Adds source scaled by gain, starting at the given second; clipped at the end.
    void Mix(const Signal& source, double atSeconds, double gain = 1);
    void FadeOut(double seconds);  // linear, to silence at the last sample
    void RemoveDc(double cutoffHz = 15);
};

}  // namespace oob::synth
