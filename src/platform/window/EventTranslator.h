// Turns raw SDL events into WindowEvents: merges mouse, the first finger and the space bar into one pointer.
// Owned by Window; kept apart so that its rules can be tested with hand-made SDL events.
#pragma once

#include <SDL.h>

#include <glm/vec2.hpp>
#include <vector>

#include "platform/window/WindowEvent.h"

namespace oob {

class EventTranslator {
public:
    // windowSize is in SDL window coordinates (points), the unit of mouse positions.
    void Translate(const SDL_Event& event, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                   std::vector<WindowEvent>& out);

    glm::vec2 LastPointerPosition() const { return _lastPosition; }

private:
    enum Source : unsigned { Mouse = 1, Finger = 2, Space = 4 };

    void Press(Source source, glm::vec2 position, std::vector<WindowEvent>& out);
    void Release(Source source, glm::vec2 position, std::vector<WindowEvent>& out);
    void Move(glm::vec2 position, std::vector<WindowEvent>& out);

    // The pointer is down while any source holds it, so two sources never give two presses.
    unsigned _held = 0;
    bool _fingerActive = false;
    SDL_FingerID _finger = 0;
    glm::vec2 _lastPosition{0.5f, 0.5f};
};

}  // namespace oob
