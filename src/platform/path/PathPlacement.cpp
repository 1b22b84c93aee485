/*
 * Puts the object at one point of the path, or stretches it along a chord when length is positive.
 * Rotation and offset use the same frame, so side and height tilt with the slope.
 */
#include "platform/path/PathPlacement.h"

#include <glm/geometric.hpp>

#include "platform/core/SceneObject.h"

namespace oob {

void PathPlacement::Place() {
    Path* target = path ? path.Get() : Path::FindFor(Object());
    if (!target) return;
    const double total = target->Length();
    // On a path 100 long, distance 10 and length 4 give a start of 86, so the far end lies 10
    // before the path's end.
    const double start = fromEnd ? total - distance - length : distance;
    const glm::vec3 offset(side, height, 0);
    if (length <= 0) {
        const PathSample at = target->SampleAtDistance(start);
        const glm::quat rotation = at.Rotation();
        Object().SetWorldPosition(at.position + rotation * offset);
        Object().SetWorldRotation(rotation);
        return;
    }
    const PathSample a = target->SampleAtDistance(start);
    const PathSample b = target->SampleAtDistance(start + length);
    const glm::vec3 chord = b.position - a.position;
    const float chordLength = glm::length(chord);
    PathSample frame = a;
    if (chordLength > 1e-6f) frame.forward = chord / chordLength;
    const glm::quat rotation = frame.Rotation();
    Object().SetWorldPosition(0.5f * (a.position + b.position) + rotation * offset);
    Object().SetWorldRotation(rotation);
    glm::vec3 scale = Object().LocalScale();
    // Overwritten, not multiplied, so placing again does not compound the scale.
    scale.z = chordLength;
    Object().SetLocalScale(scale);
}

}  // namespace oob
