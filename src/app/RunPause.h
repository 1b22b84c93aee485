// Whether a windowed run is paused, from the window's events: Escape toggles it, a lost focus or a
// minimised window pauses it, and the next press ends it. RunWindowed asks it about every event.
#pragma once

#include "app/Options.h"
#include "platform/window/WindowEvent.h"

namespace oob {

class RunPause {
public:
    // A run that ends by itself (--frames, --seconds, a screenshot, --benchmark, --levels) is not
    // paused by focus: a paused loop counts no frames and no time, so a second window taking the focus
    // would keep it open for ever.
    explicit RunPause(const Options& options);

    static bool EndsByItself(const Options& options);

    // True when the pause takes the event: the press that ends a pause is the player's "go on", and
    // pointer events while paused are not the game's.
    bool Take(WindowEventKind kind);
    bool Paused() const { return _paused; }

private:
    bool _focusPauses;
    bool _paused = false;
};

}  // namespace oob
