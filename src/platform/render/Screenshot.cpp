/*
 * Copies the default framebuffer's back buffer into a bitmap with the top row first, and writes it
 * as a PNG on request.
 */
#include "platform/render/Screenshot.h"

#include "platform/render/Gl.h"

namespace oob {

Bitmap ReadFramebuffer(Viewport viewport) {
    Bitmap image(viewport.width, viewport.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The back buffer holds the frame only until the swap.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport.x, viewport.y, viewport.width, viewport.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // GL reads bottom row first.
    image.FlipRows();
    return image;
}

bool SaveScreenshot(const std::string& path, Viewport viewport, std::string* error) {
    return WritePng(path, ReadFramebuffer(viewport), error);
}

}  // namespace oob
