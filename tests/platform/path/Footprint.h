// A piece's stand-in for a trigger or a static collider: both take their object's world position
// when they are created, so a piece must be in place before its creation step.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace oob::test {

class Footprint : public Component {
public:
    using Component::Component;
    void OnCreated() override { created = Object().WorldPosition(); }
    glm::vec3 created{-1000};
};

}  // namespace oob::test
