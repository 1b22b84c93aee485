// Scripted pointer input for headless runs and replays: JSON Lines of
// {"frame": N, "pointer": "down"|"up"|"move", "x": 0..1, "y": 0..1} (from the top left) or
// {"frame": N, "tap": "<UI object name>"} (press on its centre at N, release at N + 1).
#pragma once

#include <glm/vec2.hpp>

#include <fstream>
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

// Events in file order, or nullopt with `error` as "file:line: message".
std::optional<std::vector<InputEvent>> ReadInputScript(const std::string& path, std::string& error);

// Writes pointer events in the same format as they happen.
class InputRecorder {
public:
    bool Open(const std::string& path);
    bool IsOpen() const { return _file != nullptr; }
    void Write(const InputEvent& event);

private:
    std::unique_ptr<std::ofstream> _file;
};

}  // namespace oob
