/*
 * Turns the pose of a camera's object into view and projection matrices and projects world points
 * to pixels. OnCreated and OnDestroyed keep the static list whose last entry Main returns, and one
 * static screen size serves every camera.
 */
#include "platform/camera/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/core/SceneObject.h"

namespace oob {

std::vector<Camera*> Camera::_cameras;
glm::ivec2 Camera::_screenSize{1080, 1920};

Camera* Camera::Main() { return _cameras.empty() ? nullptr : _cameras.back(); }

void Camera::OnCreated() { _cameras.push_back(this); }

void Camera::OnDestroyed() { std::erase(_cameras, this); }

// At least 1 each way, so Aspect never divides by zero.
void Camera::SetScreenSize(int width, int height) { _screenSize = {std::max(width, 1), std::max(height, 1)}; }

glm::ivec2 Camera::ScreenSize() { return _screenSize; }

float Camera::Aspect() { return float(_screenSize.x) / float(_screenSize.y); }

glm::mat4 Camera::ViewMatrix() const {
    // The eye ignores the object's scale.
    const glm::mat4 eye =
        glm::translate(glm::mat4(1), Object().WorldPosition()) * glm::mat4_cast(Object().WorldRotation());
    return glm::inverse(eye);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // w is 0 for a point in the eye's own plane; the tiny value avoids dividing by zero.
    const float w = clip.w != 0 ? clip.w : 1e-6f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    // Maps -1..1 to 0..size: x = 0 on a 1080-pixel width gives 540.
    const glm::vec2 screen = (ndc * 0.5f + 0.5f) * glm::vec2(_screenSize);
    return {screen.x, screen.y, -view.z};
}

CameraPose Camera::Pose() const { return {Object().WorldPosition(), Object().WorldRotation(), fieldOfView}; }

void Camera::SetPose(const CameraPose& pose) {
    Object().SetWorldPosition(pose.position);
    Object().SetWorldRotation(pose.rotation);
    fieldOfView = pose.fieldOfView;
}

}  // namespace oob
