#include "platform/window/FrameFence.h"

#include <epoxy/gl.h>

namespace oob {

FrameFence::~FrameFence() { Release(); }

void FrameFence::Release() {
    if (_sync) glDeleteSync(static_cast<GLsync>(_sync));
    _sync = nullptr;
}

void FrameFence::WaitForPrevious() {
    if (!_sync) return;
    // The mark was flushed when it was made, so waiting needs no flush of its own: a flush here would
    // send the frame being built to the rasteriser before its last draws.
    constexpr GLuint64 kSlice = 100'000'000;  // ns; a slice, not a limit: a busy machine may take longer
    GLenum status = GL_TIMEOUT_EXPIRED;
    while (status == GL_TIMEOUT_EXPIRED) status = glClientWaitSync(static_cast<GLsync>(_sync), 0, kSlice);
    Release();
}

void FrameFence::Mark() {
    Release();
    _sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

}  // namespace oob
