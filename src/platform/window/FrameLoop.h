// Who calls the window's frames. On the desktop the run loops on the calling thread; in the browser the
// page's animation frames (requestAnimationFrame) call them, since a page that never returns to the
// browser shows nothing. The windowed run hands its frame and its ending here; nothing else knows.
#pragma once

#include <functional>

namespace oob {

// Calls `frame` once a frame until it returns false, then `last`, whose result is the program's exit
// code. The desktop returns that code. The browser returns to the page at once, without unwinding the
// caller's stack (its locals are abandoned, not destroyed: whatever the two functions use must live on
// the heap), and ends the program with the code after the last frame.
int RunFrameLoop(std::function<bool()> frame, std::function<int()> last);

// True where the host paces frames to the display (the browser's animation frames), so the run must
// neither sleep nor wait for a swap itself.
bool HostPacesFrames();

}  // namespace oob
