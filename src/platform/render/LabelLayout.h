// Where a text label's letters go on the screen, at its current scale: the SceneRenderer draws what this
// returns, and tests check it against the safe area. Needs no GL.
#pragma once

#include <span>

#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"

namespace oob {

class TextLabel;

// Laid out as the label's rect and size say, shrunk about the rect's centre by its animated scale; when
// the text at its largest scale (TextLabel::largestScale) would leave Canvas::SafeRect(), smaller so that
// it does not. Empty when the label is too small to draw.
TextLayout LayOutLabel(Font& font, const TextLabel& label, std::span<const Sprite> sprites = {});

// The box the laid-out quads cover, in pixels; zero-sized when there are none.
struct QuadBounds {
    glm::vec2 min{0}, max{0};
};
QuadBounds BoundsOf(const TextLayout& layout);

}  // namespace oob
