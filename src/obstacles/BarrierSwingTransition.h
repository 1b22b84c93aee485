// A barrier that swings about one local axis by an angle and back, holding at both ends, forever,
// from the level's start or from its BarrierActivator's firing. Only turns its object.
#pragma once

#include "obstacles/BarrierActivator.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tween.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace oob::Quillfen::BarrierTransitions {

// Launch starts Swing as a routine; each run plays one leg, holds, then starts the next run, with
// _moveTo telling which leg is due.
class BarrierSwingTransition : public Component {
public:
    enum class RotationAxis { y = 0, x = 1, z = 2 };

    using Component::Component;

    void OnFirstEnabled() override;
    void OnDestroyed() override;
    // Where the swung object stands and which way it swings.
    void HashState(StateHash& hash) const override;

    void Launch();
    // Waits for the tween to end, then for what is left of duration plus hold since the leg began:
    // 1 s and 0.5 s put the next leg about 1.5 s later.
    Routine Swing();
    SceneObject& Target() const { return _transitionObject ? *_transitionObject : Object(); }
    glm::vec3 StartRotation() const { return _startRotation; }
    // Flipped as soon as a leg's tween starts, so it reads false during the outward swing and its
    // hold.
    bool MoveTo() const { return _moveTo; }

    // Authored.
    Ref<SceneObject> _transitionObject;
    RotationAxis _axis = RotationAxis::y;
    // Degrees added to the start rotation's component for _axis: start (0, 30, 0), axis y and 90
    // give an outer end of (0, 120, 0).
    float _angle = 0;
    float _durationTo = 1;
    float _durationFrom = 1;
    // Held after the return leg; _pauseEnd is held after the outward one.
    float _pauseStart = 0;
    float _pauseEnd = 0;
    bool _useActivator = false;
    Ref<BarrierActivator> _activator;
    Ease _easeTo = kDefaultEase;
    Ease _easeFrom = kDefaultEase;

    template <class F>
    static void Describe(F& f) {
        f.Field("_transitionObject", &BarrierSwingTransition::_transitionObject);
        f.Field("_axis", &BarrierSwingTransition::_axis);
        f.Field("_angle", &BarrierSwingTransition::_angle, Range{-360, 360});
        f.Field("_durationTo", &BarrierSwingTransition::_durationTo, Range{0});
        f.Field("_durationFrom", &BarrierSwingTransition::_durationFrom, Range{0});
        f.Field("_pauseStart", &BarrierSwingTransition::_pauseStart, Range{0});
        f.Field("_pauseEnd", &BarrierSwingTransition::_pauseEnd, Range{0});
        f.Field("_useActivator", &BarrierSwingTransition::_useActivator);
        f.Field("_activator", &BarrierSwingTransition::_activator);
        f.Field("_easeTo", &BarrierSwingTransition::_easeTo);
        f.Field("_easeFrom", &BarrierSwingTransition::_easeFrom);
    }

private:
    bool _moveTo = true;
    // Local Euler degrees taken at first enable; both ends derive from it, so repeated swings do
    // not drift.
    glm::vec3 _startRotation{0};
    EventHandle _launchHandle = 0;
    Tween _swingTween;
};

}  // namespace oob::Quillfen::BarrierTransitions
