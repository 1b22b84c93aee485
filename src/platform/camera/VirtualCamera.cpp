/*
 * Keeps a camera's pose in its object's transform: UpdateView first moves the object to the follow
 * target plus a stored offset, then aims it, then reads the pose back through View. The offset
 * belongs to one target and is taken again when `follow` names another. OnCreated and OnDestroyed
 * keep the static list that InScene filters by scene.
 */
#include "platform/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace oob {

std::vector<VirtualCamera*> VirtualCamera::_all;

void VirtualCamera::OnCreated() { _all.push_back(this); }

void VirtualCamera::OnFirstEnabled() {
    if (follow.Get() != _followed.Get()) CaptureFollowOffset();
}

void VirtualCamera::OnDestroyed() { std::erase(_all, this); }

void VirtualCamera::CaptureFollowOffset() {
    _followed = follow;
    // Stored with the heading undone, since UpdateView applies the current heading again. Without
    // a target the old offset stays unused until the next capture.
    if (follow)
        _followOffset = glm::inverse(FollowHeading()) * (Object().WorldPosition() - follow->WorldPosition());
}

glm::quat VirtualCamera::FollowHeading() const {
    if (!followInTargetFrame || !follow) return glm::quat(1, 0, 0, 0);
    const glm::vec3 forward = follow->TransformDirection({0, 0, 1});
    // A target pointing straight up or down has no yaw to measure, so the offset falls back to
    // world axes.
    if (forward.x * forward.x + forward.z * forward.z < 1e-12f) return glm::quat(1, 0, 0, 0);
    // A forward of (1, 0, 0) gives atan2(1, 0), 90 degrees about Y, which turns +Z onto +X.
    return glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0, 1, 0));
}

CameraPose VirtualCamera::UpdateView() {
    if (follow.Get() != _followed.Get()) CaptureFollowOffset();
    if (follow) Object().SetWorldPosition(follow->WorldPosition() + FollowHeading() * _followOffset);
    // Aiming comes after the move because the direction starts at the new position.
    if (lookAt) {
        const glm::vec3 direction = lookAt->WorldPosition() - Object().WorldPosition();
        const float length = glm::length(direction);
        // A camera sitting on its target keeps its rotation, as a zero length cannot be
        // normalised.
        if (length > 1e-5f) {
            const glm::vec3 forward = direction / length;
            // Straight up or down, Y cannot be the up vector.
            const glm::vec3 up = std::abs(forward.y) > 0.9999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
            Object().SetWorldRotation(glm::quatLookAt(forward, up));
        }
    }
    return View();
}

CameraPose VirtualCamera::View() const {
    return {Object().WorldPosition(), Object().WorldRotation(), fieldOfView};
}

bool VirtualCamera::IsCandidate() const { return IsEnabled() && Object().ActiveInHierarchy(); }

std::vector<VirtualCamera*> VirtualCamera::InScene(const Scene& scene) {
    std::vector<VirtualCamera*> out;
    for (VirtualCamera* camera : _all) {
        if (&camera->GetScene() == &scene) out.push_back(camera);
    }
    return out;
}

}  // namespace oob
