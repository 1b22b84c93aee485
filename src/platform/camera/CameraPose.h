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
// The same ends, but on the way the camera swings round target at a distance blended between the two,
// and turns with it so that the target keeps its place in the picture: a move from one side of a
// character to the other goes round it, not through it or through whatever stands beside it.
CameraPose MixAround(const CameraPose& a, const CameraPose& b, glm::vec3 target, float t);

}  // namespace oob
