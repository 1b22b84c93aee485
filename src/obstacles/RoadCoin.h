// A coin standing on the road: its model spins, and the first touch of the character's body counts
// it through the in-game display (a gem flies from the model to the counter) and shrinks it away.
#pragma once

#include "audio/SoundHolder.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "ui/ProcessPanel.h"

namespace oob {

class RoadCoin : public Component {
public:
    using Component::Component;

    void OnFixedStep() override;
    void OnTriggerEnter(Component& otherCollider) override;
    // Where it stands. Counting a coin removes this component, so the coins left show which were taken.
    void HashState(StateHash& hash) const override;

    // Authored: degrees per second of game time about the model's local up axis.
    float _rotationSpeed = 90;
    Ref<SceneObject> _model;

    template <class F>
    static void Describe(F& f) {
        f.Field("_rotationSpeed", &RoadCoin::_rotationSpeed);
        f.Field("_model", &RoadCoin::_model, Required{});
    }
    static void Needs(ComponentNeeds& n) {
        n.InScene<ProcessPanel>();
        n.InScene<SoundHolder>();
    }
};

}  // namespace oob
