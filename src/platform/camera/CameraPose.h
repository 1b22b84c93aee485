// Where a camera is and how it sees: world position, world rotation and vertical field of view.
// Virtual cameras produce poses, the camera brain mixes two of them during a blend.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace oob {

struct CameraPose {
    glm::vec3 position{0, 0, 0};
    glm::quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;  // degrees, vertical
};

// t = 0 gives a, t = 1 gives b; the rotation turns the short way round.
CameraPose Mix(const CameraPose& a, const CameraPose& b, float t);

}  // namespace oob
