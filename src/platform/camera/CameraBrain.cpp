#include "platform/camera/CameraBrain.h"

#include "platform/camera/Camera.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace oob {
namespace {

float EaseInOut(float t) { return t * t * (3 - 2 * t); }

}  // namespace

std::uint64_t CameraBrain::_candidateCount = 0;

void CameraBrain::OnFrame() { Step(GetTime().deltaTime); }

void CameraBrain::Step(double deltaTime) {
    Camera* camera = GetComponent<Camera>();
    if (!camera) return;

    VirtualCamera* best = nullptr;
    for (VirtualCamera* candidate : VirtualCamera::InScene(GetScene())) {
        const bool isCandidate = candidate->IsCandidate();
        if (isCandidate && !candidate->_wasCandidate) candidate->_candidateSince = ++_candidateCount;
        candidate->_wasCandidate = isCandidate;
        if (!isCandidate) continue;
        // Views come from the targets as they are at this point of the frame.
        candidate->UpdateView();
        if (!best || candidate->priority > best->priority ||
            (candidate->priority == best->priority && candidate->_candidateSince > best->_candidateSince)) {
            best = candidate;
        }
    }

    if (best != _live.Get()) {
        if (best) {
            // The first view the camera ever gets is a cut: there is nowhere sensible to come from.
            _blending = _hadLive && blendTime > 0;
            if (_blending) {
                _blendFrom = camera->Pose();
                _blendElapsed = 0;
            }
            _hadLive = true;
        }
        _live = best;
    } else if (_blending) {
        _blendElapsed += deltaTime;
    }
    if (!best) return;  // no view: the camera stays where it is

    CameraPose pose = best->View();
    if (_blending) {
        // Frame times summed to the blend time may fall a hair short of it.
        const double t = blendTime > 0 ? _blendElapsed / blendTime : 1;
        if (t >= 1 - 1e-6) {
            _blending = false;
        } else {
            const float eased = EaseInOut(static_cast<float>(t));
            // A view that aims at something swings round it, keeping it in the picture all the way.
            pose = best->lookAt ? MixAround(_blendFrom, pose, best->lookAt->WorldPosition(), eased)
                                : Mix(_blendFrom, pose, eased);
        }
    }
    camera->SetPose(pose);
}

}  // namespace oob
