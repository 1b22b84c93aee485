// The axis vectors and Euler angles that the rotating and swinging barriers share: an axis enum as
// a unit vector, and a rotation as Euler degrees in the order the content's "rotation" uses.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace oob::Quillfen::BarrierTransitions {

// y = 0, x = 1, z = 2, as both transitions' RotationAxis enums count; anything else is no axis.
glm::vec3 AxisVector(int axis);
// Degrees about y, then x, then z (yaw, pitch, roll), as authored rotations read.
glm::quat FromEulerDegrees(glm::vec3 degrees);
glm::vec3 ToEulerDegrees(glm::quat rotation);

}  // namespace oob::Quillfen::BarrierTransitions
