/*
 * Each renderer fills a fresh Signal one sample at a time: an oscillator or seeded noise goes
 * through a filter where the sound needs one and is multiplied by an envelope that starts at the
 * signal's first sample. Oscillator phase and filter memory live in locals of the call, so calls
 * share nothing and the same arguments give the same samples. RenderTone picks its waveform
 * through Sample, once or twice per frame. Echo is the exception: it changes a finished signal in
 * place.
 */
#include "Voices.h"

#include <algorithm>

namespace oob::synth {
namespace {

double Sample(Oscillator& oscillator, Wave wave, double hertz, double rate) {
    switch (wave) {
        case Wave::Sine:
            return oscillator.Sine(hertz, rate);
        case Wave::Triangle:
            return oscillator.Triangle(hertz, rate);
        case Wave::Saw:
            return oscillator.Saw(hertz, rate);
        case Wave::Square:
            return oscillator.Pulse(hertz, rate, 0.5);
        case Wave::Pulse25:
            return oscillator.Pulse(hertz, rate, 0.25);
        case Wave::Brass:
            break;
    }
    // Two oscillators locked together: the saw's brightness with some of the pulse's hollowness.
    Oscillator second = oscillator;
    // The copy was taken before the saw steps, so both waves read the same phase. Only the saw's
    // step reaches the caller's oscillator; stepping that one twice would double the pitch.
    double pulse = second.Pulse(hertz, rate, 0.3);
    return 0.6 * oscillator.Saw(hertz, rate) + 0.4 * pulse;
}

}  // namespace

Signal RenderTone(const Tone& tone, int rate) {
    Signal out(rate, tone.envelope.Length(tone.gate));
    // The second oscillator starts 0.37 of a cycle on, so the pair does not begin in phase.
    Oscillator main, detuned(0.37);
    Filter filter;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        double env = tone.envelope.At(t, tone.gate);
        // Counting from the end of the delay starts the sine at zero, so the pitch does not jump
        // when the vibrato sets in.
        double vibrato = t > tone.vibratoDelay
                             ? tone.vibratoDepth * std::sin(kTau * tone.vibratoRate * (t - tone.vibratoDelay))
                             : 0.0;
        double hertz = MidiToHertz(tone.midi + vibrato + tone.bend * t);
        double value = Sample(main, tone.wave, hertz, rate);
        if (tone.detuneCents != 0) {
            // Halving the sum keeps two oscillators within the range of one. 1200 cents make an
            // octave, so 1200 would double the frequency.
            value = 0.5 * (value +
                           Sample(detuned, tone.wave, hertz * std::pow(2.0, tone.detuneCents / 1200), rate));
        }
        value = filter.Low(value, tone.cutoff + tone.cutoffEnvelope * env, tone.resonance, rate);
        out.samples[i] = value * env;
    }
    return out;
}

Signal Chirp(int rate, double fromHz, double toHz, double glideSeconds, double attack, double decay, double seconds) {
    Signal out(rate, seconds);
    Oscillator oscillator;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        // After glideSeconds about 37% of the distance is left: from 800 to 200 Hz, that is 421
        // Hz. glideSeconds must not be zero.
        double hertz = toHz + (fromHz - toHz) * std::exp(-t / glideSeconds);
        out.samples[i] = oscillator.Sine(hertz, rate) * Strike(t, attack, decay);
    }
    return out;
}

Signal Kick(int rate, double punch) {
    Signal out(rate, 0.4);
    Oscillator body;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        double hertz = 48 + 120 * punch * std::exp(-t / 0.028);
        out.samples[i] = body.Sine(hertz, rate) * Strike(t, 0.001, 0.16);
    }
    return out;
}

Signal Snare(int rate, std::uint64_t seed) {
    Signal out(rate, 0.25);
    Noise noise(seed);
    Filter band;
    Oscillator tone;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        double rattle = band.Band(noise.Bipolar(), 2200, 0.6, rate) * Strike(t, 0.001, 0.07);
        double body = tone.Sine(185 + 40 * std::exp(-t / 0.01), rate) * Strike(t, 0.001, 0.045);
        out.samples[i] = 0.9 * rattle + 0.55 * body;
    }
    return out;
}

Signal Clap(int rate, std::uint64_t seed) {
    Signal out(rate, 0.3);
    Noise noise(seed);
    Filter band;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        // Three hands a few milliseconds apart, then the room.
        double env = 0;
        // The maximum, not the sum, keeps overlapping hands from piling up in level.
        for (double at : {0.0, 0.011, 0.023}) env = std::max(env, 0.8 * Strike(t - at, 0.0005, 0.006));
        env = std::max(env, 0.6 * Strike(t - 0.023, 0.001, 0.09));
        out.samples[i] = band.Band(noise.Bipolar(), 1300, 0.8, rate) * env * 1.6;
    }
    return out;
}

Signal HiHat(int rate, std::uint64_t seed, bool open) {
    Signal out(rate, open ? 0.35 : 0.08);
    Noise noise(seed);
    Filter high;
    // Low rates need the cutoff kept under Nyquist: at 16000 Hz it becomes 5600, at 22050 it stays
    // 7000.
    double cutoff = std::min(7000.0, 0.35 * rate);
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        out.samples[i] =
            high.High(noise.Bipolar(), cutoff, 0.7, rate) * Strike(t, 0.0005, open ? 0.11 : 0.022);
    }
    return out;
}

void Echo(Signal& signal, double delaySeconds, double feedback, double wet) {
    auto delay = static_cast<std::size_t>(std::lround(delaySeconds * signal.rate));
    if (delay == 0) return;
    std::vector<double> line(signal.Frames(), 0.0);
    for (std::size_t i = delay; i < signal.Frames(); ++i) {
        // The line reads the dry samples, so they are changed only after it is complete. With
        // feedback 0.5 and wet 0.4, a single 1 comes back as 0.4, 0.2, 0.1, one delay apart;
        // repeats past the signal's end are dropped.
        line[i] = signal.samples[i - delay] + feedback * line[i - delay];
    }
    for (std::size_t i = 0; i < signal.Frames(); ++i) signal.samples[i] += wet * line[i];
}

}  // namespace oob::synth
