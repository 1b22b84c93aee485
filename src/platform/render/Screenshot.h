// Reads back what was drawn into the default framebuffer, for --screenshot and the image tests.
// Call after Renderer::EndFrame and before the window's Swap.
#pragma once

#include <string>

#include "platform/render/Bitmap.h"
#include "platform/render/Renderer.h"

namespace oob {

// Rows from the top, like a PNG.
Bitmap ReadFramebuffer(Viewport viewport);
bool SaveScreenshot(const std::string& path, Viewport viewport, std::string* error);

}  // namespace oob
