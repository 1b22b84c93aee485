// The page hands the game its safe-area insets (a notch, rounded corners) in drawing-buffer pixels
// whenever its layout changes; the canvases keep their interface inside what is left.
#include <emscripten.h>

#include "platform/ui/Canvas.h"

extern "C" EMSCRIPTEN_KEEPALIVE void oob_web_set_safe_area(int top, int right, int bottom, int left) {
    oob::Canvas::SetScreenInsets(static_cast<float>(top), static_cast<float>(right), static_cast<float>(bottom),
                                 static_cast<float>(left));
}
