/*
 * Keeps one earlier world matrix per object and blends from it to the present one when drawing.
 * The fixed step stores the matrix, and drawing only reads it, so it may be asked for at several
 * blends between two steps.
 */
#include "platform/render/InterpolatedMotion.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/SceneObject.h"

namespace oob {
namespace {

struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

// The lengths of the first three columns are the scale; dividing them out leaves the rotation.
Pose Decompose(const glm::mat4& m) {
    Pose pose;
    pose.position = glm::vec3(m[3]);
    pose.scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
    glm::mat3 rotation(1);
    // An axis scaled to zero keeps its identity column, which avoids dividing by zero.
    for (int i = 0; i < 3; ++i)
        if (pose.scale[i] > 0) rotation[i] = glm::vec3(m[i]) / pose.scale[i];
    pose.rotation = glm::normalize(glm::quat_cast(rotation));
    return pose;
}

}  // namespace

glm::mat4 InterpolateMatrix(const glm::mat4& from, const glm::mat4& to, float t) {
    if (t <= 0) return from;
    if (t >= 1) return to;  // exact at the ends, so a finished step leaves no rounding behind
    const Pose a = Decompose(from), b = Decompose(to);
    const glm::vec3 position = glm::mix(a.position, b.position, t);
    const glm::vec3 scale = glm::mix(a.scale, b.scale, t);
    const glm::quat rotation = glm::slerp(a.rotation, b.rotation, t);  // slerp takes the short arc
    // Scale acts on a point first, then rotation, then translation, the order Decompose assumes.
    return glm::scale(glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation), scale);
}

void InterpolatedMotion::OnFixedStep() {
    _previous = Object().WorldMatrix();
    _hasPrevious = true;
}

// Without a stored step there is nothing to blend from, so the present matrix is used. Otherwise
// an object that went from x = 2 to x = 4 is drawn at 2.5 for blend 0.25.
glm::mat4 InterpolatedMotion::DrawMatrix(float blend) const {
    const glm::mat4 now = Object().WorldMatrix();
    if (!_hasPrevious || blend >= 1) return now;
    return InterpolateMatrix(_previous, now, blend);
}

}  // namespace oob
