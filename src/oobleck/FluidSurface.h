// The surface of an oobleck pool: the pool's first child, whose local unit cube is the fluid box.
// The pool and the player read its top, centre and bottom in world space; waving comes later.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

#include <glm/vec3.hpp>

namespace oob {

class FluidSurface : public Component {
public:
    using Component::Component;

    static constexpr glm::vec3 kTop{0, 0.5f, 0};
    static constexpr glm::vec3 kCentre{0, 0, 0};
    static constexpr glm::vec3 kBottom{0, -0.5f, 0};

    glm::vec3 Top() const { return Object().TransformPoint(kTop); }
    glm::vec3 Centre() const { return Object().TransformPoint(kCentre); }
    glm::vec3 Bottom() const { return Object().TransformPoint(kBottom); }

    template <class F>
    static void Describe(F&) {}
};

}  // namespace oob
