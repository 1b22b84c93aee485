// A one-shot trigger volume in a level: the first time the character's body enters it, it raises
// onTriggered, which launches the barrier transitions that wait for it. Spent after that.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace oob::Quillfen::BarrierTransitions {

class BarrierActivator : public Component {
public:
    using Component::Component;

    void OnTriggerEnter(Component& otherCollider) override;

    bool IsActive() const { return _isActive; }

    Event<> onTriggered;

    template <class F>
    static void Describe(F&) {}

private:
    bool _isActive = true;
};

}  // namespace oob::Quillfen::BarrierTransitions
