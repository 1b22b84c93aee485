/*
 * Translate sorts each SDL event by type and appends the matching WindowEvents to the caller's
 * list. Mouse, finger and space bar go through Press, Release and Move, which share a bit mask of
 * the sources now holding the pointer and the last pointer position. The first bit set gives
 * PointerDown and the last one cleared gives PointerUp. Positions are brought to 0..1 before they
 * get there, and key events carry the last one, since a key has no place of its own.
 */
#include "platform/window/EventTranslator.h"

#include <glm/common.hpp>

namespace oob {

namespace {

// Maps window points to 0..1: x = 270 in a window 540 wide gives 0.5. A drag that leaves the
// window is clamped to its edge, so x = -20 gives 0.
glm::vec2 Normalised(int x, int y, glm::ivec2 windowSize) {
    // A size of 0 is raised to 1, which keeps the division below defined.
    glm::vec2 size = glm::max(glm::vec2(windowSize), glm::vec2(1));
    return glm::clamp(glm::vec2(float(x), float(y)) / size, glm::vec2(0), glm::vec2(1));
}

}  // namespace

void EventTranslator::Press(Source source, glm::vec2 position, std::vector<WindowEvent>& out) {
    _lastPosition = position;
    // Read before the bit is set. Mouse down takes the mask from 0 to 1 and reports a press; space
    // on top takes it from 1 to 5 and reports nothing.
    bool wasHeld = _held != 0;
    _held |= source;
    if (!wasHeld) out.push_back({WindowEventKind::PointerDown, position});
}

void EventTranslator::Release(Source source, glm::vec2 position, std::vector<WindowEvent>& out) {
    _lastPosition = position;
    // A release whose press was never recorded must not end a hold by another source. With mouse
    // and space held (5), letting go of space leaves 1 and stays silent; letting go of the mouse
    // then gives 0 and the PointerUp.
    if ((_held & source) == 0) return;
    _held &= ~unsigned(source);
    if (_held == 0) out.push_back({WindowEventKind::PointerUp, position});
}

void EventTranslator::Move(glm::vec2 position, std::vector<WindowEvent>& out) {
    // Compared after clamping, so movement wholly beyond a corner of the window adds no events.
    if (position == _lastPosition) return;
    _lastPosition = position;
    out.push_back({WindowEventKind::PointerMove, position});
}

void EventTranslator::Translate(const SDL_Event& event, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                                std::vector<WindowEvent>& out) {
    switch (event.type) {
        case SDL_QUIT:
            out.push_back({WindowEventKind::QuitRequested});
            break;
        // SDL also synthesises mouse events from touches; those are dropped so a tap counts once.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                Press(Mouse, Normalised(event.button.x, event.button.y, windowSize), out);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                Release(Mouse, Normalised(event.button.x, event.button.y, windowSize), out);
            break;
        case SDL_MOUSEMOTION:
            // No button is required here: hovering is reported as PointerMove too, and keeps the
            // position used by key events current.
            if (event.motion.which != SDL_TOUCH_MOUSEID)
                Move(Normalised(event.motion.x, event.motion.y, windowSize), out);
            break;
        case SDL_FINGERDOWN:
            // While one finger is tracked, further fingers are ignored. One still down when the
            // tracked finger lifts is not adopted; it has to touch again.
            if (!_fingerActive) {
                _fingerActive = true;
                _finger = event.tfinger.fingerId;
                // SDL gives touch positions already scaled to 0..1, so they are clamped but not
                // divided by the window size.
                Press(Finger, glm::clamp(glm::vec2(event.tfinger.x, event.tfinger.y), 0.0f, 1.0f), out);
            }
            break;
        case SDL_FINGERUP:
            if (_fingerActive && event.tfinger.fingerId == _finger) {
                _fingerActive = false;
                Release(Finger, glm::clamp(glm::vec2(event.tfinger.x, event.tfinger.y), 0.0f, 1.0f), out);
            }
            break;
        case SDL_FINGERMOTION:
            if (_fingerActive && event.tfinger.fingerId == _finger)
                Move(glm::clamp(glm::vec2(event.tfinger.x, event.tfinger.y), 0.0f, 1.0f), out);
            break;
        case SDL_KEYDOWN:
            // A held key sends repeated key-downs; without this, holding F11 would report it again
            // and again.
            if (event.key.repeat) break;
            switch (event.key.keysym.sym) {
                case SDLK_SPACE:
                    // Presses where the pointer was last seen, or at the window's centre (0.5,
                    // 0.5) if it has not been seen yet.
                    Press(Space, _lastPosition, out);
                    break;
                case SDLK_ESCAPE:
                    out.push_back({WindowEventKind::KeyEscape, _lastPosition});
                    break;
                case SDLK_F11:
                    out.push_back({WindowEventKind::KeyF11, _lastPosition});
                    break;
                case SDLK_F12:
                    out.push_back({WindowEventKind::KeyF12, _lastPosition});
                    break;
                case SDLK_m:
                    out.push_back({WindowEventKind::KeyM, _lastPosition});
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_SPACE) Release(Space, _lastPosition, out);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.push_back({WindowEventKind::FocusLost});
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.push_back({WindowEventKind::FocusGained});
                    break;
                // A browser tab put in the background hides its page's canvas.
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    out.push_back({WindowEventKind::Minimised});
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    out.push_back({WindowEventKind::Restored});
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The event's own numbers are in window points; the caller's drawable size is
                    // in pixels, which is what Resized promises.
                    out.push_back({WindowEventKind::Resized, {0, 0}, drawableSize});
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace oob
