#include "platform/path/PathSample.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace oob {

float PathSample::Yaw() const { return glm::degrees(std::atan2(forward.x, forward.z)); }

glm::quat PathSample::YawRotation() const {
    return glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0, 1, 0));
}

glm::quat PathSample::Rotation() const {
    const float length = glm::length(forward);
    if (length < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / length;
    // Straight up or down, Y cannot be the up vector; the yaw is then undefined and +z is as good as any.
    const glm::vec3 up = std::abs(f.y) > 0.9999f ? glm::vec3(0, 0, f.y > 0 ? -1 : 1) : glm::vec3(0, 1, 0);
    return glm::quatLookAt(-f, up);  // quatLookAt aims -z; the path's frame looks along +z
}

}  // namespace oob
