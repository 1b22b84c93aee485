#include "Actions.h"

#include "Effects.h"
#include "Voices.h"

#include <algorithm>

namespace oob::synth {
namespace {

constexpr int R = kEffectRate;

double TimeOf(std::size_t i) { return static_cast<double>(i) / R; }

// A small bell: the fundamental with a soft octave and a quickly fading inharmonic glint.
Signal Bell(double hertz, double decay, double seconds) {
    Signal out(R, seconds);
    Oscillator a, b, c;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = TimeOf(i);
        double partials = a.Sine(hertz, R) + 0.3 * b.Sine(2 * hertz, R) * std::exp(-t / (0.6 * decay)) +
                          0.2 * c.Sine(std::min(2.76 * hertz, 0.45 * R), R) * std::exp(-t / (0.25 * decay));
        out.samples[i] = partials * Strike(t, 0.001, decay);
    }
    return out;
}

}  // namespace

Signal Jump(int variant) {
    const double tunes[] = {1.0, 1.12, 0.9};
    double tune = tunes[std::clamp(variant, 1, 3) - 1];
    Signal out(R, 0.16);
    Oscillator body, octave;
    Noise noise(500 + static_cast<std::uint64_t>(variant));
    Filter air;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = TimeOf(i);
        // A quick upward glide: the body leaving the ground, round rather than beepy.
        double hertz = tune * (640 - 330 * std::exp(-t / 0.03));
        double tone = (body.Sine(hertz, R) + 0.2 * octave.Triangle(2 * hertz, R)) * Strike(t, 0.004, 0.042);
        double whoosh = air.Band(noise.Bipolar(), 1500 + 2200 * (1 - std::exp(-t / 0.04)), 1.1, R) *
                        Strike(t, 0.003, 0.03);
        out.samples[i] = 0.8 * tone + 0.4 * whoosh;
    }
    return out;
}

Signal Land(int variant) {
    double tune = variant == 1 ? 1.0 : 0.88;
    // A soft footfall: a knock in the range a phone speaker still plays, under a short scuff.
    Signal out = Chirp(R, 260 * tune, 110 * tune, 0.02, 0.001, 0.045, 0.2);
    Noise noise(600 + static_cast<std::uint64_t>(variant));
    Filter low, high;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = TimeOf(i);
        double white = noise.Bipolar();
        double thud = low.Low(white, 1100 * tune, 0.8, R) * Strike(t, 0.0008, 0.028);
        double scuff = high.High(white, 2800, 0.7, R) * Strike(t - 0.003, 0.002, 0.014);
        out.samples[i] = 0.9 * out.samples[i] + 0.8 * thud + 0.18 * scuff;
    }
    return out;
}

Signal Coin(int variant) {
    // Up a fourth, B5 to E6; the second variant a tone higher, so a row of coins does not drone.
    double first = variant == 1 ? 83 : 85;
    Signal out(R, 0.3);
    out.Mix(Bell(MidiToHertz(first), 0.035, 0.1), 0.0, 0.6);
    out.Mix(Bell(MidiToHertz(first + 5), 0.085, 0.25), 0.05, 0.75);
    return out;
}

Signal SnatchLoaded() {
    Signal out(R, 0.5);
    // The charge snapping full: a short rising sweep lands on a bright open fifth that rings on.
    Oscillator sweep;
    Filter soft;
    Signal rise(R, 0.08);
    for (std::size_t i = 0; i < rise.Frames(); ++i) {
        double t = TimeOf(i);
        double hertz = 1500 - 900 * std::exp(-t / 0.025);
        rise.samples[i] = soft.Low(sweep.Pulse(hertz, R, 0.25), 2500 + 20000 * t, 0.8, R) * Strike(t, 0.012, 0.04);
    }
    out.Mix(rise, 0.0, 0.45);
    out.Mix(Bell(MidiToHertz(88), 0.14, 0.42), 0.045, 0.6);  // E6
    out.Mix(Bell(MidiToHertz(95), 0.11, 0.42), 0.05, 0.4);   // B6
    Echo(out, 0.075, 0.3, 0.25);
    return out;
}

Signal SnatchDive(int variant) {
    double tune = variant == 1 ? 1.0 : 0.9;
    Signal out(R, 0.26);
    Noise noise(700 + static_cast<std::uint64_t>(variant));
    Filter band;
    Oscillator drop;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = TimeOf(i);
        // Air rushing past, falling in pitch as the body drops.
        double centre = tune * (450 + 3200 * std::exp(-t / 0.07));
        double swoosh = band.Band(noise.Bipolar(), centre, 1.6, R) * Strike(t, 0.012, 0.085);
        double tone = drop.Sine(tune * (240 + 700 * std::exp(-t / 0.05)), R) * Strike(t, 0.004, 0.06);
        out.samples[i] = 1.1 * swoosh + 0.45 * tone;
    }
    return out;
}

}  // namespace oob::synth
