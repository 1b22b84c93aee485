// The money icon: a faceted, shaded gem drawn in code so the game needs no image file for it.
// Built once at start by whoever sets up the UI sprites, then uploaded as a Texture.
#pragma once

#include <glm/vec3.hpp>

#include "platform/render/Bitmap.h"

namespace oob {

// A square image, transparent around the gem, with antialiased edges.
Bitmap MakeGemImage(int size, glm::vec3 colour = {0.18f, 0.86f, 0.46f});

}  // namespace oob
