// The sounds of the runner's own actions, heard hundreds of times a session: each is short, has its
// energy in its first tenth of a second (so it reads over the music) and stays soft at the top end.
#pragma once

#include "Synth.h"

namespace oob::synth {

Signal Jump(int variant);
Signal Land(int variant);
Signal Coin(int variant);
Signal SnatchLoaded();
Signal SnatchDive(int variant);

}  // namespace oob::synth
