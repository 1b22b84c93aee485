// The game's one-shot sounds as synthesis recipes, before loudness normalisation. Variants of one
// sound differ in seed and tuning so that repeats do not sound copied.
#pragma once

#include "Synth.h"

namespace oob::synth {

constexpr int kEffectRate = 44100;

Signal MenuButton();
Signal WinFanfare();
Signal FailTune();
Signal ObleckHit(int variant);
Signal ObleckJump(int variant);
Signal BarrierHit(int variant);
Signal WaterSplash(int variant);
Signal GlassBroke(int variant);

}  // namespace oob::synth
