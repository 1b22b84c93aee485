/*
 * Composes two tunes by filling a step sequencer and returning its mixdown. Each tune joins its
 * sections into one chord list, then walks the bars, placing drums directly and passing the bar's
 * chord to small helpers for bass, pad and arpeggio. Melodies are added after that loop in a few
 * long calls, and the mix comes last because it reads what the buses hold at that moment. The
 * sequencer seeds its noise drums from a running hit count, so reordering the drum calls changes
 * their sound.
 */
#include "Music.h"

#include "Sequencer.h"

#include <string>
#include <vector>

namespace oob::synth {
namespace {

using Bars = std::vector<std::string>;

std::string Join(const Bars& bars) {
    std::string text;
    // The space keeps a bar's last token from fusing with the next bar's first; the one left at
    // the end is harmless, since Melody splits on whitespace.
    for (const auto& bar : bars) text += bar + " ";
    return text;
}

// 'r' root, 'o' octave above, 'f' fifth, anything else a rest; a note lasts until the next one.
void Bass(Sequencer& song, const Tone& voice, int bar, const Chord& chord, const std::string& pattern,
          double gain) {
    int first = bar * Sequencer::kStepsPerBar;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // -1 marks a rest because 0 is a real offset, the root itself.
        int offset = pattern[i] == 'r' ? 0 : pattern[i] == 'o' ? 12 : pattern[i] == 'f' ? 7 : -1;
        if (offset < 0) continue;
        // Only dots lengthen a note. In "r.o.r.o.r.o.r.of" the 'r' at step 0 lasts two steps,
        // while the 'o' at step 14 lasts one because 'f' follows at once.
        std::size_t next = i + 1;
        while (next < pattern.size() && pattern[next] == '.') ++next;
        song.Note(Bus::Bass, voice, first + static_cast<int>(i), static_cast<int>(next - i),
                  chord.root - 12 + offset, gain);
    }
}

void Pad(Sequencer& song, const Tone& voice, int bar, const Chord& chord, double gain) {
    for (int index = 0; index < 3; ++index) {
        // The triad sits an octave above the chord's own root: C, root 48, sounds as 60, 64 and
        // 67.
        song.Note(Bus::Pad, voice, bar * Sequencer::kStepsPerBar, Sequencer::kStepsPerBar,
                  chord.Tone(index) + 12, gain);
    }
}

// Sixteenths over the chord tones in the given order of indices (see Chord::Tone).
void Arpeggio(Sequencer& song, const Tone& voice, int bar, const Chord& chord, const std::vector<int>& order,
              double gain) {
    for (int i = 0; i < Sequencer::kStepsPerBar; ++i) {
        // The order wraps, so eight entries play twice per bar. It must not be empty, or the
        // remainder would divide by zero.
        int tone = order[static_cast<std::size_t>(i) % order.size()];
        song.Note(Bus::Arp, voice, bar * Sequencer::kStepsPerBar + i, 1, chord.Tone(tone) + 24, gain);
    }
}

// Pitch and gate are left at their defaults because Sequencer::Note overwrites both for each note.
Tone Voice(Wave wave, Adsr envelope, double cutoff, double cutoffEnvelope, double resonance = 0.7) {
    Tone tone;
    tone.wave = wave;
    tone.envelope = envelope;
    tone.cutoff = cutoff;
    tone.cutoffEnvelope = cutoffEnvelope;
    tone.resonance = resonance;
    return tone;
}

// The form of both tunes: a four-bar intro, verse, bridge, verse again, one closing bar.
Bars Arrange(const Bars& intro, const Bars& verse, const Bars& bridge, const std::string& ending) {
    // With a four-bar intro and eight-bar verse and bridge this gives 4 + 8 + 8 + 8 + 1 = 29
    // chords: verses at bars 4 and 20, bridge at 12, ending at 28. The bar numbers tested in both
    // tunes rely on this layout.
    Bars chords = intro;
    for (const Bars* part : {&verse, &bridge, &verse}) chords.insert(chords.end(), part->begin(), part->end());
    chords.push_back(ending);
    return chords;
}

}  // namespace

