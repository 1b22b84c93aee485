// The input-script reader on arbitrary text. What it accepts must be playable (frames in order, positions
// on the screen) and must come back unchanged through the recorder, since a replay is a recorded script.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratch.h"
#include "app/InputScript.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool Same(const oob::InputEvent& a, const oob::InputEvent& b) {
    if (a.frame != b.frame || a.kind != b.kind) return false;
    if (a.kind == oob::InputEvent::Kind::Tap) return a.target == b.target;
    return a.position == b.position;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = oob::fuzz::WriteScratch("input.jsonl", data, size).string();
    std::string error;
    const auto events = oob::ReadInputScript(path, error);
    if (!events) {
        // A refusal names the file, and the line when it got that far.
        Require(error.rfind(path, 0) == 0);
        return 0;
    }
    long frame = 0;
    for (const oob::InputEvent& event : *events) {
        Require(event.frame >= frame);
        frame = event.frame;
        if (event.kind == oob::InputEvent::Kind::Tap) {
            Require(!event.target.empty());
            continue;
        }
        for (float axis : {event.position.x, event.position.y})
            Require(std::isfinite(axis) && axis >= 0.0f && axis <= 1.0f);
    }

    const std::string replay = (oob::fuzz::ScratchDir() / "replay.jsonl").string();
    oob::InputRecorder recorder;
    Require(recorder.Open(replay).empty());
    for (const oob::InputEvent& event : *events) recorder.Write(event);
    Require(recorder.Close().empty());
    const auto again = oob::ReadInputScript(replay, error);
    Require(again && again->size() == events->size());
    for (std::size_t i = 0; i < events->size(); ++i) Require(Same((*events)[i], (*again)[i]));
    return 0;
}
