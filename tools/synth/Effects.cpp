/*
 * Renders each one-shot sound into a buffer at one fixed sample rate, adding up layers of tones
 * and filtered noise shaped by short envelopes. A layer is either computed sample by sample, with
 * oscillators and filters carrying their state from one frame to the next, or rendered apart and
 * mixed in at a start time and gain. The melodic sounds go through MixNotes instead. Noise seeds
 * are fixed numbers, offset by the variant where there is one, and no state outlives a call.
 */
#include "Effects.h"

#include "Voices.h"

#include <algorithm>

namespace oob::synth {
namespace {

constexpr int R = kEffectRate;

double TimeOf(std::size_t i) { return static_cast<double>(i) / R; }

Signal Chirp(double fromHz, double toHz, double glideSeconds, double attack, double decay, double seconds) {
    // The qualified name is needed: a plain Chirp in here would find only this wrapper, which
    // hides the one that takes a rate.
    return synth::Chirp(R, fromHz, toHz, glideSeconds, attack, decay, seconds);
}

// Notes are pairs of MIDI number and gate in seconds, matched to starts by position, so starts
// must have at least as many entries as notes. The tone is taken by value, which keeps the
// caller's settings unchanged between calls.
void MixNotes(Signal& out, Tone tone, std::initializer_list<std::pair<double, double>> notes,
              std::initializer_list<double> starts, double gain) {
    auto start = starts.begin();
    for (auto [midi, gate] : notes) {
        tone.midi = midi;
        tone.gate = gate;
        out.Mix(RenderTone(tone, R), *start++, gain);
    }
}

}  // namespace

Signal MenuButton() {
    // Long enough to be heard over the music, short enough to stay a click.
    Signal out(R, 0.14);
    Noise noise(11);
    Filter high;
    Oscillator body;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = TimeOf(i);
        // The pitch drops from 2350 Hz towards 950 and is already near 1465 after 12 ms, which
        // makes the tone read as a click.
        double hertz = 950 + 1400 * std::exp(-t / 0.012);
        double tone = body.Sine(hertz, R) * Strike(t, 0.0008, 0.032);
        double tick = high.High(noise.Bipolar(), 3500, 0.7, R) * Strike(t, 0.0002, 0.0025);
        out.samples[i] = 0.8 * tone + 0.45 * tick;
    }
    return out;
}

Signal WinFanfare() {
    Signal out(R, 1.9);
    Tone brass;
    brass.wave = Wave::Brass;
    brass.envelope = {0.012, 0.09, 0.7, 0.12};
    brass.cutoff = 900;
    brass.cutoffEnvelope = 3200;
    brass.vibratoDepth = 0.18;
    brass.vibratoDelay = 0.25;
    // G4 C5 E5 G5, E5, and a held G5 over a C major chord.
    MixNotes(out, brass, {{67, 0.1}, {72, 0.1}, {76, 0.1}, {79, 0.2}, {76, 0.1}, {79, 0.85}},
             {0.0, 0.12, 0.24, 0.36, 0.6, 0.72}, 0.5);
    // Starts as a copy of the brass, so the wave and vibrato carry over. Its notes begin at 0.72
    // with a gate of 0.85, like the held G5, so the gates close together at 1.57 and leave 0.33 s
    // of buffer for the tail.
    Tone chord = brass;
    chord.envelope = {0.04, 0.2, 0.6, 0.3};
    chord.cutoff = 700;
    chord.cutoffEnvelope = 1500;
    chord.detuneCents = 8;
    MixNotes(out, chord, {{60, 0.85}, {64, 0.85}, {67, 0.85}}, {0.72, 0.72, 0.72}, 0.22);
    Tone sparkle;
    sparkle.wave = Wave::Triangle;
    sparkle.envelope = {0.002, 0.12, 0.0, 0.05};
    // The starts are 0.06 s apart but the gates last at least 0.1 s, so neighbouring notes overlap
    // into a shimmer.
    MixNotes(out, sparkle, {{84, 0.1}, {88, 0.1}, {91, 0.1}, {96, 0.2}}, {0.74, 0.8, 0.86, 0.92}, 0.25);
    return out;
}

