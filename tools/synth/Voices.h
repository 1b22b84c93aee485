// Single notes and drum hits rendered to a signal of their own, for the sound designs and the
// music sequencer to place in time.
#pragma once

#include "Synth.h"

#include <cstdint>

namespace oob::synth {

enum class Wave { Sine, Triangle, Saw, Square, Pulse25, Brass };

struct Tone {
    double midi = 69;
    double gate = 0.25;  // seconds held
    Wave wave = Wave::Square;
    Adsr envelope;
    double detuneCents = 0;      // a second oscillator this far above, for width
    double vibratoDepth = 0;     // semitones
    double vibratoRate = 5.5;    // Hz
    double vibratoDelay = 0.15;  // seconds before the vibrato sets in
    double bend = 0;             // semitones per second over the whole note
    double cutoff = 4000;        // low-pass, Hz, plus cutoffEnvelope times the envelope
    double cutoffEnvelope = 0;
    double resonance = 0.7;
};

Signal RenderTone(const Tone& tone, int rate);

// A struck sine whose pitch glides exponentially from one frequency toward another.
Signal Chirp(int rate, double fromHz, double toHz, double glideSeconds, double attack, double decay, double seconds);

Signal Kick(int rate, double punch = 1);
Signal Snare(int rate, std::uint64_t seed);
Signal Clap(int rate, std::uint64_t seed);
Signal HiHat(int rate, std::uint64_t seed, bool open);

// A feedback delay in place: the repeats are added to the dry signal.
void Echo(Signal& signal, double delaySeconds, double feedback, double wet);

}  // namespace oob::synth
