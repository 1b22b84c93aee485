// Smooths an object that moves in the fixed step (a physics body) on screens faster than the step:
// it remembers the object's world matrix at the start of the latest fixed step, and the SceneRenderer
// draws the object and everything below it between that and where it is now, by the frame's step blend.
// Put it on the moving object before the components that move it, so its fixed step runs first.
#pragma once

#include <glm/mat4x4.hpp>

#include "platform/core/Component.h"

namespace oob {

class InterpolatedMotion : public Component {
public:
    using Component::Component;

    void OnFixedStep() override;
    // After a jump (respawn, level rebuild), so the jump is not drawn as a glide.
    void ResetHistory() { _hasPrevious = false; }

    // Where to draw the object: blend 0 is the start of the last fixed step, 1 its placement now.
    glm::mat4 DrawMatrix(float blend) const;

private:
    glm::mat4 _previous{1};
    bool _hasPrevious = false;
};

// Position and scale mixed linearly, rotation the short way round; shear is not kept.
glm::mat4 InterpolateMatrix(const glm::mat4& from, const glm::mat4& to, float t);

}  // namespace oob
