// What the window reports once a frame: SDL's events reduced to the few the game reacts to.
// Produced by Window::PollEvents; the app feeds pointer events to Input and acts on the rest.
#pragma once

#include <glm/vec2.hpp>

namespace oob {

enum class WindowEventKind {
    PointerDown,
    PointerUp,
    PointerMove,
    KeyEscape,
    KeyF11,
    KeyF12,
    FocusLost,
    FocusGained,
    Minimised,
    Restored,
    QuitRequested,
    Resized,
    KeyM,
};

struct WindowEvent {
    WindowEventKind kind;
    // Pointer events: 0..1 from the top left of the window.
    glm::vec2 position{0, 0};
    // Resized: the new drawable size in pixels.
    glm::ivec2 size{0, 0};
};

}  // namespace oob
