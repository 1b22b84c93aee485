// Keeps at most one drawn frame queued behind the one being built. The frame loop marks each frame
// right after its swap and waits for that mark just before the next swap, so the game update and the
// draw submission of one frame overlap the rasterising of the frame before, and frames never pile up
// behind a swap that does not wait for the display.
#pragma once

namespace oob {

class FrameFence {
public:
    FrameFence() = default;
    // Needs the context that marked still current (destroy before the window).
    ~FrameFence();
    FrameFence(const FrameFence&) = delete;
    FrameFence& operator=(const FrameFence&) = delete;

    // Returns once everything submitted before the last Mark() has completed; at once when nothing is
    // marked or the mark is already passed. A lost context ends the wait rather than hanging.
    void WaitForPrevious();
    // Puts a fence after everything submitted so far and sends it on its way, so that the work ahead of
    // it runs while the caller goes on. A mark not yet waited for is replaced.
    void Mark();
    bool Pending() const { return _sync != nullptr; }

private:
    void Release();

    void* _sync = nullptr;  // GLsync, kept out of this header
};

}  // namespace oob