Signal BrightRun() {
    // Must match the length of the chord list, which the loop below indexes without a bounds
    // check.
    constexpr int kBars = 29;
    Sequencer song(128, kMusicRate, kBars);
    const Bars verse = {"C", "G", "Am", "F", "C", "G", "Am", "F"};
    const Bars bridge = {"Am", "F", "C", "G", "Am", "F", "C", "G"};
    const Bars chords = Arrange({"C", "G", "Am", "F"}, verse, bridge, "C");

    Tone lead = Voice(Wave::Square, {0.01, 0.1, 0.75, 0.08}, 1800, 2500);
    lead.detuneCents = 6;
    lead.vibratoDepth = 0.15;
    lead.vibratoDelay = 0.18;
    Tone harmony = Voice(Wave::Triangle, {0.01, 0.1, 0.8, 0.08}, 3000, 0);
    Tone bass = Voice(Wave::Saw, {0.004, 0.15, 0.55, 0.04}, 220, 1100, 1.2);
    Tone pad = Voice(Wave::Saw, {0.25, 0.6, 0.75, 0.5}, 900, 600);
    pad.detuneCents = 9;
    // With sustain 0 the pluck has died away after 0.092 s, before its one-step gate of about
    // 0.105 s closes.
    Tone arp = Voice(Wave::Pulse25, {0.002, 0.09, 0.0, 0.06}, 1500, 3000);

    for (int bar = 0; bar < kBars; ++bar) {
        Chord chord = Chord::Parse(chords[static_cast<std::size_t>(bar)]);
        bool outro = bar >= 28;
        // The last bar of each section, where kick and snare switch to a fill.
        bool sectionEnd = bar == 3 || bar == 11 || bar == 19 || bar == 27;
        if (outro) {
            song.Drums(Drum::Kick, bar, "x", 0.9);
            song.Drums(Drum::OpenHat, bar, "x", 0.2);
            song.Note(Bus::Bass, bass, bar * 16, 16, chord.root - 12, 0.35);
            Pad(song, pad, bar, chord, 0.1);
            continue;
        }
        song.Drums(Drum::ClosedHat, bar, "x.o.x.o.x.o.x.oo", 0.18);
        if (bar >= 2) song.Drums(Drum::Kick, bar, sectionEnd ? "x...x...x.x....." : "x...x...x...x...", 0.9);
        if (bar >= 4)
            song.Drums(Drum::Snare, bar, sectionEnd ? "....x...x.x.xxxx" : "....x.......x...", 0.45);
        if (bar >= 2) Bass(song, bass, bar, chord, "r.o.r.o.r.o.r.of", 0.35);
        Pad(song, pad, bar, chord, 0.1);
        // The arpeggio fills the intro and the bridge and leaves the verses to the lead.
        if (bar < 4 || (bar >= 12 && bar < 20))
            Arpeggio(song, arp, bar, chord, {0, 1, 2, 3, 4, 3, 2, 1}, 0.11);
    }

    // Each string is one bar: eight tokens of two steps make 16. A missing or extra token would
    // shift everything after it in the same Melody call.
    const Bars melodyA = {"E5 . G5 E5 C6 - G5 .", "D5 . G5 D5 B5 - G5 .", "C5 . E5 C5 A5 - E5 .",
                          "F5 - E5 - D5 - C5 .",  "E5 . G5 E5 C6 - D6 -", "B5 - A5 - G5 - D5 .",
                          "C5 D5 E5 - A5 - G5 -", "F5 - A5 - G5 - - ."};
    const Bars melodyB = {"A5 - - C6 B5 - A5 -", "G5 - F5 - A5 - - .",   "G5 - E5 - C5 - E5 G5",
                          "B5 - - A5 G5 - - .",  "A5 - C6 - E6 - D6 C6", "A5 - - . F5 G5 A5 -",
                          "G5 - E5 G5 C6 - - .", "B5 - D6 - G5 - - -"};
    song.Melody(Bus::Lead, lead, 4, 2, Join(melodyA), 0.22);
    song.Melody(Bus::Lead, lead, 12, 2, Join(melodyB), 0.22);
    song.Melody(Bus::Lead, lead, 20, 2, Join(melodyA), 0.22);
    song.Melody(Bus::Lead, harmony, 20, 2, Join(melodyA), 0.16, -12);
    song.Melody(Bus::Lead, lead, 28, 2, "C6 - - - - - - -", 0.22);

    return song.Mix(3, 0.3, 0.25);
}

