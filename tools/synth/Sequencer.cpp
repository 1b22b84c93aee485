/*
 * Turns text patterns and notes into sound on a grid of sixteenth steps. Drum patterns and
 * melodies are parsed down to single hits and notes; each is rendered as a signal of its own and
 * added to its bus at the time of its step. The mixdown works on copies of the buses, so it leaves
 * the song unchanged and can be repeated.
 */
#include "Sequencer.h"

#include <cassert>
#include <sstream>

namespace oob::synth {
namespace {

int PitchClass(char letter) {
    switch (letter) {
        case 'C':
            return 0;
        case 'D':
            return 2;
        case 'E':
            return 4;
        case 'F':
            return 5;
        case 'G':
            return 7;
        case 'A':
            return 9;
        case 'B':
            return 11;
        default:
            assert(false && "not a note letter");
            return 0;
    }
}

// Letter and accidental; returns the semitone and how many characters it took.
std::pair<int, std::size_t> ParseSemitone(const std::string& name) {
    int semitone = PitchClass(name.at(0));
    std::size_t used = 1;
    // The result is not wrapped: "Cb" gives -1 and "B#" gives 12. ParseNote needs that, so that
    // "B#3" becomes 60, the same as "C4"; Chord::Parse wraps it itself.
    if (name.size() > 1 && name[1] == '#') ++semitone, ++used;
    if (name.size() > 1 && name[1] == 'b') --semitone, ++used;
    return {semitone, used};
}

}  // namespace

double ParseNote(const std::string& name) {
    auto [semitone, used] = ParseSemitone(name);
    int octave = std::stoi(name.substr(used));
    return 12 * (octave + 1) + semitone;
}

Chord Chord::Parse(const std::string& name) {
    auto [semitone, used] = ParseSemitone(name);
    Chord chord;
    // Adding 12 before the remainder keeps a flattened C from going negative: "Cb" gives 59. Roots
    // stay within 48 to 59.
    chord.root = 48 + (semitone + 12) % 12;
    chord.minor = name.size() > used && name[used] == 'm';
    return chord;
}

int Chord::Tone(int index) const {
    // The index must not be negative, as the remainder would be too. For "Am", root 57, index 4 is
    // the third an octave up: 57 + 12 + 3 = 72.
    int degree = index % 3;
    int interval = degree == 0 ? 0 : degree == 1 ? (minor ? 3 : 4) : 7;
    return root + 12 * (index / 3) + interval;
}

Sequencer::Sequencer(double bpm, int rate, int bars, double swing) : _bpm(bpm), _rate(rate), _swing(swing) {
    // Room after the last bar for releases and echoes.
    double seconds = bars * kStepsPerBar * StepSeconds() + 1.5;
    // Relies on Arp being the last enumerator; a bus declared after it would get no signal, and
    // BusSignal would index past the end.
    for (int bus = 0; bus <= static_cast<int>(Bus::Arp); ++bus) _buses.emplace_back(rate, seconds);
}

double Sequencer::StepTime(int step) const {
    // Swing delays every second sixteenth by a fraction of a step.
    return (step + (step % 2 ? _swing : 0.0)) * StepSeconds();
}

void Sequencer::Hit(Drum drum, int step, double gain) {
    // Every hit takes a new seed, kicks included, so repeated snares, claps and hats differ
    // slightly from one another.
    std::uint64_t seed = 1000 + _hits++;
    Signal sound(_rate, 0);
    switch (drum) {
        case Drum::Kick:
            sound = Kick(_rate);
            break;
        case Drum::Snare:
            sound = Snare(_rate, seed);
            break;
        case Drum::Clap:
            sound = Clap(_rate, seed);
            break;
        case Drum::ClosedHat:
            sound = HiHat(_rate, seed, false);
            break;
        case Drum::OpenHat:
            sound = HiHat(_rate, seed, true);
            break;
    }
    BusSignal(Bus::Drums).Mix(sound, StepTime(step), gain);
}

void Sequencer::Drums(Drum drum, int bar, const std::string& pattern, double gain) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        int step = bar * kStepsPerBar + static_cast<int>(i);
        if (pattern[i] == 'x') Hit(drum, step, gain);
        if (pattern[i] == 'o') Hit(drum, step, 0.45 * gain);
    }
}

void Sequencer::Note(Bus bus, Tone voice, int step, int lengthSteps, double midi, double gain) {
    voice.midi = midi;
    // The gate closes at nine tenths of the length, so the release starts before the next note:
    // two steps at 128 BPM are held for 0.211 s of 0.234 s.
    voice.gate = lengthSteps * StepSeconds() * 0.9;
    BusSignal(bus).Mix(RenderTone(voice, _rate), StepTime(step), gain);
}

void Sequencer::Melody(Bus bus, const Tone& voice, int bar, int stepsPerToken, const std::string& tokens,
                       double gain, int transpose) {
    std::istringstream in(tokens);
    std::string token;
    int step = bar * kStepsPerBar;
    int noteStart = -1, noteLength = 0;
    double midi = 0;
    // A note is placed only once its full length is known: at the next note, at a rest or at the
    // end of the text. A noteStart of -1 means none is pending.
    auto flush = [&] {
        if (noteStart >= 0) Note(bus, voice, noteStart, noteLength, midi, gain);
        noteStart = -1;
    };
    while (in >> token) {
        if (token == "-") {
            // After a rest there is nothing to hold, so "-" only lets time pass.
            if (noteStart >= 0) noteLength += stepsPerToken;
        } else {
            flush();
            if (token != ".") {
                noteStart = step;
                noteLength = stepsPerToken;
                midi = ParseNote(token) + transpose;
            }
        }
        step += stepsPerToken;
    }
    flush();
}

Signal Sequencer::Mix(double echoSteps, double echoFeedback, double echoWet) const {
    Signal out(_rate, _buses.front().Seconds());
    for (std::size_t bus = 0; bus < _buses.size(); ++bus) {
        Signal signal = _buses[bus];
        if (bus == static_cast<std::size_t>(Bus::Lead) || bus == static_cast<std::size_t>(Bus::Arp)) {
            // The delay is counted in steps, which ties the repeats to the tempo: three steps at
            // 128 BPM are 0.352 s.
            Echo(signal, echoSteps * StepSeconds(), echoFeedback, echoWet);
        }
        out.Mix(signal, 0.0);
    }
    // Summed buses can exceed 1; tanh keeps them within -1 and 1 and barely alters quiet samples.
    for (double& s : out.samples) s = std::tanh(s);
    // The fade fits in the 1.5 s kept after the last bar, so it does not touch the bars
    // themselves.
    out.FadeOut(1.0);
    return out;
}

}  // namespace oob::synth
