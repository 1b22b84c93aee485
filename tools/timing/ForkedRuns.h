// Plays one level from a replay in this process and, at the frame where each variant of the replay
// parts from it, forks a copy of the game that goes on with the variant's input: a variant costs only
// the frames after it parts, and the copies run side by side. The timing-window check calls it once a
// level. The game must be headless and single-threaded, with its progress in memory (Options::memoryStore).
#pragma once

#include <ostream>
#include <vector>

#include "ReplayShifts.h"
#include "app/Options.h"

namespace oob {

struct RunOutcome {
    bool won = false;
    long frames = 0;       // when the run ended
    bool crashed = false;  // the copy died before it said how it ended
};

// Where along its path the character of the replay's own run was at each frame (0 without one): what
// a designer looks up in the level file.
using PathDistances = std::vector<float>;

// One outcome per variant, in their order, and the replay's own in original; false (with err) when
// the game does not start.
bool PlayVariants(const Options& options, const std::vector<InputEvent>& replay,
                  const std::vector<ShiftedReplay>& variants, int jobs, std::vector<RunOutcome>& outcomes,
                  RunOutcome& original, PathDistances& along, std::ostream& err);

}  // namespace oob
