#include "platform/core/Input.h"

namespace oob {

void Input::PushDown(glm::vec2 position) { _pending.push_back({Pending::Down, position}); }
void Input::PushUp(glm::vec2 position) { _pending.push_back({Pending::Up, position}); }
void Input::PushMove(glm::vec2 position) { _pending.push_back({Pending::Move, position}); }

void Input::BeginFrame() {
    _pressed = false;
    _released = false;
    for (const auto& event : _pending) {
        _position = event.position;
        if (event.kind == Pending::Down && !_down) {
            _down = true;
            _pressed = true;
        } else if (event.kind == Pending::Up && _down) {
            _down = false;
            _released = true;
        }
    }
    _pending.clear();
    // A press and release within one frame still reads as held for that frame, so a quick tap is seen.
    _held = _down || (_pressed && _released);
}

}  // namespace oob
