// The ways a player's timing can be off, as changes to a level's stored replay: one press or release
// moved alone, or every press and release moved together. The timing-window check plays each of them.
#pragma once

#include <string>
#include <vector>

#include "app/InputScript.h"

namespace oob {

struct ShiftedReplay {
    int input = -1;  // the event of the replay that moved, -1 when all of them moved
    int shift = 0;   // frames, later when positive
    std::vector<InputEvent> script;
    long divergesAt = 0;  // the first frame whose input differs from the replay's
};

// The replay's presses and releases (its screen-button taps stay where they are: they start and end
// the level, not its timing).
std::vector<int> TimedInputs(const std::vector<InputEvent>& replay);

// The replay with input moved by shift frames. A press or release never passes the one before or after
// it (a press cannot come after its own release): it stops one frame short of its neighbour, and from
// frame 1 on.
ShiftedReplay ShiftOne(const std::vector<InputEvent>& replay, int input, int shift);
// Every press and release moved by shift frames (from frame 1 on).
ShiftedReplay ShiftAll(const std::vector<InputEvent>& replay, int shift);

// "release at frame 720" for the event of the replay.
std::string Describe(const std::vector<InputEvent>& replay, int input);

}  // namespace oob
