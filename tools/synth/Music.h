// The two soundtrack tunes, composed for the step sequencer: upbeat, about a minute each, ending
// on the tonic so that one track can follow the other.
#pragma once

#include "Synth.h"

namespace oob::synth {

constexpr int kMusicRate = 22050;

Signal BrightRun();  // C major, 128 BPM
Signal QuickSand();  // A minor, 140 BPM, swung

}  // namespace oob::synth
