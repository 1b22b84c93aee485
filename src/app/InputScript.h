// Scripted pointer input for headless runs and replays: JSON Lines of
// {"frame": N, "pointer": "down"|"up"|"move", "x": 0..1, "y": 0..1} (from the top left) or
// {"frame": N, "tap": "<UI object name>"} (press on its centre at N, release at N + 1).
#pragma once

#include "platform/core/OutputFile.h"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oob {

struct InputEvent {
    enum class Kind { Down, Up, Move, Tap };
    long frame = 0;
    Kind kind = Kind::Down;
    glm::vec2 position{0, 0};  // 0..1 from the top left
    std::string target;        // the UI object of a tap
};

// Events in file order, or nullopt with `error` as "file:line: message". The file is checked before
// it is opened (no directory, device or FIFO); frames may not go back, and unknown keys are refused.
std::optional<std::vector<InputEvent>> ReadInputScript(const std::string& path, std::string& error);

// Writes pointer events in the same format as they happen; the file takes its place on Close.
class InputRecorder {
public:
    // Empty on success, else the reason naming the file.
    std::string Open(const std::string& path);
    bool IsOpen() const { return _file.IsOpen(); }
    void Write(const InputEvent& event);
    bool Failed() const { return _file.Failed(); }
    // Empty on success, else the first write error.
    std::string Close();

private:
    OutputFile _file;
};

}  // namespace oob
