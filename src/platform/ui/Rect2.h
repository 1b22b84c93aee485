// An axis-aligned rectangle: x, y of its lower-left corner, width and height. The UI uses it in
// screen pixels (origin at the lower left, as Input and the renderer do) and in an element's local units.
#pragma once

#include <glm/vec2.hpp>

namespace oob {

struct Rect2 {
    float x = 0, y = 0, width = 0, height = 0;

    static Rect2 FromMinMax(glm::vec2 min, glm::vec2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Centre() const { return {x + width / 2, y + height / 2}; }
    // Edges count as inside, so a press on the border of a button still hits it.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect2&) const = default;
};

}  // namespace oob
