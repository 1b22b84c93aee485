// The one pointer (mouse button, first finger, space bar), read by gameplay as pressed / held /
// released this frame. Fed from outside (window events, an input script, the autoplayer) before each frame.
#pragma once

#include <glm/vec2.hpp>

#include <vector>

namespace oob {

class Input {
public:
    // Position in pixels from the lower left of the screen, as the UI canvas uses it.
    void PushDown(glm::vec2 position);
    void PushUp(glm::vec2 position);
    void PushMove(glm::vec2 position);

    // Turns the pushed events into this frame's readings; called by the frame loop.
    void BeginFrame();

    bool Pressed() const { return _pressed; }
    bool Held() const { return _held; }
    bool Released() const { return _released; }
    glm::vec2 Position() const { return _position; }

private:
    struct Pending {
        enum Kind { Down, Up, Move } kind;
        glm::vec2 position;
    };
    std::vector<Pending> _pending;
    bool _down = false;
    bool _pressed = false;
    bool _held = false;
    bool _released = false;
    glm::vec2 _position{0, 0};
};

}  // namespace oob
