/*
 * Blends two camera poses, linearly except for the rotation.
 */
#include "platform/camera/CameraPose.h"

namespace oob {

CameraPose Mix(const CameraPose& a, const CameraPose& b, float t) {
    // q and -q are the same rotation; this picks the nearer.
    const glm::quat to = glm::dot(a.rotation, b.rotation) < 0 ? -b.rotation : b.rotation;
    return {a.position + (b.position - a.position) * t, glm::slerp(a.rotation, to, t),
            a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t};
}

}  // namespace oob
