// Level measurement and normalisation of the synthesised sounds; the synthesiser evens out the
// one-shots with it and reports the numbers, the tests check the written files with it.
#pragma once

#include "Synth.h"
#include "platform/audio/Wav.h"

namespace oob::synth {

struct Loudness {
    double peakDb = -200;       // highest sample, dBFS
    double activeRmsDb = -200;  // RMS over the active part, dBFS
    double activeSeconds = 0;
};

// The active part is every 10 ms window within 30 dB of the loudest one, so a long quiet tail
// does not make a sound count as quiet. Channels are averaged in power.
Loudness Measure(const AudioClipData& clip);

AudioClipData ToClip(const Signal& signal);

// Scales to the target RMS over the active part; peaks that would pass the ceiling are
// saturated softly instead, and the gain is found again around them.
Loudness NormaliseLoudness(AudioClipData& clip, double targetRmsDb, double ceilingDb);
Loudness NormalisePeak(AudioClipData& clip, double peakDb);

}  // namespace oob::synth