Signal FailTune() {
    Signal out(R, 2.6);
    Tone horn;
    horn.wave = Wave::Brass;
    horn.envelope = {0.03, 0.12, 0.65, 0.12};
    horn.cutoff = 350;
    horn.cutoffEnvelope = 1300;
    horn.resonance = 1.6;
    // "Wah, wah, wah, waaah": G4 F#4 F4, then E4 held, sagging and wobbling.
    MixNotes(out, horn, {{67, 0.32}, {66, 0.32}, {65, 0.32}}, {0.0, 0.42, 0.84}, 0.55);
    // Changed only after the first three notes are mixed, so the wobble and sag touch the last
    // note alone.
    horn.vibratoDepth = 0.35;
    horn.vibratoRate = 4.5;
    horn.vibratoDelay = 0.2;
    horn.bend = -0.9;
    horn.envelope = {0.03, 0.3, 0.6, 0.35};
    MixNotes(out, horn, {{64, 0.9}}, {1.26}, 0.55);
    return out;
}

Signal ObleckHit(int variant) {
    double low = variant == 1 ? 1.0 : 0.8;
    Signal out(R, 0.45);
    Noise noise(100 + static_cast<std::uint64_t>(variant));
    Filter band;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = TimeOf(i);
        // For variant 1 the band's centre falls from 2750 Hz towards 350, for the other from 2200
        // towards 280.
        double sweep = 350 * low + 2400 * low * std::exp(-t / 0.045);
        out.samples[i] = 1.1 * band.Band(noise.Bipolar(), sweep, 1.4, R) * Strike(t, 0.001, 0.06);
    }
    out.Mix(Chirp(170 * low, 55 * low, 0.04, 0.002, 0.07, 0.3), 0.0, 0.8);
    // The squelch: short rising bubbles while the splat dies down.
    for (int bubble = 0; bubble < 5; ++bubble) {
        // The bubbles draw from the generator that the burst above has already advanced, so
        // changing the buffer's length or the number of draws moves every bubble.
        double at = noise.Range(0.03, 0.22);
        double hertz = noise.Range(280, 650) * low;
        out.Mix(Chirp(hertz, hertz * 1.9, 0.03, 0.002, 0.018, 0.08), at, noise.Range(0.15, 0.3));
    }
    return out;
}

Signal ObleckJump(int variant) {
    const double bases[] = {330, 392, 440};
    // Out-of-range variants are clamped: 0 plays as 1, and 7 as 3.
    double base = bases[std::clamp(variant, 1, 3) - 1];
    Signal out(R, 0.26);
    Oscillator square, sub;
    Filter low;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = TimeOf(i);
        double wobble = 1 + 0.02 * std::sin(kTau * 28 * t);
        // The glide rises from the base to 2.3 times it, 330 to about 759 Hz for variant 1, with
        // the wobble moving it 2% either way.
        double hertz = base * (2.3 - 1.3 * std::exp(-t / 0.045)) * wobble;
        double env = Strike(t, 0.003, 0.055);
        double value = 0.5 * low.Low(square.Pulse(hertz, R, 0.5), 2800, 0.7, R) + 0.5 * sub.Sine(hertz, R);
        out.samples[i] = value * env;
    }
    return out;
}

