// A barrier that spins about one of its local axes by a fixed angle every fixed step, from the
// level's start or from its BarrierActivator's firing. Only turns its object.
#pragma once

#include "obstacles/BarrierActivator.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace oob::Quillfen::BarrierTransitions {

class BarrierRotateTransition : public Component {
public:
    enum class RotationDirection { Normal = 0, Inverse = 1 };
    enum class RotationAxis { y = 0, x = 1, z = 2 };

    using Component::Component;

    void OnFirstEnabled() override;
    void OnDestroyed() override;
    void OnFixedStep() override;
    // Where the turned object stands and how fast it turns.
    void HashState(StateHash& hash) const override;

    void Launch();
    SceneObject& Target() const { return _transitionObject ? *_transitionObject : Object(); }
    float CurentSpeed() const { return _curentSpeed; }

    // Authored. The speed is degrees per fixed step: 50 steps a second at the 0.02 s step.
    Ref<SceneObject> _transitionObject;
    float _speed = 0;
    RotationDirection _direction = RotationDirection::Normal;
    RotationAxis _axis = RotationAxis::y;
    bool _useActivator = false;
    Ref<BarrierActivator> _activator;

    template <class F>
    static void Describe(F& f) {
        f.Field("_transitionObject", &BarrierRotateTransition::_transitionObject);
        f.Field("_speed", &BarrierRotateTransition::_speed, Range{0});
        f.Field("_direction", &BarrierRotateTransition::_direction);
        f.Field("_axis", &BarrierRotateTransition::_axis);
        f.Field("_useActivator", &BarrierRotateTransition::_useActivator);
        f.Field("_activator", &BarrierRotateTransition::_activator);
    }

private:
    float _curentSpeed = 0;
    EventHandle _launchHandle = 0;
};

}  // namespace oob::Quillfen::BarrierTransitions
