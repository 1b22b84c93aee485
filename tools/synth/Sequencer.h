// A small step sequencer: bars of sixteenth-note steps, drum patterns and melodies written as text,
// chords per bar, and a few buses (echo on the melodic ones) mixed down at the end.
#pragma once

#include "Synth.h"
#include "Voices.h"

#include <string>
#include <vector>

namespace oob::synth {

enum class Drum { Kick, Snare, Clap, ClosedHat, OpenHat };
enum class Bus { Drums, Bass, Pad, Lead, Arp };

// "C", "F#", "Bb", with "m" for minor: the root as a MIDI note in octave 3 (C3 = 48) and the triad.
struct Chord {
    int root = 48;
    bool minor = false;
    static Chord Parse(const std::string& name);
    int Tone(int index) const;  // 0 root, 1 third, 2 fifth; further indices climb octaves
};

class Sequencer {
public:
    static constexpr int kStepsPerBar = 16;

    Sequencer(double bpm, int rate, int bars, double swing = 0);

    double StepSeconds() const { return 60.0 / _bpm / 4; }
    double StepTime(int step) const;
    int Rate() const { return _rate; }

    // One character per step from the bar's first step: 'x' a hit, 'o' a soft one, anything else rest.
    void Drums(Drum drum, int bar, const std::string& pattern, double gain);
    // Space-separated tokens, each stepsPerToken steps long: a note ("C5", "F#4", "Bb3"), "-" to hold
    // the previous one longer, "." a rest; transpose in semitones.
    void Melody(Bus bus, const Tone& voice, int bar, int stepsPerToken, const std::string& tokens,
                double gain, int transpose = 0);
    void Note(Bus bus, Tone voice, int step, int lengthSteps, double midi, double gain);
    void Hit(Drum drum, int step, double gain);

    // The bus mix with echo on the lead and the arpeggio, softly saturated and peak-normalised later.
    Signal Mix(double echoSteps, double echoFeedback, double echoWet) const;

private:
    Signal& BusSignal(Bus bus) { return _buses[static_cast<std::size_t>(bus)]; }

    double _bpm;
    int _rate;
    double _swing;
    std::vector<Signal> _buses;
    std::uint64_t _hits = 0;
};

// "A4" -> 69. The songs are fixed text, so a malformed name is a programming mistake.
double ParseNote(const std::string& name);

}  // namespace oob::synth
