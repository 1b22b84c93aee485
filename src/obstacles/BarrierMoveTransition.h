// A barrier that shuttles between two marker points forever: move, hold, move back, hold. Starts
// when the level starts or when its BarrierActivator fires. Only moves its object; a SimpleBarrier
// on the moved object does the punching.
#pragma once

#include "obstacles/BarrierActivator.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tween.h"

#include <glm/vec3.hpp>

namespace oob::Quillfen::BarrierTransitions {

class BarrierMoveTransition : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;
    void OnDestroyed() override;
    // Where the moved object stands.
    void HashState(StateHash& hash) const override;

    void Launch();
    void Transition(bool isLeftSide);
    Routine TransitionPause(bool isLeftSide);

    glm::vec3 LeftPosition() const { return _leftPosition; }
    glm::vec3 RightPosition() const { return _rightPosition; }

    // Authored.
    Ref<SceneObject> _transitionObject;
    bool _startOnLeftSide = false;
    float _transitDuration = 1;
    float _pauseDuration = 0;
    Ref<SceneObject> _leftPoint;
    Ref<SceneObject> _rightPoint;
    bool _useActivator = false;
    Ref<BarrierActivator> _activator;

    template <class F>
    static void Describe(F& f) {
        f.Field("_transitionObject", &BarrierMoveTransition::_transitionObject, Required{});
        f.Field("_startOnLeftSide", &BarrierMoveTransition::_startOnLeftSide);
        f.Field("_transitDuration", &BarrierMoveTransition::_transitDuration, Range{0});
        f.Field("_pauseDuration", &BarrierMoveTransition::_pauseDuration, Range{0});
        f.Field("_leftPoint", &BarrierMoveTransition::_leftPoint, Required{});
        f.Field("_rightPoint", &BarrierMoveTransition::_rightPoint, Required{});
        f.Field("_useActivator", &BarrierMoveTransition::_useActivator);
        f.Field("_activator", &BarrierMoveTransition::_activator);
    }

private:
    glm::vec3 _leftPosition{0};
    glm::vec3 _rightPosition{0};
    EventHandle _launchHandle = 0;
    Tween _moveTween;
};

}  // namespace oob::Quillfen::BarrierTransitions
