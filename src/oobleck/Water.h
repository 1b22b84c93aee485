// The level's body of water: its world height is the level below which a falling character fails
// and ragdoll parts float. The water created last is Water::Default(); the player reads it each step.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace oob {

class Water : public Component {
public:
    using Component::Component;
    // Null once the level that held the registered water is gone: never a destroyed object.
    static Water* Default() { return _default.Get(); }
    static bool IsRegistered() { return static_cast<bool>(_default); }

    void OnCreated() override { _default = this; }
    float Height() const { return Object().WorldPosition().y; }

    template <class F>
    static void Describe(F&) {}

private:
    static Ref<Water> _default;
};

}  // namespace oob