Signal QuickSand() {
    constexpr int kBars = 29;
    // At 140 BPM a step lasts about 0.107 s, so a swing of 0.12 delays the odd steps by about 13
    // ms.
    Sequencer song(140, kMusicRate, kBars, 0.12);
    const Bars verse = {"Am", "F", "C", "G", "Am", "F", "C", "G"};
    const Bars bridge = {"F", "G", "Em", "Am", "F", "G", "C", "E"};
    const Bars chords = Arrange({"Am", "F", "C", "G"}, verse, bridge, "Am");

    Tone lead = Voice(Wave::Pulse25, {0.003, 0.18, 0.35, 0.1}, 1200, 3500, 1.0);
    Tone bass = Voice(Wave::Square, {0.003, 0.1, 0.5, 0.03}, 180, 900, 1.4);
    Tone pad = Voice(Wave::Saw, {0.05, 0.3, 0.5, 0.2}, 700, 1400);
    pad.detuneCents = 12;
    Tone arp = Voice(Wave::Triangle, {0.002, 0.07, 0.0, 0.05}, 5000, 0);

    for (int bar = 0; bar < kBars; ++bar) {
        Chord chord = Chord::Parse(chords[static_cast<std::size_t>(bar)]);
        bool sectionEnd = bar == 3 || bar == 11 || bar == 19 || bar == 27;
        if (bar == 28) {
            song.Drums(Drum::Kick, bar, "x", 0.9);
            song.Drums(Drum::Clap, bar, "x", 0.35);
            song.Note(Bus::Bass, bass, bar * 16, 16, chord.root - 12, 0.3);
            Pad(song, pad, bar, chord, 0.09);
            continue;
        }
        song.Drums(Drum::Kick, bar, sectionEnd ? "x...x...x...x.xx" : "x...x...x...x...", 0.85);
        song.Drums(Drum::ClosedHat, bar, "x.x.x.x.x.x.x.x.", 0.12);
        if (bar >= 4) {
            song.Drums(Drum::OpenHat, bar, "..x...x...x...x.", 0.14);
            song.Drums(Drum::Clap, bar, sectionEnd ? "....x.......x.xx" : "....x.......x...", 0.35);
        }
        Bass(song, bass, bar, chord, "r..r..o.r..r..o.", 0.3);
        // Off-beat stabs instead of a held pad: this one should bounce.
        for (int step : {2, 6, 10, 14}) {
            // The stab steps are all even, so swing leaves them in place.
            for (int index = 0; index < 3; ++index) {
                song.Note(Bus::Pad, pad, bar * 16 + step, 1, chord.Tone(index) + 12, 0.07);
            }
        }
        if (bar >= 12 && bar < 20) Arpeggio(song, arp, bar, chord, {4, 2, 3, 1, 2, 0, 1, 2}, 0.09);
    }

    // Some bars open with "-", which holds the previous bar's last note over the bar line. That
    // works only because the bars are joined into one call; a melody starting with "-" would have
    // nothing to hold.
    const Bars melodyA = {"A4 . C5 . E5 A5 . G5", "- F5 . E5 . C5 . .",   "E5 . G5 . C6 B5 . G5",
                          "- D5 . G5 . B5 . D6",  "C6 . B5 A5 . E5 . A5", "- A5 . F5 . C5 . F5",
                          "E5 . G5 C6 . E6 . D6", "- B5 . G5 . D5 . ."};
    // The G#5 in the last bar is the third of the E major chord that closes the bridge and leads
    // back to A minor.
    const Bars melodyB = {"C6 - - A5 - - F5 -",    "D6 - - B5 - - G5 -",  "E6 - D6 - B5 - G5 -",
                          "A5 - - - E5 . A5 .",    "C6 - A5 - C6 - F6 -", "D6 - B5 - D6 - G6 -",
                          "E6 - D6 C6 G5 - E5 G5", "G#5 - B5 - E6 - - -"};
    song.Melody(Bus::Lead, lead, 4, 2, Join(melodyA), 0.24);
    song.Melody(Bus::Lead, lead, 12, 2, Join(melodyB), 0.24, -12);
    song.Melody(Bus::Lead, lead, 20, 2, Join(melodyA), 0.24);
    // The second verse doubles the lead an octave up at half its gain.
    song.Melody(Bus::Lead, lead, 20, 2, Join(melodyA), 0.12, 12);
    song.Melody(Bus::Lead, lead, 28, 2, "A5 - - - - - - -", 0.24);

    return song.Mix(3, 0.35, 0.3);
}

}  // namespace oob::synth
