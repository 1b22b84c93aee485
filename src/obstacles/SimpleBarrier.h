// A barrier's knock: when the character's body collides with this object's collider, the player is
// punched at the contact point. Static barriers carry it, and so do the objects that the barrier
// transitions move.
#pragma once

#include "platform/core/Component.h"

namespace oob {

class SimpleBarrier : public Component {
public:
    using Component::Component;

    void OnCollisionBegin(const Contact& contact) override;
    bool HearsCollisionWith(const Component& other, const Component* otherBody) const override;

    template <class F>
    static void Describe(F&) {}
};

}  // namespace oob
