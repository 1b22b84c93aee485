/*
 * Converts axis numbers to unit vectors, and Euler degrees to quaternions and back. Both
 * directions use the same rotation order, so a round trip keeps the rotation.
 */
#include "obstacles/BarrierAxis.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace oob::Quillfen::BarrierTransitions {

// The numbering is Y, X, Z; other numbers give a zero vector.
glm::vec3 AxisVector(int axis) {
    switch (axis) {
        case 0: return {0, 1, 0};
        case 1: return {1, 0, 0};
        case 2: return {0, 0, 1};
        default: return {0, 0, 0};
    }
}

glm::quat FromEulerDegrees(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // Applied to a vector, this turns about Z first, then X, then Y.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 ToEulerDegrees(glm::quat rotation) {
    float yaw = 0, pitch = 0, roll = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(rotation)), yaw, pitch, roll);
    // Angles may return in another form: a yaw of 270 comes back as about -90.
    return glm::degrees(glm::vec3(pitch, yaw, roll));
}

}  // namespace oob::Quillfen::BarrierTransitions
