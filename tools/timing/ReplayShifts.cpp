/*
 * Both shifts work on a copy of the replay: they change the frames of presses and releases, sort
 * the list by frame again and compare it with the replay to find where the input first differs.
 * That frame is what lets a run of the variant start from the middle of the replay's own. Input
 * numbers are indices into the unshifted replay.
 */
#include "ReplayShifts.h"

#include <algorithm>
#include <fmt/format.h>

namespace oob {
namespace {

bool Timed(const InputEvent& e) { return e.kind == InputEvent::Kind::Down || e.kind == InputEvent::Kind::Up; }

// Input files may not go back in time: a tap that now stands behind a moved event moves along the list.
void Order(std::vector<InputEvent>& script) {
    // Stable, so events that land on the same frame keep their order.
    std::stable_sort(script.begin(), script.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
}

long FirstDifference(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
    long first = -1;
    const auto note = [&](long frame) { first = first < 0 ? frame : std::min(first, frame); };
    // Events of a frame act together, so the first frame whose set differs is where the runs part.
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i].frame == b[j].frame && a[i].kind == b[j].kind &&
            a[i].target == b[j].target) {
            ++i, ++j;
            continue;
        }
        // A list that has run out takes the other's frame. A press moved from 100 to 97 differs at
        // 97; moved to 103, it is already missing at 100.
        const long fa = i < a.size() ? a[i].frame : b[j].frame;
        const long fb = j < b.size() ? b[j].frame : a[i].frame;
        note(std::min(fa, fb));
        break;
    }
    return first;
}

}  // namespace

std::vector<int> TimedInputs(const std::vector<InputEvent>& replay) {
    std::vector<int> inputs;
    for (std::size_t i = 0; i < replay.size(); ++i)
        if (Timed(replay[i])) inputs.push_back(static_cast<int>(i));
    return inputs;
}

ShiftedReplay ShiftOne(const std::vector<InputEvent>& replay, int input, int shift) {
    ShiftedReplay shifted{input, shift, replay, -1};
    const auto index = static_cast<std::size_t>(input);
    // With a press at 100 and its release at 104, a shift of +6 is cut to 103.
    long frame = replay[index].frame + shift;
    // The pointer's neighbouring events bound the move.
    for (std::size_t i = index; i-- > 0;)
        if (Timed(replay[i])) {
            frame = std::max(frame, replay[i].frame + 1);
            break;
        }
    for (std::size_t i = index + 1; i < replay.size(); ++i)
        if (Timed(replay[i])) {
            frame = std::min(frame, replay[i].frame - 1);
            break;
        }
    shifted.script[index].frame = std::max(frame, 1L);
    Order(shifted.script);
    // Stays -1 when the bounds put the event back where it was.
    shifted.divergesAt = FirstDifference(replay, shifted.script);
    return shifted;
}

ShiftedReplay ShiftAll(const std::vector<InputEvent>& replay, int shift) {
    ShiftedReplay shifted{-1, shift, replay, -1};
    // Early events can meet on frame 1: frames 2 and 3 shifted by -3 both end there.
    for (InputEvent& e : shifted.script)
        if (Timed(e)) e.frame = std::max(e.frame + shift, 1L);
    Order(shifted.script);
    shifted.divergesAt = FirstDifference(replay, shifted.script);
    return shifted;
}

std::string Describe(const std::vector<InputEvent>& replay, int input) {
    if (input < 0) return "all presses and releases";
    const InputEvent& e = replay[static_cast<std::size_t>(input)];
    return fmt::format("{} at frame {}", e.kind == InputEvent::Kind::Down ? "press" : "release", e.frame);
}

}  // namespace oob
