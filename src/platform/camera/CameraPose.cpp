#include "platform/camera/CameraPose.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/geometric.hpp>

namespace oob {

CameraPose Mix(const CameraPose& a, const CameraPose& b, float t) {
    // q and -q are the same rotation; this picks the nearer.
    const glm::quat to = glm::dot(a.rotation, b.rotation) < 0 ? -b.rotation : b.rotation;
    return {a.position + (b.position - a.position) * t, glm::slerp(a.rotation, to, t),
            a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t};
}

namespace {

glm::quat Facing(glm::vec3 from, glm::vec3 target) {
    const glm::vec3 forward = glm::normalize(target - from);
    const glm::vec3 up = std::abs(forward.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    return glm::quatLookAt(forward, up);
}

}  // namespace

CameraPose MixAround(const CameraPose& a, const CameraPose& b, glm::vec3 target, float t) {
    const glm::vec3 fromA = a.position - target, fromB = b.position - target;
    const float distanceA = glm::length(fromA), distanceB = glm::length(fromB);
    if (distanceA < 1e-3f || distanceB < 1e-3f) return Mix(a, b, t);
    // The direction turns about the vertical (yaw) and tilts (height) apart, so a swing from behind to
    // in front goes round the side, never over the top or under the road.
    const glm::vec2 flatA(fromA.x, fromA.z), flatB(fromB.x, fromB.z);
    const float yawA = std::atan2(flatA.x, flatA.y);
    float turn = std::atan2(flatB.x, flatB.y) - yawA;
    while (turn > glm::pi<float>()) turn -= glm::two_pi<float>();
    while (turn < -glm::pi<float>()) turn += glm::two_pi<float>();
    const float yaw = yawA + turn * t;
    const float flat = glm::mix(glm::length(flatA), glm::length(flatB), t);
    // Up early and down late: the camera is high while it passes whatever stands around the target.
    const float rise = fromB.y > fromA.y ? 1 - (1 - t) * (1 - t) : t * t;
    const float height = glm::mix(fromA.y, fromB.y, rise);
    glm::vec3 offset(std::sin(yaw) * flat, height, std::cos(yaw) * flat);
    offset *= glm::mix(distanceA, distanceB, t) / std::max(glm::length(offset), 1e-4f);
    const glm::vec3 position = target + offset;
    // Each end's turn away from looking straight at the target, blended.
    const glm::quat leanA = glm::inverse(Facing(a.position, target)) * a.rotation;
    glm::quat leanB = glm::inverse(Facing(b.position, target)) * b.rotation;
    if (glm::dot(leanA, leanB) < 0) leanB = -leanB;
    return {position, Facing(position, target) * glm::slerp(leanA, leanB, t),
            a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t};
}

}  // namespace oob
