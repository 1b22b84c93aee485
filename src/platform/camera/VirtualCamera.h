// A candidate view for the main camera: with `follow` it keeps its first offset to that target (in
// the target's heading with `followInTargetFrame`, so a run view turns with a curving path), with
// `lookAt` it turns to aim at it, otherwise it stays as its object is placed. The camera brain
// picks the live one by priority and places it every frame (UpdateView), moving this object.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/camera/CameraPose.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace oob {

class Scene;
class SceneObject;

class VirtualCamera : public Component {
public:
    using Component::Component;

    int priority = 0;
    Ref<SceneObject> lookAt;
    Ref<SceneObject> follow;
    float fieldOfView = 60;  // degrees, vertical
    // The offset turns with the target's yaw only: pitch and roll of a tumbling target would swing the view.
    bool followInTargetFrame = false;

    template <class F>
    static void Describe(F& f) {
        f.Field("priority", &VirtualCamera::priority);
        f.Field("lookAt", &VirtualCamera::lookAt);
        f.Field("follow", &VirtualCamera::follow);
        f.Field("fieldOfView", &VirtualCamera::fieldOfView, Range{1, 179});
        f.Field("followInTargetFrame", &VirtualCamera::followInTargetFrame);
    }

    void OnCreated() override;
    void OnFirstEnabled() override;
    void OnDestroyed() override;

    // Places the object from the targets as they are now and returns the view.
    CameraPose UpdateView();
    // The view as last placed.
    CameraPose View() const;
    // Enabled and active: may be the live view.
    bool IsCandidate() const;

    // Created, not yet destroyed virtual cameras of a scene, in creation order.
    static std::vector<VirtualCamera*> InScene(const Scene& scene);

private:
    friend class CameraBrain;
    void CaptureFollowOffset();
    glm::quat FollowHeading() const;

    Ref<SceneObject> _followed;  // the target the offset belongs to
    glm::vec3 _followOffset{0, 0, 0};
    // Kept by the brain: when this camera last became a candidate, for ties of priority.
    bool _wasCandidate = false;
    std::uint64_t _candidateSince = 0;

    static std::vector<VirtualCamera*> _all;
};

}  // namespace oob
