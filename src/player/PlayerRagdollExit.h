// Sits on each ragdoll part and ends the ragdoll when the part lands on "Surface" or enters a pool
// (the pool calls ObleckTriggerEnter). Finds its PlayerRagdoll among its object's parents.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace oob {

class PlayerRagdoll;

class PlayerRagdollExit : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;
    void OnCollisionBegin(const Contact& contact) override;
    bool HearsCollisionWith(const Component& other, const Component* otherBody) const override;
    void ObleckTriggerEnter();

    template <class F>
    static void Describe(F&) {}

private:
    Ref<PlayerRagdoll> _ragdoll;
};

}  // namespace oob
