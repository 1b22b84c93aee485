// A rectangle in screen pixels with its origin at the lower left, the unit of the UI pass.
#pragma once

#include <glm/vec2.hpp>

namespace oob {

struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Centre() const { return {x + width / 2, y + height / 2}; }
};

}  // namespace oob
