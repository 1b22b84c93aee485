// Sits on the main camera and drives it: every frame the live view is the candidate virtual camera
// of highest priority (ties: the one seen to become a candidate last); on a change the camera blends from
// where it is to the new view over blendTime seconds of game time (0 cuts). Runs in its per-frame update.
#pragma once

#include <cstdint>

#include "platform/camera/CameraPose.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace oob {

class CameraBrain : public Component {
public:
    using Component::Component;

    float blendTime = 1;  // seconds

    template <class F>
    static void Describe(F& f) {
        f.Field("blendTime", &CameraBrain::blendTime, Range{0});
    }

    void OnFirstEnabled() override { Step(0); }
    void OnFrame() override;
    // Places the camera again from the targets as they are now, without advancing a blend; for an
    // app that draws after targets moved later in the frame (tweens).
    void Refresh() { Step(0); }

    VirtualCamera* LiveCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blending; }

private:
    void Step(double deltaTime);

    Ref<VirtualCamera> _live;
    bool _hadLive = false;
    bool _blending = false;
    CameraPose _blendFrom;
    double _blendElapsed = 0;
    static std::uint64_t _candidateCount;
};

}  // namespace oob
