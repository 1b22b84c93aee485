// A pointing hand in the UI that mirrors the one pointer: it shrinks to half size while the pointer is
// held, and every press and every release spawns a click circle that grows and fades out. It stays
// where it is placed. Authored in a level's UI; the frame loop calls it every frame, in game time.
#pragma once

#include <memory>

#include "platform/content/FieldOptions.h"
#include "platform/content/Template.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace oob {

class TutorialHand : public Component {
public:
    using Component::Component;

    void OnFrame() override;

    // The image element copied for every press and release (a file holding one UI object with an Image).
    std::shared_ptr<Template> _clickCircle;
    Ref<SceneObject> _circlesHolder;
    float _targetScale = 2;
    float _animDuration = 0.4f;

    template <class F>
    static void Describe(F& f) {
        f.Field("_clickCircle", &TutorialHand::_clickCircle, Required{});
        f.Field("_circlesHolder", &TutorialHand::_circlesHolder, Required{});
        f.Field("_targetScale", &TutorialHand::_targetScale, Range{0, 1000});
        f.Field("_animDuration", &TutorialHand::_animDuration, Range{0, 1000});
    }

private:
    void SpawnClickCircle();
};

}  // namespace oob
