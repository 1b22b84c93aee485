/*
 * Keeps one paused flag, which Take updates from window events while telling the caller whether
 * the event was used up.
 */
#include "app/RunPause.h"

namespace oob {

RunPause::RunPause(const Options& options) : _focusPauses(!EndsByItself(options)) {}

bool RunPause::EndsByItself(const Options& options) {
    return options.frames >= 0 || options.seconds >= 0 || !options.screenshotFile.empty() ||
           options.benchmark || options.levels > 0;
}

bool RunPause::Take(WindowEventKind kind) {
    switch (kind) {
        case WindowEventKind::PointerDown:
            // A press outside a pause is left to the game.
            if (!_paused) return false;
            _paused = false;
            return true;
        case WindowEventKind::PointerUp:
        case WindowEventKind::PointerMove:
            return _paused;
        case WindowEventKind::KeyEscape:
            _paused = !_paused;
            return true;
        case WindowEventKind::FocusLost:
        case WindowEventKind::Minimised:
            // Sets the flag where Escape flips it, so a minimise followed by a lost focus stays
            // paused.
            if (_focusPauses) _paused = true;
            return true;
        default:
            return false;
    }
}

}  // namespace oob