Signal BarrierHit(int variant) {
    double tune = variant == 1 ? 1.0 : 0.85;
    // The thud's 0.55 s sets the length of the whole sound; the layers mixed in at 0 are shorter
    // and end inside it.
    Signal out = Chirp(115 * tune, 42 * tune, 0.05, 0.001, 0.12, 0.55);
    out.Mix(Chirp(240 * tune, 190 * tune, 0.02, 0.0005, 0.03, 0.15), 0.0, 0.35);
    Noise noise(200 + static_cast<std::uint64_t>(variant));
    Filter low;
    Signal knock(R, 0.1);
    for (std::size_t i = 0; i < knock.Frames(); ++i) {
        knock.samples[i] = low.Low(noise.Bipolar(), 900 * tune, 0.7, R) * Strike(TimeOf(i), 0.0005, 0.018);
    }
    out.Mix(knock, 0.0, 0.9);
    return out;
}

Signal WaterSplash(int variant) {
    Signal out(R, 1.15);
    Noise noise(300 + static_cast<std::uint64_t>(variant));
    Filter impact, body, fizz;
    double shift = variant == 1 ? 1.0 : 1.2;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = TimeOf(i);
        // One draw feeds all three filters, so the layers are parts of the same noise; each filter
        // keeps its own state and must not be shared.
        double white = noise.Bipolar();
        double thump = impact.Low(white, 1400, 0.7, R) * Strike(t, 0.002, 0.05);
        double wash =
            body.Band(white, (900 + 1600 * std::exp(-t / 0.25)) * shift, 0.9, R) * Strike(t, 0.03, 0.3);
        double spray = fizz.High(white, 4500, 0.7, R) * Strike(t, 0.02, 0.45);
        out.samples[i] = 0.7 * thump + 0.9 * wash + 0.25 * spray;
    }
    // Droplets falling back, fewer and quieter as it settles.
    for (int drop = 0; drop < 16; ++drop) {
        // The product of two draws leans towards zero, so most drops fall early. Two draws of 0.5
        // give a start of 0.3 s and a gain of 0.24, against 0.06 for a drop at 0.9.
        double at = 0.1 + 0.8 * noise.Uniform() * noise.Uniform();
        double hertz = noise.Range(800, 2000) * shift;
        out.Mix(Chirp(hertz, hertz * 1.6, 0.02, 0.001, 0.012, 0.06), at, 0.3 * (1.1 - at));
    }
    return out;
}

Signal GlassBroke(int variant) {
    Signal out(R, 1.25);
    Noise noise(400 + static_cast<std::uint64_t>(variant));
    Filter crack;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = TimeOf(i);
        out.samples[i] = crack.High(noise.Bipolar(), 2500, 0.8, R) * Strike(t, 0.0005, 0.045);
    }
    // Shards: bell-like inharmonic partials, dense at first and thinning out.
    int shards = variant == 1 ? 36 : 44;
    for (int shard = 0; shard < shards; ++shard) {
        double u = noise.Uniform();
        // Squaring crowds the shards towards the start: a draw of 0.5 lands at about 0.2 s, not
        // halfway through the range.
        double at = 0.01 + 0.75 * u * u;
        double hertz = noise.Range(2600, 6200);
        double decay = noise.Range(0.04, 0.18);
        // The buffer grows with the decay, from 0.24 s to 1.08 s, so that slow shards have room to
        // die away.
        Signal ping(R, 6 * decay);
        Oscillator a, b, c;
        for (std::size_t i = 0; i < ping.Frames(); ++i) {
            double t = TimeOf(i);
            // The top partial is capped at 19845 Hz, below half the sample rate, or it would
            // alias. The cap acts on shards above 3675 Hz; the middle partial peaks near 17112 Hz
            // and needs none.
            double partials = a.Sine(hertz, R) +
                              0.6 * b.Sine(hertz * 2.76, R) * std::exp(-t / (0.5 * decay)) +
                              0.3 * c.Sine(std::min(hertz * 5.4, 0.45 * R), R) * std::exp(-t / (0.3 * decay));
            ping.samples[i] = partials * Strike(t, 0.0005, decay);
        }
        out.Mix(ping, at, noise.Range(0.08, 0.22) * (1.0 - 0.6 * at));
    }
    return out;
}

}  // namespace oob::synth
